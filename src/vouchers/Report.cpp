#include "vouchers/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QDeadlineTimer>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlDatabase>
#include <QXmlStreamReader>

#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/Schema.h"
#include "data/StatementStop.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "ui/PrinterChoice.h"
#include "vouchers/VoucherText.h"
#include "vouchers/modReport.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QRegularExpression>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Reports {

namespace {

const QString kRoot = QStringLiteral("quillet-report");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool isBlank(QChar c) { return c.isSpace(); }

// Reads a picture from the template's own folder: a bare file name only.
QImage folderPicture(const QString& folder, const QString& name, QString* error)
{
    if (!isBareFileName(name)) {
        *error = QStringLiteral("the picture \"%1\" is not a file of the template's folder").arg(name);
        return {};
    }
    // A copy in the data folder shows the pictures shipped beside the sample
    // it was made from.
    QString home = folder;
    if (!QFileInfo::exists(QDir(folder).filePath(name)))
        home = QDir(MainMod::programDir()).filePath(QFileInfo(folder).fileName());
    const QFileInfo info(QDir(home).filePath(name));
    // The name is judged by where it leads: a link in the folder to a file
    // elsewhere is not a file of the folder.
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty() && (canonicalHome.isEmpty() || QFileInfo(target).absolutePath() != canonicalHome)) {
        *error = QStringLiteral("the picture \"%1\" is not a file of the template's folder").arg(name);
        return {};
    }
    if (!info.isFile() || info.size() > kMaxPictureBytes) {
        *error = QStringLiteral("the picture \"%1\" is missing or too large").arg(name);
        return {};
    }
    QImageReader reader(target);
    QImage image = reader.read();
    if (image.isNull())
        *error = QStringLiteral("the picture \"%1\" cannot be read").arg(name);
    return image;
}

Qt::Alignment alignOf(QStringView s)
{
    if (s == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (s == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

bool isDatePattern(const QString& pattern)
{
    for (QChar c : pattern)
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
            return true;
    return false;
}

// Attribute readers that collect the first fault.
struct Attrs {
    QXmlStreamAttributes a;
    QString* fault;
    QString text(const char* n, const QString& def = {}) const
    {
        const QString k = QString::fromLatin1(n);
        return a.hasAttribute(k) ? a.value(k).toString() : def;
    }
    int twips(const char* n, int def = 0) const
    {
        const QString v = text(n);
        if (v.isEmpty())
            return def;
        bool ok = false;
        const int t = v.toInt(&ok);
        if ((!ok || t < 0 || t > 1000000) && fault->isEmpty())
            *fault = QStringLiteral("\"%1\" is not a place in twips").arg(v);
        return ok ? t : def;
    }
    bool flag(const char* n, bool def) const
    {
        const QString v = text(n);
        return v.isEmpty() ? def : (v == QLatin1String("true") || v == QLatin1String("1"));
    }
};

}  // namespace

bool isBareFileName(const QString& name) { return MainMod::isBareName(name); }

namespace {

// The two engines read quotes differently: SQLite also quotes names in
// backticks and square brackets, the server does not. A query is scanned
// as each engine reads it, and taken only when both readings agree.
enum class Dialect { SQLite, PostgreSQL };

// Words that stand before a bracket without calling anything.
bool isKeyword(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("select"),  QStringLiteral("from"),     QStringLiteral("where"),   QStringLiteral("and"),
        QStringLiteral("or"),      QStringLiteral("not"),      QStringLiteral("in"),      QStringLiteral("exists"),
        QStringLiteral("any"),     QStringLiteral("all"),      QStringLiteral("some"),    QStringLiteral("values"),
        QStringLiteral("over"),    QStringLiteral("filter"),   QStringLiteral("within"),  QStringLiteral("on"),
        QStringLiteral("join"),    QStringLiteral("using"),    QStringLiteral("when"),    QStringLiteral("then"),
        QStringLiteral("else"),    QStringLiteral("case"),     QStringLiteral("is"),      QStringLiteral("between"),
        QStringLiteral("like"),    QStringLiteral("ilike"),    QStringLiteral("union"),   QStringLiteral("intersect"),
        QStringLiteral("except"),  QStringLiteral("having"),   QStringLiteral("by"),      QStringLiteral("distinct"),
        QStringLiteral("as"),      QStringLiteral("lateral"),  QStringLiteral("cast"),    QStringLiteral("row"),
        QStringLiteral("array"),   QStringLiteral("limit"),    QStringLiteral("offset"),  QStringLiteral("escape"),
        QStringLiteral("with"),    QStringLiteral("group"),
    };
    return words.contains(w);
}

// Functions a template may call: each only computes a value from its
// arguments (or the rows) and changes nothing, on either engine. Functions
// that make values of any size on request (repeat, padding, format widths,
// replace nested in itself, the aggregates that join every row's text) are
// left out with the rest.
bool isAllowedFunction(const QString& w)
{
    static const QSet<QString> functions = {
        QStringLiteral("abs"),         QStringLiteral("avg"),        QStringLiteral("ceil"),
        QStringLiteral("ceiling"),     QStringLiteral("char_length"), QStringLiteral("coalesce"),
        QStringLiteral("concat"),      QStringLiteral("count"),      QStringLiteral("date"),
        QStringLiteral("date_part"),   QStringLiteral("date_trunc"), QStringLiteral("datetime"),
        QStringLiteral("dense_rank"),  QStringLiteral("extract"),    QStringLiteral("floor"),
        QStringLiteral("greatest"),    QStringLiteral("ifnull"),
        QStringLiteral("iif"),         QStringLiteral("instr"),      QStringLiteral("julianday"),
        QStringLiteral("least"),       QStringLiteral("left"),       QStringLiteral("length"),
        QStringLiteral("lower"),       QStringLiteral("ltrim"),      QStringLiteral("max"),
        QStringLiteral("min"),         QStringLiteral("mod"),        QStringLiteral("nullif"),
        QStringLiteral("position"),    QStringLiteral("rank"),
        QStringLiteral("right"),       QStringLiteral("round"),      QStringLiteral("row_number"),
        QStringLiteral("rtrim"),       QStringLiteral("sign"),       QStringLiteral("strftime"),
        QStringLiteral("substr"),     QStringLiteral("substring"),
        QStringLiteral("sum"),         QStringLiteral("time"),       QStringLiteral("to_char"),
        QStringLiteral("total"),       QStringLiteral("trim"),       QStringLiteral("trunc"),
        QStringLiteral("upper"),
    };
    return functions.contains(w);
}

struct Scan {
    QString positional;
    QStringList names;
};

// No voucher or cheque report needs a query that feeds on itself, and one
// that does can make values and rows without end.
QString recursiveText()
{
    return VoucherText::message(QStringLiteral("modReport"), QStringLiteral("lblRecursive"),
                                QStringLiteral("the query is recursive, which a template may not be"));
}

bool scanQuery(const QString& sql, Dialect dialect, Scan* scan, QString* error)
{
    QString out;
    scan->names.clear();
    const int n = int(sql.size());
    // The last two words or marks before the current place, for telling a
    // call from a keyword, a cast's type or a name's column list.
    enum class Tok { None, Word, QuotedName, Text, Mark };
    Tok last = Tok::None;
    QString lastWord, beforeLast;
    auto push = [&](Tok t, const QString& word) {
        beforeLast = last == Tok::Word ? lastWord : (last == Tok::Mark ? lastWord : QString());
        last = t;
        lastWord = word;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        QChar close;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            close = c;
        else if (dialect == Dialect::SQLite && c == QLatin1Char('`'))
            close = c;
        else if (dialect == Dialect::SQLite && c == QLatin1Char('['))
            close = QLatin1Char(']');
        if (!close.isNull()) {
            const int end = int(sql.indexOf(close, i + 1));
            if (end < 0) {
                *error = QStringLiteral("the query has an unclosed quote");
                return false;
            }
            out += sql.mid(i, end - i + 1);
            push(c == QLatin1Char('\'') ? Tok::Text : Tok::QuotedName, QString());
            i = end;
        } else if ((c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) ||
                   (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*"))) {
            *error = QStringLiteral("the query holds a comment");
            return false;
        } else if (c == QLatin1Char(';')) {
            for (int j = i + 1; j < n; ++j)
                if (!isBlank(sql.at(j))) {
                    *error = QStringLiteral("the query holds more than one statement");
                    return false;
                }
            break;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out += QLatin1String("::");  // a cast, not a placeholder
            push(Tok::Mark, QStringLiteral("::"));
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            scan->names.append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            push(Tok::Mark, QStringLiteral("?"));
            i = j - 1;
        } else if (c == QLatin1Char('?')) {
            *error = QStringLiteral("the query has a placeholder without a name");
            return false;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (last == Tok::Word && lastWord == QLatin1String("with") &&
                word.compare(QLatin1String("recursive"), Qt::CaseInsensitive) == 0) {
                *error = recursiveText();
                return false;
            }
            out += word;
            push(Tok::Word, word.toLower());
            i = j - 1;
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('.')))
                ++j;
            out += sql.mid(i, j - i);
            push(Tok::Mark, QStringLiteral("0"));
            i = j - 1;
        } else if (isBlank(c)) {
            out += c;
        } else {
            if (c == QLatin1Char('(')) {
                // What stands before a bracket is a keyword, a type after
                // "AS" or "::", the column list of a name being defined, or a
                // function, which must be one that changes nothing.
                if (last == Tok::QuotedName || last == Tok::Text) {
                    *error = QStringLiteral("the query calls a function by a quoted name");
                    return false;
                }
                if (last == Tok::Word && !isKeyword(lastWord) && beforeLast != QLatin1String("as") &&
                    beforeLast != QLatin1String("::") && beforeLast != QLatin1String("with") &&
                    !isAllowedFunction(lastWord)) {
                    *error = QStringLiteral("the query calls \"%1\", which a template may not call").arg(lastWord);
                    return false;
                }
            }
            out += c;
            push(Tok::Mark, QString(c));
        }
    }
    scan->positional = out;
    return true;
}

}  // namespace

bool checkQuery(const QString& sql, QString* positional, QStringList* names, QString* error)
{
    int i = 0;
    const int n = int(sql.size());
    while (i < n && isBlank(sql.at(i)))
        ++i;
    if (sql.mid(i, 6).compare(QLatin1String("select"), Qt::CaseInsensitive) != 0 ||
        (i + 6 < n && (sql.at(i + 6).isLetterOrNumber() || sql.at(i + 6) == QLatin1Char('_')))) {
        *error = QStringLiteral("the query is not a SELECT");
        return false;
    }
    // Escapes and dollar quoting would let the engine read quotes otherwise
    // than this scan does; a template has no need of them.
    if (sql.contains(QLatin1Char('\\')) || sql.contains(QLatin1Char('$'))) {
        *error = QStringLiteral("the query holds a backslash or a dollar sign");
        return false;
    }
    Scan lite, server;
    if (!scanQuery(sql, Dialect::SQLite, &lite, error) || !scanQuery(sql, Dialect::PostgreSQL, &server, error))
        return false;
    if (lite.positional != server.positional || lite.names != server.names) {
        *error = QStringLiteral("the query quotes in a way the database engines read differently");
        return false;
    }
    *positional = lite.positional;
    *names = lite.names;
    return true;
}

bool Report::load(const QString& path, QString* error)
{
    m_path = path;
    m_sections.clear();
    m_params.clear();
    m_query.clear();
    m_rows.clear();
    m_pages.clear();
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(shown(path), why);
        m_sections.clear();
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("the file is missing"));
    if (!info.isFile())
        return fail(QStringLiteral("not a file"));
    if (info.size() > kMaxTemplateBytes)
        return fail(QStringLiteral("the file is larger than %1 bytes").arg(kMaxTemplateBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return fail(QStringLiteral("not a report template of this program"));

    QXmlStreamReader xml(bytes);
    QString fault;
    bool rootSeen = false;
    Section* section = nullptr;
    const QString folder = info.absolutePath();
    while (!xml.atEnd() && fault.isEmpty()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement() && xml.name() == QLatin1String("section"))
                section = nullptr;
            continue;
        }
        const Attrs a{xml.attributes(), &fault};
        const QStringView tag = xml.name();
        if (!rootSeen) {
            if (tag != kRoot || a.text("version") != QLatin1String("1"))
                return fail(QStringLiteral("not a report template of this program"));
            rootSeen = true;
        } else if (tag == QLatin1String("page")) {
            m_page = QSize(a.twips("width", 11906), a.twips("height", 16838));
            m_margins = QMargins(a.twips("left", 720), a.twips("top", 720), a.twips("right", 720),
                                 a.twips("bottom", 720));
            if (m_page.width() < 1440 || m_page.height() < 1440)
                fault = QStringLiteral("the page is smaller than an inch");
        } else if (tag == QLatin1String("parameters")) {
        } else if (tag == QLatin1String("parameter")) {
            Parameter p;
            p.name = a.text("name");
            const QString type = a.text("type", QStringLiteral("text"));
            static const QList<QPair<QString, Parameter::Type>> types = {
                {QStringLiteral("integer"), Parameter::Type::Integer},
                {QStringLiteral("number"), Parameter::Type::Number},
                {QStringLiteral("text"), Parameter::Type::Text},
                {QStringLiteral("date"), Parameter::Type::Date}};
            bool known = false;
            for (const auto& [n, t] : types)
                if (n == type) {
                    p.type = t;
                    known = true;
                }
            const QString takes = a.text("takes", QStringLiteral("value"));
            p.takesValue = takes != QLatin1String("default");
            if (!Db::isIdentifier(p.name) || !known ||
                (takes != QLatin1String("value") && takes != QLatin1String("default")))
                fault = QStringLiteral("the parameter \"%1\" is not well formed").arg(p.name);
            const QString def = a.text("default");
            m_params << p;
            QString why;
            if (fault.isEmpty() && !def.isEmpty() && !setParameter(p.name, def, &why))
                fault = why;
        } else if (tag == QLatin1String("query")) {
            m_query = xml.readElementText().trimmed();
        } else if (tag == QLatin1String("section")) {
            Section s;
            s.name = a.text("name");
            s.height = a.twips("height");
            if (s.name != QLatin1String("PageHeader") && s.name != QLatin1String("Detail") &&
                s.name != QLatin1String("ReportFooter"))
                fault = QStringLiteral("unknown section \"%1\"").arg(s.name);
            else if (sectionIndex(s.name) >= 0)
                fault = QStringLiteral("the section \"%1\" appears twice").arg(s.name);
            m_sections << s;
            section = &m_sections.last();
        } else if (section) {
            static const QList<QPair<QString, Control::Kind>> kinds = {
                {QStringLiteral("text"), Control::Kind::Text},
                {QStringLiteral("field"), Control::Kind::Field},
                {QStringLiteral("picture"), Control::Kind::Picture},
                {QStringLiteral("line"), Control::Kind::Line},
                {QStringLiteral("box"), Control::Kind::Box}};
            Control c;
            bool known = false;
            for (const auto& [n, k] : kinds)
                if (tag == n) {
                    c.kind = k;
                    known = true;
                }
            if (!known) {
                fault = QStringLiteral("unknown control \"%1\"").arg(tag.toString());
                break;
            }
            c.name = a.text("name");
            c.rect = QRect(a.twips("left"), a.twips("top"), a.twips("width"), a.twips("height"));
            c.line = QLine(a.twips("x1"), a.twips("y1"), a.twips("x2"), a.twips("y2"));
            c.column = a.text("column");
            c.parameter = a.text("parameter");
            c.format = a.text("format");
            c.font = a.text("font", c.font);
            bool ok = true;
            c.size = a.text("size", QStringLiteral("9.75")).toDouble(&ok);
            if (!ok || c.size < 1 || c.size > 200)
                fault = QStringLiteral("the control \"%1\" has a bad font size").arg(c.name);
            c.bold = a.flag("bold", false);
            c.italic = a.flag("italic", false);
            c.align = alignOf(a.text("align"));
            c.wrap = a.flag("wrap", false);
            c.visible = a.flag("visible", true);
            c.stretch = a.flag("stretch", true);
            c.rounded = a.flag("rounded", false);
            c.penWidth = a.twips("pen", 15);
            if (a.a.hasAttribute(QStringLiteral("colour")))
                c.colour = QColor(a.text("colour"));
            if (a.a.hasAttribute(QStringLiteral("fill")))
                c.fill = QColor(a.text("fill"));
            if (!c.colour.isValid())
                fault = QStringLiteral("the control \"%1\" has a bad colour").arg(c.name);
            const QString picture = a.text("file");
            if (c.kind == Control::Kind::Field && c.column.isEmpty() == c.parameter.isEmpty())
                fault = QStringLiteral("the field \"%1\" needs one column or one parameter").arg(c.name);
            if (c.kind == Control::Kind::Text || c.kind == Control::Kind::Field) {
                const QString body = xml.readElementText();
                if (c.kind == Control::Kind::Text)
                    c.text = body;
            }
            if (c.kind == Control::Kind::Picture && !picture.isEmpty() && fault.isEmpty())
                c.picture = folderPicture(folder, picture, &fault);
            section->controls << c;
        } else {
            fault = QStringLiteral("unexpected element \"%1\"").arg(tag.toString());
        }
    }
    if (xml.hasError())
        return fail(rootSeen ? QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())
                             : QStringLiteral("not a report template of this program"));
    if (!rootSeen)
        return fail(QStringLiteral("not a report template of this program"));
    if (!fault.isEmpty())
        return fail(fault);
    if (sectionIndex(QStringLiteral("Detail")) < 0)
        return fail(QStringLiteral("the template has no Detail section"));
    QString positional, why;
    QStringList names;
    if (!checkQuery(m_query, &positional, &names, &why))
        return fail(why);
    for (const QString& n : names) {
        bool declared = false;
        for (const Parameter& p : m_params)
            declared = declared || p.name == n;
        if (!declared)
            return fail(QStringLiteral("the query uses \":%1\", which is not a parameter").arg(n));
    }
    for (const Section& s : m_sections)
        for (const Control& c : s.controls)
            if (!c.parameter.isEmpty()) {
                bool declared = false;
                for (const Parameter& p : m_params)
                    declared = declared || p.name == c.parameter;
                if (!declared)
                    return fail(QStringLiteral("the field \"%1\" shows an unknown parameter").arg(c.name));
            }
    return true;
}

int Report::sectionIndex(const QString& name) const
{
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections.at(i).name == name)
            return i;
    return -1;
}

Control* Report::control(const QString& section, const QString& name)
{
    const int s = sectionIndex(section);
    if (s < 0)
        return nullptr;
    for (Control& c : m_sections[s].controls)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool Report::setText(const QString& section, const QString& name, const QString& text)
{
    Control* c = control(section, name);
    if (!c)
        return false;
    c->text = text;
    c->textSet = true;
    return true;
}

bool Report::setVisible(const QString& section, const QString& name, bool visible)
{
    Control* c = control(section, name);
    if (c)
        c->visible = visible;
    return c != nullptr;
}

bool Report::setPictureFromPath(const QString& section, const QString& name, const QString& path)
{
    Control* c = control(section, name);
    if (!c)
        return false;
    if (path.isEmpty()) {
        c->picture = QImage();
        return true;
    }
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPictureBytes)
        return true;
    const QImage image(path);
    if (!image.isNull())
        c->picture = image;
    return true;
}

bool Report::setParameter(const QString& name, const QVariant& value, QString* error)
{
    for (Parameter& p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = value.toString().trimmed();
        bool ok = true;
        QVariant v;
        switch (p.type) {
        case Parameter::Type::Integer:
            v = text.toLongLong(&ok);
            break;
        case Parameter::Type::Number: {
            const auto n = Runtime::toNumber(text);
            ok = n.has_value();
            v = n.value_or(0.0);
            break;
        }
        case Parameter::Type::Date: {
            const QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : Runtime::toDate(text);
            ok = d.isValid();
            v = d;
            break;
        }
        case Parameter::Type::Text:
            v = value.toString();
            break;
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("the value \"%1\" does not suit the parameter \"%2\"").arg(text, p.name);
            return false;
        }
        p.value = v;
        return true;
    }
    if (error)
        *error = QStringLiteral("the template has no parameter \"%1\"").arg(name);
    return false;
}

bool Report::setParameters(const QVariantList& values, QString* error)
{
    for (int i = 0; i < m_params.size(); ++i) {
        if (!m_params.at(i).takesValue)
            continue;  // keeps its default; value i passes over
        if (i >= values.size()) {
            if (error)
                *error = QStringLiteral("%1 values were given for %2 parameters")
                             .arg(values.size())
                             .arg(m_params.size());
            return false;
        }
        if (!setParameter(m_params.at(i).name, values.at(i), error))
            return false;
    }
    return true;
}

namespace {

QueryLimits& limits()
{
    static QueryLimits l;
    return l;
}

QString limitText(const char* key, const char* english, const QString& value = QString())
{
    const QString text =
        VoucherText::message(QStringLiteral("modReport"), QString::fromLatin1(key), QString::fromLatin1(english));
    return value.isNull() ? text : text.arg(value);
}

QString refusedTable(const QString& name)
{
    return limitText("lblTable", "the query reads \"%1\", which a template may not read", name);
}

// What the SQLite authorizer refused first, for the message, and the names
// the database stores (in lower case), which it needs for reads that come
// without a database name: a count of rows alike of a stored table and of a
// common table expression.
struct Refusal {
    QString table;
    QString function;
    bool recursive = false;
    QSet<QString> stored;
    QString rows;  // the name the main file is attached under for the views
};

// The temporary table that holds the company the views show.
const QString kCompanyTable = QStringLiteral("quillet_company");

// On the server: the statement whose plan is judged, the temporary
// function that gives that plan, and the largest plan it gives.
const QString kPlanStatement = QStringLiteral("quillet_report_plan");
const QString kPlanFunction = QStringLiteral("quillet_plan");
constexpr int kMaxPlanBytes = 2 * 1024 * 1024;

bool isCompanyTable(const QString& name) { return name.compare(kCompanyTable, Qt::CaseInsensitive) == 0; }

// The real report tables are read only by the company's views (the view
// behind a read is `source`); the temporary database holds those views and
// the company they show.
bool isClosedName(const Refusal& r, const QString& table, const char* database, const char* source)
{
    const bool byView = source && isReportTable(QString::fromUtf8(source));
    // The attached name is drawn anew for each reading and no template can
    // list the databases: only the views name it. (A view flattened into the
    // query reads its table without naming itself.)
    if (database && !r.rows.isEmpty() && r.rows == QLatin1String(database))
        return !isReportTable(table);
    if (qstrcmp(database, "temp") == 0)
        return !(isReportTable(table) || (byView && isCompanyTable(table)));
    if (database)
        return true;
    const QString lower = table.toLower();
    return lower.startsWith(QLatin1String("sqlite_")) || lower.startsWith(QLatin1String("pragma_")) ||
           (r.stored.contains(lower) && !isReportTable(table));
}

// Only selections, reads of the company's views of the report tables and the
// functions a template may call pass; pragmas, the schema table, attached
// or temporary databases and everything else are denied while the statement
// is prepared.
int authorize(void* state, int action, const char* a, const char* b, const char* database, const char* source)
{
    auto* refusal = static_cast<Refusal*>(state);
    switch (action) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_RECURSIVE:
        // SQLite takes a query that names itself as recursive, with or
        // without the word.
        refusal->recursive = true;
        return SQLITE_DENY;
    case SQLITE_READ:
        if (!isClosedName(*refusal, QString::fromUtf8(a), database, source))
            return SQLITE_OK;
        if (refusal->table.isEmpty() && refusal->function.isEmpty())
            refusal->table = QString::fromUtf8(a);
        return SQLITE_DENY;
    case SQLITE_FUNCTION: {
        // LIKE and GLOB are operators, run as functions.
        const QString name = QString::fromUtf8(b).toLower();
        if (isAllowedFunction(name) || name == QLatin1String("like") || name == QLatin1String("glob"))
            return SQLITE_OK;
        if (refusal->table.isEmpty() && refusal->function.isEmpty())
            refusal->function = name;
        return SQLITE_DENY;
    }
    default:
        return SQLITE_DENY;
    }
}

// On SQLite, for one reading: no value longer than a report needs is built
// (the length limit stops a doubling inside the engine, and bounds how long
// one call on a value can run, which no stop can end), no row wider than a
// report needs, no long LIKE pattern, and the authorizer above judges the
// statement. All are put back as they were afterwards.
class SqliteGuard {
public:
    SqliteGuard(const QSqlDatabase& db, const QString& rows) : m_handle(Db::sqliteHandle(db))
    {
        if (!m_handle)
            return;
        refusal.rows = rows;
        m_length = sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        m_columns = sqlite3_limit(m_handle, SQLITE_LIMIT_COLUMN, kMaxColumns);
        m_pattern = sqlite3_limit(m_handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxPatternBytes);
        Db::Stream names(db, QStringLiteral("SELECT name FROM sqlite_master UNION SELECT name FROM sqlite_temp_master"));
        while (names.next())
            refusal.stored.insert(names.text(0).toLower());
        // Without the list a count of rows could not be judged: nothing is read.
        failure = names.error();
        sqlite3_set_authorizer(m_handle, authorize, &refusal);
    }
    ~SqliteGuard()
    {
        if (!m_handle)
            return;
        sqlite3_set_authorizer(m_handle, nullptr, nullptr);
        sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, m_length);
        sqlite3_limit(m_handle, SQLITE_LIMIT_COLUMN, m_columns);
        sqlite3_limit(m_handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, m_pattern);
    }
    SqliteGuard(const SqliteGuard&) = delete;
    SqliteGuard& operator=(const SqliteGuard&) = delete;

    QString failure;  // why the guard could not be set up

    Refusal refusal;

private:
    sqlite3* m_handle = nullptr;
    int m_length = 0;
    int m_columns = 0;
    int m_pattern = 0;
};

// What a reading on SQLite came to.
struct SqliteRead {
    QString error;
    bool tooMany = false;
    bool tooLarge = false;       // past the bytes of the reading
    bool valueTooLarge = false;  // one value past kMaxValueBytes
};

// Binds a value as the driver binds it on SQLite.
int bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::QDateTime: {
        const QByteArray t = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        return sqlite3_bind_text64(st, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(st, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// Steps the statement on the handle itself: each row's values are counted
// column by column, as the engine holds them, before any is copied out, so
// a row past the byte limit is refused without being built.
SqliteRead readSqlite(sqlite3* handle, const QString& sql, const QVariantList& params, const QueryLimits& l,
                      QList<QSqlRecord>* rows)
{
    SqliteRead read;
    auto failed = [&] {
        read.error = QString::fromUtf8(sqlite3_errmsg(handle));
        read.valueTooLarge = sqlite3_errcode(handle) == SQLITE_TOOBIG;
        return read;
    };
    if (!handle) {
        read.error = QStringLiteral("the report data source is not open");
        return read;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        return failed();
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    if (!raw)
        return read;
    for (int i = 0; i < params.size(); ++i)
        if (bindValue(raw, i + 1, params.at(i)) != SQLITE_OK)
            return failed();
    const int columns = sqlite3_column_count(raw);
    QSqlRecord shape;
    for (int c = 0; c < columns; ++c)
        shape.append(QSqlField(QString::fromUtf8(sqlite3_column_name(raw, c))));
    qint64 bytes = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (rows->size() >= l.rows) {
            read.tooMany = true;
            return read;
        }
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(raw, c);
            bytes += (type == SQLITE_TEXT || type == SQLITE_BLOB) ? sqlite3_column_bytes(raw, c) : 16;
            if (bytes > l.bytes) {
                read.tooLarge = true;
                return read;
            }
        }
        QSqlRecord record = shape;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_INTEGER:
                record.setValue(c, qlonglong(sqlite3_column_int64(raw, c)));
                break;
            case SQLITE_FLOAT:
                record.setValue(c, sqlite3_column_double(raw, c));
                break;
            case SQLITE_BLOB:
                record.setValue(c, QByteArray(static_cast<const char*>(sqlite3_column_blob(raw, c)),
                                              sqlite3_column_bytes(raw, c)));
                break;
            case SQLITE_TEXT:
                record.setValue(c, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, c)),
                                                     sqlite3_column_bytes(raw, c)));
                break;
            default:
                break;  // null
            }
        }
        rows->append(record);
    }
    return rc == SQLITE_DONE ? read : failed();
}

// How long a stopped statement may go on before its connection is let go.
constexpr int kLetGoMs = 1000;

// Stops the statement at its deadline, or when a stop is asked for, while it
// runs, not only between the engine's steps. It repeats the stop until the
// reading ends, so a statement that was only starting is stopped too; a
// statement the stops have not ended within a second is let go.
class Watchdog {
public:
    Watchdog(QueryStop* stop, QDeadlineTimer deadline)
    {
        m_thread = std::thread([this, stop, deadline] {
            std::unique_lock<std::mutex> lock(m_lock);
            QDeadlineTimer letGo = QDeadlineTimer::Forever;
            bool gone = false;
            while (!m_done) {
                if (stop->requested() || deadline.hasExpired()) {
                    if (letGo.isForever())
                        letGo.setRemainingTime(kLetGoMs);
                    lock.unlock();
                    if (letGo.hasExpired() && !gone) {
                        gone = true;
                        stop->letGo();
                    } else {
                        stop->interrupt();
                    }
                    lock.lock();
                    m_wake.wait_for(lock, std::chrono::milliseconds(100));
                } else {
                    const auto left = std::chrono::milliseconds(qBound(qint64(1), deadline.remainingTime(), qint64(50)));
                    m_wake.wait_for(lock, left);
                }
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// The query with its "?" placeholders numbered as the server's "$1", "$2":
// a checked query has no other "?" outside quotes.
QString numbered(const QString& sql)
{
    QString out;
    int n = 0;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QStringLiteral("$%1").arg(++n);
            continue;
        }
        out += c;
    }
    return out;
}

// Every relation and table function the server's plan reads, at any depth
// of the plan (sub-plans and views as the server resolved them), and the
// steps no template may take: a recursive query (its union and the table it
// feeds on) and a function that gives rows called among the columns (none a
// template may call gives rows; one that runs a query given as text does).
void planReads(const QJsonValue& v, QStringList* relations, QStringList* functions, bool* recursive)
{
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            planReads(e, relations, functions, recursive);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    if (o.contains(QLatin1String("Relation Name")))
        *relations << QStringList{o.value(QLatin1String("Schema")).toString(),
                                  o.value(QLatin1String("Relation Name")).toString(),
                                  o.value(QLatin1String("Alias")).toString()}
                          .join(QChar(0));
    const QString node = o.value(QLatin1String("Node Type")).toString();
    if (node.contains(QLatin1String("Function Scan")) || node == QLatin1String("Foreign Scan"))
        *functions << o.value(QLatin1String("Function Name")).toString(node);
    if (node == QLatin1String("ProjectSet")) {
        // The function by the name the server shows among the step's columns.
        static const QRegularExpression call(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*)\\("));
        QString name = node;
        for (const QJsonValue& out : o.value(QLatin1String("Output")).toArray())
            if (const QRegularExpressionMatch m = call.match(out.toString()); m.hasMatch() && name == node)
                name = m.captured(1);
        *functions << name;
    }
    if (node == QLatin1String("Recursive Union") || node == QLatin1String("WorkTable Scan"))
        *recursive = true;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isArray() || it.value().isObject())
            planReads(it.value(), relations, functions, recursive);
}

const QStringList& reportTables()
{
    static const QStringList tables = {
        QStringLiteral("tblCompMain"), QStringLiteral("tblAccount"),   QStringLiteral("tblChequeDet"),
        QStringLiteral("tblPartyName"), QStringLiteral("tblPV"),       QStringLiteral("tblPVDet"),
        QStringLiteral("tblRV"),       QStringLiteral("tblRVDet"),
    };
    return tables;
}

// The report tables as the login's company sees them: under each table's
// own name a temporary view of that company's rows, which a name without a
// database or schema reaches first on both engines (SQLite looks in temp
// first, the server in its session's pg_temp). The real tables are read
// only through these views, by a name drawn anew for each reading, so no
// template can write it: on SQLite the views read the main file attached
// under that name, on the server every read of them in the plan carries it
// as the views' own alias.
class CompanyScope {
public:
    CompanyScope(const QSqlDatabase& db, int companyKey) : m_db(db)
    {
        m_server = Schema::engineOf(db) == Schema::Engine::PostgreSQL;
        const QString temp = m_server ? QStringLiteral("pg_temp") : QStringLiteral("temp");
        alias = QStringLiteral("q") + QUuid::createUuid().toString(QUuid::Id128);
        QString real = alias;
        if (m_server) {
            schema = Db::scalar(db, QStringLiteral("SELECT current_schema()"), {}, QVariant(), &failure).toString();
            if (!failure.isEmpty() || !findRole(db))
                return;
            real = db.driver()->escapeIdentifier(schema, QSqlDriver::TableName);
        } else {
            // Attached with the connection's own flags: read-only on the
            // report connection.
            sqlite3* handle = Db::sqliteHandle(db);
            const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
            if (!file || !*file) {
                failure = QStringLiteral("the report data source has no database file");
                return;
            }
            if (!Db::exec(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), {QString::fromUtf8(file)}, &failure))
                return;
            m_attached = true;
        }
        drop();
        const QString ofCompany = QStringLiteral("(SELECT id FROM %1.%2 %3)").arg(temp, kCompanyTable, alias);
        QStringList statements = {QStringLiteral("CREATE TEMP TABLE %1 (id INTEGER)").arg(kCompanyTable)};
        for (const QString& t : reportTables()) {
            QString rows;
            if (t == QLatin1String("tblPVDet") || t == QLatin1String("tblRVDet")) {
                // A voucher's lines belong to the company of their voucher.
                const QString voucher = t.chopped(3);
                rows = QStringLiteral("%1auto IN (SELECT chkAutokey FROM %2.%3 %4 WHERE compAutokey = %5)")
                           .arg(voucher.mid(3).toLower(), real, voucher, alias, ofCompany);
            } else {
                rows = QStringLiteral("%1.compAutokey = %2").arg(alias, ofCompany);
            }
            // On the server a barrier: no condition of the template that
            // might fail on a value (a cast, say, whose message quotes it)
            // runs on another company's row before the view's own.
            statements << QStringLiteral("CREATE TEMP VIEW %1%2 AS SELECT * FROM %3.%1 %4 WHERE %5")
                              .arg(t, m_server ? QStringLiteral(" WITH (security_barrier)") : QString(), real, alias,
                                   rows);
            // The report role reads these views and nothing else; the views
            // read their tables with the login's rights.
            if (m_server)
                statements << QStringLiteral("GRANT SELECT ON pg_temp.%1 TO %2").arg(t, Schema::quotedName(role));
        }
        if (m_server)
            // Takes numbers only: it plans the one statement the check
            // prepared, with a null for each value.
            statements << QStringLiteral(
                              "CREATE FUNCTION pg_temp.%1(n integer, bound integer) RETURNS text LANGUAGE plpgsql AS "
                              "'DECLARE p text; BEGIN EXECUTE ''EXPLAIN (VERBOSE, FORMAT JSON) EXECUTE %2'' || "
                              "CASE WHEN n > 0 THEN ''('' || array_to_string(array_fill(''NULL''::text, ARRAY[n]), '','') "
                              "|| '')'' ELSE '''' END INTO p; RETURN CASE WHEN octet_length(p) > bound THEN NULL "
                              "ELSE p END; END'")
                              .arg(kPlanFunction, kPlanStatement);
        m_made = true;
        Db::Transaction tx(db);
        failure = tx.error();
        // The report connection's transactions are read-only by default.
        if (failure.isEmpty() && m_server)
            Db::exec(db, QStringLiteral("SET TRANSACTION READ WRITE"), {}, &failure);
        for (int i = 0; i < statements.size() && failure.isEmpty(); ++i) {
            Db::exec(db, statements.at(i), {}, &failure);
            if (i == 0 && failure.isEmpty())
                Db::exec(db, QStringLiteral("INSERT INTO %1.%2 (id) VALUES (?)").arg(temp, kCompanyTable), {companyKey},
                         &failure);
        }
        if (failure.isEmpty())
            tx.commit(&failure);
    }
    ~CompanyScope()
    {
        if (m_made)
            drop();
        if (m_attached)
            Db::exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(alias));
    }
    CompanyScope(const CompanyScope&) = delete;
    CompanyScope& operator=(const CompanyScope&) = delete;

    // Whether a read the server's plan shows is one these views make.
    bool viewRead(const QString& relationSchema, const QString& relation, const QString& readAlias) const
    {
        static const QRegularExpression numbered(QStringLiteral("^_[0-9]+$"));
        if (!readAlias.startsWith(alias) ||
            (readAlias.size() > alias.size() && !numbered.match(readAlias.mid(alias.size())).hasMatch()))
            return false;
        if (relationSchema.startsWith(QLatin1String("pg_temp")))
            return relation == kCompanyTable;
        return relationSchema == schema && isReportTable(relation);
    }

    QString failure;
    QString schema;  // the server's schema of the real tables
    QString alias;
    QString role;    // the server's report role, which the reading runs as

private:
    // The database's report role, when the login may switch to it; else the
    // failure names the two statements that make it so.
    bool findRole(const QSqlDatabase& db)
    {
        const Db::Snapshot s = Db::Snapshot::open(
            db, QStringLiteral("SELECT current_database(), current_user"), {});
        if (!s.ok() || s.isEmpty()) {
            failure = s.error();
            return false;
        }
        role = Schema::reportRole(s.text(0));
        const QVariant usable = Db::scalar(
            db, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ? AND pg_has_role(current_user, oid, 'MEMBER')"),
            {role}, QVariant(), &failure);
        if (!failure.isEmpty())
            return false;
        if (usable.toInt() == 0)
            failure = VoucherText::message(QStringLiteral("modReport"), QStringLiteral("lblNoRole"),
                                           QStringLiteral("the database server has no report role that this login may "
                                                          "use. The server's administrator runs: %1"))
                          .arg(Schema::reportRoleStatements(role, s.text(1)));
        return failure.isEmpty();
    }

    void drop()
    {
        const QString temp = m_server ? QStringLiteral("pg_temp") : QStringLiteral("temp");
        Db::Transaction tx(m_db);
        if (m_server) {
            Db::exec(m_db, QStringLiteral("SET TRANSACTION READ WRITE"));
            // Dropping what is not there is no news.
            Db::exec(m_db, QStringLiteral("SET LOCAL client_min_messages = warning"));
        }
        for (const QString& t : reportTables())
            Db::exec(m_db, QStringLiteral("DROP VIEW IF EXISTS %1.%2").arg(temp, t));
        if (m_server)
            Db::exec(m_db, QStringLiteral("DROP FUNCTION IF EXISTS pg_temp.%1(integer, integer)").arg(kPlanFunction));
        Db::exec(m_db, QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(temp, kCompanyTable));
        tx.commit();
    }

    QSqlDatabase m_db;
    bool m_server = false;
    bool m_made = false;
    bool m_attached = false;
};

// SET LOCAL ROLE to the report role, for the rest of the transaction: every
// query the statement makes, whatever it calls, has that role's rights.
bool asReportRole(const QSqlDatabase& db, const CompanyScope& scope, QString* error)
{
    return Db::exec(db, QStringLiteral("SELECT set_config('role', ?, true)"), {scope.role}, error);
}

// On the server the query is planned (a generic plan, so no value given at
// run time can reach a relation the plan did not show) and the relations of
// that plan, as the server resolved every name and view, must be the reads
// the company's views make. Nothing runs.
bool checkServerPlan(const QSqlDatabase& db, const QString& sql, int params, const CompanyScope& scope,
                     int milliseconds, QString* error)
{
    QString why;
    QVariant json;
    bool prepared = false;
    {
        Db::Transaction tx(db, Db::Transaction::Mode::ReadOnly);
        if (!tx.ok()) {
            *error = tx.error();
            return false;
        }
        if (why.isEmpty())
            Db::exec(db, QStringLiteral("SELECT set_config('plan_cache_mode', 'force_generic_plan', true), "
                                        "set_config('statement_timeout', ?, true)"),
                     {QString::number(milliseconds)}, &why);
        // Prepared and planned as the report role: names resolve as they
        // will for the reading, and what the planner works out early (a
        // call on constants, a setting it reads while it weighs a
        // condition) has that role's rights too.
        if (why.isEmpty() && asReportRole(db, scope, &why))
            prepared = Db::exec(db, QStringLiteral("PREPARE %1 AS %2").arg(kPlanStatement, numbered(sql)), {}, &why);
        // The plan comes only when it is of a size a report's plan has:
        // constants worked out while planning can be of any size.
        if (prepared)
            json = Db::scalar(db, QStringLiteral("SELECT pg_temp.%1(?, ?)").arg(kPlanFunction),
                              {params, kMaxPlanBytes}, QVariant(), &why);
    }
    // A prepared statement outlives the transaction.
    if (prepared)
        Db::exec(db, QStringLiteral("DEALLOCATE %1").arg(kPlanStatement));
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    if (json.isNull()) {
        *error = limitText("lblPlanTooLarge", "the query's plan is larger than %1 bytes", QString::number(kMaxPlanBytes));
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument plan = QJsonDocument::fromJson(json.toString().toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError || plan.isNull()) {
        *error = QStringLiteral("the server gave no plan for the query");
        return false;
    }
    QStringList relations, functions;
    bool recursive = false;
    planReads(plan.array(), &relations, &functions, &recursive);
    if (recursive) {
        *error = recursiveText();
        return false;
    }
    for (const QString& r : relations) {
        const QStringList read = r.split(QChar(0));  // schema, relation, alias
        if (!scope.viewRead(read.at(0), read.at(1), read.at(2))) {
            *error = refusedTable(read.at(0) == scope.schema ? read.at(1) : read.at(0) + QLatin1Char('.') + read.at(1));
            return false;
        }
    }
    if (!functions.isEmpty()) {
        *error = QStringLiteral("the query calls \"%1\", which a template may not call").arg(functions.first());
        return false;
    }
    return true;
}

// The marker of the server's refusal of a result past the byte limit.
const QString kTooLarge = QStringLiteral("quillet-too-large");

// On the server the rows are counted and bounded in bytes before they are
// sent: a running total of each row's size, past the limit an error instead
// of the row, and no more rows than one past the row limit. The total comes
// as an extra last column.
QString boundedOnServer(const QString& sql)
{
    return QStringLiteral("SELECT quillet_rows.* FROM (SELECT quillet_row.*, sum(octet_length(quillet_row::text)) "
                          "OVER (ROWS UNBOUNDED PRECEDING) AS quillet_bytes FROM (%1) quillet_row LIMIT ?) quillet_rows "
                          "WHERE CASE WHEN quillet_bytes > ? THEN ('%2:' || quillet_bytes)::integer ELSE 0 END = 0")
        .arg(sql, kTooLarge);
}

// The server's own refusals of a value it cannot hold: out of memory, a
// program limit, an allocation past its largest (a doubled text, say).
bool serverTooLarge(const QString& error)
{
    return error.contains(QLatin1String("(53200)")) || error.contains(QLatin1String("(54000)")) ||
           error.contains(QLatin1String("memory alloc request size"));
}

qint64 bytesOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().size() * qint64(sizeof(QChar));
    case QMetaType::QByteArray:
        return v.toByteArray().size();
    default:
        return 16;
    }
}

}  // namespace

bool isReportTable(const QString& name) { return reportTables().contains(name, Qt::CaseInsensitive); }

struct QueryStop::Impl {
    Db::StatementStop statement;
    std::atomic<bool> requested{false};
    std::mutex lock;
    PGconn* server = nullptr;  // the reading's server connection, while armed
};

namespace {
// Ends a server process by its number over a connection of its own, made
// with the reading connection's own settings: the login may end its own
// processes, whatever role the reading had switched to.
void endServerProcess(const std::vector<std::pair<std::string, std::string>>& settings, int pid)
{
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : settings) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(conn) == CONNECTION_OK) {
        const QByteArray number = QByteArray::number(pid);
        const char* param = number.constData();
        PQclear(PQexecParams(conn, "SELECT pg_terminate_backend($1::integer)", 1, nullptr, &param, nullptr, nullptr, 0));
    }
    PQfinish(conn);
}
}  // namespace

QueryStop::QueryStop() : d(new Impl) {}

QueryStop::~QueryStop()
{
    disarm();
    delete d;
}

void QueryStop::request()
{
    d->requested = true;
    interrupt();
}

bool QueryStop::requested() const { return d->requested; }

void QueryStop::arm(const QSqlDatabase& db)
{
    d->statement.watch(db);
    const QVariant h = db.isOpen() ? db.driver()->handle() : QVariant();
    std::lock_guard<std::mutex> lock(d->lock);
    d->server = (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0)
                    ? *static_cast<PGconn* const*>(h.data())
                    : nullptr;
}

void QueryStop::disarm()
{
    d->statement.forget();
    std::lock_guard<std::mutex> lock(d->lock);
    d->server = nullptr;
}

void QueryStop::letGo()
{
    std::vector<std::pair<std::string, std::string>> settings;
    int pid = 0;
    {
        // Armed, the connection and its socket stay as they are: the reading
        // thread disarms before it closes anything.
        std::lock_guard<std::mutex> lock(d->lock);
        if (!d->server)
            return;
        pid = PQbackendPID(d->server);
        if (PQconninfoOption* options = PQconninfo(d->server)) {
            for (PQconninfoOption* o = options; o->keyword; ++o)
                if (o->val && *o->val && qstrcmp(o->keyword, "connect_timeout") != 0)
                    settings.emplace_back(o->keyword, o->val);
            PQconninfoFree(options);
        }
        settings.emplace_back("connect_timeout", "5");
        // The reading's wait for the server ends at once, as a lost
        // connection; the socket itself is closed by its own thread.
        ::shutdown(PQsocket(d->server), SHUT_RDWR);
    }
    if (pid > 0)
        endServerProcess(settings, pid);
}

void QueryStop::interrupt() { d->statement.stop(); }

QueryLimits queryLimits() { return limits(); }
void setQueryLimits(const QueryLimits& l) { limits() = l; }

bool readLimited(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QList<QSqlRecord>* rows,
                 QString* error, QueryStop* stop)
{
    const QueryLimits l = limits();
    auto fail = [&](const QString& why) {
        rows->clear();
        if (error)
            *error = why;
        return false;
    };
    rows->clear();
    const bool server = Schema::engineOf(db) == Schema::Engine::PostgreSQL;
    QString why;
    const CompanyScope scope(db, gCompKey);
    if (!scope.failure.isEmpty())
        return fail(scope.failure);
    QueryStop own;
    QueryStop* stopper = stop ? stop : &own;
    const QDeadlineTimer deadline(std::chrono::milliseconds(l.milliseconds));
    // A failure after a stop or past the deadline is told as such.
    auto failStopped = [&](const QString& why) {
        if (stopper->requested())
            return fail(limitText("lblStopped", "the reading was stopped"));
        if (deadline.hasExpired())
            return fail(limitText("lblTooLong", "the query ran longer than %1 seconds",
                                  QString::number(l.milliseconds / 1000.0)));
        return fail(why);
    };
    // Planning may take long too (a call on constants is made then): the
    // time limit and Stop hold for it as for the reading.
    const auto timeLeft = [&] { return QString::number(qMax(qint64(1), deadline.remainingTime())); };
    if (server) {
        stopper->arm(db);
        bool planned = false;
        {
            const Watchdog watchdog(stopper, deadline);
            planned = checkServerPlan(db, sql, int(params.size()), scope, timeLeft().toInt(), &why);
        }
        stopper->disarm();
        if (!planned)
            return failStopped(why);
    }
    // Its own read-only transaction, always rolled back: on the server a
    // setting the query might change for the session goes with it.
    Db::Transaction tx(db, Db::Transaction::Mode::ReadOnly);
    if (!tx.ok())
        return fail(tx.error());
    if (server && !Db::exec(db, QStringLiteral("SELECT set_config('statement_timeout', ?, true)"), {timeLeft()}, &why))
        return fail(why);
    if (server && !asReportRole(db, scope, &why))
        return fail(why);
    QString readError;
    Refusal refusal;
    qint64 bytes = 0;
    bool tooMany = false;
    bool tooLarge = false;
    bool valueTooLarge = false;
    {
        // The guards end before the transaction does: its end is never
        // interrupted or judged.
        const SqliteGuard guard(db, scope.alias);
        if (!guard.failure.isEmpty())
            return fail(guard.failure);
        stopper->arm(db);
        const Watchdog watchdog(stopper, deadline);
        if (!server) {
            const SqliteRead read = readSqlite(Db::sqliteHandle(db), sql, params, l, rows);
            readError = read.error;
            tooMany = read.tooMany;
            tooLarge = read.tooLarge;
            valueTooLarge = read.valueTooLarge;
        } else {
            Db::Stream q(db, boundedOnServer(sql), QVariantList(params) << qint64(l.rows) + 1 << l.bytes);
            const int columns = q.columnCount() - 1;
            while (!tooLarge && q.next()) {
                if (rows->size() >= l.rows) {
                    tooMany = true;
                    break;
                }
                QSqlRecord record;
                for (int c = 0; c < columns; ++c) {
                    QSqlField field(q.columnName(c));
                    const QVariant value = q.value(c);
                    bytes += bytesOf(value);
                    field.setValue(value);
                    record.append(field);
                }
                rows->append(record);
                tooLarge = bytes > l.bytes;
            }
            readError = q.error();
            tooLarge = tooLarge || readError.contains(kTooLarge) || serverTooLarge(readError);
            q.close();
        }
        refusal = guard.refusal;
        stopper->disarm();
    }
    if (tooMany)
        return fail(limitText("lblTooMany", "the query gives more than %1 rows", QString::number(l.rows)));
    if (tooLarge)
        return fail(limitText("lblTooLarge", "the query gives more than %1 bytes", QString::number(l.bytes)));
    if (valueTooLarge)
        return fail(limitText("lblValueTooLarge", "a value of the query is larger than %1 bytes",
                              QString::number(kMaxValueBytes)));
    if (refusal.recursive)
        return fail(recursiveText());
    if (!refusal.table.isEmpty())
        return fail(refusedTable(refusal.table));
    if (!refusal.function.isEmpty())
        return fail(QStringLiteral("the query calls \"%1\", which a template may not call").arg(refusal.function));
    if (!readError.isEmpty())
        return failStopped(readError);
    return true;
}

bool readInBackground(const QString& connection, const QString& sql, const QVariantList& params,
                      QList<QSqlRecord>* rows, QString* error)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("%1.read%2").arg(connection).arg(++serial);
    QueryStop stop;
    std::atomic<bool> done{false};
    bool ok = false;
    QList<QSqlRecord> read;
    QString why;
    QEventLoop loop;
    QThread* thread = QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
            if (!db.open()) {
                // A server out of reach is told as every action tells it.
                why = Db::failureMessage(db.driver(), db.lastError());
                if (Db::splitDetail(why).detail.isEmpty())
                    why = QStringLiteral("the report data source \"%1\" cannot be opened: %2").arg(connection, why);
            } else
                ok = readLimited(db, sql, params, &read, &why, &stop);
            Db::forget(name);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        done = true;
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    // A moment without input (no second click reaches the window that asked),
    // then a modal window that says what goes on and offers to stop.
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    moment.start(400);
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::unique_ptr<QProgressDialog> progress;
    if (!done && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>(
            limitText("lblReading", "Reading the report's data..."), limitText("cmdStop", "Stop"), 0, 0,
            QApplication::activeWindow());
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), [&stop] { stop.request(); });
        progress->show();
    }
    while (!done)
        loop.exec();
    thread->wait();
    delete thread;
    progress.reset();
    *rows = read;
    if (!ok && error)
        *error = why;
    return ok;
}

bool Report::run(QString* error)
{
    QString positional, why;
    QStringList names;
    if (m_sections.isEmpty() || !checkQuery(m_query, &positional, &names, &why)) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("no template is loaded") : why;
        return false;
    }
    QVariantList bound;
    for (const QString& n : names)
        for (const Parameter& p : m_params)
            if (p.name == n)
                bound << p.value;
    if (!QSqlDatabase::contains(Db::kReport))
        modReport::createDsn(4, Db::kReport, MainMod::getDbPath(), QStringLiteral("admin"), QString());
    const QSqlDatabase db = QSqlDatabase::database(Db::kReport);
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("the report data source \"%1\" is not open").arg(Db::kReport);
        return false;
    }
    QList<QSqlRecord> rows;
    if (!readInBackground(Db::kReport, positional, bound, &rows, error))
        return false;
    m_rows = rows;
    layOut();
    return true;
}

void Report::layOut()
{
    m_pages.clear();
    const int header = sectionIndex(QStringLiteral("PageHeader"));
    const int detail = sectionIndex(QStringLiteral("Detail"));
    const int footer = sectionIndex(QStringLiteral("ReportFooter"));
    const int first = m_rows.isEmpty() ? -1 : 0;
    const int limit = m_page.height() - m_margins.bottom();
    int y = 0;
    int details = 0;
    auto newPage = [&] {
        m_pages.append(PageBands());
        y = m_margins.top();
        details = 0;
        if (header >= 0) {
            m_pages.last() << Band{header, first, y};
            y += m_sections.at(header).height;
        }
    };
    newPage();
    const int dh = qMax(1, m_sections.at(detail).height);
    for (int r = 0; r < m_rows.size(); ++r) {
        if (y + dh > limit && details > 0)
            newPage();
        m_pages.last() << Band{detail, r, y};
        y += dh;
        ++details;
    }
    if (footer >= 0) {
        if (y + m_sections.at(footer).height > limit && details > 0)
            newPage();
        m_pages.last() << Band{footer, first, y};
    }
}

QString Report::textOf(const Control& c, int row) const
{
    if (c.kind == Control::Kind::Text || c.textSet)
        return c.text;
    if (c.kind != Control::Kind::Field)
        return {};
    QVariant v;
    if (!c.parameter.isEmpty()) {
        for (const Parameter& p : m_params)
            if (p.name == c.parameter)
                v = p.value;
    } else if (row >= 0 && row < m_rows.size()) {
        v = m_rows.at(row).value(c.column);
    }
    if (v.isNull() || c.format.isEmpty())
        return v.isNull() ? QString() : v.toString();
    if (isDatePattern(c.format)) {
        QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (!d.isValid())
            d = Runtime::toDate(v.toString());
        return d.isValid() ? Runtime::formatDate(d, c.format) : v.toString();
    }
    const auto n = Runtime::toNumber(v.toString());
    return n ? Runtime::formatNumber(*n, c.format) : v.toString();
}

void Report::drawPage(QPainter& painter, int page) const
{
    if (page < 0 || page >= m_pages.size())
        return;
    painter.save();
    painter.setLayoutDirection(Qt::LeftToRight);
    for (const Band& band : m_pages.at(page)) {
        const Section& s = m_sections.at(band.section);
        const QPoint origin(m_margins.left(), band.top);
        for (const Control& c : s.controls) {
            if (!c.visible)
                continue;
            const QRect r = c.rect.translated(origin);
            switch (c.kind) {
            case Control::Kind::Text:
            case Control::Kind::Field: {
                const QString text = textOf(c, band.row);
                if (text.isEmpty())
                    break;
                QFont f(c.font);
                f.setPixelSize(qMax(1, qRound(c.size * 20.0)));
                f.setBold(c.bold);
                f.setItalic(c.italic);
                painter.setFont(f);
                painter.setPen(c.colour);
                painter.drawText(r, int(c.align | Qt::AlignTop) | (c.wrap ? Qt::TextWordWrap : 0), text);
                break;
            }
            case Control::Kind::Picture:
                if (c.picture.isNull())
                    break;
                if (c.stretch)
                    painter.drawImage(QRectF(r), c.picture);
                else
                    painter.drawImage(QRectF(r.topLeft(), QSizeF(c.picture.size()) * 15.0), c.picture);
                break;
            case Control::Kind::Line:
                painter.setPen(QPen(c.colour, c.penWidth));
                painter.drawLine(c.line.translated(origin));
                break;
            case Control::Kind::Box:
                painter.setPen(QPen(c.colour, c.penWidth));
                painter.setBrush(c.fill.isValid() ? QBrush(c.fill) : QBrush(Qt::NoBrush));
                if (c.rounded)
                    painter.drawRoundedRect(r, 120, 120);
                else
                    painter.drawRect(r);
                painter.setBrush(Qt::NoBrush);
                break;
            }
        }
    }
    painter.restore();
}

void Report::setUpPrinter(QPrinter& printer) const
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(m_page.width() / 20.0, m_page.height() / 20.0), QPageSize::Point,
                                  QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void Report::paintPages(QPainter& painter, QPrinter& printer) const
{
    const double scale = printer.resolution() / 1440.0;
    for (int p = 0; p < pageCount(); ++p) {
        if (p > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        drawPage(painter, p);
        painter.restore();
    }
}

bool Report::print(QPrinter& printer, QString* error) const
{
    const QString target = PrintEngine::printTarget(printer);
    if (!PrintEngine::canWrite(printer, error))
        return false;
    setUpPrinter(printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer %1 cannot print.").arg(target);
        return false;
    }
    paintPages(painter, printer);
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("The printer %1 failed to print the report.").arg(target);
        return false;
    }
    return true;
}

}  // namespace Reports
