#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QQueue>

namespace {
struct SeamState {
    bool active = false;
    QQueue<QVariant> answers;  // StandardButton as int, or QString, or null for cancel
    QList<DialogSeam::Shown> shown;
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

QString appTitle()
{
    QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Quillet") : t;
}

QMessageBox::StandardButton MsgBox(const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::Icon icon, const QString& title, QWidget* parent)
{
    const QString t = title.isEmpty() ? appTitle() : title;
    if (seam().active) {
        seam().shown.append({QStringLiteral("msg"), text, t});
        if (!seam().answers.isEmpty() && seam().answers.head().userType() == QMetaType::Int)
            return QMessageBox::StandardButton(seam().answers.dequeue().toInt());
        return defaultButton(buttons);
    }
    return QMessageBox::StandardButton(makeMsgBox(text, buttons, icon, t, parent)->exec());
}

std::unique_ptr<QMessageBox> makeMsgBox(const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon, const QString& title, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(icon, title.isEmpty() ? appTitle() : title, QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

namespace FileDialog {
static QString seamFile(const QString& kind, const QString& caption, bool* handled)
{
    *handled = seam().active;
    if (!*handled)
        return {};
    seam().shown.append({kind, caption, QString()});
    QString out;
    takeText(&out);
    return out;
}

QString openFile(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    bool handled;
    QString s = seamFile(QStringLiteral("open"), caption, &handled);
    return handled ? s : QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString saveFile(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    bool handled;
    QString s = seamFile(QStringLiteral("save"), caption, &handled);
    return handled ? s : QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString folder(const QString& caption, const QString& dir, QWidget* parent)
{
    bool handled;
    QString s = seamFile(QStringLiteral("folder"), caption, &handled);
    return handled ? s : QFileDialog::getExistingDirectory(parent, caption, dir);
}
}  // namespace FileDialog

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* ok,
                 QWidget* parent)
{
    const QString t = title.isEmpty() ? appTitle() : title;
    if (seam().active) {
        seam().shown.append({QStringLiteral("input"), prompt, t});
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
    box.setTextValue(defaultText);
    const bool accepted = box.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? box.textValue() : QString();
}

namespace DialogSeam {
void setActive(bool on) { seam().active = on; }
bool active() { return seam().active; }
void queueButton(QMessageBox::StandardButton b) { seam().answers.enqueue(QVariant(int(b))); }
void queueText(const QString& text) { seam().answers.enqueue(QVariant(text)); }
void queueCancel() { seam().answers.enqueue(QVariant()); }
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
}
}  // namespace DialogSeam
