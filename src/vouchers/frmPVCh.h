#pragma once
// The cheque-with-voucher window frmPVCh ("Create Cheque+PV"): a cheque and
// its payment voucher entered together. The rules live in ChequeVoucher; the
// window wires its boxes, the bill grid and its buttons to them.
//
// Opened through openWindow (the opener "frmPVCh"): a map with "lbldec" opens
// it for a new cheque; one with "lblRef" on that stored cheque (Find Voucher).
// While it is open the face prints in batch mode (gBatchPrint).

#include <QVariantMap>
#include <QWidget>

#include "data/unsure/UnsureWrite.h"
#include "kit/WindowKit.h"
#include "vouchers/VoucherActions.h"

class BillGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
struct VoucherFill;

class frmPVCh : public QWidget, public WindowKit::AsksBeforeClose {
    Q_OBJECT
public:
    frmPVCh();
    static frmPVCh* openWindow(const QVariantMap& values);

    QLineEdit* txtNo;      // "Voucher Number"
    QDateEdit* dt;         // "Voucher Date"
    QLineEdit* lblCNo;     // "Cheque# "
    QDateEdit* lblDate;    // "Cheque Date"
    QComboBox* lblBank;    // "Bank": the account's name
    QComboBox* txtPay;     // "Paid To"
    QLineEdit* txtAmount;  // "Amount": follows the bill total
    QLineEdit* txtBeing;   // "Being For"
    QCheckBox* CheckCash;  // "Cash"
    QCheckBox* Check1;     // "Hide Company Name and Address", laid out hidden
    QCheckBox* chkBlank;   // "Blank PV", laid out hidden
    QTableWidget* FG;
    QPlainTextEdit* Text1;  // the grid's in-place editor
    QPlainTextEdit* Text2;  // hidden: the paste buffer
    QPlainTextEdit* txtDesc;  // hidden: the stored voucher's description
    QLabel* lblTotal;
    QLabel* lbldec;  // hidden: the account's divisor
    QLabel* lblRef;  // hidden: the cheque's key
    QLabel* lblNew;  // hidden: the key of the cheque whose voucher Save rewrites
    QLabel* Label2;  // "Logo Path", hidden
    QLineEdit* txtPath;  // hidden: the logo; Delete stores "None"
    QPushButton* Command4;   // ">>", hidden
    QPushButton* Command6;   // "Add Row"
    QPushButton* Command7;   // "Rem Row"
    QPushButton* Command10;  // "Paste Excel"
    QPushButton* Command11;  // "Print Cheque", shown once stored
    QPushButton* Command12;  // "Print PV", shown once stored or found
    QPushButton* Command5;   // "Delete", hidden
    QPushButton* cmd;        // "Save"
    QPushButton* Command2;   // "Close"
    BillGrid* grid;

    // The next voucher number into its box; a read that fails says why and
    // leaves the box with the number it showed.
    void getVno();
    void getData();
    void getDetails();
    void GetNewNo();
    void readBankDec();  // the account's divisor into lbldec and gAmtFormat
    void showNoAmountAtDecimals();
    void lblBank_Change();
    VoucherFill fillOf();
    // True when the window may go: it holds what was opened or saved, or the
    // user saved its entries or let them go.
    bool mayLeave() { return m_unsaved.mayLeave(); }
    bool workMayGo(bool savable) override { return m_unsaved.mayLeave(savable); }

public slots:
    bool cmd_Click();
    void Command10_Click();
    bool Command11_Click();
    void Command12_Click();
    void Command2_Click();  // "Close": asks first when entries would be lost
    void Command4_Click();
    void Command5_Click();  // "Delete": the voucher row only
    void Command13_Click();  // "New ": a fresh window, once the next number is read
    void Form_Activate();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString message(const char* key, const char* english) const;
    // The next voucher number; "" after saying why it could not be read.
    QString readVno();
    int chequeKey() const;
    void printPV1(int chequeKey);
    QString amountWords() const;
    VoucherActions::Entries entries() const;

    VoucherActions::Unsaved m_unsaved{this, [this] { return entries(); }, [this] { return cmd_Click(); }, &m_unsure};
    // The hold on the entry in hand: its key, sent by every save of it,
    // and the last save while whether the server stored it cannot be told.
    Db::UnsureWrite m_unsure;
};
