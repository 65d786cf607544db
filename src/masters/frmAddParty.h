#pragma once
// The payee editor: adds a payee, or changes the one whose key stands in
// lblRef (loaded by getDetails). A new name the login's company owns already
// is refused and the editor stays open with what was typed.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddParty : public QDialog {
    Q_OBJECT
public:
    explicit frmAddParty(QWidget* parent = nullptr);

    // Shows the editor modeless, owned by owner (none: no owner), in front.
    void showFor(QWidget* owner);

    QLabel* Label1;          // "Party/Payee Name"
    QLineEdit* txtParty;
    QCheckBox* CheckActive;  // "Active"
    QCheckBox* CheckAll;     // "Available in all Companies"
    QWidget* Picture1;       // the bottom bar
    QPushButton* Command2;   // "&Save"
    QPushButton* Command1;   // "&Close", also Esc
    QLabel* lblRef;  // hidden: key of the payee being edited, "" for a new one
    QLabel* lbl1;    // hidden: the duplicate-name message
    QLabel* lbl2;    // hidden: a name longer than the list holds (its limit)
    QLabel* lbl3;    // hidden: the database refused the payee

    // Loads payee lblRef; nothing when the company does not see it.
    void getDetails();

public slots:
    void Form_Load();
    void Command2_Click();
    void Command1_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
