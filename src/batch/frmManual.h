#pragma once
// "Print from Manual Batch.": batch rows typed into a grid of calendar, list
// and number cells, or filled from a saved batch, then stored in the
// register ("Just Add To PDC") or printed one a second through the cheque
// window (BatchRun). The rules live in BatchStore::Manual and Batch.

#include <QDialog>
#include <QDate>
#include <functional>
#include <memory>

#include "batch/BatchRun.h"
#include "kit/WindowKit.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

class frmManual : public QDialog, public WindowKit::AsksBeforeClose {
    Q_OBJECT
public:
    // Rows neither printed nor stored asked about (rowsMayGo).
    // Rows neither printed nor stored are only ever discarded or kept.
    bool workMayGo(bool) override;
    explicit frmManual(QWidget* parent = nullptr);
    ~frmManual() override;

    // Shows the one window modeless, without owner, brought forward.
    static void openWindow();

    QDateEdit* dt;
    QLineEdit* txtRef;
    QLineEdit* txtCno;
    QLineEdit* txtAmt;
    QComboBox* cmbBatch;
    QPushButton* Command3;  // "Set Data"
    QPushButton* Command2;  // "Clear Data"
    QGroupBox* Frame1;      // "Period"
    QLineEdit* txtInt;
    QRadioButton* Option1;  // "Days"
    QRadioButton* Option2;  // "Month"
    QGroupBox* Frame2;      // "Import From Excel"
    QLineEdit* Text1;
    QComboBox* Combo1;
    QPushButton* Command8;  // "Open"
    QPushButton* Command7;  // "Import Data"
    QCheckBox* Check1;      // "Add to Report"
    QTableWidget* fg;
    QWidget* Picture1;
    QPushButton* Command9;  // "&Add Row"
    QPushButton* Command1;  // "Start Printing"
    QPushButton* Command6;  // "Just Add To PDC"
    QPushButton* Command5;  // "&Close"
    QPushButton* Command4;  // closes the window; hidden
    QTimer* Timer1;         // the run: one cheque a second
    BatchRun* run;
    // Messages (language file).
    QLabel* lbl8;           // the grid's titles
    QLabel* lblCheckAmount;
    QLabel* lblCannot;      // first line
    QLabel* lblCheckColumns;  // second line
    QLabel* lblAddQuestion;
    QLabel* lblCopied;
    QLabel* lblNoCheques;
    QLabel* lblPrintQuestion;
    QLabel* lblInvalid;
    BatchMessages messages{};  // of the run and of storing

    // Today for the grid's dates; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // The grid's rows, from row 1.
    Batch::Rows rows() const;
    Batch::Row row(int r) const;  // r from 1; empty cells for a row not there
    void setRows(const Batch::Rows& rows);

    void setfg();
    void GetNewNos();
    // A starting number below 1, or one a read could not give, numbers no
    // leaf: the first free one replaces it before rows are numbered from the
    // box; false (after saying why) when it cannot be read.
    bool startAtFreeNumber();
    void AddBatch();
    void getSerial();
    // Rows without a cheque number take theirs from the starting number;
    // false when it cannot be read.
    bool numberBlankRows();
    void setDate();
    bool SetData();
    bool checkValid() const;

public slots:
    void Form_Load();
    void Command1_Click();  // Start Printing
    void Command2_Click();  // Clear Data: rows neither printed nor stored go only when the user says so
    void Command3_Click();  // Set Data
    void Command5_Click();  // Close
    void Command6_Click();  // Just Add To PDC
    void Command8_Click();  // Open
    void Command9_Click();  // Add Row
    void Check1_Click();
    void Timer1_Timer();
    void txtAmt_GotFocus();
    void txtAmt_LostFocus();
    void txtCno_Change();
    void txtInt_Change();
    void fg_RowEntered(int r);  // r from 1
    void fg_EditEnded(int r);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private slots:
    // "Import Data": the one place where the worksheet chosen in Combo1 is to
    // be copied into the grid. Not connected to a copy yet.
    void Command7_Click();

private:
    // Empties the list and the amount and reference boxes, and offers the first free number.
    void clearData();
    int decimals() const;
    void writeRow(int r, const Batch::Row& row);
    bool m_filling = false;
    std::unique_ptr<StartBox> m_start;  // the starting-number box
};
