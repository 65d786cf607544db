#pragma once
// The company editor: adds a company (with its first user and its voucher
// layout copies) or changes the one whose key stands in lblref. Reserved to
// "Admin".

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmCompany : public QDialog {
    Q_OBJECT
public:
    explicit frmCompany(QWidget* parent = nullptr);

    QLabel* Label1;  // "Company Name"
    QLineEdit* TxtName;
    QLabel* Label2_0;  // "Label2(0)": "Address"
    QPlainTextEdit* txtAddress;
    QLabel* Label2_4;  // "Label2(4)": "Company Phone"
    QLineEdit* txtPhone;
    QLabel* Label2_1;  // "Label2(1)": "Email"
    QLineEdit* txtemail;
    QLabel* Label2_2;  // "Label2(2)": "Contact Name"
    QLineEdit* txtCName;
    QLabel* Label2_3;  // "Label2(3)": "Contact Phone"
    QLineEdit* txtCPhone;
    QCheckBox* Check1;      // "Active"
    QWidget* Picture1;      // the bottom bar
    QPushButton* Command1;  // "&Save"
    QPushButton* Command2;  // out of sight: Esc unloads the editor
    QLabel* lblref;         // hidden: key of the company edited, "" for a new one
    QLabel* lblNoName;      // hidden: the name is empty
    QLabel* lblTaken;       // hidden: another company has the name
    QLabel* lblFailed;      // hidden: the company could not be stored

    // Loads the company lblref into the boxes; leaves them when it is gone.
    void loadData();

public slots:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void saveData();
    void updateData();
    void createPV(int key);
};
