#pragma once
// The bank account editor: adds an account or changes the one whose key
// stands in lblRef, and writes and reads the account's cheque design file.
// The account list opens it, empty or with an account loaded (getDetails).

#include <QDialog>

#include "kit/WindowKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAccount : public QDialog, public WindowKit::AsksBeforeClose {
    Q_OBJECT
public:
    explicit frmAccount(QWidget* parent = nullptr);

    QLabel* Label1_1;  // "Label1(1)": "Select Company"
    QComboBox* cmbComp;
    QLabel* Label1_0;  // "Label1(0)": "Bank Code"
    QLineEdit* txtBcode;
    QLabel* Label2_0;  // "Label2(0)": "Bank Name"
    QLineEdit* txtBankName;
    QLabel* Label2_1;  // "Label2(1)": "Account No"
    QLineEdit* txtAccNo;
    QCheckBox* Check1;  // "Active"
    QLabel* lblpath;    // the design file being read
    QPushButton* Command3;  // "&Export"
    QPushButton* Command4;  // "&Import", also Esc
    QPushButton* Command5;  // "Paste"
    QWidget* Picture1;      // the bottom bar
    QPushButton* Command2;  // "&Save"
    QPushButton* Command1;  // "&Close"
    QLabel* lblRef;  // hidden: key of the account being edited, "" for a new one
    QLabel* lbl1;    // hidden: text shown when an account cannot be stored
    QLabel* lbl2;    // hidden: the missing-field message
    QLabel* lbl3;    // hidden: refusal of a company other than the login's
    QLabel* lblUnsaved;  // hidden: the question before typed entries are lost
    QLabel* lblUnsavedReplaced = nullptr;  // hidden: the same before a restore, offering no Save

    // Loads the account lblRef into the window; leaves it unchanged when the
    // account (or its company) is gone.
    void getDetails();
    // Key of the company chosen in cmbComp; 0 when no company has that name.
    int getCompAuto();
    // Checks a design line and stores it as the account's design.
    void importData(const QString& line);
    // Whether the editor may go when its list closes for another use: true
    // when nothing was typed since it was loaded, or the user, asked with
    // "Save", "Discard" and "Cancel", chose Save and the save stored the
    // account (the editor has unloaded), or chose Discard.
    bool mayLeave(bool savable = true);
    bool workMayGo(bool savable) override { return mayLeave(savable); }

public slots:
    void Form_Load();
    void addcomp();
    void Command2_Click();
    void Command1_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void saveData();
    void updateData();
    // The cheque face lays account key out again when it shows it.
    static void faceFollows(int key);
    int accountKey() const;  // lblRef as a number; 0 when empty
    void importFile(const QString& path);
    // The boxes as typed; m_loaded holds them as the last load left them.
    QStringList entries() const;
    QStringList m_loaded;
};
