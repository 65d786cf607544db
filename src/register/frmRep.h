#pragma once
// The cheque register window: five views of the company's cheques, one per
// page of FrameTab1, listed in the grid FG with the brought-forward row, the
// running balance and the totals. The views' statements and the grid's rows
// are Register::build and Register::RegisterGrid; this window reads its
// filter controls into them.

#include <QDate>
#include <QSet>
#include <QWidget>
#include <functional>

#include "register/RegisterViews.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace Register {
class RegisterModel;
class ReprintRun;
}

class frmRep : public QWidget {
    Q_OBJECT
public:
    explicit frmRep(QWidget* parent = nullptr);

    // "Reports" on the cheque window and the icon bar: shown modeless, owned
    // by the icon bar window; brought forward when already open.
    static void open();
    // Today for the starting dates; tests pin it.
    static std::function<QDate()> today;

    QTabWidget* FrameTab1;
    QTableView* FG;
    Register::RegisterModel* model;
    QLabel* lblRef;
    QWidget* Picture1;
    QWidget* Image1;
    QLabel* cap[6];
    QLabel* lbl1;    // the grid's header format string
    QLabel* lblMsg;  // the delete question
    QTimer* Timer2;
    // Page 0 "Day Wise"
    QDateEdit* dt;
    QComboBox* Combo1;  // party
    QComboBox* Combo2;  // bank
    QPushButton* cmd1;
    QPushButton* Cmd7;
    // Page 1 "Interval"
    QDateEdit* dt1;
    QDateEdit* dt2;
    QComboBox* Combo3;  // party
    QComboBox* Combo4;  // bank
    QComboBox* cmbStatus;
    QComboBox* cmbUser;
    QPushButton* cmd2;
    QPushButton* cmd6;
    // Page 2 "Prepared"
    QDateEdit* PDt;
    QComboBox* PcmbParty;
    QComboBox* pcmbBank;
    QComboBox* cmbStat;
    QPushButton* cmd11;
    QPushButton* Command10;
    QPushButton* Command11;
    QPushButton* Command13;
    // Page 3 "Find"
    QLineEdit* txtCno;
    QPushButton* cmbFind;
    // Page 4 "Security Cheque"
    QComboBox* cmbSComp;
    QComboBox* cmbSbank;
    QDateEdit* DTS1;
    QDateEdit* DTS2;
    QPushButton* Command7;
    // The button bar, right to left.
    QPushButton* Command4;  // "&Close", also Esc
    QPushButton* Command3;
    QPushButton* Command5;
    QPushButton* Command8;
    QPushButton* Command9;
    QPushButton* Command12;
    QPushButton* Command2;
    QPushButton* Command1;
    QPushButton* Command6;  // closes, like "&Close"

    // The grid's rows as the row actions read them: Rows counts the header,
    // the brought-forward row, every cheque, "Total" and the empty row (the
    // whole list is read first); TextMatrix is a cell by grid row.
    int Rows();
    QString TextMatrix(int row, int column) const;
    // The view the grid shows now.
    Register::View shownView() const { return m_view; }
    Register::ReprintRun* reprintRun() const { return m_run; }
    // The payee lists are filled once the grid has painted its first rows
    // (a long list costs its reading); now, when asked for before that.
    void ensureParties();

public slots:
    void Form_Load();
    void Form_Resize();
    void FrameTab1_Click(int index);
    void cmd1_Click();
    void cmd2_Click();
    void cmd11_Click();
    void cmbFind_Click();
    void Command7_Click();
    void Command13_Click();
    void Command9_Click();
    void Command12_Click();
    void Command2_Click();
    void Combo2_Click();
    void Combo4_Click();
    // Row actions: marks, the reprint run, the dialogs, delete.
    void FG_Click();
    void FG_DblClick();
    void Command11_Click();
    void Command10_Click();
    void Timer2_Timer();
    void Command8_Click();
    void Command3_Click();
    void Command5_Click();
    void Command1_Click();
    void cmd6_Click();
    void Cmd7_Click();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Activate();
    void Form_Unload();
    void adbank();
    void adparty();
    void addUser();
    void setfg();
    void bankLookup(const QComboBox* box);
    void refreshView(Register::View view, const Register::Filters& f);
    // The selected grid row (the view's row + 1); 0 when none.
    int rowSel() const;
    // The view of the tab shown, found by its caption.
    void refreshCurrent();
    // The columns of counts and sums grow to their widest figure once the
    // sums are in, so no serial or total is cut.
    void fitFigures();
    void reprintRow(int gridRow);
    void reprintEnded();
    // The keys of the rows the running reprint has printed.
    QSet<int> m_reprinted;

    Register::ReprintRun* m_run = nullptr;
    bool m_partiesPending = false;
    bool m_loading = true;
    Register::View m_view = Register::View::Interval;
};
