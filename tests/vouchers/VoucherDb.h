/*
 * A gtest fixture over TestSupport::EngineTest that makes company 1 the login's for each test and
 * puts gCompKey and gVchDec back after it. Its helpers insert accounts (with an optional bank
 * settings row), cheques and bare voucher number rows into the main database, and count rows
 * through a scalar query. Two free helpers drive the keyboard on whichever widget has the focus.
 */
#pragma once
// Cheques, accounts and vouchers in the main database for the voucher
// record and window tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QTest>

#include "TestSupport.h"
#include "data/Db.h"
#include "data/Globals.h"

class VoucherDb : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Set after the engine's own SetUp, so every test starts as company 1's login.
        gCompKey = 1;
    }
    void TearDown() override
    {
        gCompKey = 0;
        // Set to "100" after every test, so a test that changes it leaves no trace in the next.
        gVchDec = QStringLiteral("100");
        EngineTest::TearDown();
    }

    // An account of the company with its print settings' divisor ("" for no
    // settings row).
    int addAccount(int comp, const QString& ar, const QString& bank = QStringLiteral("HSBC"))
    {
        QString error;
        // AccBank takes the fixture's running count: the first account gets "HSB-1", the second
        // "HSB-2", so no two accounts of one test share it.
        const int acc = Db::insert(Db::main(), QStringLiteral("tblAccount"),
                                   {{QStringLiteral("compAutokey"), comp},
                                    {QStringLiteral("Bank"), bank},
                                    {QStringLiteral("AccBank"), QStringLiteral("HSB-%1").arg(++m_accounts)},
                                    {QStringLiteral("active"), QStringLiteral("1")}},
                                   &error);
        EXPECT_GT(acc, 0) << error.toStdString();
        // An empty ar adds no tblBankSettings row, leaving the account without print settings.
        if (!ar.isEmpty())
            EXPECT_GT(Db::insert(Db::main(), QStringLiteral("tblBankSettings"),
                                 {{QStringLiteral("AccAutokey"), acc}, {QStringLiteral("ar"), ar}}, &error),
                      0)
                << error.toStdString();
        return acc;
    }

    int addCheque(int comp, int acc, double amt, double amtRec = 0, const QString& party = QStringLiteral("ALPHA"))
    {
        QString error;
        // Every cheque gets the same cno 123, dates and bank "HSB-1" (the first account's
        // AccBank), so tests tell cheques apart only by the key returned.
        const int key = Db::insert(Db::main(), QStringLiteral("tblChequeDet"),
                                   {{QStringLiteral("AccAutokey"), acc},
                                    {QStringLiteral("compAutokey"), comp},
                                    {QStringLiteral("party"), party},
                                    {QStringLiteral("odate"), QDateTime(QDate(2024, 3, 1), QTime(9, 0))},
                                    {QStringLiteral("cdate"), QDate(2024, 3, 15)},
                                    {QStringLiteral("amt"), amt},
                                    {QStringLiteral("bank"), QStringLiteral("HSB-1")},
                                    {QStringLiteral("ref"), QStringLiteral("RENT")},
                                    {QStringLiteral("cno"), 123},
                                    {QStringLiteral("amtRec"), amtRec},
                                    {QStringLiteral("status"), QStringLiteral("Printed")},
                                    {QStringLiteral("sec"), QStringLiteral("0")},
                                    {QStringLiteral("towords"), QStringLiteral("One Thousand Two Hundred")}},
                                   &error);
        EXPECT_GT(key, 0) << error.toStdString();
        return key;
    }

    // A voucher row only, for numbering.
    void addNumber(const QString& table, const QString& column, int comp, const QString& no, int cheque = 999)
    {
        QString error;
        // Only the number, cheque and company columns are filled; the cheque key 999 need not
        // exist.
        EXPECT_GT(Db::insert(Db::main(), table,
                             {{column, no}, {QStringLiteral("chkAutokey"), cheque}, {QStringLiteral("compAutokey"), comp}},
                             &error),
                  0)
            << error.toStdString();
    }

    static int count(const QString& sql, const QVariantList& params = {})
    {
        // Db::scalar is given -1 as its default, and no real count equals -1.
        return Db::scalar(Db::main(), sql, params, -1).toInt();
    }

private:
    int m_accounts = 0;
};

// A key as a user presses it: on whatever has the focus.
inline void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget* focus = QApplication::focusWidget();
    // A failed ASSERT here returns from press only; the calling test goes on.
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key, mods);
}

// Tab from a box until the focus leaves it (a date box walks its parts first).
inline void tabOutOf(QWidget* box)
{
    box->setFocus();
    // At most five Tabs: the loop stops as soon as the box loses the focus, or after the fifth if
    // it never does.
    for (int i = 0; i < 5 && box->hasFocus(); ++i)
        press(Qt::Key_Tab);
}
