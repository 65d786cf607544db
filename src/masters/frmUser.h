#pragma once
// The user window: the users of the login's company; adds, edits and
// deletes them. Reserved to "Admin".

#include <QDialog>

#include "masters/Users.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmUser : public QDialog {
    Q_OBJECT
public:
    explicit frmUser(QWidget* parent = nullptr);

    // "Add User" and the icon bar's users icon: shown modeless without owner
    // for an "Admin"; anyone else gets "Access denied  " and nothing opens.
    static void openWindow();

    QLabel* Label1;  // "User Name"
    QLineEdit* Text1;
    QLabel* Label3;  // "Password"
    QLineEdit* Text2;
    QLabel* Label4;  // "User Type"
    QComboBox* Combo1;
    QListWidget* lstUser;   // the company's users; each item keeps its key
    QWidget* Picture1;      // the bottom bar
    QPushButton* Command4;  // "&Edit"
    QPushButton* Command1;  // "&Add" / "&Update"
    QPushButton* Command3;  // "&Delete"
    QPushButton* Command2;  // "&Close", also Esc
    QLabel* lbl1;           // hidden: the user has entered cheques
    QLabel* lbl2;           // hidden: the last user cannot be deleted
    QLabel* lbl3;           // hidden: the name is taken
    QLabel* lblSelf;        // hidden: the logged-in user cannot be deleted
    QLabel* lblLastAdmin;   // hidden: the company's last "Admin" stays
    QLabel* lblFailed;      // hidden: the database refused
    QLabel* lblRef;         // hidden: key of the user Edit loaded

    void getusers();
    void clear();

public slots:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool updating() const;
    int selectedKey() const;  // 0 when nothing is selected
    void addUser();
    void updateUser();
    // True when the result was stored; otherwise its message is shown.
    bool report(Users::Result r, const QString& error);
};
