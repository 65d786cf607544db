#pragma once
// The payment voucher window frmPV and the receipt voucher window frmRV:
// the voucher of one register cheque, new (filled from the cheque with the
// next number) or stored, with its bill lines. "Save" stores it, shows it
// for printing and closes; "Delete" removes a stored voucher.
//
// Opened through openFor (the openers "frmPV" and "frmRV"): the cheque key
// goes into lblRef, getSub sets the divisor, checkPV loads or fills.

#include <QWidget>

#include "data/unsure/UnsureWrite.h"
#include "kit/WindowKit.h"
#include "vouchers/VoucherActions.h"
#include "vouchers/VoucherRecords.h"

class BillGrid;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
struct VoucherFill;

class VoucherWindow : public QWidget, public WindowKit::AsksBeforeClose {
    Q_OBJECT
public:
    using Kind = VoucherRecords::Kind;
    Kind kind() const { return m_kind; }

    QLineEdit* txtNo;      // "Voucher Number"
    QDateEdit* dt;         // "Voucher Date"
    QLineEdit* txtPay;     // "Paid To" / "Received From"
    QLineEdit* txtBeing;   // "Being For"
    QLineEdit* txtAmount;  // "Amount"
    QGroupBox* Frame1;     // "Details"
    QLabel* lblCno;
    QLabel* lblDate;
    QLabel* lblBank;
    QCheckBox* CheckCash;  // "Cash"
    QGroupBox* Frame2;     // "Description"
    QTableWidget* FG;
    QPlainTextEdit* Text1;  // the grid's in-place editor
    QLabel* lblTotal;       // the bill total (frmRV: Label3)
    QPushButton* Command6;  // "Add Row"
    QPushButton* Command7;  // "Rem Row"
    QLabel* Label2;         // "Logo Path"
    QLineEdit* txtPath;     // the logo picture; Delete clears it
    QPushButton* Command4;  // chooses the logo
    QCheckBox* Check1;      // "Hide Company Name and Address"
    QWidget* Picture1;      // the button bar
    QPushButton* Command5;  // "Delete"
    QPushButton* Command1;  // "Print": prints without storing
    QPushButton* cmd;       // "Save"
    QPushButton* Command2;  // "Close"
    QPushButton* Command3;  // the cancel button, laid out hidden, no action
    QPlainTextEdit* txtDesc;  // hidden: the voucher's description
    QLabel* lblRef;   // hidden: the cheque key
    QLabel* lblNew;   // hidden: the cheque key when the voucher is stored
    QLabel* lblWords = nullptr;  // hidden, payment only: the cheque's words
    QLabel* lblDec = nullptr;    // hidden, payment only: the account's divisor
    QLabel* lbl1;     // hidden: the delete question
    QLabel* lbl2;     // hidden: the grid's headings
    BillGrid* grid;

    void getSub();
    void checkPV();
    void getVno();
    void getData();
    void getDetails();
    // What the built-in page shows of this voucher.
    VoucherFill fillOf();
    // True when the window may go: it holds what was loaded or saved, or the
    // user saved its entries (which prints them) or let them go.
    bool mayLeave() { return m_unsaved.mayLeave(); }
    bool workMayGo(bool savable) override { return m_unsaved.mayLeave(savable); }

public slots:
    // "Save": stores, reloads, prints and closes; false when nothing was stored.
    bool cmd_Click();
    void Command1_Click();
    // "Close": asks first when entries would be lost.
    void Command2_Click();
    void Command4_Click();
    void Command5_Click();
    void Form_Activate();

protected:
    VoucherWindow(Kind kind, const char* name, const char* title, QSize twips);
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Opens the window of type T for the cheque (another company's cheque,
    // or none, opens nothing); an open one starts afresh.
    template <class T>
    static T* openWindow(int chequeKey);
    void Form_Load();

private:
    void clearVoucher();
    // Save without closing: stores, reloads and prints.
    bool store();
    VoucherActions::Entries entries() const;
    void setFormats();
    void printPV();
    QString message(const char* key, const char* english) const;
    int chequeKey() const;

    Kind m_kind;
    QString m_divisor = QStringLiteral("100");
    VoucherActions::Unsaved m_unsaved{this, [this] { return entries(); }, [this] { return store(); }, &m_unsure};
    // The hold on the voucher in hand: its key, sent by every save of it,
    // and the last save while whether the server stored it cannot be told.
    Db::UnsureWrite m_unsure;
};

class frmPV : public VoucherWindow {
    Q_OBJECT
public:
    frmPV();
    static frmPV* openFor(int chequeKey);

    QCheckBox* chkBlank;    // "Blank PV", laid out hidden; nothing reads it
    QPushButton* Command8;  // hidden: the grid as text into the description
    QPushButton* Command9;  // hidden: a test message

public slots:
    void Command8_Click();
    void Command9_Click();
};

class frmRV : public VoucherWindow {
    Q_OBJECT
public:
    frmRV();
    static frmRV* openFor(int chequeKey);

    QLabel* const& Label3 = lblTotal;
};
