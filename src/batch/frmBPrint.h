#pragma once
// "Batch Printing": instalment cheques for one payee, generated from a
// total, a count and an interval, edited, deleted or pasted row by row, and
// printed one every four seconds through the cheque window's own Words and
// Print actions (frmMain::printDriven), each recorded when "Add to Report"
// is ticked. The rules live in Batch (BatchRules.h).

#include <QDialog>
#include <QDate>
#include <array>
#include <functional>
#include <memory>

#include "batch/BatchModel.h"
#include "workbook/WorksheetImport.h"
#include "batch/BatchRun.h"
#include "kit/WindowKit.h"
#include "batch/BatchStore.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;

class frmBPrint : public QDialog, public WindowKit::AsksBeforeClose {
    Q_OBJECT
public:
    // Rows neither printed nor stored asked about (rowsMayGo).
    // Rows neither printed nor stored are only ever discarded or kept.
    bool workMayGo(bool) override;
    explicit frmBPrint(QWidget* parent = nullptr);
    ~frmBPrint() override;

    // Shows the one window modeless, owned by the named window ("frmMain":
    // the cheque window; anything else: the icon bar), brought forward.
    static void openWindow(const QString& owner);

    QRadioButton* OptCompany;
    QRadioButton* optBatch;   // "Batch": the combo lists saved batches
    QComboBox* cmbMode;
    QComboBox* cmbBatch;
    QLineEdit* txtAmt;
    QLineEdit* txtNo;
    QDateEdit* dt;
    QGroupBox* Frame1;
    QRadioButton* Option2;    // "Month"
    QRadioButton* Option1;    // "Days", hidden
    QLineEdit* txtInt;
    QLineEdit* txtRef;
    QLineEdit* txtCno;
    QCheckBox* Check1;        // "Add to Report"
    QPushButton* Command3;    // "Generate"
    QPushButton* Command2;    // "Clear Data"
    QPushButton* Command1;    // "Start Print"
    QPushButton* Command6;    // "Just Add To PDC"
    QPushButton* Command10;   // "Add to Received"
    QPushButton* Command4;    // hidden: closes the window
    QGroupBox* Frame2;        // hidden import frame
    QPlainTextEdit* Text2;    // hidden: the clipboard's text
    QTableView* FG;
    BatchModel* model;
    QWidget* Picture1;
    QPushButton* Command9;    // paste
    QPushButton* Command5;    // "&Close"
    QTimer* Timer1;           // the run: one cheque a tick
    QLabel* Label5;
    std::array<QLabel*, 2> Label4{};
    std::array<QLabel*, 6> Label1{};
    std::array<QLabel*, 8> lbl{};  // messages
    QLabel* lbl8;                  // the grid's titles
    // Messages of the run's checks (language file).
    QLabel* lblRunning;
    QLabel* lblNotPositive;  // %1 row, %2 amount
    QLabel* lblNoAccount;
    QLabel* lblStopped;      // %1 cheque number, %2 row
    QLabel* lblNotRecorded;  // %1 cheque number, %2 row
    // Messages of storing and of Batch mode.
    QLabel* lblUnreadable;   // %1 row
    QLabel* lblNotStored;    // %1 the database's reason
    QLabel* lblNoMembers;    // %1 the database's reason
    QLabel* lblToAccount;    // the stores' question, %1 the face's account the rows go to
    QLabel* lblPasteRefused; // %1 the refused lines' numbers
    QLabel* lblZeroShare;    // %1 total, %2 cheques, %3 of them at %4 (0 at the decimals)
    // Under the grid: the sum of the rows' amounts.
    QLabel* Label6;          // "Total"
    QLabel* lblSum;
    void showSum();

    // The import from a worksheet: Frame2 and the two buttons, shown only
    // when the cheque window's "Import From Excel" opens the window.
    QLineEdit* Text1;         // the workbook's path, locked
    QComboBox* Combo1;        // its worksheets; editable
    QLabel* Label1_6;         // "Label1(6)": "Excel File"
    QLabel* Label2;           // "Worksheet"
    QLabel* Label1_7;         // "Label1(7)": the columns the sheet must hold
    QPushButton* Command8;    // "Open"
    QPushButton* Command7;    // "Import Data"
    void showImport(bool on);

    BatchRun* run;            // the timed run over this grid
    // Today for the entered dates and the paste; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    bool running() const { return run->running(); }
    // The row selected, counted from 1; 0 when none.
    int selectedRow() const;
    void selectRow(int r);

    void setfg();
    void GetNewNos();
    // A cheque of the window's account was stored by any window: an offered
    // starting number moves on to the next free one; a typed one stays.
    void registerWritten(int accKey);
    // A starting number below 1, or one a read could not give, numbers no
    // leaf: the first free one replaces it before rows are numbered from the
    // box; false (after saying why) when it cannot be read.
    bool startAtFreeNumber();
    // The face has changed its account since the rows and the starting
    // number were made: the box offers that account's first free number and
    // the rows take the account and their numbers from it
    // (Batch::takeAccount). False when that number cannot be read, said
    // when tell.
    bool followFaceAccount(bool tell);
    void addcomp();
    bool checkValid() const;
    void getSerial();
    void AddBatch();
    // Batch mode's rows; nothing (after a message) when the members cannot be read.
    std::optional<Batch::Rows> SetData();

public slots:
    void Form_Load();
    void Form_Activate();
    void Command1_Click();   // Start Print
    void Command2_Click();   // Clear Data: rows neither printed nor stored go only when the user says so
    void Command3_Click();   // Generate
    void Command5_Click();   // Close
    void Command9_Click();   // paste
    void Command8_Click();   // Open
    void Command7_Click();   // Import Data
    void Command6_Click();   // Just Add To PDC
    void Command10_Click();  // Add to Received
    void OptCompany_Click(); // the mode switch, for either option
    void Check1_Click();
    void Timer1_Timer();
    void cmbMode_Click();
    void txtNo_LostFocus();
    void txtAmt_GotFocus();
    void txtAmt_LostFocus();
    void txtInt_Change();
    void txtCno_Change();
    void cmbBatch_LostFocus();
    void FG_DblClick();
    void FG_Delete();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Empties the list and the amount and reference boxes, and offers the first free number.
    void clearData();
    void storeRows(BatchStore::Kind kind);
    BatchMessages m_messages{};
    // The starting-number box: what it last offered, and a failed read.
    std::unique_ptr<StartBox> m_start;
    // The face's account the box and the rows were last made for.
    QString m_account;
    // What "Generate" reads from the boxes.
    Batch::Generate generation() const;
    int decimals() const;
    WorksheetImport::Window importControls();
};
