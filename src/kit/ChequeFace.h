#pragma once
// What the windows that drive the cheque window (batch runs, the register's
// reprints, the voucher's cheque) may ask of it, without knowing its class:
// the cheque window implements this and is found through the window registry.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

class ChequeFace {
public:
    // What a driving window puts on the face before it prints.
    struct DrivenCheque {
        QString payee;                // Combo1
        QDate date;                   // dt
        QString amount;               // Text1, as text; the Words action formats it
        QString reference;            // Text3
        std::optional<QString> cno;   // txtCno, when the driver has a number
        bool needsWords = false;      // print only when "&Words" wrote the amount's words
    };

    // The open cheque window, or nullptr.
    static ChequeFace* open();
    // The same window as an owner for other windows, or nullptr.
    static QWidget* window();

    // True, after telling the user, while the face is being designed; the
    // drivers stop there.
    virtual bool refusedInDesign() = 0;
    // True, after telling the user, while the face keeps a printed cheque
    // whose record failed: a driver would overwrite it before Save records
    // it under the number it was printed with.
    virtual bool refusedWhileHolding() = 0;
    // Fills the face, runs "&Words" and then the Print action as a driving
    // window; the switches and the account are the driver's to set first.
    // True when the cheque was printed.
    virtual bool printDriven(const DrivenCheque& cheque) = 0;
    // Lays out the account for a reprint; the account is not remembered.
    virtual void loadAccount(int accKey) = 0;
    // The account list: captions 2..banknameCount(), chosen by index.
    virtual int banknameCount() const = 0;
    virtual QString banknameCaption(int index) const = 0;
    virtual void bankname_Click(int Index) = 0;
    // The face's account name (Label6).
    virtual QString faceAccountName() const = 0;
    // The payees in the face's payee box, in its order.
    virtual QStringList payeeNames() const = 0;
    // The accounts' names in the account list's (sorted) order.
    virtual QStringList accountNames() const = 0;
    // Clears "Security Cheque" before a batch prints.
    virtual void clearSecurityCheque() = 0;

protected:
    ~ChequeFace() = default;
};
