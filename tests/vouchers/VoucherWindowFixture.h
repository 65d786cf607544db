/*
 * Opens the voucher windows through the opener registry on a VoucherDb holding two company-1
 * accounts, one with divisor "100" and one with "1000", and drives their bill grid with keys and
 * clicks. SetUp runs the base setup first, sets the language globals, adds both accounts and
 * registers the openers. TearDown unloads every voucher and report window and clears the languages
 * and openers before the base teardown. The helpers address grid rows from 1.
 */
#pragma once
// The voucher windows opened through their openers on a database with a
// two-decimal and a three-decimal account, and the keys and clicks that
// drive their bill-line grid.

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "VoucherDb.h"
#include "kit/Forms.h"
#include "app/Openers.h"
#include "runtime/Dates.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "vouchers/BillGrid.h"
#include "vouchers/ReportWindows.h"
#include "vouchers/VoucherPage.h"
#include "vouchers/VoucherWindows.h"

using VoucherRecords::Kind;
using VoucherRecords::Line;

class VoucherWindows : public VoucherDb {
protected:
    void SetUp() override
    {
        VoucherDb::SetUp();
        // A skipped or fatally failed base setup leaves no database, so no accounts are added.
        if (IsSkipped() || HasFatalFailure())
            return;
        gLangs = {{QStringLiteral("English"), QStringLiteral("English_lng.ini")}};
        gLangIndex = 0;
        gAmtLang = QStringLiteral("English");
        two = addAccount(1, QStringLiteral("100"));
        three = addAccount(1, QStringLiteral("1000"));
        Openers::registerAll();
    }
    void TearDown() override
    {
        Forms::unload<frmPV>();
        Forms::unload<frmRV>();
        Forms::unload<frmRP>();
        Forms::unload<frmRP2>();
        Forms::unload<frmReport>();
        gLangs.clear();
        Openers::clear();
        VoucherDb::TearDown();
    }

    template <class T>
    static T* open(int cheque)
    {
        // The opener is looked up by T's meta-object class name; a failed open is recorded without
        // stopping the test, and the null window is returned to the caller.
        EXPECT_TRUE(Openers::open(QString::fromLatin1(T::staticMetaObject.className()), cheque));
        T* w = Forms::existing<T>();
        if (w) {
            QApplication::setActiveWindow(w);
            QCoreApplication::processEvents();
        }
        return w;
    }
    static QString cell(const VoucherWindow* w, int row, int column) { return w->grid->cell(row, column); }
    static void select(VoucherWindow* w, int row, int column)
    {
        w->FG->setFocus();
        // Rows are 1-based here, the widget's are 0-based: row 1 is grid row 0; columns pass
        // through unchanged.
        w->FG->setCurrentCell(row - 1, column);
    }
    // Types on the grid's current cell: the first key opens the editor.
    static void type(VoucherWindow* w, const QString& text)
    {
        // The text must not be empty: its first key goes to the grid, and the rest goes to the
        // editor that this key opens.
        QTest::keyClick(w->FG, text.at(0).toLatin1());
        QTest::keyClicks(w->Text1, text.mid(1));
    }
    static void clickCell(VoucherWindow* w, int row, int column)
    {
        // Clicks the centre of the cell's rectangle in viewport coordinates, after the same
        // 1-based row conversion.
        const QRect r = w->FG->visualRect(w->FG->model()->index(row - 1, column));
        QTest::mouseClick(w->FG->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    static QString today() { return Runtime::formatDate(QDate::currentDate(), u"dd-MM-yyyy"); }
    static QString logo(int company)
    {
        // Reads the company's logo setting, keyed by the company number, with "None" when none is
        // stored.
        return modReg::getSetting(QStringLiteral("Quillet"), QString::number(company), QStringLiteral("Logo"),
                                  QStringLiteral("None"));
    }

    int two = 0, three = 0;
};

