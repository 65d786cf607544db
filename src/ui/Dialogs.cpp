#include "ui/Dialogs.h"

#include "runtime/ErrorDetail.h"
#include "ui/BoxGate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPointer>
#include <QProgressDialog>
#include <QLabel>
#include <QQueue>
#include <QStandardPaths>

namespace {
struct SeamState {
    bool active = false;
    QQueue<QVariant> answers;  // StandardButton as int, or QString, or null for cancel
    QList<DialogSeam::Shown> shown;
    std::function<void(const QString&)> onMessage;
    std::function<void(const DialogSeam::Shown&)> watch;
    void record(const DialogSeam::Shown& s)
    {
        shown.append(s);
        if (watch)
            watch(s);
    }
};
SeamState& seam()
{
    static SeamState s;
    return s;
}

QMessageBox::StandardButton defaultButton(QMessageBox::StandardButtons buttons)
{
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes}) {
        if (buttons.testFlag(b))
            return b;
    }
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::Ok;
}

// What a title bar takes besides its text: the window's icon and its buttons
// (close, and on many desktops two more), with their margins.
constexpr int kTitleBarRoom = 150;

// A message box is made at least as wide as its title: Qt sizes it by its
// text and allows the title a little room only, and a window manager cuts a
// longer title to "..." ("Record Saved " and "Access denied  " under the
// application's title). The title is measured bold, as title bars draw it.
// Called last: the box rebuilds its layout when its texts change.
void fitTitle(QMessageBox* box)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int need = QFontMetrics(font).horizontalAdvance(box->windowTitle()) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// Takes the next queued text answer; "cancelled" when the queue holds a null.
bool takeText(QString* out)
{
    if (seam().answers.isEmpty())
        return false;
    QVariant v = seam().answers.dequeue();
    if (v.isNull())
        *out = QString();
    else
        *out = v.toString();
    return !v.isNull();
}
}  // namespace

bool isBoxOver(const QWidget* w)
{
    return qobject_cast<const QMessageBox*>(w) || qobject_cast<const QInputDialog*>(w) ||
           qobject_cast<const QFileDialog*>(w) || qobject_cast<const QProgressDialog*>(w);
}

QString appTitle()
{
    QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Quillet") : t;
}

namespace {
// A message box shown through the seam: recorded, then answered from the
// queue or with its default.
QMessageBox::StandardButton seamAnswer(const QString& text, QMessageBox::Icon icon, const QString& title,
                                       const QStringList& captions, QMessageBox::StandardButton byDefault)
{
    const Db::Told told = Db::splitDetail(text);
    DialogSeam::Shown shown{QStringLiteral("msg"), told.text, title, QString(), icon, told.detail};
    shown.buttons = captions;
    seam().record(shown);
    if (const auto hook = seam().onMessage)
        hook(told.text);
    if (!seam().answers.isEmpty() && seam().answers.head().userType() == QMetaType::Int)
        return QMessageBox::StandardButton(seam().answers.dequeue().toInt());
    return byDefault;
}
}  // namespace

namespace {
QString named(const QString& kind, const QString& text)
{
    return QStringLiteral("The %1 \"%2\"").arg(kind, text);
}

// A message box held back by the gate (a write of this thread is open): a
// message with one button is shown once the write has ended, show doing it
// then, and that button is the answer now; a question is not asked, and
// answers what keeps everything as it is.
QMessageBox::StandardButton heldBack(QMessageBox::StandardButtons ids, QMessageBox::StandardButton fallback,
                                     std::function<void()> show)
{
    const int bits = ids.toInt();
    if (bits != 0 && (bits & (bits - 1)) == 0) {
        BoxGate::showOutsideWrites(std::move(show));
        return QMessageBox::StandardButton(bits);
    }
    for (auto keep : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort, QMessageBox::Close})
        if (ids.testFlag(keep))
            return keep;
    return fallback;
}
}  // namespace

QMessageBox::StandardButton MsgBox(const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::Icon icon, const QString& title, QWidget* parent,
                                   std::source_location where)
{
    if (!BoxGate::mayShow(named(QStringLiteral("message"), text), where))
        return heldBack(buttons, defaultButton(buttons), [=, parent = QPointer<QWidget>(parent)] {
            MsgBox(text, buttons, icon, title, parent);
        });
    const QString t = title.isEmpty() ? appTitle() : title;
    if (seam().active)
        return seamAnswer(text, icon, t, {}, defaultButton(buttons));
    return QMessageBox::StandardButton(makeMsgBox(text, buttons, icon, t, parent)->exec());
}

QMessageBox::StandardButton MsgBox(const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon,
                                   const QString& title, QWidget* parent, std::source_location where)
{
    if (!BoxGate::mayShow(named(QStringLiteral("message"), text), where))
        return heldBack(buttons, defaultButton, [=, parent = QPointer<QWidget>(parent)] {
            MsgBox(text, buttons, defaultButton, icon, title, parent);
        });
    const QString t = title.isEmpty() ? appTitle() : title;
    if (seam().active)
        return seamAnswer(text, icon, t, {}, defaultButton);
    const auto box = makeMsgBox(text, buttons, icon, t, parent);
    box->setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box->exec());
}

QMessageBox::StandardButton MsgBox(const QString& text, const QList<MsgButton>& buttons,
                                   QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon,
                                   const QString& title, QWidget* parent, std::source_location where)
{
    QMessageBox::StandardButtons ids;
    QStringList captions;
    for (const MsgButton& b : buttons) {
        ids |= b.id;
        captions << b.caption;
    }
    if (!BoxGate::mayShow(named(QStringLiteral("message"), text), where))
        return heldBack(ids, defaultButton, [=, parent = QPointer<QWidget>(parent)] {
            MsgBox(text, buttons, defaultButton, icon, title, parent);
        });
    const QString t = title.isEmpty() ? appTitle() : title;
    if (seam().active)
        return seamAnswer(text, icon, t, captions, defaultButton);
    const auto box = makeMsgBox(text, ids, icon, t, parent);
    for (const MsgButton& b : buttons)
        if (QAbstractButton* shown = box->button(b.id))
            shown->setText(b.caption);
    box->setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box->exec());
}

std::unique_ptr<QMessageBox> makeMsgBox(const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon, const QString& title, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(icon, title.isEmpty() ? appTitle() : title, QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    // A database failure may carry the driver's text: it goes under "Show
    // Details", the message itself says what the user can do.
    const Db::Told told = Db::splitDetail(text);
    box->setText(told.text);
    if (!told.detail.isEmpty())
        box->setDetailedText(told.detail);
    fitTitle(box.get());
    return box;
}

namespace FileDialog {
namespace {
// Icons and types from the file name alone. The default provider (and a
// native dialog) reads each listed file to guess its type; one open and close
// of the database file by this process releases SQLite's locks on it, and
// another program may then remove the journal this process still writes to.
class NameOnlyIcons : public QFileIconProvider {
public:
    NameOnlyIcons() { setOptions(DontUseCustomDirectoryIcons); }
    QIcon icon(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::icon(info.isDir() ? Folder : File);
        const QIcon themed = QIcon::fromTheme(mimeOf(info).iconName());
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = mimeOf(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    static QMimeType mimeOf(const QFileInfo& info)
    {
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }
};

QString seamFile(const QString& kind, const QString& caption, const QString& dir, bool* handled,
                 const QString& filter = QString())
{
    *handled = seam().active;
    if (!*handled)
        return {};
    seam().record({kind, caption, QString(), startPath(dir), QMessageBox::NoIcon, QString(), filter});
    QString out;
    takeText(&out);
    return out;
}

QString run(QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, const QString& caption,
            const QString& dir, const QString& filter, QWidget* parent)
{
    static NameOnlyIcons icons;
    QFileDialog d(parent, caption, startPath(dir), filter);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    d.setIconProvider(&icons);
    d.setAcceptMode(accept);
    d.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        d.setOption(QFileDialog::ShowDirsOnly);
    if (d.exec() != QDialog::Accepted)
        return {};
    return d.selectedFiles().value(0);
}
}  // namespace

QString documentsDir()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString startPath(const QString& dir)
{
    if (dir.isEmpty())
        return documentsDir();
    // A bare name (a file to suggest) goes to Documents, not to wherever the
    // process happens to run.
    return QDir::isAbsolutePath(dir) ? dir : QDir(documentsDir()).filePath(dir);
}

QString nearestExisting(const QString& typed)
{
    if (typed.isEmpty())
        return {};
    QFileInfo at(QFileInfo(typed).absoluteFilePath());
    while (!at.exists()) {
        const QString up = at.absolutePath();
        if (up == at.absoluteFilePath())
            return {};
        at = QFileInfo(up);
    }
    return at.absoluteFilePath();
}

QString openFile(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                 std::source_location where)
{
    if (!BoxGate::mayShow(named(QStringLiteral("file choice"), caption), where))
        return {};
    bool handled;
    QString s = seamFile(QStringLiteral("open"), caption, dir, &handled, filter);
    return handled ? s : run(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, caption, dir, filter, parent);
}

QString saveFile(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                 std::source_location where)
{
    if (!BoxGate::mayShow(named(QStringLiteral("file choice"), caption), where))
        return {};
    bool handled;
    QString s = seamFile(QStringLiteral("save"), caption, dir, &handled, filter);
    return handled ? s : run(QFileDialog::AcceptSave, QFileDialog::AnyFile, caption, dir, filter, parent);
}

QString folder(const QString& caption, const QString& dir, QWidget* parent, std::source_location where)
{
    if (!BoxGate::mayShow(named(QStringLiteral("folder choice"), caption), where))
        return {};
    bool handled;
    QString s = seamFile(QStringLiteral("folder"), caption, dir, &handled);
    return handled ? s : run(QFileDialog::AcceptOpen, QFileDialog::Directory, caption, dir, QString(), parent);
}
}  // namespace FileDialog

namespace {

QString inputBox(const QString& kind, QLineEdit::EchoMode echo, const QString& prompt, const QString& title,
                 const QString& defaultText, bool* ok, QWidget* parent, const std::source_location& where)
{
    if (!BoxGate::mayShow(named(kind + QStringLiteral(" box"), prompt), where)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QString t = title.isEmpty() ? appTitle() : title;
    if (seam().active) {
        seam().record({kind, prompt, t});
        QString out = defaultText;
        bool confirmed = true;
        if (!seam().answers.isEmpty())
            confirmed = takeText(&out);
        if (ok)
            *ok = confirmed;
        return out;
    }
    QInputDialog box(parent);
    box.setWindowTitle(t);
    // The prompt is plain text, as every message is: the label is made
    // empty, switched to plain, then given the prompt.
    box.setLabelText(QString());
    for (QLabel* l : box.findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    box.setLabelText(prompt);
    box.setTextEchoMode(echo);
    box.setTextValue(defaultText);
    const bool accepted = box.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? box.textValue() : QString();
}

}  // namespace

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* ok,
                 QWidget* parent, std::source_location where)
{
    return inputBox(QStringLiteral("input"), QLineEdit::Normal, prompt, title, defaultText, ok, parent, where);
}

QString PasswordBox(const QString& prompt, const QString& title, bool* ok, QWidget* parent,
                    std::source_location where)
{
    return inputBox(QStringLiteral("password"), QLineEdit::Password, prompt, title, QString(), ok, parent, where);
}

namespace DialogSeam {
void setActive(bool on) { seam().active = on; }
bool active() { return seam().active; }
void queueButton(QMessageBox::StandardButton b) { seam().answers.enqueue(QVariant(int(b))); }
void queueText(const QString& text) { seam().answers.enqueue(QVariant(text)); }
void queueCancel() { seam().answers.enqueue(QVariant()); }
void onMessage(std::function<void(const QString&)> hook) { seam().onMessage = std::move(hook); }
void watch(std::function<void(const Shown&)> hook) { seam().watch = std::move(hook); }
QList<Shown> taken() { return seam().shown; }
QStringList messages()
{
    QStringList out;
    for (const auto& s : seam().shown)
        if (s.kind == QLatin1String("msg"))
            out << s.text;
    return out;
}
void clear()
{
    seam().shown.clear();
    seam().answers.clear();
    seam().onMessage = {};
}
}  // namespace DialogSeam
