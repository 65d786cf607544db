#pragma once
// The account list: the login company's bank accounts in a grid with a
// search list. As the account manager ("&Select" disabled) it opens accounts
// in the editor; as the picker ("&Select" enabled, modal) it hands the chosen
// account back in gPickedAcc.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

class frmAccList : public QDialog {
    Q_OBJECT
public:
    explicit frmAccList(QWidget* parent = nullptr);

    // The cheque window's "Create Bank Accounts": "&Select" disabled, shown
    // modeless, owned by owner. A picker that is open is closed first.
    static void openManager(QWidget* owner);
    // The cheque window's "New Cheque Design": gPickedAcc cleared to "0",
    // "- Select a Bank" added to the caption, "&Edit" and "&Add New"
    // disabled, shown modal, owned by owner. Returns the picked key, 0 for
    // none. An account manager that is open is closed first, with the editor
    // it opened; when the user stays in that editor, nothing opens (0).
    static int openPicker(QWidget* owner);

    QGroupBox* Frame1;
    QLabel* Label1;  // "Search"
    QComboBox* Combo1;
    QPushButton* Command5;  // "Find"
    QTableWidget* FG;
    QWidget* Picture1;  // the bottom bar
    QCheckBox* chkAll;  // "Show All"
    QPushButton* Command4;  // "&Select"
    QPushButton* Command3;  // "&Add New"
    QPushButton* Command2;  // "&Edit"
    QPushButton* Command1;  // "&Close", also Esc
    QLabel* lbl1;  // hidden: message when Select finds no row
    QLabel* lbl2;  // hidden: the grid's header captions

    // The grid row selected, counted from 1; 0 when none (the header).
    int selectedRow() const;
    // Makes grid row row (from 1) the selected row, across all columns, at
    // the top of the view.
    void selectGridRow(int row);

    void setfg();
    void addFG();
    void addCombo();

public slots:
    void Form_Load();
    void Form_Activate();
    void chkAll_Click();
    void Combo1_Click();
    void Command5_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void FG_DblClick();
    void Command1_Click();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // False when the user stays in the editor the list opened.
    static bool closeOtherUse(bool picker);
    bool pickerUse() const;
    int rowKey(int row) const;
    void pick(int key);
    void openEditor(int key);
};
