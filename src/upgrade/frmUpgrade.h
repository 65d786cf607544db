#pragma once
// The upgrade window: picks the database of an older version, lists its
// banks and their cheques beside the company's accounts and theirs, and
// copies cheques, a design or the payee names across (UpgradeCopy). Only an
// "Admin" opens it or runs a copy.

#include <QDialog>
#include <functional>
#include <memory>

#include "upgrade/OldDatabase.h"
#include "upgrade/UpgradeCopy.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class frmUpgrade : public QDialog {
    Q_OBJECT
public:
    explicit frmUpgrade(QWidget* parent = nullptr);
    ~frmUpgrade() override;

    // The menu's "Upgrade Data": refuses anyone but an "Admin".
    static void openWindow();

    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* txtPath;  // typed, or set by ">>"
    QPushButton* Command1;  // ">>"
    QLabel* Label2_1;
    QLineEdit* txtPass;
    QPushButton* Command2;  // "Connect"
    QLabel* Label2_0;
    QComboBox* cmbBank;  // the older version's design names
    QTableView* FG;    // the chosen older bank's cheques
    QGroupBox* Frame2;
    QLabel* Label2_2;
    QComboBox* cmbBank1;  // the company's accounts, each with its key
    QTableView* FG1;    // the chosen account's cheques
    QWidget* Picture1;
    QPushButton* Command6;  // "Copy Company"
    QPushButton* Command5;  // "Copy Design"
    QPushButton* Command4;  // "Copy Data"
    QPushButton* Command3;  // "&Close", Esc
    QLabel* Label3;         // the captionless hot spot
    // Messages; the language file gives their text.
    QLabel* lblDbError1;
    QLabel* lblDbError2;
    QLabel* lblSelect;
    QLabel* lblAsk;
    QLabel* lblNoDesign1;
    QLabel* lblNoDesign2;
    QLabel* lblCopied;
    QLabel* lblUpdated;
    QLabel* lblDenied;
    QLabel* lblNoCompany;
    QLabel* lblFailed;  // %1: the database's reason
    // The hot spot's messages.
    QLabel* lblFirstSelect;
    QLabel* lblPassword;
    // Why a connect failed, the line under "Please check the database path".
    QLabel* lblNotAccess;
    QLabel* lblDamaged;
    QLabel* lblNotOlder;
    QLabel* lblTimedOut;  // %1: the reader's time limit in seconds
    QLabel* lblNoFile;
    QLabel* lblReading;   // the progress while the reader works; %1 seconds
    QLabel* lblOutOfLimits;  // %1 the design, %2 the value design mode would not allow
    // What a copy did: %1 the rows copied; and, when it met rows the
    // company holds already, %2 those left as they are.
    QLabel* lblChequesCopied;
    QLabel* lblPayeesCopied;
    QLabel* lblChequesBefore;
    QLabel* lblPayeesBefore;

    // The connection to the older database: null until a Connect succeeds,
    // and again after one fails.
    const OldDatabase* cco() const { return m_cco.get(); }
    int bankAuto = 0;  // AccAutokey of the account chosen in cmbBank1

    void con1();
    void copyData();
    void doCopy();
    void doFormat();
    bool chkFormatExist(int accKey);
    bool chkNoFields();

public slots:
    void Command1_Click();
    void Command2_Click();
    void cmbBank_Click();
    void cmbBank1_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command3_Click();
    void Label3_Click();
    void reject() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load();
    void Form_Activate();
    void addBank(const QStringList& names);
    void addBank1();
    void addFG();
    void addFG1();
    void setfg() { layOut(FG); }
    void setfg1() { layOut(FG1); }
    void layOut(QTableView* grid);
    void fill(QTableView* grid, const QList<UpgradeCopy::GridLine>& lines);
    // Both lists chosen and the question answered Yes.
    bool confirmCopy();
    bool mayAct();
    void say(const QString& text);
    // Runs the event loop while the reader works, with its time limit as
    // progress and a Cancel; false when cancelled.
    bool waitForReader(QProcess& reader, int seconds);
    QString failureLine(OldDatabase::Failure f, const QString& why) const;

    // Runs copy; tells how many rows it copied (by copiedText, or by
    // beforeText with those it found there before), and what failed.
    UpgradeCopy::CopyResult copyTold(
        const std::function<UpgradeCopy::CopyResult(UpgradeCopy::Copied* copied, QString* why)>& copy,
        const QString& copiedText, const QString& beforeText);

    std::unique_ptr<OldDatabase> m_cco;
    // The copies' holds on their work: a press after a lost answer sends its key.
    Db::UnsureWrite m_chequeCopy, m_payeeCopy;
    QList<UpgradeCopy::GridLine> m_fg;  // the older rows behind FG's lines
};
