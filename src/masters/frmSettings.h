#pragma once
// The settings dialog: the print settings of the account on the cheque face
// (its tblBankSettings row and its two per-account store values), the
// installation's preferences kept in the settings store, and the commands for
// the account's logo and scanned cheque picture.

#include <QDialog>
#include <QPointer>

#include "masters/AccountSettings.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmSettings(QWidget* parent = nullptr);

    // frmMain.mnuSettings_Click: with an account on the face its key goes
    // into lblRef; the dialog shows modeless, owned by the cheque window.
    static frmSettings* open(QWidget* owner);
    // frmMain.Form_Load: opens the dialog (lblRef "") when no cheque printer
    // is set. True when it opened.
    static bool openIfNoPrinter(QWidget* owner);

    // The account the dialog edits (0 = none): found by the face's account
    // name when the dialog loads.
    int accountKey() const { return m_key; }
    bool meAct() const { return m_meAct; }

    // Frame1 "Font Settings"
    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* cmbFont;
    QLabel* Label2_0;
    QComboBox* cmbSize;
    QLabel* lblTest;
    QLabel* Label2_1;
    QComboBox* cmbTheme;
    QLabel* Label2_2;
    QComboBox* cmbBar;
    QLabel* Label8;
    QComboBox* cmbAlign;
    QFrame* Shape1;
    QFrame* Line1;
    QLabel* Label13;
    QCheckBox* Check1;
    QLabel* Label6_0;
    QLineEdit* txtLogo;
    QPushButton* FrameCommand3;
    QCheckBox* Check2;
    QLabel* Label9;
    QLineEdit* txtImg;
    QPushButton* FrameCommand4;
    QCheckBox* Check3;
    QCheckBox* Check4;
    QLabel* Label10_0;
    QComboBox* cmbDays;
    QLabel* Label10_1;
    QCheckBox* Check6;
    QLabel* Label11;
    QLineEdit* txtSymb;
    QCheckBox* chkBalance;
    QCheckBox* chk2Line;
    QLabel* Label6_1;
    QLineEdit* txtHeight;
    QCheckBox* chkCap;

    // Frame3 "Currency Word Format"
    QGroupBox* Frame3;
    QLabel* Label12;
    QComboBox* cmbD;
    QLabel* Label5_0;
    QComboBox* cmbDec;
    QLabel* Label5_2;
    QComboBox* txtACurr;
    QLabel* Label5_3;
    QComboBox* txtADec;
    QRadioButton* Option1;
    QRadioButton* Option2;

    // Hidden
    QLineEdit* txtCurr;
    QGroupBox* Frame4;
    QLineEdit* txtAr1;
    QLineEdit* txtAr2;

    // Frame2 "Printer Settings"
    QGroupBox* Frame2;
    QLabel* Label3;
    QComboBox* cmbPrinter;
    QLabel* Label4_0;
    QComboBox* cmbOrient;
    QLabel* Label7;
    QLabel* Label2_3;
    QPlainTextEdit* txtLand;
    QPlainTextEdit* txtCenter;
    QPlainTextEdit* Text1;
    QPushButton* Command3;
    QCheckBox* chkCustom;
    QLabel* Label4_1;
    QComboBox* cmbPrinter1;
    QCheckBox* Check5;

    // The bottom bar
    QFrame* Picture1;
    QPushButton* Command1;  // "Save"
    QPushButton* Command2;  // "Close"

    // Hidden labels: the account key, and texts the language file fills.
    QLabel* lblRef;
    QLabel* lblPdf;   // the printer lists' entry that prints into a PDF file
    QLabel* lblHelp;  // what "Help" shows
    QLabel* lblErr;   // a picture or the settings could not be stored

public slots:
    void Form_Activate();
    void getData();
    void cmbFont_Click();
    void cmbSize_Click();
    void cmbAlign_Click();
    void cmbOrient_Click();
    void Check2_Click();
    void Check3_Click();
    void Check4_Click();
    void chkBalance_Click();
    void cmbDays_Click();
    void cmbTheme_Click();
    void Check6_Click();
    void txtHeight_LostFocus();
    void txtSymb_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void FrameCommand3_Click();
    void FrameCommand4_Click();
    void txtLogo_KeyDown(int keyCode);
    void txtImg_KeyUp(int keyCode);
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void Form_Load();
    void addSize();
    void addFonts();
    void addPrinter();
    void Setfont(const QString& style);
    void getImage(int key);
    void deleteImg();
    void printerChosen(QComboBox* box, int index);
    int refKey() const;  // lblRef as a key, 0 when none
    void report(const QString& error);

    int m_key = 0;
    std::optional<AccountSettings::Row> m_row;  // the row as loaded
    bool m_meAct = false;
    bool m_activated = false;
    QPointer<QWidget> m_lostTo;  // the window that took the activation last
    QString m_lastPrinter[2];   // box texts before the PDF entry was picked
};
