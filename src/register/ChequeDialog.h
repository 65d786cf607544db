#pragma once
// What the issued-cheque dialog (frmAdj) and the received-cheque dialog
// (frmRecieve) share: the fields, the lists copied from the register's
// filters, the number and bank boxes, loading the row named by Label4 when
// the dialog is first shown for it (never again on its return to the front,
// which would drop what was typed), "Close", and "Print Cheque", which hands
// the dialog's cheque to the cheque face in reprint mode.

#include <QDialog>
#include <QStringList>

#include "data/unsure/UnsureWrite.h"
#include "kit/WindowKit.h"
#include "register/ChequeRecords.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ChequeDialog : public QDialog, public WindowKit::AsksBeforeClose {
    Q_OBJECT
public:
    QComboBox* Combo2;        // bank
    QDateEdit* dts;           // cheque date
    QComboBox* Combo1;        // payee / party
    QLineEdit* TxtCno;        // cheque number
    QPlainTextEdit* txtRef;   // reference
    QLineEdit* Text1;         // amount
    QComboBox* cmbStatus;
    QLabel* Label3;           // "Last Added : "
    QLabel* Label4;           // hidden: key of the row being edited, "" for a new cheque
    QWidget* Picture1;        // the button bar
    QPushButton* Command4;    // "Print Cheque"
    QPushButton* Command1;    // "&Save"
    QPushButton* Command2;    // "Close", also Esc
    QLabel* lblUnsaved;       // hidden: the question before typed changes go
    QLabel* lblInRegister;    // hidden: %1 the register's cheque of the entry's number
    QLabel* lblInRegisterAs;  // hidden: %1 this window's earlier Save found stored under another number, %2 the box's
    QLabel* lblStoreAnother;
    QLabel* lblStoreCancel;

    bool editing() const;
    // Its question offers no Save: the same whether a Save could keep the work or not.
    bool workMayGo(bool) override { return mayGo(); }
    int editedKey() const;

    // Loads the row Label4 names into the fields (nothing when it is gone).
    void getData();
    // Cheque number "0", amount empty: ready for the next cheque.
    void clr();

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void txtCno_LostFocus();
    void Combo2_LostFocus();
    virtual void Text1_LostFocus() = 0;

protected:
    ChequeDialog(const QString& name, const QString& caption, int widthTwips, int heightTwips,
                 const QStringList& statuses, QWidget* parent);

    // The dialog's part of the layout and its rules.
    virtual void loadRow(const Register::StoredCheque& row) = 0;
    virtual void save() = 0;
    virtual QString unknownBankMessage() const = 0;

    // A field row: its label in the left column, the field in the right.
    QLabel* fieldLabel(const char* name, const QString& caption, int top);
    // The fields as an entry; nothing after "Enter valid Details".
    std::optional<Register::ChequeEntry> entry(int decimals);
    Register::Writer writer() const;
    // Selects the stored status, or the empty entry when the list has none such.
    void showStatus(const QString& status);
    // Opens the dialog: modal without owner for a new cheque, or modeless
    // owned by owner for the row key.
    void openNew(bool modal);
    void openEdit(QWidget* owner, int key);
    // Reports a write that did not happen; true when it was written.
    bool written(Register::WriteResult r, const QString& error);
    // After an add (key, or -1 with error; a key with error: stored, and
    // error tells how): "Last Added" and ready for the next cheque.
    void added(int key, const QString& error, int decimals);
    // Asks whether to store the entry beside the register's cheque of its
    // number (stored: how that one is told); Cancel is the default.
    bool storeBeside(const QString& stored);
    // True, after message, when no status is picked.
    bool noStatus(const QString& message);

    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // The hold on the new cheque in hand: every Save of it sends one key,
    // until it is stored or the dialog opens for another.
    Db::UnsureWrite m_hold;

private:
    // The fields' texts: what a close would lose once they differ from
    // what was loaded, added or written last (m_clean).
    QStringList fields() const;
    // True when the dialog may go: nothing typed since, or the user, asked
    // with Discard and Cancel, chose Discard. The program's own closing
    // (unloadSelf, Forms::unload) asks nothing.
    bool mayGo();
    QStringList m_clean;
    void Form_Activate();
    void adcmb();
    int m_loadedKey = 0;  // the row the fields were loaded from, 0 for none
    // The loaded row's own account and the bank box's text it was loaded
    // with: "Print Cheque" keeps that account while the box still names it.
    int m_loadedAccKey = 0;
    QString m_loadedBank;
};
