#include "upgrade/frmBackup.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/SchemaUpdates.h"
#include "kit/DialogTwips.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"
#include "kit/LiveFiles.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                    int height, bool small)
{
    auto* b = DialogTwips::make<QPushButton>(parent, name, left, top, width, height, caption);
    b->setAutoDefault(false);
    if (small)
        b->setFont(WindowKit::tahoma(6.75, true));
    return b;
}

// A path box takes a typed path as well as a chosen one: both are checked
// alike when used.
QLineEdit* pathBox(QWidget* parent, const char* name)
{
    return DialogTwips::make<QLineEdit>(parent, name, 1200, 360, 2415, 285);
}

QString pathIn(const QLineEdit* box) { return box->text().trimmed(); }

// A message that ends in the database's or the system's own words (which
// carry no full stop) still ends as a sentence, so another may follow it.
QString sentence(const QString& text)
{
    if (text.isEmpty() || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) ||
        text.endsWith(QLatin1Char('?')))
        return text;
    return text + QLatin1Char('.');
}

}  // namespace

frmBackup::frmBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup & Restore"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(DialogTwips::size(6480, 2895));
    setFont(WindowKit::tahoma(8.25));

    Frame2 = DialogTwips::make<QGroupBox>(this, "Frame2", 120, 120, 6255, 855, QStringLiteral("Backup"));
    Label2 = DialogTwips::label(Frame2, "Label2", QStringLiteral("Backup To"), 120, 360, 975, 255);
    Text2 = pathBox(Frame2, "Text2");
    Command5 = button(Frame2, "Command5", QStringLiteral("Browse"), 3720, 360, 855, 255, false);
    Command4 = button(Frame2, "Command4", QStringLiteral("&Backup"), 4920, 360, 1215, 375, true);

    Frame1 = DialogTwips::make<QGroupBox>(this, "Frame1", 120, 1080, 6255, 855, QStringLiteral("Restore"));
    Label1 = DialogTwips::label(Frame1, "Label1", QStringLiteral("Restore From"), 120, 360, 975, 255);
    Text1 = pathBox(Frame1, "Text1");
    Command2 = button(Frame1, "Command2", QStringLiteral("Browse"), 3720, 360, 855, 255, false);
    Command3 = button(Frame1, "Command3", QStringLiteral("&Restore"), 4920, 240, 1215, 375, true);

    // The window blocks the program while either works: keys typed meanwhile
    // never start another. The keyboard reaches them by their mnemonics.
    WindowKit::keyProof(Command4);
    WindowKit::keyProof(Command3);

    // The button bar along the bottom edge.
    Picture1 = DialogTwips::make<QFrame>(this, "Picture1", 0, 2895 - 615, 6480, 615);
    Picture1->setAutoFillBackground(true);
    Command1 = button(Picture1, "Command1", QStringLiteral("&Close"), 4920, 120, 1455, 375, true);

    // The six messages have no text of their own: the language file gives it.
    QLabel** messages[] = {&lbl1, &lbl2, &lbl3, &lbl4, &lbl5, &lbl6};
    for (int i = 0; i < 6; ++i)
        *messages[i] = DialogTwips::label(this, QStringLiteral("lbl%1").arg(i + 1).toLatin1().constData(),
                                          QString(), 0, 0, 0, 0);
    lblServer = DialogTwips::label(
        this, "lblServer",
        QStringLiteral("The cheque records are kept on the database server, not in a file here. Back them up "
                       "and restore them on the server."),
        0, 0, 0, 0);
    lblMissing = DialogTwips::label(this, "lblMissing", QStringLiteral("The file %1 does not exist."), 0, 0, 0, 0);
    lblNotDb = DialogTwips::label(this, "lblNotDb", QStringLiteral("%1 is not a database: %2"), 0, 0, 0, 0);
    lblDamaged = DialogTwips::label(this, "lblDamaged", QStringLiteral("%1 is damaged: %2"), 0, 0, 0, 0);
    lblNoTable = DialogTwips::label(this, "lblNoTable",
                                    QStringLiteral("%1 is not a Quillet database: it has no table %2."), 0, 0, 0, 0);
    lblFailed = DialogTwips::label(this, "lblFailed", QStringLiteral("%1: %2"), 0, 0, 0, 0);
    lblForeign = DialogTwips::label(this, "lblForeign",
                                    QStringLiteral("%1 is not a backup set of Quillet: it holds %2."), 0, 0, 0, 0);
    lblUnfit = DialogTwips::label(this, "lblUnfit", QStringLiteral("%1 cannot replace the database in use: %2."), 0,
                                  0, 0, 0);
    lblNoFolder = DialogTwips::label(this, "lblNoFolder", QStringLiteral("The folder %1 does not exist."), 0, 0, 0,
                                     0);
    lblAdminOnly = DialogTwips::label(
        this, "lblAdminOnly",
        QStringLiteral("Access denied. Only an Admin may restore: a restore replaces the records of every company."),
        0, 0, 0, 0);
    lblNoFile = DialogTwips::label(
        this, "lblNoFile",
        QStringLiteral("Choose the file to restore first: the Quillet.db in the folder of a backup set."), 0, 0, 0, 0);
    lblNotSet = DialogTwips::label(
        this, "lblNotSet",
        QStringLiteral("%1 is not the main database of a backup set: that file is named Quillet.db (letter case "
                       "counts)."),
        0, 0, 0, 0);
    lblChooseSet = DialogTwips::label(
        this, "lblChooseSet", QStringLiteral("Choose the Quillet.db in the folder of a backup set."), 0, 0, 0,
        0);
    lblStaysOpen = DialogTwips::label(
        this, "lblStaysOpen",
        QStringLiteral("Nothing was restored: the window \"%1\" stays open, and a restore replaces what it shows."), 0,
        0, 0, 0);
    lblFaceKeeps = DialogTwips::label(
        this, "lblFaceKeeps",
        QStringLiteral("Nothing was restored: the cheque window keeps its cheque that is not saved."), 0, 0, 0, 0);
    for (QLabel* l : {lbl1, lbl2, lbl3, lbl4, lbl5, lbl6, lblServer, lblMissing, lblNotDb, lblDamaged, lblNoTable,
                      lblFailed, lblForeign, lblUnfit, lblNoFolder, lblAdminOnly, lblNoFile, lblNotSet,
                      lblChooseSet, lblStaysOpen, lblFaceKeeps})
        l->hide();

    connect(Command5, &QPushButton::clicked, this, &frmBackup::Command5_Click);
    connect(Command4, &QPushButton::clicked, this, &frmBackup::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &frmBackup::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmBackup::Command3_Click);
    connect(Command1, &QPushButton::clicked, this, &frmBackup::Command1_Click);
    Form_Load();
}

void frmBackup::openModal(QWidget* owner)
{
    frmBackup* w = Forms::get<frmBackup>();
    if (owner && w->parentWidget() != owner)
        w->setParent(owner, w->windowFlags());
    w->exec();
}

void frmBackup::Form_Load() { prepareWindow(this); }

void frmBackup::Command5_Click()
{
    const QString folder = FileDialog::folder(QStringLiteral("Click on a directory to Backup "),
                                              FileDialog::nearestExisting(pathIn(Text2)), this);
    if (!folder.isEmpty())
        Text2->setText(folder);
}

void frmBackup::Command2_Click()
{
    // The dialog keeps its last choice when cancelled.
    const QString file =
        FileDialog::openFile(QString(), FileDialog::nearestExisting(pathIn(Text1)), QStringLiteral("*.db"), this);
    if (!file.isEmpty())
        Text1->setText(file);
}

void frmBackup::Command4_Click()
{
    // Checked before anything is closed or asked: no file here holds the records.
    if (BackupRules::onServer()) {
        MsgBox(lblServer->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    BackupRules::closeConnections();
    // No folder, or a typed one that is not there, is said before the question.
    const QString folder = pathIn(Text2);
    if (folder.isEmpty()) {
        MsgBox(lbl5->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        MsgBox(lblNoFolder->text().arg(folder), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    if (MsgBox(lbl3->text(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QString(), this) !=
        QMessageBox::Yes)
        return;
    QString why;
    const QString live = BackupRules::liveMain(&why);
    if (!live.isEmpty() &&
        (LiveFiles::isLive(QDir(folder).filePath(BackupRules::kMainName)) ||
         LiveFiles::isLive(QDir(folder).filePath(BackupRules::kImagesName)) ||
         BackupRules::sameFile(folder, QFileInfo(live).absolutePath()))) {
        MsgBox(lbl4->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    if (const BackupRules::Problem p = BackupRules::writeSet(folder)) {
        showError(describe(p));
        return;
    }
    MsgBox(lbl6->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

void frmBackup::Command3_Click()
{
    if (BackupRules::onServer()) {
        MsgBox(lblServer->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    // A restore replaces every company's records.
    if (!BackupRules::mayRestore(gUserType)) {
        MsgBox(lblAdminOnly->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    // Each refusal says what is wrong and what to choose instead.
    const QString chosen = pathIn(Text1);
    if (chosen.isEmpty()) {
        MsgBox(lblNoFile->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    if (!BackupRules::nameAccepted(chosen)) {
        MsgBox(lblNotSet->text().arg(chosen) + QLatin1Char(' ') + lblChooseSet->text(), QMessageBox::Ok,
               QMessageBox::NoIcon, QString(), this);
        return;
    }
    // A typed file that is not there is said before the confirmation.
    if (!QFileInfo(chosen).isFile()) {
        MsgBox(refusal({BackupRules::Problem::Kind::Missing, chosen, QString()}), QMessageBox::Ok,
               QMessageBox::Warning, QString(), this);
        return;
    }
    BackupRules::closeConnections();
    QString why;
    const QString live = BackupRules::liveMain(&why);
    if (live.isEmpty()) {
        showError(why);
        return;
    }
    // Any live file (the picture database, a -wal or -shm, through a link)
    // counts as the live database: nothing may open it from here.
    const QString picture = BackupRules::pictureSource(chosen);
    if (BackupRules::sameFile(chosen, live) || LiveFiles::isLive(chosen) || LiveFiles::isLive(picture)) {
        MsgBox(lbl1->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    if (!BackupRules::confirmed(InputBox(QStringLiteral("Type 'Yes' to Restore "), QString(), QString(), nullptr,
                                         this)))
        return;
    // A backup into the set's folder killed between its two switches is
    // completed first, so the pair read is one set.
    BackupRules::recoverSet(QFileInfo(chosen).absolutePath());
    // Both files are checked (as the copies that switch in) before either
    // replaces anything, and change as one; a set without its picture file
    // restores the main database and says the picture file is missing.
    const bool withPicture = QFileInfo::exists(picture);
    int restored = 0;
    // The other windows show, and would store into, the records being
    // replaced: they close first, each asking as its close box does; the
    // cheque window, which stays, asks about its own entry last. Every one
    // is asked before any closes, so a Cancel at any keeps them all.
    QString kept;
    bool stayed = false;
    const auto keptOpen = [&](const QWidget* open) {
        kept = lblStaysOpen->text().arg(open->windowTitle().isEmpty() ? open->objectName() : open->windowTitle());
        stayed = true;
        return false;
    };
    const auto othersClosed = [&] {
        const QList<QPointer<QWidget>> others =
            WindowKit::shownWindowsBut(this, {"frmMain", "frmMdi", "frmLogin", "frmR1", "frmR2", "frmFoil"});
        if (QWidget* open = WindowKit::askBeforeClosing(others, false))
            return keptOpen(open);
        if (!FaceLink::entryMayGo()) {
            kept = lblFaceKeeps->text();
            stayed = true;
            return false;
        }
        if (QWidget* open = WindowKit::closeAsked(others))
            return keptOpen(open);
        // What a closing window stored went through the reopened connection.
        BackupRules::closeConnections();
        return true;
    };
    const BackupRules::Problem p =
        BackupRules::restoreSet(chosen, withPicture ? picture : QString(), &restored, othersClosed);
    if (stayed) {
        MsgBox(kept, QMessageBox::Ok, QMessageBox::Information, QString(), this);
        return;
    }
    m_restored = m_restored || restored > 0;
    // One restore, one word of it, however many databases it replaced.
    if (restored > 0)
        MsgBox(lbl2->text(), QMessageBox::Ok, QMessageBox::Information, QString(), this);
    if (p)
        MsgBox(restored > 0 ? describe(p) : refusal(p), QMessageBox::Ok, QMessageBox::Warning, QString(),
               this);
    else if (!withPicture)
        RestoreDbase(picture, BackupRules::liveImages());
    // The restored records are open at once, so the cheque face shows their
    // next number and day total while this window stays open.
    if (m_restored)
        reopen();
}

void frmBackup::RestoreDbase(const QString& source, const QString& target)
{
    if (source.isEmpty())
        return;
    Q_UNUSED(target);
    // Only a set's missing picture file reaches here: restores go through
    // BackupRules::restoreSet, which switches the pair as one.
    if (!QFileInfo::exists(source))
        MsgBox(describe({BackupRules::Problem::Kind::Missing, source, QString()}), QMessageBox::Ok,
               QMessageBox::Warning, QString(), this);
}

QString frmBackup::describe(const BackupRules::Problem& p) const
{
    using K = BackupRules::Problem::Kind;
    const auto said = [&]() -> QString {
        switch (p.kind) {
        case K::None:
            return QString();
        case K::Missing:
            return lblMissing->text().arg(p.file);
        case K::NotDatabase:
            return lblNotDb->text().arg(p.file, p.detail);
        case K::Damaged:
            return lblDamaged->text().arg(p.file, p.detail);
        case K::NoTable:
            return lblNoTable->text().arg(p.file, p.detail);
        case K::Foreign:
            return lblForeign->text().arg(p.file, p.detail);
        case K::Unfit:
            return lblUnfit->text().arg(p.file, p.detail);
        case K::Failed:
            break;
        }
        return p.file.isEmpty() ? p.detail : lblFailed->text().arg(p.file, p.detail);
    };
    return sentence(said());
}

QString frmBackup::refusal(const BackupRules::Problem& p) const
{
    // A reading or writing failure is no fault of the file chosen.
    if (p.kind == BackupRules::Problem::Kind::Failed)
        return describe(p);
    return describe(p) + QLatin1Char(' ') + lblChooseSet->text();
}

void frmBackup::showError(const QString& description)
{
    MsgBox(QStringLiteral("Error \n") + description, QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

void frmBackup::Command1_Click() { close(); }

void frmBackup::reject() { Command1_Click(); }

void frmBackup::Form_Unload() { reopen(); }

void frmBackup::reopen()
{
    // Each reports its own failure; the window closes in any case.
    MainMod::connectDb();
    MainMod::openImgDb();
    // A restored set may hold an older layout: the schema updates run on it
    // as at start-up.
    if (m_restored) {
        m_restored = false;
        for (int n = 1; n <= 6; ++n)
            SchemaUpdates::check(n);
        FaceLink::databaseReplaced();
    }
}

void frmBackup::closeEvent(QCloseEvent* e)
{
    if (Forms::registry().value(staticMetaObject.className()) == this)
        Forms::registry().remove(staticMetaObject.className());
    Form_Unload();
    // Closing is unloading: QDialog's own handler would turn it into a reject.
    e->accept();
}
