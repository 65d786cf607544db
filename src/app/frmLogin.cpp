/*
 * The login window connects to the main database, checks its tables, lists the active companies,
 * and lets a user pick a company and type a name and password. The constructor builds the controls
 * and runs Form_Initialize. When that marks the start as ended, it skips everything else, and
 * Module1::start removes the window unshown. Otherwise Form_Load restores the language, the
 * remembered user and password, and the last company. A company that matches a key enables the
 * user boxes, and a successful login stores the user's type, name and key in globals and shows the
 * splash.
 */
#include "app/frmLogin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include "kit/FormEvents.h"
#include "kit/Forms.h"
#include "app/Keyring.h"
#include "kit/MODThm.h"
#include "app/Module1.h"
#include "kit/WindowSetup.h"
#include "app/frmSplash.h"
#include "kit/modLang.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/MainMod.h"
#include "data/SchemaUpdates.h"
#include "kit/LangText.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using WindowSetup::addControl;

namespace {
const QString kApp = QStringLiteral("Quillet");
}  // namespace

frmLogin::frmLogin(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral(" Login Here."));
    // A fixed tool window: no minimise or maximise box, no taskbar button.
    setWindowFlags(WindowSetup::fixedDialogFlags(Qt::Tool));
    // The fixed size is given in twips and converted to pixels for the screen.
    setFixedSize(WindowSetup::twipsToPixels(5160), WindowSetup::twipsToPixels(3855));

    Frame1 = addControl<QGroupBox>(this, QStringLiteral("Frame1"), 120, 60, 4920, 855,
                                   QStringLiteral("Enter Company Code"));
    // Label1 collects the three labels in creation order, the order their names number them.
    Label1 << addControl<QLabel>(Frame1, QStringLiteral("Label1(0)"), 120, 390, 1215, 255,
                                 QStringLiteral("Company Code"));
    cmbLst = addControl<QComboBox>(Frame1, QStringLiteral("cmbLst"), 1440, 345, 3315, 330);
    // Typed text is never added as a list item, and with no completer the box holds exactly what
    // was typed.
    cmbLst->setEditable(true);
    cmbLst->setInsertPolicy(QComboBox::NoInsert);
    cmbLst->setCompleter(nullptr);  // the text is what was typed, nothing added

    Frame2 = addControl<QGroupBox>(this, QStringLiteral("Frame2"), 120, 990, 4920, 1215,
                                   QStringLiteral("Username && Password"));
    Label1 << addControl<QLabel>(Frame2, QStringLiteral("Label1(1)"), 120, 390, 1215, 255,
                                 QStringLiteral("Username"));
    Text1 = addControl<QLineEdit>(Frame2, QStringLiteral("Text1"), 1440, 345, 3315, 330);
    Label2 = addControl<QLabel>(Frame2, QStringLiteral("Label2"), 120, 795, 1215, 255, QStringLiteral("Password"));
    Text2 = addControl<QLineEdit>(Frame2, QStringLiteral("Text2"), 1440, 750, 3315, 330);
    Text2->setEchoMode(QLineEdit::Password);
    // Both user boxes stay disabled until lookupCompany finds a company key above zero.
    Text1->setEnabled(false);
    Text2->setEnabled(false);

    Check1 = addControl<QCheckBox>(this, QStringLiteral("Check1"), 1560, 2280, 2295, 255,
                                   QStringLiteral("Remember Login"));
    Label1 << addControl<QLabel>(this, QStringLiteral("Label1(2)"), 240, 2700, 1335, 255,
                                 QStringLiteral("Select Language"));
    cboLanguage = addControl<QComboBox>(this, QStringLiteral("cboLanguage"), 1560, 2655, 3315, 330);

    Picture1 = addControl<QFrame>(this, QStringLiteral("Picture1"), 0, 3195, 5160, 660);
    Command1 = addControl<QPushButton>(Picture1, QStringLiteral("Command1"), 2400, 135, 1215, 390,
                                       QStringLiteral("&Login"));
    Command2 = addControl<QPushButton>(Picture1, QStringLiteral("Command2"), 3720, 135, 1215, 390,
                                       QStringLiteral("&Exit"));
    // Neither button becomes the default one, so Return reaches a button only through the text
    // boxes' key handlers.
    for (QPushButton* b : {Command1, Command2})
        b->setAutoDefault(false);

    // Hidden message texts; the language file gives their wording.
    lbl1 = addControl<QLabel>(this, QStringLiteral("lbl1"), 0, 0, 0, 0, QStringLiteral("Invalid Username or Password"));
    lbl2 = addControl<QLabel>(this, QStringLiteral("lbl2"), 0, 0, 0, 0, QStringLiteral("Do you want to exit?"));
    // Every label shows its text literally, so wording from a language file is never read as
    // markup.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    lbl1->hide();
    lbl2->hide();

    // The activated signals fire only on a user's choice, not on setCurrentIndex, which is why
    // Form_Load calls cboLanguage_Click itself.
    connect(cboLanguage, &QComboBox::activated, this, &frmLogin::cboLanguage_Click);
    connect(cmbLst, &QComboBox::editTextChanged, this, &frmLogin::cmbLst_Change);
    connect(cmbLst, &QComboBox::activated, this, &frmLogin::cmbLst_Click);
    connect(Command1, &QPushButton::clicked, this, &frmLogin::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmLogin::Command2_Click);
    // The filter sends the key presses of both boxes to Text1_KeyDown and Text2_KeyDown.
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);

    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // When the schema check fails, Form_Load and the activation hook never run, because the window
    // is never shown.
    Form_Initialize();
    if (m_startEnds)
        return;
    Form_Load();
    FormEvents::onActivate(this, [this] { Form_Activate(); });
}

// The desktop keyring holds the remembered password under this key, which Module1 also uses when
// it stores a password through ShellLink.
QString frmLogin::rememberedPasswordKey()
{
    return QStringLiteral("login");
}

void frmLogin::Form_Initialize()
{
    MainMod::connectDb();
    // A false answer from the schema check sets m_startEnds, and start() reads it through
    // startEnds().
    m_startEnds = !SchemaUpdates::check(1, MainMod::SchemaWait::Start);
}

void frmLogin::Form_Load()
{
    gLangName = modReg::getSetting(kApp, QStringLiteral("Lng"), QStringLiteral("langName"));
    // With no language file, the picker is hidden after the message and the English texts stay.
    if (!modLang::loadLangList(this, cboLanguage)) {
        MsgBox(QStringLiteral("Couldn't find any language file. Using English."), QMessageBox::Ok,
               QMessageBox::Information, windowTitle());
        cboLanguage->hide();
    }
    QCoreApplication::processEvents();
    // A missing or non-numeric stored index becomes -1. For example, a stored 3 with two languages
    // listed falls to the branch below.
    const int index = modReg::toInt(modReg::getSetting(kApp, QStringLiteral("Lng"), QStringLiteral("index")), -1);
    if (index >= 0 && index < cboLanguage->count()) {
        cboLanguage->setCurrentIndex(index);
        cboLanguage_Click();
    } else if (gLangIndex >= 0 && gLangIndex < cboLanguage->count()) {
        // The stored position names no listed language: the list shows the
        // one in use, chosen by nobody, so nothing is stored.
        const QSignalBlocker quiet(cboLanguage);
        cboLanguage->setCurrentIndex(gLangIndex);
    }
    MainMod::connectDb();
    // Only "1" counts as remembered, so a missing setting leaves the box unchecked.
    Check1->setChecked(modReg::getSetting(kApp, QStringLiteral("Login"), QStringLiteral("rem")) ==
                       QLatin1String("1"));
    if (Check1->isChecked()) {
        Text1->setText(modReg::getSetting(kApp, QStringLiteral("Login"), QStringLiteral("user")));
        // The password is remembered only by the desktop keyring.
        Text2->setText(Keyring::read(rememberedPasswordKey()));
    }
    addcomp();
    // The signal blocker in addcomp has ended by now, so this text fires editTextChanged and
    // cmbLst_Change. A matching company therefore enables the user boxes before the focus check
    // below.
    cmbLst->setEditText(modReg::getSetting(kApp, QStringLiteral("Settings"), QStringLiteral("loginBank")));
    gTheme = modReg::getSetting(kApp, QStringLiteral("Settings"), QStringLiteral("theme"));
    // The theme colours the window and the button strip Picture1.
    MODThm::applyTheme(this, Picture1, gTheme);
    // A remembered user has only the password left to type.
    if (Check1->isChecked() && !Text1->text().isEmpty() && Text2->isEnabled())
        Text2->setFocus(Qt::OtherFocusReason);
}

void frmLogin::Form_Activate()
{
    // Each activation applies the chosen language again and opens the image database.
    modLang::applyLang(cboLanguage->currentIndex(), this);
    MainMod::openImgDb();
}

void frmLogin::cboLanguage_Click()
{
    const int index = cboLanguage->currentIndex();
    if (index < 0)
        return;
    gLangIndex = index;
    gLangName = cboLanguage->currentText();
    // The index and the name are stored, so the next start picks the same language.
    modReg::saveSetting(kApp, QStringLiteral("Lng"), QStringLiteral("index"), QString::number(index));
    modReg::saveSetting(kApp, QStringLiteral("Lng"), QStringLiteral("langName"), gLangName);
    modLang::applyLang(gLangIndex, this);
}

void frmLogin::addcomp()
{
    // Filling the list is no change of the company box.
    const QSignalBlocker block(cmbLst);
    // No company is preselected: the index -1 and empty text leave the box blank until Form_Load
    // sets the last one.
    cmbLst->clear();
    QStringList names = Login::activeCompanies(Db::main());
    // The case-insensitive sort puts "acme" before "Beta".
    names.sort(Qt::CaseInsensitive);
    cmbLst->addItems(names);
    cmbLst->setCurrentIndex(-1);
    cmbLst->setEditText(QString());
}

void frmLogin::cmbLst_Change()
{
    lookupCompany(false);
}

void frmLogin::cmbLst_Click()
{
    lookupCompany(true);
}

void frmLogin::lookupCompany(bool picked)
{
    const QString text = cmbLst->currentText();
    // An empty box looks nothing up and leaves the user boxes as they are.
    if (text.isEmpty())
        return;
    QString why;
    const int key = Login::companyKey(Db::main(), text, &why);
    if (!why.isEmpty()) {
        // A failed read is no answer: the boxes and the company stay.
        LangText::showFailure(this, QStringLiteral("lblCompanyFailed"),
                              QStringLiteral("The companies could not be read:\n%1"), why);
        return;
    }
    // A key of zero or below counts as no match and disables the user boxes.
    Text1->setEnabled(key > 0);
    Text2->setEnabled(key > 0);
    if (key <= 0)
        return;  // gCompKey keeps the last company matched
    // Only a text that matched a company is remembered as the last company.
    modReg::saveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("loginBank"), text);
    // Focus moves to the username only on a pick from the list, not while the company is being
    // typed.
    if (picked)
        Text1->setFocus();
    gCompKey = key;
}

void frmLogin::Command1_Click()
{
    // What is remembered is written before the check, so also for a failed attempt.
    const bool remember = Check1->isChecked();
    // Without Remember Login, the stored user becomes empty and the keyring entry is removed. The
    // "pass" setting is always cleared, so no password stays in the settings.
    modReg::saveSetting(kApp, QStringLiteral("Login"), QStringLiteral("user"), remember ? Text1->text() : QString());
    modReg::saveSetting(kApp, QStringLiteral("Login"), QStringLiteral("pass"), QString());
    if (remember)
        Keyring::write(rememberedPasswordKey(), Text2->text());
    else
        Keyring::remove(rememberedPasswordKey());
    modReg::saveSetting(kApp, QStringLiteral("Login"), QStringLiteral("rem"),
                        remember ? QStringLiteral("1") : QStringLiteral("0"));

    // The check uses gCompKey as lookupCompany last set it.
    const auto user = Login::check(Db::main(), gCompKey, Text1->text(), Text2->text());
    if (!user) {
        // lbl1's text is the wording the language file gave it.
        MsgBox(lbl1->text());
        return;
    }
    // On success the window is hidden rather than closed, since closing would end the program
    // through closeEvent.
    hide();
    gUserType = user->type;
    gUserName = user->name;
    gUserKey = user->key;
    Forms::get<frmSplash>()->show();
}

void frmLogin::Command2_Click()
{
    // Only Yes ends the program; No leaves the window as it was.
    if (MsgBox(lbl2->text(), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        Module1::endProgram();
}

void frmLogin::Text1_KeyDown(int keyCode)
{
    if (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter)
        Text2->setFocus();
}

void frmLogin::Text2_KeyDown(int keyCode)
{
    if (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter)
        Command1_Click();
}

void frmLogin::closeEvent(QCloseEvent* e)
{
    // The close box ends the program without a question.
    e->accept();
    Module1::endProgram();
}

void frmLogin::keyPressEvent(QKeyEvent* e)
{
    // Esc anywhere in the window is "&Exit".
    if (e->key() == Qt::Key_Escape) {
        // Esc acts as clicking Exit, so the same question is asked.
        Command2->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmLogin::eventFilter(QObject* watched, QEvent* e)
{
    // Only key presses are passed to the handlers.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (watched == Text1)
            Text1_KeyDown(key);
        else if (watched == Text2)
            Text2_KeyDown(key);
    }
    // The base filter's answer is returned, so the box still receives each key.
    return QWidget::eventFilter(watched, e);
}
