/*
 * Keeps string settings, addressed by app, section and key, in INI files under one root folder.
 * Each file's QSettings is opened once and cached by path. setRoot flushes and drops the cache, so
 * later calls open files under the new root. fold lower-cases and escapes the section and the key
 * into a single "section/key" path, so lookups ignore case. getSetting without a default falls
 * back to tableDefault. The Reg pair uses a second set of files whose names start with hklm or
 * hkcu, chosen by the machine flag. Every write syncs at once.
 */
#include "runtime/modReg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace modReg {
namespace {

// Function-local statics, built on first use.
QString& rootRef()
{
    static QString r;
    return r;
}

QString& exeRef()
{
    static QString e;
    return e;
}

// Each QSettings sits behind a shared_ptr, so the reference store returns stays at the same
// address when the hash grows. It stays valid until setRoot clears the cache.
QHash<QString, std::shared_ptr<QSettings>>& cache()
{
    static QHash<QString, std::shared_ptr<QSettings>> c;
    return c;
}

QString fold(const QString& name)
{
    // "/" and "\" would open groups inside the INI file; keys such as the
    // header strip's label may hold them.
    QString s = name.toLower();
    // '%' is escaped first so the escapes added after it are not escaped again: "a/b" becomes
    // "a%2fb", "50%" becomes "50%25".
    s.replace(QLatin1Char('%'), QLatin1String("%25"));
    s.replace(QLatin1Char('/'), QLatin1String("%2f"));
    s.replace(QLatin1Char('\\'), QLatin1String("%5c"));
    return s;
}

QSettings& store(const QString& fileName)
{
    auto& c = cache();
    auto it = c.find(fileName);
    if (it == c.end()) {
        // Creates the folder so that a first write can create the file.
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        it = c.insert(fileName, std::make_shared<QSettings>(fileName, QSettings::IniFormat));
    }
    return *it.value();
}

QSettings& storeA(const QString& app)
{
    // The app name is folded as well, so the file name is lower-case.
    return store(QDir(root()).filePath(fold(app) + QStringLiteral(".ini")));
}

QSettings& storeB(const QString& app, bool machine)
{
    const QString hive = machine ? QStringLiteral("hklm") : QStringLiteral("hkcu");
    return store(QDir(root()).filePath(QStringLiteral("my company/%1-%2.ini").arg(hive, fold(app))));
}

QString path(const QString& section, const QString& key)
{
    return fold(section) + QLatin1Char('/') + fold(key);
}

bool isWholeNumber(const QString& s)
{
    bool ok = false;
    // Only the success of the conversion matters; the value itself is discarded.
    s.toLongLong(&ok);
    return ok;
}

struct Default {
    const char* app;  // "*" stands for the executable's name
    const char* section;
    const char* key;
    const char* value;
};

// Every value of the store with its default.
const Default kDefaults[] = {
    {"quillet", "settings", "dformat", "dd-MM-yyyy"},
    {"quillet", "settings", "loginbank", "Default Company"},
    {"quillet", "settings", "theme", "Olive"},
    {"quillet", "settings", "bar", "Vertical"},
    {"quillet", "settings", "google", "1"},
    {"quillet", "settings", "days", "0"},
    {"quillet", "settings", "nodays", "3"},
    {"quillet", "settings", "balance", "0"},
    {"quillet", "settings", "ref", "0"},
    {"quillet", "settings", "custom", "0"},
    {"quillet", "settings", "printer", ""},
    {"quillet", "settings", "printer1", ""},
    {"quillet", "settings", "orintation", ""},
    {"quillet", "settings", "blocksymbol", "#"},
    {"quillet", "settings", "caps", "0"},
    {"quillet", "settings", "apy", "A"},
    {"quillet", "settings", "logo", "None"},
    {"quillet", "lng", "index", "1"},
    {"quillet", "lng", "langname", "English"},
    {"quillet", "login", "user", "admin"},
    {"quillet", "login", "pass", ""},
    {"quillet", "login", "rem", "1"},
    {"quillet", "lang", "russ", "\u0440\u0443\u0431"},
    {"quillet", "secshow", "key", "1"},
    {"quillet", "sec", "ask", "0"},
    // The value of the password a new company's first user starts with.
    {"quillet", "security", "firstpassword", ""},
    // The code that opens the template library's upkeep.
    {"quillet", "security", "templatecode", "gorvenik"},
    {"queue", "sql", "aut", "SQL Authentication"},
    {"*", "sec", "arab", "0"},
    {"*", "sec", "arab1", "0"},
    {"*", "lang", "amtlang", "English"},
};

}  // namespace

void setRoot(const QString& dir)
{
    // Unwritten changes are flushed before the objects are dropped. A QSettings& obtained earlier
    // must not be used after this call.
    for (auto& s : cache())
        s->sync();
    cache().clear();
    rootRef() = dir;
}

QString root()
{
    // Resolved on first use: the folder named by the environment variable when it is set, else a
    // folder under the generic config location. A non-empty value given to setRoot beforehand
    // wins; an empty one makes the root resolve again.
    if (rootRef().isEmpty()) {
        const QByteArray env = qgetenv("QUILLET_CONFIG_DIR");
        rootRef() = !env.isEmpty()
                        ? QString::fromLocal8Bit(env)
                        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                              .filePath(QStringLiteral("Quillet"));
    }
    return rootRef();
}

QString exeName()
{
    // completeBaseName drops only the last suffix: "a.b.exe" gives "a.b".
    if (exeRef().isEmpty())
        exeRef() = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return exeRef();
}

void setExeName(const QString& name) { exeRef() = name; }

QString tableDefault(const QString& app, const QString& section, const QString& key, bool* found)
{
    // Table entries are lower-case, and "*" entries are compared with the lower-cased executable
    // name.
    const QString a = app.toLower(), s = section.toLower(), k = key.toLower();
    auto hit = [&](const QString& v) {
        if (found)
            *found = true;
        return v;
    };
    for (const auto& d : kDefaults) {
        const QString da = QLatin1String(d.app) == QLatin1String("*") ? exeName().toLower()
                                                                     : QLatin1String(d.app);
        if (da == a && QLatin1String(d.section) == s && QLatin1String(d.key) == k)
            return hit(QString::fromUtf8(d.value));
    }
    // These pattern defaults apply only when no row of the table matched.
    if (a == QLatin1String("quillet")) {
        // Values keyed by an account, a company or the header strip's label.
        if (s == QLatin1String("line2") && isWholeNumber(k))
            return hit(QStringLiteral("0"));
        if (s == QLatin1String("height") && isWholeNumber(k))
            return hit(QStringLiteral("15"));
        if (s == QLatin1String("print"))
            return hit(QStringLiteral("1"));
        // An empty default with found set to true, which callers can tell apart from an unknown
        // key.
        if (s == QLatin1String("settings") && isWholeNumber(k))
            return hit(QString());
        if (isWholeNumber(s) && k == QLatin1String("logo"))
            return hit(QStringLiteral("None"));
    }
    if (found)
        *found = false;
    return QString();
}

QString getSetting(const QString& app, const QString& section, const QString& key)
{
    // The table lookup runs even when the file holds a value.
    return getSetting(app, section, key, tableDefault(app, section, key));
}

QString getSetting(const QString& app, const QString& section, const QString& key, const QString& def)
{
    QVariant v = storeA(app).value(path(section, key));
    // Only a key absent from the file gives def; a stored empty string comes back as empty.
    return v.isValid() ? v.toString() : def;
}

void saveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    QSettings& s = storeA(app);
    s.setValue(path(section, key), value);
    // Written to disk at once, not on QSettings' own schedule.
    s.sync();
}

QString readReg(const QString& app, const QString& section, const QString& key, const QString& def,
                bool machine)
{
    QVariant v = storeB(app, machine).value(path(section, key));
    return v.isValid() ? v.toString() : def;
}

void writeReg(const QString& app, const QString& section, const QString& key, const QString& value,
              bool machine)
{
    QSettings& s = storeB(app, machine);
    s.setValue(path(section, key), value);
    s.sync();
}

int toInt(const QString& text, int def)
{
    bool ok = false;
    // Surrounding blanks are trimmed; empty text, trailing letters or a value outside int's range
    // give def.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

}  // namespace modReg
