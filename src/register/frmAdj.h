#pragma once
// The issued-cheque dialog "Cheque Issued": keys in a cheque issued by hand,
// changes an issued cheque of the register, or hands its cheque to the face.

#include "register/ChequeDialog.h"

class QCheckBox;

class frmAdj : public ChequeDialog {
    Q_OBJECT
public:
    explicit frmAdj(QWidget* parent = nullptr);

    // "Cheque Entry": a new cheque dated day, modal; a dialog open for a row
    // is only brought forward.
    static void openNew(const QDate& day);
    // "Edit": the row key, modeless, owned by the register.
    static void openEdit(QWidget* owner, int key);

    QCheckBox* chkSec;
    QLabel* lbl1;  // hidden: a bank name of no account
    QLabel* lbl2;  // hidden: no status picked
    QLabel* lbl3;  // hidden: the duplicate cheque-number question

public slots:
    void Text1_LostFocus() override;
    void Combo2_Click();
    void chkSec_Click();

protected:
    // The chosen account's decimals (2 or 3); sets gVchDec to its divisor.
    int decimals();
    void loadRow(const Register::StoredCheque& row) override;
    void save() override;
    QString unknownBankMessage() const override;
};
