#pragma once
// The payee list: the login company's payees and the shared ones in a grid
// with a search list. It opens the editor to add or change a payee, deletes
// payees, opens the worksheet import, and refills the cheque window's payee
// list whenever it closes.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

class frmPartyLst : public QDialog {
    Q_OBJECT
public:
    explicit frmPartyLst(QWidget* parent = nullptr);

    // Modeless, owned by owner (none: no owner), in front.
    static void open(QWidget* owner);

    QGroupBox* Frame1;      // "Select Company"
    QLabel* Label1;         // "Select Party Name"
    QComboBox* cmbComp;     // the name to find, with type-ahead
    QPushButton* Command6;  // "Find"
    QTableWidget* FG;
    QWidget* Picture1;      // the bottom bar
    QPushButton* Command4;  // "&Import"
    QPushButton* Command5;  // "&Delete"
    QPushButton* Command3;  // "&Add New"
    QPushButton* Command2;  // "&Edit"
    QPushButton* Command1;  // "&Close", also Esc
    QLabel* lbl1;  // hidden: the grid's header captions
    QLabel* lbl2;  // hidden: the delete question
    QLabel* lbl3;  // hidden: a delete the database refused

    // The grid row selected, counted from 1; 0 when none.
    int selectedRow() const;
    // Selects grid row row (from 1) across all columns, at the top.
    void selectGridRow(int row);

    void setfg();
    void addFG();

public slots:
    void Form_Load();
    void Form_Activate();
    void Command6_Click();
    void Command2_Click();
    void FG_DblClick();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command1_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int rowKey(int row) const;
    void openEditor(int key, QWidget* owner);
};
