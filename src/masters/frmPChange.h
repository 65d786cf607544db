#pragma once
// The password window: the logged-in user changes their own password.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPChange : public QDialog {
    Q_OBJECT
public:
    explicit frmPChange(QWidget* parent = nullptr);

    // "Change Password": shown modeless without owner, for every user.
    static void openWindow();

    QLabel* Label1;  // "Old Password"
    QLineEdit* Text1;
    QLabel* Label2_0;  // "Label2(0)": "New Password"
    QLineEdit* Text2;
    QLabel* Label2_1;  // "Label2(1)": "Confirm Password"
    QLineEdit* Text3;  // Enter changes
    QWidget* Picture1;      // the bottom bar
    QPushButton* Command1;  // "&Change"
    QPushButton* Command2;  // "&Close", also Esc
    QLabel* lbl1;           // hidden: the password was changed
    QLabel* lbl2;           // hidden: new password and confirmation differ
    QLabel* lblFailed;      // hidden: the database refused

public slots:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void rememberNewPassword();
};
