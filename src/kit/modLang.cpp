/*
 * Reads the interface language files by their own profile rules and applies their captions to
 * windows. load decodes a file's bytes (a UTF-8 byte-order mark, else a named code page, else
 * UTF-8, else Western single-byte), drops carriage returns and parses the text into sections of
 * key/value pairs. valueOf and keysOf read that parsed Profile and apply the reader's length
 * limits. readIni and readKeys load the file again on every call, while setCaptions loads it once
 * per window. loadLangList builds gLangs and the combo in step, so that a combo row is the index
 * applyLang takes.
 */
#include "kit/modLang.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QWidget>

#include "kit/CaptionFit.h"
#include "kit/WindowSetup.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "ui/Dialogs.h"

namespace modLang {
namespace {

// The profile reader's buffer is 450 characters, its last one the
// terminating null.
constexpr int kValueLimit = 449;
constexpr int kKeyListLimit = 448;

// Entries stay in file order with every duplicate kept; lookups take the first match.
struct Section {
    QString name;
    QList<QPair<QString, QString>> entries;  // key, value as written
};

struct Profile {
    QList<Section> sections;

    // Linear and case-insensitive; the pointer it returns points into sections.
    const Section* find(const QString& name) const
    {
        for (const auto& s : sections)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
};

// Lines are trimmed before they are read. A key line needs a current section and an '=' after its
// first character, so "=x", lines without '=', and lines before any header or under a repeated
// header are all dropped.
Profile parse(const QString& text)
{
    Profile p;
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            // For "[ frmMain ]" close is 10 and mid(1, 9) trimmed gives "frmMain"; without a ']'
            // the rest of the line is the name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // A section named twice is read where it first stands.
            current = nullptr;
            if (!p.find(name)) {
                p.sections.append({name, {}});
                // current is set only right after an append and is reset at every header, so no
                // later append can leave it pointing into moved storage.
                current = &p.sections.last();
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!key.isEmpty())
            current->entries.append({key, line.mid(eq + 1).trimmed()});
    }
    return p;
}

QString unquote(const QString& v)
{
    // Only a matching pair comes off: "\"x\"" gives x, while "\"x'" and a lone quote stay as they
    // are.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// A number becomes a Windows code page name, e.g. "1251" gives "windows-1251" and 65001 gives
// UTF-8; any other text is passed on as a codec name, and the caller checks isValid.
QStringDecoder decoderFor(const QString& codePage)
{
    QString name = codePage.trimmed();
    bool number = false;
    const int cp = name.toInt(&number);
    if (number)
        name = cp == 65001 ? QStringLiteral("UTF-8") : QStringLiteral("windows-%1").arg(cp);
    return QStringDecoder(name.toLatin1().constData());
}

// The file's text: in the code page it names, else UTF-8; a file that is not
// UTF-8 and names no code page is taken as Western single-byte text.
QString decode(QByteArray bytes)
{
    // The byte-order mark wins over any codepage entry and is dropped from the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Names and brackets are ASCII in every code page the files use, so the
    // code page can be read before the text is decoded.
    const Profile raw = parse(QString::fromLatin1(bytes));
    if (const Section* id = raw.find(QStringLiteral("IDENTIFICATION"))) {
        for (const auto& [key, value] : id->entries) {
            if (key.compare(QLatin1String("codepage"), Qt::CaseInsensitive) != 0)
                continue;
            QStringDecoder d = decoderFor(unquote(value));
            if (d.isValid())
                return d.decode(bytes);
            // Only the first codepage key counts; when it names no usable codec, the UTF-8 attempt
            // below decides.
            break;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence sets the error, and the whole file is then decoded as
    // windows-1252, or as Latin-1 if that codec is missing.
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252");
    return western.isValid() ? western.decode(bytes) : QString::fromLatin1(bytes);
}

Profile load(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty Profile, so every lookup falls back to its
    // default.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = decode(f.readAll());
    text.remove(QLatin1Char('\r'));
    return parse(text);
}

// A missing section or key gives def, but a key present with an empty value gives an empty text,
// not def. Quotes are removed before the cut, so they do not count toward the 449 characters.
QString valueOf(const Profile& p, const QString& section, const QString& key, const QString& def)
{
    const Section* s = p.find(section);
    if (!s)
        return def;
    for (const auto& [k, v] : s->entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return unquote(v).left(kValueLimit);
    return def;
}

// Each key costs its length plus one separator, and the list stops at the first key that would
// exceed 448. With ten-character keys, 40 of them use 440; the 41st would make 451, so 40 are
// returned and no later key is read.
QStringList keysOf(const Profile& p, const QString& section)
{
    QStringList keys;
    const Section* s = p.find(section);
    if (!s)
        return keys;
    int used = 0;
    for (const auto& entry : s->entries) {
        used += int(entry.first.size()) + 1;
        if (used > kKeyListLimit)
            break;
        keys << entry.first;
    }
    return keys;
}

void setCaption(QObject* control, const QString& text)
{
    // Checked in this order. Controls of other types, such as line edits, take no caption.
    if (auto* a = qobject_cast<QAction*>(control))
        a->setText(text);
    else if (auto* m = qobject_cast<QMenu*>(control))
        m->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(control))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(control))
        g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(control); l && l->pixmap().isNull()) {
        // A label showing a picture stands for a picture control: no caption.
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
    }
}

}  // namespace

QString readIni(const QString& path, const QString& section, const QString& key, const QString& def)
{
    return valueOf(load(path), section, key, def);
}

QStringList readKeys(const QString& path, const QString& section)
{
    return keysOf(load(path), section);
}

// For "Label1( 3 )" the digits are trimmed, giving name Label1 and index 3. For "Label1(x" or
// "Label1(x)" the result is false with index 0, since index is zeroed first.
bool parseIndex(const QString& key, QString* name, int* index)
{
    *index = 0;
    const int open = key.indexOf(QLatin1Char('('));
    if (open < 0) {
        *name = key;
        return false;
    }
    *name = key.left(open);
    const int close = key.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return false;
    bool ok = false;
    const int n = key.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    if (ok)
        *index = n;
    return ok;
}

QString langDir()
{
    return QDir(MainMod::programDir()).filePath(QStringLiteral("LNG"));
}

bool loadLangList(QWidget* window, QComboBox* combo)
{
    // gLangs is cleared even when the combo cannot be found, so a false return can leave no
    // languages at all.
    gLangs.clear();
    QComboBox* list = combo;
    if (window && combo)
        list = qobject_cast<QComboBox*>(WindowSetup::findControl(window, combo->objectName()));
    if (!list)
        return false;
    // Filling the list chooses nothing: a choice is the user's (or the
    // stored position's), and it runs the language click.
    const QSignalBlocker block(list);
    list->clear();
    const QDir dir(langDir());
    const QStringList files =
        dir.entryList({QStringLiteral("*_lng.ini")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        const QString name = readIni(dir.filePath(file), QStringLiteral("IDENTIFICATION"),
                                     QStringLiteral("language"));
        if (name.isEmpty()) {
            MsgBox(QStringLiteral("The language file ") + file + QStringLiteral(" is bad. Skipping."),
                   QMessageBox::Ok, QMessageBox::Information, QStringLiteral("Error reading language file"));
            continue;
        }
        // A language is added to gLangs and to the combo together, so combo row i is gLangs entry
        // i, which applyLang(index) relies on.
        gLangs.append({name, file});
        list->addItem(name);
    }
    // After the clear and the additions, no row stays selected.
    list->setCurrentIndex(-1);
    return list->count() > 0;
}

namespace {
void setCaptions(int index, QWidget* window)
{
    // An index that is negative or past the end changes nothing.
    if (index < 0 || index >= gLangs.size())
        return;
    // One reading of the file serves every key of the window.
    const Profile file = load(QDir(langDir()).filePath(gLangs.at(index).file));
    const QString section = window->objectName();
    const QStringList keys = keysOf(file, section);
    if (keys.isEmpty())
        return;
    // The first key's value titles the window, and it still captions a control of that name below
    // if one exists.
    window->setWindowTitle(valueOf(file, section, keys.first(), QString()));
    for (const QString& key : keys) {
        QString name;
        int element = 0;
        const QString control =
            parseIndex(key, &name, &element) ? QStringLiteral("%1(%2)").arg(name).arg(element) : key;
        if (QObject* o = WindowSetup::findControl(window, control))
            setCaption(o, valueOf(file, section, key, QString()));
    }
}
}  // namespace

void applyLang(int index, QWidget* window)
{
    if (!window)
        return;
    // The fit runs even when no caption was set, for example when the index is out of range.
    setCaptions(index, window);
    // Captions written for other fonts or in other languages may not fit.
    CaptionFit::fit(window);
}

}  // namespace modLang
