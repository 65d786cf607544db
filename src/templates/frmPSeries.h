#pragma once
// The template picker: a printer series, one of its templates (with its
// sample picture) and one of the company's accounts; "&Continue" gives the
// account the template's design and print settings (TemplateLibrary).
// "&Close" and Esc have the cheque window rebuild its account menu; the
// close box does not.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class frmPSeries : public QDialog {
    Q_OBJECT
public:
    explicit frmPSeries(QWidget* parent = nullptr);

    // The opener "frmPSeries": modeless, without owner.
    static void openWindow();

    QLabel* Label1;
    QComboBox* lstP;  // the series
    QLabel* lblDesc;
    QLabel* Label2;
    QComboBox* cmbBank;  // the company's accounts, each with its key
    QLabel* Label3;
    QComboBox* cmbChk;  // the series' templates, each with its key
    QGroupBox* Frame1;
    QLabel* imgChk;
    QWidget* Picture1;
    QPushButton* Command1;  // "&Continue"
    QPushButton* Command2;  // "&Close", Esc
    QLabel* Image1;
    // Messages; the language file gives their text.
    QLabel* lblSelect;
    QLabel* lblDone;
    QLabel* lblNoTemplate;
    QLabel* lblFailed;  // %1: the database's reason
    QLabel* lblOutOfLimits;  // %1 the template, %2 the value design mode would not allow

    int bankAuto = 0;  // AccAutokey of the chosen account

    void addList();
    void addAcc();
    void addFormat();
    void doFormat();

public slots:
    void lstP_Click();
    void cmbBank_Click();
    void cmbChk_Click();
    void Command1_Click();
    void Command2_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void say(const QString& text);
    void showPicture(const QString& name);
};
