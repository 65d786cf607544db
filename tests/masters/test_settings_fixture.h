#pragma once
// What the settings and date-format window tests share: accounts with their
// design and settings rows on the main database, a cheque face of their own
// (FaceLink hooks), the printer list, and reading rows back whole.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSqlRecord>
#include <QStringList>

#include "TestSupport.h"
#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "masters/SettingsRules.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

namespace SettingsTesting {

// The cheque face as the tests set it.
struct Face {
    int key = 0;
    QString name;
    int reloads = 0;
};

class WindowTest : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        TestSupport::EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gCompKey = Db::scalar(Db::main(), "SELECT compAutokey FROM tblCompMain ORDER BY compAutokey").toInt();
        gTheme = QStringLiteral("Olive");
        gShowImg = false;
        FaceLink::Hooks h;
        h.accountKey = [this] { return face.key; };
        h.accountName = [this] { return face.name; };
        h.reloadAccount = [this] { ++face.reloads; };
        FaceLink::install(h);
        SettingsRules::setPrinterSource([this] { return printers; });
    }

    void TearDown() override
    {
        Forms::unloadAll();
        flushDeletes();
        FaceLink::uninstall();
        SettingsRules::setPrinterSource({});
        TestSupport::EngineTest::TearDown();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Adds an account of company comp with a design row (its picture flag)
    // and, when settings holds values, a settings row. Returns its key.
    int addAccount(const QString& name, const Db::Row& settings, const QString& picture = QStringLiteral("No"),
                   int comp = -1)
    {
        const int key = Db::insert(Db::main(), "tblAccount",
                                   {{"compAutokey", comp < 0 ? gCompKey : comp},
                                    {"bankCode", name.section('-', 0, 0)},
                                    {"Bank", name.section('-', 0, 0)},
                                    {"AccNo", name.section('-', 1)},
                                    {"AccBank", name},
                                    {"active", "1"}});
        EXPECT_GT(key, 0);
        EXPECT_GT(Db::insert(Db::main(), "tblBankDetails", {{"AccAutokey", key}, {"picture", picture}}), 0);
        if (!settings.isEmpty()) {
            Db::Row row{{"AccAutokey", key}};
            row.append(settings);
            EXPECT_GT(Db::insert(Db::main(), "tblBankSettings", row), 0);
        }
        return key;
    }

    // Puts the account on the face.
    void onFace(int key, const QString& name)
    {
        face.key = key;
        face.name = name;
    }

    // Every column of the account's settings row, null marked.
    static QStringList settingsRow(int accKey)
    {
        return rowText("SELECT * FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey", accKey);
    }

    static QStringList rowText(const QString& sql, const QVariant& param)
    {
        const Db::Snapshot s = Db::Snapshot::open(Db::main(), sql, {param});
        QStringList out;
        if (!s.ok() || s.isEmpty())
            return out;
        for (int i = 0; i < s.columnCount(); ++i)
            out << s.columnName(i).toLower() + "=" + (s.value(i).isNull() ? QStringLiteral("<null>") : s.text(i));
        return out;
    }

    static QString column(int accKey, const QString& col)
    {
        return Db::scalar(Db::main(), QStringLiteral("SELECT %1 FROM tblBankSettings WHERE AccAutokey = ?").arg(col),
                          {accKey})
            .toString();
    }

    static QString setting(const QString& section, const QString& key)
    {
        return modReg::getSetting("Quillet", section, key, "<absent>");
    }

    Face face;
    QStringList printers{QStringLiteral("Office Laser"), QStringLiteral("Front Desk Inkjet")};
};

// A settings row with every column the dialog edits.
inline Db::Row fullSettings(const QString& symbol)
{
    return {{"font", "DejaVu Serif"}, {"style", "Italic"},     {"printer", "Office Laser"},
            {"orient", "dd-MMM-yyyy"}, {"spare", "kept"},      {"decname", "Fils"},
            {"logo", "No"},            {"align", "Right"},     {"lng", "A"},
            {"ar", "1000"},            {"arr", "Fils text"},   {"symbol", symbol},
            {"curname", "Dirhams"},    {"block", "1"},         {"ar1", QString::fromUtf8(" درهم")},
            {"ar2", QString::fromUtf8(" فلس")}};
}

}  // namespace SettingsTesting
