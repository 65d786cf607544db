#pragma once
// The template library's upkeep: stores a design of the older database that
// the upgrade window has open as a template of the library, under a printer
// series and a name (TemplateLibrary::saveFromOld). Reached only through the
// upgrade window's hot spot and the access code. Its captions are fixed: it
// takes neither the theme nor the interface language.

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class frmUpgrade;

class frmAutoFormat : public QDialog {
    Q_OBJECT
public:
    explicit frmAutoFormat(QWidget* parent = nullptr);

    // The upgrade window's hot spot: asks for the access code (the setting
    // "Quillet"/"Security"/"templateCode"), then shows the window or brings
    // it forward.
    static void enter();

    QLabel* Label1_1;
    QComboBox* cmbBank;  // the older design
    QLabel* Label1_2;
    QComboBox* lstP;  // the series
    QLabel* Label1_0;
    QComboBox* cmbPBank;  // the template's name
    QPushButton* Command1;  // "&Save"
    QPushButton* Command2;  // "&Close"
    QLabel* lblNoDesign1;
    QLabel* lblNoDesign2;
    QLabel* lblCopied;
    QLabel* lblUpdated;
    QLabel* lblFailed;  // %1: the database's reason
    QLabel* lblNoSeries;     // Save without a printer series
    QLabel* lblOutOfLimits;  // %1 the design, %2 the value design mode would not allow

    void addList();
    void addBank();
    void addCheque();
    void doInsert();

public slots:
    void Command1_Click();
    void Command2_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void say(const QString& text);

    QPointer<frmUpgrade> m_upgrade;  // whose older database is read
};
