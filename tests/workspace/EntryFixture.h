#pragma once
// The cheque face with an account loaded, shown and active, "today" pinned,
// for the entry, Words and Save tests; register rows added and read back.

#include <QApplication>
#include <QTest>
#include <memory>

#include "FaceFixture.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "workspace/frmMain.h"

namespace EntryFixture {

inline const QDate kToday(2024, 3, 1);

// One register row as the tests compare it.
struct ChequeRow {
    int accKey = 0;
    int compKey = 0;
    QString party;
    QString odate, cdate;  // yyyy-MM-dd
    double amt = 0;
    QString bank, ref;
    int cno = 0;
    int userKey = 0;
    double amtRec = 0;
    QString status, sec, towords;
};

class EntryFace : public FaceFixture::FaceTest {
protected:
    void SetUp() override
    {
        FaceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        resetGlobals();
        gUserKey = 1;
        // The face takes its messages from the shipped English file.
        gLangs = {{"English", "English_lng.ini"}};
        gLangIndex = 0;
        DialogSeam::clear();
    }
    void TearDown() override
    {
        face.reset();
        resetGlobals();
        FaceTest::TearDown();
    }
    static void resetGlobals()
    {
        gShowImg = false;
        gPayee2Lines = false;
        gAmtLang = "English";
        gWordsCaps = false;
        gShowBalance = false;
        gAddToReport = false;
        gWords.clear();
        gLangs.clear();
    }

    // An account with its design and a settings row from the template; the
    // settings given replace the template's.
    int account(const QString& name, const Db::Row& settings = {}, const QMap<int, QVariant>& design = {})
    {
        const int acc = FaceFixture::addAccount(1, name);
        FaceFixture::addDesign(acc, design);
        EXPECT_TRUE(frmMain::copyrow(acc));
        if (!settings.isEmpty())
            setSettings(acc, settings);
        return acc;
    }
    static void setSettings(int acc, const Db::Row& values)
    {
        const QVariant key =
            Db::scalar(Db::main(), "SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ?", {acc});
        ASSERT_TRUE(Db::update(Db::main(), "tblBankSettings", key, values));
    }

    // The face on its first listed account, shown and active.
    frmMain& open()
    {
        face = std::make_unique<frmMain>();
        face->today = [] { return kToday; };
        face->dt->setDate(kToday);
        face->show();
        face->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(face.get(), kWindowWaitMs));
        DialogSeam::clear();
        return *face;
    }

    // Types text into a field that has the focus first.
    static void typeInto(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w, text);
    }
    static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

    // Types an amount into the empty amount box and presses "&Words".
    void words(const QString& amount)
    {
        face->Text1->clear();
        typeInto(face->Text1, amount);
        QTest::mouseClick(face->Command1, Qt::LeftButton);
    }

    // A register row of the account: issued when amt is set, received when
    // amtRec is.
    static int addCheque(int acc, int cno, double amt, double amtRec = 0, const QDate& cdate = kToday,
                         const QString& status = "Printed")
    {
        return Db::insert(Db::main(), "tblChequeDet",
                          {{"AccAutokey", acc}, {"compAutokey", 1}, {"party", "P"}, {"odate", cdate},
                           {"cdate", cdate}, {"amt", amt}, {"bank", "B"}, {"ref", ""}, {"cno", cno},
                           {"userAutokey", 1}, {"amtRec", amtRec}, {"status", status}, {"sec", "0"},
                           {"towords", ""}});
    }

    static QList<ChequeRow> cheques()
    {
        const QSqlDatabase db = Db::main();
        const Db::Snapshot rs = Db::Snapshot::open(
            db, QString("SELECT AccAutokey, compAutokey, party, %1, %2, amt, bank, ref, cno, userAutokey,"
                        " amtRec, status, sec, towords FROM tblChequeDet ORDER BY CAutokey")
                    .arg(Db::dateText(db, "odate"), Db::dateText(db, "cdate")));
        EXPECT_TRUE(rs.ok()) << rs.error().toStdString();
        QList<ChequeRow> rows;
        for (int r = 0; r < rs.count(); ++r) {
            ChequeRow c;
            c.accKey = rs.at(r, 0).toInt();
            c.compKey = rs.at(r, 1).toInt();
            c.party = rs.at(r, 2).toString();
            c.odate = rs.at(r, 3).toString();
            c.cdate = rs.at(r, 4).toString();
            c.amt = rs.at(r, 5).toDouble();
            c.bank = rs.at(r, 6).toString();
            c.ref = rs.at(r, 7).toString();
            c.cno = rs.at(r, 8).toInt();
            c.userKey = rs.at(r, 9).toInt();
            c.amtRec = rs.at(r, 10).toDouble();
            c.status = rs.at(r, 11).toString();
            c.sec = rs.at(r, 12).toString();
            c.towords = rs.at(r, 13).toString();
            rows << c;
        }
        return rows;
    }

    std::unique_ptr<frmMain> face;
};

}  // namespace EntryFixture
