#pragma once
// The received-cheque dialog "Cheque Receive ": enters a cheque received
// from a party, or changes a received cheque of the register.

#include "register/ChequeDialog.h"

class frmRecieve : public ChequeDialog {
    Q_OBJECT
public:
    explicit frmRecieve(QWidget* parent = nullptr);

    // "Dep./Rec Chq": a new received cheque, modeless without owner; a
    // dialog open for a row is only brought forward.
    static void openNew();
    // "Edit": the row key, modeless, owned by the register.
    static void openEdit(QWidget* owner, int key);

public slots:
    void Text1_LostFocus() override;

protected:
    void loadRow(const Register::StoredCheque& row) override;
    void save() override;
    QString unknownBankMessage() const override;

private:
    // Decimals of the account named in the bank box.
    int decimals() const;
};
