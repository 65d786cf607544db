/*
 * Edits one bank account. The hidden lblRef holds its key, empty for an account not yet stored,
 * and decides whether Save inserts or updates. The entries go to Accounts together with an Editor
 * built from the login globals; a result that lets the window close unloads it, and a stored
 * update makes the cheque face reload the account. m_loaded keeps the entries as loaded, so
 * mayLeave can detect unsaved changes. Export, Import and Paste move a cheque design line between
 * a .chq file and the stored account through ChqFile, and they need lblRef set first.
 */
#include "masters/frmAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Login.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "masters/Accounts.h"
#include "masters/ChqFile.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"

using WindowKit::place;
using WindowKit::px;
using WindowKit::tahoma;

namespace {
// The login decides which companies the editor may use.
Accounts::Editor editor() { return {gCompKey, gUserKey, Login::isAdmin(gUserType)}; }

// Shared by Import, Paste and an import that finds no account.
const QString kSaveFirst = QStringLiteral("First save a Bank Account and Try again");
const QString kInvalidFile = QStringLiteral("Please select a valid chq file");
}  // namespace

frmAccount::frmAccount(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccount"));
    setWindowTitle(QStringLiteral("Create Bank Account"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    // 7425 by 2880 twips: (7425+7)/15 = 495 by (2880+7)/15 = 192 pixels.
    setFixedSize(px(7425), px(2880));
    setFont(tahoma(8.25));

    auto label = [&](const QString& name, const QString& text, int left, int top, bool bold) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        if (bold)
            l->setFont(tahoma(8.25, true));
        place(l, left, top, 1455, 255);
        return l;
    };
    auto edit = [&](const char* name, int top) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        place(e, 2160, top, 2775, 315);
        return e;
    };
    auto button = [&](QWidget* owner, const char* name, const QString& text, int left, int top, bool bold) {
        auto* b = new QPushButton(text, owner);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        // Bold buttons use the smaller 6.75-point face; Paste alone keeps the window's 8.25
        // points.
        b->setFont(bold ? tahoma(6.75, true) : tahoma(8.25));
        place(b, left, top, 1575, 375);
        return b;
    };

    Label1_1 = label(QStringLiteral("Label1(1)"), QStringLiteral("Select Company"), 600, 240, true);
    cmbComp = new QComboBox(this);
    cmbComp->setObjectName(QStringLiteral("cmbComp"));
    place(cmbComp, 2160, 240, 2895, 315);
    Label1_0 = label(QStringLiteral("Label1(0)"), QStringLiteral("Bank Code"), 600, 600, true);
    txtBcode = edit("txtBcode", 600);
    Label2_0 = label(QStringLiteral("Label2(0)"), QStringLiteral("Bank Name"), 600, 960, false);
    txtBankName = edit("txtBankName", 960);
    Label2_1 = label(QStringLiteral("Label2(1)"), QStringLiteral("Account No"), 600, 1320, false);
    txtAccNo = edit("txtAccNo", 1320);
    Check1 = new QCheckBox(QStringLiteral("Active"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setLayoutDirection(Qt::RightToLeft);  // the box stands right of its caption
    Check1->setChecked(true);
    place(Check1, 600, 1680, 1815, 255);
    lblpath = new QLabel(this);
    lblpath->setObjectName(QStringLiteral("lblpath"));
    place(lblpath, 600, 1920, 6135, 255);

    Command3 = button(this, "Command3", QStringLiteral("&Export"), 5640, 360, true);
    Command4 = button(this, "Command4", QStringLiteral("&Import"), 5640, 840, true);
    Command5 = button(this, "Command5", QStringLiteral("Paste"), 5640, 1320, false);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    // The bar's top is the window height minus its own, so it lies on the bottom edge.
    place(Picture1, 0, 2880 - 615, 7425, 615);
    Command2 = button(Picture1, "Command2", QStringLiteral("&Save"), 4080, 160, true);
    Command1 = button(Picture1, "Command1", QStringLiteral("&Close"), 5760, 160, true);

    // lblRef is never shown; it carries the account key that the account list sets before
    // getDetails.
    lblRef = new QLabel(this);
    lblRef->setObjectName(QStringLiteral("lblRef"));
    lblRef->hide();
    lbl1 = new QLabel(QStringLiteral("The bank account could not be saved."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->hide();
    lbl2 = new QLabel(QStringLiteral("Please fill in the company, the bank code and the account number."), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->hide();
    lbl3 = new QLabel(QStringLiteral("You can keep bank accounts only for the company you logged in to."), this);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    lbl3->hide();
    // Two prompts for mayLeave: one offers Save, the other is for when the database a Save would
    // use is about to be replaced.
    lblUnsaved = WindowKit::hiddenLabel(
        this, QStringLiteral("lblUnsaved"),
        QStringLiteral("This bank account holds entries that are not saved. Save them before closing?"));
    lblUnsavedReplaced = WindowKit::hiddenLabel(
        this, QStringLiteral("lblUnsavedReplaced"),
        QStringLiteral("This bank account holds entries that are not saved, and the restore replaces the database a "
                       "Save would store them in. Discard them?"));

    connect(Command1, &QPushButton::clicked, this, &frmAccount::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmAccount::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmAccount::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmAccount::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmAccount::Command5_Click);
    Form_Load();
    // Taken after Form_Load, so a fresh window (no company, empty boxes, Active ticked) counts as
    // unchanged.
    m_loaded = entries();
}

void frmAccount::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
    addcomp();
}

void frmAccount::keyPressEvent(QKeyEvent* e)
{
    // "&Import" is the window's cancel button.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Command4_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmAccount::addcomp()
{
    cmbComp->clear();
    // editor() decides which company names appear.
    cmbComp->addItems(Accounts::companyNames(Db::main(), editor()));
    // No company is chosen at first, so Save asks for one through lbl2.
    cmbComp->setCurrentIndex(-1);
}

// The key is looked up from the shown name; the combo keeps no keys.
int frmAccount::getCompAuto() { return Login::companyKey(Db::main(), cmbComp->currentText()); }

// An empty or non-numeric lblRef gives 0.
int frmAccount::accountKey() const { return lblRef->text().trimmed().toInt(); }

void frmAccount::Command1_Click() { WindowKit::unloadSelf(this); }

void frmAccount::Command2_Click()
{
    // Only company, account number and bank code are required here; the bank name may be empty.
    if (cmbComp->currentText().isEmpty() || txtAccNo->text().isEmpty() || txtBcode->text().isEmpty()) {
        MsgBox(lbl2->text());
        return;
    }
    // Any text in lblRef chooses update; empty means the account is new.
    if (!lblRef->text().isEmpty())
        updateData();
    else
        saveData();
}

namespace {
Accounts::Fields fieldsOf(const frmAccount* w)
{
    // Listed in the order of Accounts::Fields: company, code, bank name, number, active.
    return {w->cmbComp->currentText(), w->txtBcode->text(), w->txtBankName->text(), w->txtAccNo->text(),
            w->Check1->isChecked()};
}

// True when the result lets the window close.
bool report(Accounts::SaveResult r, const QString& company, const QString& error, const frmAccount* w)
{
    // Saved and NotFound both close the window; every other result shows its message and keeps the
    // entries for another try.
    switch (r) {
    case Accounts::SaveResult::Saved:
    case Accounts::SaveResult::NotFound:
        return true;
    case Accounts::SaveResult::MissingFields:
        MsgBox(w->lbl2->text());
        return false;
    case Accounts::SaveResult::OtherCompany:
        MsgBox(w->lbl3->text());
        return false;
    case Accounts::SaveResult::UnknownCompany:
        // The typed company name is quoted back, so the user sees which text was refused.
        MsgBox(QStringLiteral("There is no company named \"%1\". Choose a company from the list.").arg(company));
        return false;
    case Accounts::SaveResult::Failed:
        MsgBox(w->lbl1->text() + QLatin1Char('\n') + error);
        return false;
    }
    // Reached only for a value outside the listed cases.
    return false;
}
}  // namespace

void frmAccount::saveData()
{
    QString error;
    const auto f = fieldsOf(this);
    // No new key is asked for; the window unloads on success instead of keeping one.
    const auto r = Accounts::insertAccount(Db::main(), editor(), f, QDateTime::currentDateTime(), nullptr, &error);
    if (report(r, f.company, error, this))
        WindowKit::unloadSelf(this);
}

void frmAccount::updateData()
{
    QString error;
    const auto f = fieldsOf(this);
    // The key is read before unloading, for faceFollows afterwards; the window is destroyed only
    // after this handler returns, so that call still runs on it.
    const int key = accountKey();
    const auto r = Accounts::updateAccount(Db::main(), editor(), key, f, QDate::currentDate(), &error);
    if (report(r, f.company, error, this)) {
        WindowKit::unloadSelf(this);
        faceFollows(key);
    }
}

void frmAccount::faceFollows(int key)
{
    // The cheque face shows this account: it takes what was saved at once
    // (its name, design and print settings), not at the next choice.
    FaceLink::reloadAccountOf(key);
}

void frmAccount::getDetails()
{
    Accounts::Fields f;
    // The account is read by key within gCompKey; when it cannot be loaded, the boxes and m_loaded
    // stay as they were.
    if (!Accounts::loadAccount(Db::main(), accountKey(), gCompKey, &f))
        return;
    // findText gives -1 for a company missing from the list, which leaves the box empty.
    cmbComp->setCurrentIndex(cmbComp->findText(f.company));
    txtBcode->setText(f.code);
    txtBankName->setText(f.bankName);
    txtAccNo->setText(f.accNo);
    Check1->setChecked(f.active);
    // The loaded values become the unchanged state that mayLeave compares against.
    m_loaded = entries();
}

QStringList frmAccount::entries() const
{
    // The check box as "1" or "0" lets two snapshots compare as plain string lists.
    return {cmbComp->currentText(), txtBcode->text(), txtBankName->text(), txtAccNo->text(),
            Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
}

bool frmAccount::mayLeave(bool savable)
{
    // Text retyped to what was loaded counts as unchanged, since only the values are compared.
    if (entries() == m_loaded)
        return true;
    // The entries asked about are in sight, not behind another window.
    WindowKit::bringForward(this);
    // What a Save would store into is about to be replaced: only Discard
    // and Cancel can keep their word.
    if (!savable)
        return MsgBox(lblUnsavedReplaced->text(), QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel,
                      QMessageBox::Question, QString(), this) == QMessageBox::Discard;
    switch (MsgBox(lblUnsaved->text(), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                   QMessageBox::Cancel, QMessageBox::Question, QString(), this)) {
    case QMessageBox::Save:
        // Save runs the same validation as the button; a refusal shows its message and leaves the
        // editor open.
        Command2_Click();
        // A stored account unloads the editor; a refused one keeps it open.
        return Forms::existing<frmAccount>() != this;
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void frmAccount::Command3_Click()
{
    // Without a stored account there is no design to export.
    if (lblRef->text().isEmpty()) {
        MsgBox(QStringLiteral("No design found"));
        return;
    }
    QString line, error;
    // The design line is fetched before the file is asked for, so a missing design never asks for
    // a path.
    switch (ChqFile::designLine(Db::main(), accountKey(), gCompKey, &line, &error)) {
    case ChqFile::LineResult::NoDesign:
        MsgBox(QStringLiteral("Design not found"));
        return;
    case ChqFile::LineResult::Unwritable:
    case ChqFile::LineResult::Failed:
        MsgBox(error);
        return;
    case ChqFile::LineResult::Ok:
        break;
    }
    // The bank code is offered as the file name.
    const QString path =
        FileDialog::saveFile(QString(), txtBcode->text(),
                             QStringLiteral("Chq Files (*.chq);;All Files (*)"), this);
    if (path.isEmpty())
        return;  // cancelled: nothing written
    // A failing write shows the error that appendLine reports.
    if (!ChqFile::appendLine(path, line, &error))
        MsgBox(error);
}

void frmAccount::Command4_Click()
{
    // Import needs the account stored, since the design is written against its key.
    if (lblRef->text().isEmpty()) {
        MsgBox(kSaveFirst);
        return;
    }
    const QString path = FileDialog::openFile(QStringLiteral("Select File"), QString(),
                                              QStringLiteral("Apps (*.chq)"), this);
    if (path.isEmpty())
        return;  // cancelled: nothing read
    // The path is shown before reading, and stays shown even if reading then fails.
    lblpath->setText(path);
    importFile(path);
}

void frmAccount::Command5_Click()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QStringList files;
    // Only local files are taken from the clipboard; other URLs are skipped.
    if (data && data->hasUrls()) {
        for (const QUrl& u : data->urls())
            if (u.isLocalFile())
                files << u.toLocalFile();
    }
    if (files.isEmpty()) {
        MsgBox(QStringLiteral("No Files selected to Import"));
        return;
    }
    // With several files the last one named is the one read.
    const QString path = files.last();
    // The last three characters must be "chq" in any letter case: "a.CHQ" passes, while "a.txt"
    // returns with no message.
    if (path.right(3).compare(QLatin1String("chq"), Qt::CaseInsensitive) != 0)
        return;
    // This is checked after the file, so an empty clipboard reports that first.
    if (lblRef->text().isEmpty()) {
        MsgBox(kSaveFirst);
        return;
    }
    lblpath->setText(path);
    importFile(path);
}

void frmAccount::importFile(const QString& path)
{
    QString line, error;
    // Only the file's last line is read; a failure names the file, not its full path.
    if (!ChqFile::readLastLine(path, &line, &error)) {
        MsgBox(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error));
        return;
    }
    // Nothing is written unless the user answers Yes.
    if (MsgBox(QStringLiteral("Do you want to import this design?"), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes)
        importData(line);
}

void frmAccount::importData(const QString& line)
{
    QString error;
    switch (ChqFile::importLine(Db::main(), accountKey(), gCompKey, line, &error)) {
    // Added and Updated both refresh the cheque face for this account.
    case ChqFile::ImportResult::Added:
        MsgBox(QStringLiteral("Design Added"));
        faceFollows(accountKey());
        break;
    case ChqFile::ImportResult::Updated:
        MsgBox(QStringLiteral("Design Updated"));
        faceFollows(accountKey());
        break;
    case ChqFile::ImportResult::Invalid:
        MsgBox(kInvalidFile);
        break;
    // NoAccount reuses the save-first message.
    case ChqFile::ImportResult::NoAccount:
        MsgBox(kSaveFirst);
        break;
    case ChqFile::ImportResult::Failed:
        MsgBox(error);
        break;
    }
}
