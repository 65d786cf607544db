#pragma once
// The company list: every company with its active state. "&Add New" opens
// the company editor empty, "&Edit" (or a double click) with the chosen
// company loaded. Reserved to "Admin".

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class frmCompLst : public QDialog {
    Q_OBJECT
public:
    explicit frmCompLst(QWidget* parent = nullptr);

    // "Company Details": shown modeless without owner for an "Admin"; anyone
    // else is told so and nothing opens.
    static void openWindow();

    QTableWidget* FG;
    QWidget* Picture1;      // the bottom bar
    QPushButton* Command3;  // "&Add New"
    QPushButton* Command2;  // "&Edit"
    QPushButton* Command1;  // "&Close", also Esc
    QLabel* lbl1;           // hidden: the grid's header captions

    // The grid row selected, counted from 1; 0 when none (the header).
    int selectedRow() const;

    void setfg();
    void addFG();

public slots:
    void Form_Load();
    void Form_Activate();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void FG_DblClick();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
