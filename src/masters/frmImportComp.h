#pragma once
// The payee import: names from the first column of a worksheet come into a
// list, unwanted ones are removed with Del, and "&Import" stores the rest as
// payees of the login's company or of all companies, all or none.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmImportComp : public QDialog {
    Q_OBJECT
public:
    explicit frmImportComp(QWidget* parent = nullptr);

    // The payee list's "&Import": modeless, owned by owner.
    static void open(QWidget* owner);

    QGroupBox* Frame2;     // "Import From Excel"
    QLabel* Label1_6;      // "Label1(6)": "Excel File"
    QLineEdit* Text1;      // the workbook's path, read-only
    QPushButton* Command8; // "Open"
    QLabel* Label2;        // "Worksheet"
    QComboBox* Combo1;     // the worksheets
    QPushButton* Command7; // "Open Excel"
    QCheckBox* Check1;     // "Available in All Companies"
    QListWidget* Lstcomp;  // the names to import
    QWidget* Picture1;     // the bottom bar
    QLabel* Label3;        // the Del hint
    QPushButton* Command2; // "&Import"
    QPushButton* Command1; // "&Close", also Esc
    QLabel* lbl1;  // hidden: the completion message
    QLabel* lbl2;  // hidden: an entry that could not be stored (entry, name, reason)
    QLabel* lbl3;  // hidden: the reason for a name too long (its limit)
    QLabel* lbl4;  // hidden: a worksheet without values

public slots:
    void Form_Load();
    void Form_Activate();
    void Command8_Click();
    void Command7_Click();
    void Command2_Click();
    void Command1_Click();
    void Lstcomp_KeyDown(int keyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
