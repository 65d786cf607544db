/*
 * Gives the masters tests a fixture on top of the engine test base. Once the base setup has
 * succeeded, it resets the shared login globals to company 1 and user 1 and clears the remembered
 * list row and picked account. On teardown it unloads every form, destroys the windows whose
 * deletion was deferred and removes the installed face hooks, all before the base teardown. Static
 * helpers insert companies, accounts and bank designs into the main database and read counts back,
 * so each test starts from the same login and builds only the rows it needs.
 */
#pragma once
// A main database on either engine with the login set to the first company,
// and small builders for accounts and designs.

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

#include "TestSupport.h"
#include "kit/Forms.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/SchemaCatalogue.h"
#include "kit/FaceLink.h"
#include "ui/Dialogs.h"

class MastersDb : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Stops here when the base setup skipped the test or failed fatally, leaving the globals
        // untouched.
        if (IsSkipped() || HasFatalFailure())
            return;
        gCompKey = 1;
        gUserKey = 1;
        gListRow = 0;
        gPickedAcc.clear();
    }
    void TearDown() override
    {
        // Unloading posts deferred deletions that flush then carries out, so no window from this
        // test survives into the next one.
        Forms::unloadAll();
        flush();
        FaceLink::uninstall();
        EngineTest::TearDown();
    }

    // Lets windows that unloaded themselves be destroyed.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static QSqlDatabase db() { return Db::main(); }

    static int addCompany(const QString& name, const QString& active = QStringLiteral("1"))
    {
        // Every company gets the same compCode 12222; tests use the returned value as the
        // company's key, for example in a later DELETE by compAutokey.
        return Db::insert(db(), QStringLiteral("tblCompMain"),
                          {{QStringLiteral("compCode"), 12222},
                           {QStringLiteral("displayname"), name},
                           {QStringLiteral("active"), active}});
    }

    static int addAccount(const QString& code, const QString& no, const QString& active = QStringLiteral("1"),
                          int comp = 1)
    {
        // AccBank joins code and number with a hyphen and no upper-casing, so OTH and 9 give
        // OTH-9; the company defaults to the login's company 1 and the user is always 1.
        return Db::insert(db(), QStringLiteral("tblAccount"),
                          {{QStringLiteral("compAutokey"), comp},
                           {QStringLiteral("bankCode"), code},
                           {QStringLiteral("Bank"), code + QStringLiteral(" Bank")},
                           {QStringLiteral("AccNo"), no},
                           {QStringLiteral("AccBank"), code + QLatin1Char('-') + no},
                           {QStringLiteral("active"), active},
                           {QStringLiteral("userAutokey"), 1}});
    }

    // A design whose every column differs: sizes with fractions, a text with
    // a comma, one empty column.
    static int addDesign(int acc)
    {
        const auto& cols = Schema::findTable(QStringLiteral("tblBankDetails"))->columns;
        Db::Row row{{QStringLiteral("AccAutokey"), acc}};
        // The first two columns are skipped and AccAutokey is set by hand. Font columns get 8 plus
        // i mod 5, so column 7 gives 10. Other plain columns get 1000.5 plus 10 times i, so column
        // 3 gives 1030.5. This keeps neighbouring values apart, and lgh stays a null double.
        for (size_t i = 2; i < cols.size(); ++i) {
            const auto& c = cols[i];
            QVariant v;
            if (c.name == QLatin1String("picture"))
                v = QStringLiteral("Yes");
            else if (c.name == QLatin1String("bname"))
                v = QStringLiteral("First Bank, Main St");
            else if (c.name == QLatin1String("cno"))
                v = 123;
            else if (c.name == QLatin1String("lgh"))
                v = QVariant(QMetaType(QMetaType::Double));
            else if (c.name.startsWith(QLatin1String("font")))
                v = 8 + int(i) % 5;
            else if (c.name == QLatin1String("refTop"))
                v = 12.3;
            else if (c.name == QLatin1String("chqWidth"))
                v = 11520.5;
            else if (c.name == QLatin1String("chqHeight"))
                v = 5040;
            else
                v = 1000.5 + double(i) * 10;
            row.append({c.name, v});
        }
        return Db::insert(db(), QStringLiteral("tblBankDetails"), row);
    }

    static int count(const QString& sql, const QVariantList& params = {})
    {
        return Db::scalar(db(), sql, params, -1).toInt();
    }
};
