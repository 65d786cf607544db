/*
 * Loads a report template from an XML file whose root is quillet-report version 1 and checks it.
 * It then fills the template with rows read through the report reader, lays those rows out on
 * pages and paints the pages to a printer. load reads the page size, parameters, the query, and at
 * most one each of the PageHeader, Detail and ReportFooter sections with their controls, stopping
 * at the first fault. setParameter, setText, setVisible and setPictureFromPath then adjust the
 * loaded template; run binds the values the query names, reads the rows and calls layOut; drawPage
 * and print paint the bands layOut produced. Places and sizes are in twips, 1440 to the inch.
 */
#include "vouchers/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlField>
#include <QXmlStreamReader>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "ui/PrinterChoice.h"
#include "vouchers/modReport.h"
#include "ui/DeskWait.h"
#include "reportguard/text/ReportTreeTypes.h"

namespace Reports {

namespace {

const QString kRoot = QStringLiteral("quillet-report");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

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
    // A missing file is looked for in the folder of the same last name under the program's folder:
    // for a template in .../data/Cheques, that is programDir/Cheques.
    if (!QFileInfo::exists(QDir(folder).filePath(name)))
        home = QDir(MainMod::programDir()).filePath(QFileInfo(folder).fileName());
    const QFileInfo info(QDir(home).filePath(name));
    // The name is judged by where it leads: a link in the folder to a file
    // elsewhere is not a file of the folder.
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();
    const QString target = info.canonicalFilePath();
    // An empty canonical target means the file does not exist; that case falls through to the
    // missing-file check below. When home itself cannot be resolved, any existing target is
    // refused.
    if (!target.isEmpty() && (canonicalHome.isEmpty() || QFileInfo(target).absolutePath() != canonicalHome)) {
        *error = QStringLiteral("the picture \"%1\" is not a file of the template's folder").arg(name);
        return {};
    }
    if (!info.isFile() || info.size() > kMaxPictureBytes) {
        *error = QStringLiteral("the picture \"%1\" is missing or too large").arg(name);
        return {};
    }
    // The canonical target is decoded, so the file read is the one whose folder was just checked.
    QImageReader reader(target);
    QImage image = reader.read();
    if (image.isNull())
        *error = QStringLiteral("the picture \"%1\" cannot be read").arg(name);
    return image;
}

Qt::Alignment alignOf(QStringView s)
{
    // Anything other than "center" or "right", including no attribute at all, aligns left.
    if (s == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (s == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

bool isDatePattern(const QString& pattern)
{
    // Any d, M or y anywhere makes it a date pattern; "#,##0.00" has none of them and is treated
    // as a number pattern.
    for (QChar c : pattern)
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
            return true;
    return false;
}

// "{account}" in a pattern stands for the account's decimals wherever it
// stands, so one template prints two- and three-decimal accounts alike.
QString numberPattern(const QString& format, int decimals)
{
    QString pattern = format;
    // For "#,##0.{account}": three decimals give "#,##0.000", while zero decimals remove
    // ".{account}" first and give "#,##0", so no bare point is left. Negative decimals count as
    // zero.
    if (decimals <= 0)
        pattern.replace(QStringLiteral(".{account}"), QString());
    return pattern.replace(QStringLiteral("{account}"), QString(qMax(decimals, 0), u'0'));
}

// A field's number pattern the formatter writes for every account's
// decimals; any other would print its field empty without a word.
bool writesNumbers(const QString& format)
{
    // Zero is formatted at two and at three decimals; an empty result at either one rejects the
    // pattern.
    for (int decimals : {2, 3})
        if (Runtime::formatNumber(0.0, numberPattern(format, decimals)).isEmpty())
            return false;
    return true;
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
        // An absent or empty attribute gives def without a fault. Text that is no integer, or a
        // value outside 0 to 1000000, records a fault only when none is recorded yet; text that is
        // no integer returns def, while an out-of-range value is returned as parsed.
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
        // Only "true" or "1" count as true; any other non-empty text, "yes" among them, is false.
        return v.isEmpty() ? def : (v == QLatin1String("true") || v == QLatin1String("1"));
    }
};

}  // namespace

bool isBareFileName(const QString& name) { return MainMod::isBareName(name); }

bool Report::load(const QString& path, QString* error)
{
    // All earlier state is dropped first. Because fail also clears the sections, a failed load
    // leaves run refusing with "no template is loaded".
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
    // The size is checked before the read, so readAll below stays bounded.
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
    // The loop ends at the first recorded fault; that fault is reported by fail after the loop.
    while (!xml.atEnd() && fault.isEmpty()) {
        // Only start elements are handled. A section's end tag clears section, so a control that
        // follows outside any section falls through to "unexpected element".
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
            // An absent attribute takes its default; the margins default to 720 twips, half an
            // inch.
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
            // A parameter with takes="default" keeps its default value, and setParameters skips
            // it.
            p.takesValue = takes != QLatin1String("default");
            if (!Db::isIdentifier(p.name) || !known ||
                (takes != QLatin1String("value") && takes != QLatin1String("default")))
                fault = QStringLiteral("the parameter \"%1\" is not well formed").arg(p.name);
            const QString def = a.text("default");
            // It is appended before its default is applied, because setParameter finds the
            // parameter by looking its name up in m_params.
            m_params << p;
            QString why;
            // The default is checked in this order, each step only while no fault is recorded: its
            // length, its number places, then whether it suits the type through setParameter.
            if (fault.isEmpty() && def.size() > kMaxQueryText)
                fault = refusalText(refused(Reason::LongValue, p.name));
            if (fault.isEmpty() && !withinNumberPlaces(def))
                fault = refusalText(refused(isEndlessNumber(def) ? Reason::NotANumberValue : Reason::NumberValue, p.name));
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
            // The controls that follow go to this section until its end tag.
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
            // An unknown control leaves the loop at once; the fault set just before it is what
            // load reports.
            if (!known) {
                fault = QStringLiteral("unknown control \"%1\"").arg(tag.toString());
                break;
            }
            c.name = a.text("name");
            // Both the rectangle and the line are read for every kind; an absent attribute gives
            // 0.
            c.rect = QRect(a.twips("left"), a.twips("top"), a.twips("width"), a.twips("height"));
            c.line = QLine(a.twips("x1"), a.twips("y1"), a.twips("x2"), a.twips("y2"));
            c.column = a.text("column");
            c.parameter = a.text("parameter");
            c.format = a.text("format");
            c.font = a.text("font", c.font);
            bool ok = true;
            // The size is in points, 9.75 unless given, and must lie between 1 and 200.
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
            // An absent colour keeps the control's default; a colour name that QColor cannot parse
            // is a fault. A fill that is absent or invalid means no fill when drawn.
            if (!c.colour.isValid())
                fault = QStringLiteral("the control \"%1\" has a bad colour").arg(c.name);
            const QString picture = a.text("file");
            // A field needs exactly one source: both a column and a parameter, or neither, is a
            // fault.
            if (c.kind == Control::Kind::Field && c.column.isEmpty() == c.parameter.isEmpty())
                fault = QStringLiteral("the field \"%1\" needs one column or one parameter").arg(c.name);
            if (c.kind == Control::Kind::Field && !c.format.isEmpty() && !isDatePattern(c.format) &&
                !writesNumbers(c.format) && fault.isEmpty())
                fault = reportText("lblFormat", "the field \"%1\" has the format \"%2\", which is not a pattern "
                                                "the program writes")
                            .arg(c.name, c.format);
            // readElementText takes in the element's body and its end tag. For a field that body
            // is dropped, since its text comes from a column or a parameter.
            if (c.kind == Control::Kind::Text || c.kind == Control::Kind::Field) {
                const QString body = xml.readElementText();
                if (c.kind == Control::Kind::Text)
                    c.text = body;
            }
            // The picture is read now, from the template's folder, and only while no fault is
            // recorded.
            if (c.kind == Control::Kind::Picture && !picture.isEmpty() && fault.isEmpty())
                c.picture = folderPicture(folder, picture, &fault);
            section->controls << c;
        } else {
            fault = QStringLiteral("unexpected element \"%1\"").arg(tag.toString());
        }
    }
    // Once the root has been seen, an XML error is reported with its line; before that, the file
    // is simply no template of this program.
    if (xml.hasError())
        return fail(rootSeen ? QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())
                             : QStringLiteral("not a report template of this program"));
    if (!rootSeen)
        return fail(QStringLiteral("not a report template of this program"));
    if (!fault.isEmpty())
        return fail(fault);
    if (sectionIndex(QStringLiteral("Detail")) < 0)
        return fail(QStringLiteral("the template has no Detail section"));
    QString positional;
    QStringList names;
    Refusal why;
    // checkQuery yields the query with positional placeholders and the names it used; each of
    // those names must be a declared parameter.
    if (!checkQuery(m_query, &positional, &names, &why))
        return fail(refusalText(why));
    for (const QString& n : names) {
        bool declared = false;
        for (const Parameter& p : m_params)
            declared = declared || p.name == n;
        if (!declared)
            return fail(QStringLiteral("the query uses \":%1\", which is not a parameter").arg(n));
    }
    // These names are compared with case kept, while setParameter and control() match names
    // regardless of case.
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
    // The first section with the name wins; -1 means there is none.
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
    // textSet makes textOf return this text even for a Field, in place of its column or parameter.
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
    // An empty path clears the picture. A path that is missing, is no file, is too large or cannot
    // be decoded keeps the old picture and still returns true; false comes only when the control
    // is not found.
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
        // Integer and Number use the trimmed text: "12 " gives 12, while "12.5" fails as an
        // Integer. A QDate is taken as it is and other values are parsed as dates. Text keeps the
        // value untrimmed. On failure the parameter's value stays unchanged.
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
    // Values match parameters by position. For parameters a (value), b (default) and c (value),
    // three values are needed and the second is ignored. The error counts every parameter, not
    // only those that take values.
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

bool Report::run(QString* error)
{
    DeskWait::begin();
    QString positional;
    QStringList names;
    Refusal why;
    // With no sections, why stays empty, so the message says that no template is loaded.
    if (m_sections.isEmpty() || !checkQuery(m_query, &positional, &names, &why)) {
        if (error)
            *error = why.isNone() ? QStringLiteral("no template is loaded") : refusalText(why);
        return false;
    }
    QVariantList bound;
    // One value is bound for each name checkQuery listed, in its order, to go with the positional
    // query text.
    for (const QString& n : names)
        for (const Parameter& p : m_params)
            if (p.name == n) {
                // Named here; the reading bounds every value again.
                const Reason past = p.value.toString().size() > kMaxQueryText        ? Reason::LongValue
                                    : isEndlessNumber(p.value.toString())      ? Reason::NotANumberValue
                                    : !withinNumberPlaces(p.value.toString()) ? Reason::NumberValue
                                                                                : Reason::None;
                if (past != Reason::None) {
                    if (error)
                        *error = refusalText(refused(past, n));
                    return false;
                }
                bound << p.value;
            }
    // The report connection is registered on first use.
    if (!QSqlDatabase::contains(Db::kReport))
        modReport::createDsn(4, Db::kReport, MainMod::getDbPath(), QStringLiteral("admin"), QString());
    // Registered, not opened: the reading opens it in its own process.
    if (!QSqlDatabase::database(Db::kReport, false).isValid()) {
        if (error)
            *error = QStringLiteral("the report data source \"%1\" is not open").arg(Db::kReport);
        return false;
    }
    QList<QSqlRecord> rows;
    if (!readInBackground(Db::kReport, positional, bound, &rows, error))
        return false;
    // Rows are replaced only after a successful read, and the pages are laid out again from them.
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
    // Header and footer bands take row 0, so their column fields show the first row's values. With
    // no rows they take -1, and those fields print empty.
    const int first = m_rows.isEmpty() ? -1 : 0;
    // With the default page height of 16838, a bottom margin of 720, a top margin of 720, a
    // 1000-twip header and a 300-twip detail, the detail rows start at 1720 and 47 of them fit
    // before the limit of 16118.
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
    // The detail height is at least 1, so a zero-height Detail still moves down.
    const int dh = qMax(1, m_sections.at(detail).height);
    for (int r = 0; r < m_rows.size(); ++r) {
        // A page always takes at least one detail, so a detail taller than the free space cannot
        // open empty pages without end.
        if (y + dh > limit && details > 0)
            newPage();
        m_pages.last() << Band{detail, r, y};
        y += dh;
        ++details;
    }
    if (footer >= 0) {
        // The footer moves to a new page only when it does not fit and the current page already
        // holds details; with no rows it stays on the first page.
        if (y + m_sections.at(footer).height > limit && details > 0)
            newPage();
        m_pages.last() << Band{footer, first, y};
    }
}

namespace {

// A value without a format, as people read it: a date in the program's
// date format, with the time to the second only where it is not midnight;
// a number of fixed scale with that many decimals, any other floating-point
// number plainly; anything else (an interval among them) as the database
// wrote it.
QString plainText(const QVariant& v, int scale)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return Runtime::formatDate(v.toDate(), gDateFmt);
    case QMetaType::QDateTime: {
        const QDateTime at = v.toDateTime();
        const QTime time = at.time();
        if (time == QTime(0, 0))
            return Runtime::formatDate(at.date(), gDateFmt);
        return Runtime::formatDate(at.date(), gDateFmt) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::Double:
        // Scale is the field's precision; 1234.5 with scale 2 gives "1234.50". Without a scale,
        // the number goes through plainNumber.
        if (scale >= 0)
            return QString::number(v.toDouble(), 'f', scale);
        return Runtime::plainNumber(v.toDouble());
    default:
        return v.toString();
    }
}

}  // namespace

QString Report::textOf(const Control& c, int row) const
{
    // Text controls, and controls given text through setText, return that text; pictures, lines
    // and boxes have no text.
    if (c.kind == Control::Kind::Text || c.textSet)
        return c.text;
    if (c.kind != Control::Kind::Field)
        return {};
    QVariant v;
    int scale = -1;  // the decimals of a number of fixed scale
    // When several parameters carry the name, the last one's value is used. A row out of range,
    // such as the -1 of a band without rows, leaves v null and the text empty.
    if (!c.parameter.isEmpty()) {
        for (const Parameter& p : m_params)
            if (p.name == c.parameter)
                v = p.value;
    } else if (row >= 0 && row < m_rows.size()) {
        const QSqlField field = m_rows.at(row).field(c.column);
        v = field.value();
        if (field.metaType().id() == QMetaType::Double)
            scale = field.precision();
    }
    if (v.isNull())
        return {};
    if (c.format.isEmpty())
        return plainText(v, scale);
    // A date pattern takes a QDate as it is, else the date of a date-time, else the value parsed
    // as text; text that is no date prints as it stands.
    if (isDatePattern(c.format)) {
        QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (!d.isValid())
            d = Runtime::toDate(v.toString());
        return d.isValid() ? Runtime::formatDate(d, c.format) : v.toString();
    }
    // A number pattern uses the account's decimals through numberPattern; a value that is no
    // number prints as it stands.
    const auto n = Runtime::toNumber(v.toString());
    return n ? Runtime::formatNumber(*n, numberPattern(c.format, m_amountDecimals)) : v.toString();
}

void Report::drawPage(QPainter& painter, int page) const
{
    // A page out of range draws nothing. save and restore give the caller its painter state back.
    if (page < 0 || page >= m_pages.size())
        return;
    painter.save();
    painter.setLayoutDirection(Qt::LeftToRight);
    for (const Band& band : m_pages.at(page)) {
        const Section& s = m_sections.at(band.section);
        // Controls are placed relative to the band's top and the left margin.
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
                // The painter works in twips, and a point is 20 twips, so 9.75 points become 195.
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
                // A line uses its own coordinates, moved by the band's origin, not the control's
                // rectangle.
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
    // The page's twips divided by 20 give points. ExactMatch keeps the size the template asks for,
    // and the margins are zero because the template places everything, margins included.
    printer.setPageSize(QPageSize(QSizeF(m_page.width() / 20.0, m_page.height() / 20.0), QPageSize::Point,
                                  QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void Report::paintPages(QPainter& painter, QPrinter& printer) const
{
    // Twips become device dots: at 600 dpi each twip is 600/1440, about 0.417 dots.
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
    // The target is read before anything else, so each error message below can name it.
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
    // A failing end() or a printer left in its error state counts as a failed print.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("The printer %1 failed to print the report.").arg(target);
        return false;
    }
    return true;
}

}  // namespace Reports
