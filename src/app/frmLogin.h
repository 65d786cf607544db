#pragma once
// The login window: interface language, company, user name and password.
// A login fixes gCompKey, gUserKey, gUserName and gUserType, hides this
// window (it stays loaded) and shows the splash window. Closing it ends the
// program; "&Exit" (and Esc) asks first.

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QList<QLabel*> Label1;  // Label1(0) to Label1(2)
    QLabel* Label2;
    QComboBox* cmbLst;      // the company
    QLineEdit* Text1;       // user name
    QLineEdit* Text2;       // password
    QCheckBox* Check1;      // Remember Login
    QComboBox* cboLanguage;
    QFrame* Picture1;       // the bottom bar
    QPushButton* Command1;  // &Login
    QPushButton* Command2;  // &Exit
    QLabel* lbl1;           // the failed-login message
    QLabel* lbl2;           // the exit question

    // The keyring entry of the remembered password.
    static QString rememberedPasswordKey();
    // The user gave up the database's update at its making (Cancel to
    // close): the start ends without showing it.
    bool startEnds() const { return m_startEnds; }

public slots:
    void Form_Initialize();
    void Form_Load();
    void Form_Activate();
    void cboLanguage_Click();
    void cmbLst_Change();
    void cmbLst_Click();
    void Command1_Click();
    void Command2_Click();
    void Text1_KeyDown(int keyCode);
    void Text2_KeyDown(int keyCode);
    void addcomp();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The company lookup; picked tells a pick from the list.
    void lookupCompany(bool picked);
    bool m_startEnds = false;
};
