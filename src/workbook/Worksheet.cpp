/*
 * Reads one worksheet of an .xlsx or .xls workbook into a Table of QVariant cells, or lists its
 * sheet names. openWorkbook opens the file once, checks its size and picks the reader by its first
 * bytes. The Xlsx class reads the zip over that opened file: open follows the package and workbook
 * relationships to the sheet list, and read loads the shared strings and date styles before
 * streaming the sheet. The .xls path hands the same file by descriptor name to libfreexl. Both
 * paths collect Cell values and place them through tableOf. Every size check reads the single
 * Limits held by current(), and every failure fills the caller's Error through failWith.
 */
#include "workbook/Worksheet.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>

#include <freexl.h>
#include <quazip.h>
#include <quazipfile.h>

#include "data/Globals.h"
#include "kit/SafeFile.h"
#include "runtime/Dates.h"

namespace Worksheet {
namespace {

// One Limits for the whole process; setLimits replaces it, and each check reads it when it runs,
// so a change applies to the next read.
Limits& current()
{
    static Limits l;
    return l;
}

// detail fills the message for CannotOpen, Damaged (in brackets when given) and NoSheet (the
// sheet's name); an unknown code yields detail alone.
QString describe(int code, const QString& detail)
{
    switch (code) {
    case Error::CannotOpen:
        return QStringLiteral("The file cannot be opened: %1").arg(detail);
    case Error::NotWorkbook:
        return QStringLiteral("The file is not an Excel workbook.");
    case Error::Protected:
        return QStringLiteral("The workbook is protected by a password and cannot be read.");
    case Error::TooLarge:
        return QStringLiteral("The workbook is too large to be read.");
    case Error::Damaged:
        return detail.isEmpty() ? QStringLiteral("The workbook is damaged and cannot be read.")
                                : QStringLiteral("The workbook is damaged and cannot be read (%1).").arg(detail);
    case Error::NoSheet:
        return QStringLiteral("The workbook has no worksheet named \"%1\".").arg(detail);
    }
    return detail;
}

// Always returns the empty optional, so callers write return failWith<T>(...); in a bool function
// .has_value() turns it into false. error may be null.
template <class T>
std::optional<T> failWith(Error* error, int code, const QString& detail = QString())
{
    if (error)
        *error = {code, describe(code, detail)};
    return std::nullopt;
}

// A cell with a value, by place (from 0).
struct Cell {
    int row;
    int col;
    QVariant value;
};

// The table starts at the top-left occupied cell, not at A1: cells at B3 and D5 give 3 rows and 3
// columns with B3 at [0][0]. An empty list gives the default Table.
std::optional<Table> tableOf(const QList<Cell>& cells, Error* error)
{
    Table t;
    if (cells.isEmpty())
        return t;
    int top = cells.first().row, bottom = top, left = cells.first().col, right = left;
    for (const Cell& c : cells) {
        top = std::min(top, c.row);
        bottom = std::max(bottom, c.row);
        left = std::min(left, c.col);
        right = std::max(right, c.col);
    }
    // qint64 because a full sheet, 1,048,576 rows by 16,384 columns, has more cells than int
    // holds.
    const qint64 rows = qint64(bottom) - top + 1, cols = qint64(right) - left + 1;
    // The limit counts the whole rectangle, empty places included, so two cells far apart can
    // exceed it.
    if (rows * cols > current().cells)
        return failWith<Table>(error, Error::TooLarge);
    t.rows = int(rows);
    t.columns = int(cols);
    t.cells = QList<QVariantList>(t.rows, QVariantList(t.columns));
    // Two cells at one place leave the later value.
    for (const Cell& c : cells)
        t.cells[c.row - top][c.col - left] = c.value;
    return t;
}

// ---- dates held as serial day numbers -------------------------------------

QVariant fromSerial(double serial, bool date1904)
{
    // A serial outside the calendar's range comes back as the plain number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)  // beyond 9999-12-31
        return serial;
    qint64 days = qint64(std::floor(serial));
    // The fraction of a day becomes whole seconds; 0.9999999 rounds to 86400, which the next step
    // carries into the following day at midnight.
    qint64 secs = std::llround((serial - double(days)) * 86400.0);
    if (secs >= 86400) {
        ++days;
        secs -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(secs));
    // In the 1900 system day 0 holds only a time: 0.5 gives 12:00:00, and exactly 0 gives 31
    // December 1899.
    if (days == 0 && !date1904)
        return secs ? QVariant(time) : QVariant(QDate(1899, 12, 31));
    QDate date;
    // 1904 system: day 0 is 1 January 1904. 1900 system: 1 is 1 January 1900, 59 is 28 February,
    // and from 61 the base moves back a day so 61 is 1 March.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)  // the 1900 system counts a 29 February 1900 that never was
        date = QDate(1899, 12, 31).addDays(days);
    else
        date = QDate(1899, 12, 30).addDays(days);
    // A date without seconds stays a QDate; otherwise both are joined.
    return secs ? QVariant(QDateTime(date, time)) : QVariant(date);
}

// Whether a number format shows a date or a time: any of d, m, y, h, s
// outside quoted text, escaped characters and bracketed colours or
// conditions ([h], [mm] and [ss] count).
bool isDateFormat(const QString& code)
{
    bool inQuote = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (inQuote) {
            // Everything up to the closing quote is literal text, so "d" in "\"days\" 0" does not
            // count.
            inQuote = ch != QLatin1Char('"');
            continue;
        }
        switch (ch.unicode()) {
        case '"':
            inQuote = true;
            continue;
        case '\\':
        case '_':
        case '*':
            // A backslash escapes the next character; _ and * take it as padding and fill, so in
            // "0.00_)" the ")" is skipped.
            ++i;  // the next character is literal
            continue;
        case '[': {
            const int end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // Only a bracket holding one letter of h, m or s repeated, such as [h] or [mm], means
            // time; [Red] or [>100] are skipped whole, so "[Red]0.00" is no date although "Red"
            // holds a d.
            if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size() &&
                QStringLiteral("hms").contains(inner.at(0)))
                return true;
            // An unclosed bracket ends the scan: no date.
            if (end < 0)
                return false;
            i = end;
            continue;
        }
        default:
            if (QStringLiteral("dmyhsDMYHS").contains(ch))
                return true;
        }
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    // Built-in format ids taken as date or time formats when the styles part defines no numFmt of
    // that id.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// ---- .xlsx -----------------------------------------------------------------

bool isTrue(QStringView v) { return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0; }

// "AB12" -> row 11, column 27 (from 0); false for anything else.
bool parseRef(QStringView ref, int* row, int* col)
{
    // Letters read as a base-26 number without a zero digit: "AB" gives 1, then 1×26+2 = 28, so
    // column 27 from 0.
    int c = 0, i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        const int letter = ref.at(i).toUpper().unicode() - 'A';
        // Non-Latin letters fall outside 0 to 25 after toUpper; the check on c stops a long run of
        // letters before it can overflow.
        if (letter < 0 || letter > 25 || c > 16384)
            return false;
        c = c * 26 + letter + 1;
        ++i;
    }
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    // At least one letter and a row of 1 to 1,048,576 are needed, and at most 16,384 columns.
    if (i == 0 || !ok || r < 1 || r > 1048576 || c > 16384)
        return false;
    *row = int(r - 1);
    *col = c - 1;
    return true;
}

// The folder of a part ("xl/" for "xl/workbook.xml").
QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship's target as a part name.
QString resolve(const QString& base, const QString& target)
{
    QStringList parts;
    // A leading slash counts from the package root; otherwise the target is relative to the folder
    // of base: "worksheets/sheet1.xml" from "xl/workbook.xml" gives "xl/worksheets/sheet1.xml".
    const QString full = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folderOf(base) + target;
    for (const QString& p : full.split(QLatin1Char('/'))) {
        // ".." drops the last folder and is ignored at the root, so a name never climbs above the
        // package; "." and empty segments vanish.
        if (p == QLatin1String(".."))
        {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!p.isEmpty() && p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// A zip entry as a device for QXmlStreamReader: it ends in a read error as
// soon as more than the limit has come out, so a part that unpacks without
// end costs time up to the limit and no memory.
class PartDevice : public QIODevice {
public:
    // A text between two tags longer than textLimit bytes is refused as it
    // streams: no cell may hold more than the format allows, and the reader
    // must not gather it first to find out.
    PartDevice(QuaZipFile* file, qint64 limit, qint64 textLimit) : m_file(file), m_limit(limit), m_textLimit(textLimit)
    {
    }
    // Sequential: the reader never seeks, and the device counts bytes only as they pass.
    bool isSequential() const override { return true; }
    bool overLimit = false;
    bool failed = false;

protected:
    // Returning -1 makes QXmlStreamReader stop with an error; streamPart then reads overLimit or
    // failed to report the true cause.
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = m_file->read(data, max);
        if (n < 0) {
            failed = true;
            return -1;
        }
        m_total += n;
        if (m_total > m_limit) {
            overLimit = true;
            return -1;
        }
        // The count runs only after '>' and restarts at each tag, so text before the first tag and
        // attribute values inside tags are not counted.
        for (qint64 i = 0; i < n; ++i) {
            if (data[i] == '<')
                m_inText = false, m_text = 0;
            else if (data[i] == '>')
                m_inText = true, m_text = 0;
            else if (m_inText && ++m_text > m_textLimit) {
                overLimit = true;
                return -1;
            }
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QuaZipFile* m_file;
    qint64 m_limit;
    qint64 m_textLimit;
    qint64 m_total = 0;
    qint64 m_text = 0;
    bool m_inText = false;
};

// A text of a cell beyond the format's limit.
bool tooLong(const QString& text) { return text.size() > current().cellChars; }

// Bytes a text of cellChars characters may take in XML: a character may be
// written as a character reference.
qint64 textBytes() { return qint64(current().cellChars) * 12; }

// No part of a workbook needs a document type declaration, and one may
// declare entities that expand beyond any limit: a part holding one is
// refused.
bool isDoctype(const QXmlStreamReader& xml) { return xml.tokenType() == QXmlStreamReader::DTD; }

// Reads only up to the first start element, since a declaration can only come before the root; a
// DTD further on is caught by the part's parser.
bool hasDoctype(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (isDoctype(xml))
            return true;
        if (xml.tokenType() == QXmlStreamReader::StartElement)
            return false;
    }
    return false;
}

const QString kDoctype = QStringLiteral("a document type declaration");

struct Rel {
    QString target;  // part name
    QString type;    // the type's last segment ("worksheet", "sharedStrings" ...)
};

class Xlsx {
public:
    explicit Xlsx(QIODevice* file) : m_zip(file) {}

    // Call open before names or read: it fills the sheet list, the date system and the
    // shared-string and styles part names.
    std::optional<bool> open(Error* error)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            return failWith<bool>(error, Error::Damaged, QStringLiteral("not a readable zip archive"));
        // The root relationships are required; a missing part fails as Damaged.
        const auto root = rels(QStringLiteral("_rels/.rels"), error, false);
        if (!root)
            return std::nullopt;
        // Kept when no officeDocument relationship names the workbook part.
        m_workbook = QStringLiteral("xl/workbook.xml");
        for (const Rel& r : *root)
            if (r.type == QLatin1String("officeDocument"))
                m_workbook = r.target;
        // The sheet list is streamed and counted: a workbook may list
        // millions of sheets in a few compressed megabytes.
        QList<QPair<QString, QString>> listed;  // name, relationship id
        if (!streamPart(m_workbook, error, false, [&](QXmlStreamReader& xml, Error* e) {
                while (!xml.atEnd()) {
                    const auto t = xml.readNext();
                    if (t == QXmlStreamReader::DTD) {
                        failWith<bool>(e, Error::Damaged, kDoctype);
                        return false;
                    }
                    if (t != QXmlStreamReader::StartElement)
                        continue;
                    if (xml.name() == u"workbookPr") {
                        m_date1904 = isTrue(xml.attributes().value(QStringLiteral("date1904")));
                    } else if (xml.name() == u"sheet") {
                        // The limit is checked before appending, so at most current().sheets
                        // sheets are listed.
                        if (listed.size() >= current().sheets) {
                            failWith<bool>(e, Error::TooLarge);
                            return false;
                        }
                        QString id;
                        // Matched by local name, so the relationship id is found whatever prefix
                        // its namespace carries.
                        for (const auto& a : xml.attributes())
                            if (a.name() == u"id")
                                id = a.value().toString();
                        listed.append({xml.attributes().value(QStringLiteral("name")).toString(), id});
                    }
                }
                if (xml.hasError()) {
                    failWith<bool>(e, Error::Damaged, xml.errorString());
                    return false;
                }
                return true;
            }))
            return std::nullopt;
        // The workbook's relationships sit in "_rels/" beside it: "xl/workbook.xml" gives
        // "xl/_rels/workbook.xml.rels". The part is optional; without it no sheet survives the
        // type test below.
        const auto wbRels = rels(folderOf(m_workbook) + QStringLiteral("_rels/") + m_workbook.mid(folderOf(m_workbook).size()) +
                                     QStringLiteral(".rels"),
                                 error, true);
        if (!wbRels)
            return std::nullopt;
        QHash<QString, Rel> byId;
        for (auto it = wbRels->begin(); it != wbRels->end(); ++it)
            byId.insert(it.key(), it.value());
        // Sheets keep the workbook's order; an id with no relationship gives an empty Rel and the
        // sheet is dropped.
        for (const auto& s : listed) {
            const Rel r = byId.value(s.second);
            // Only worksheets: chart and dialog sheets hold no cells.
            if (r.type == QLatin1String("worksheet"))
                m_sheets.append({s.first, r.target});
        }
        for (const Rel& r : *wbRels) {
            if (r.type == QLatin1String("sharedStrings"))
                m_sharedPart = r.target;
            else if (r.type == QLatin1String("styles"))
                m_stylesPart = r.target;
        }
        return true;
    }

    QStringList names() const
    {
        QStringList out;
        for (const auto& s : m_sheets)
            out << s.first;
        return out;
    }

    // The name must match exactly; if two sheets share a name, the last one listed is read.
    std::optional<Table> read(const QString& sheet, Error* error)
    {
        QString target;
        for (const auto& s : m_sheets)
            if (s.first == sheet)
                target = s.second;
        if (target.isEmpty())
            return failWith<Table>(error, Error::NoSheet, sheet);
        // Shared strings and date styles are read anew on each call, before the sheet, because
        // cell values refer to both by index.
        if (!m_sharedPart.isEmpty() && !sharedStrings(error))
            return std::nullopt;
        if (!m_stylesPart.isEmpty() && !styles(error))
            return std::nullopt;
        std::optional<Table> table;
        if (!streamPart(target, error, false, [&](QXmlStreamReader& xml, Error* e) {
                table = cells(xml, e);
                return table.has_value();
            }))
            return std::nullopt;
        return table;
    }

private:
    // The part's bytes, read at most to the limit.
    std::optional<QByteArray> part(const QString& name, Error* error, bool optional = false)
    {
        if (!m_zip.setCurrentFile(name, QuaZip::csInsensitive)) {
            if (optional)
                return QByteArray();
            return failWith<QByteArray>(error, Error::Damaged, QStringLiteral("no part %1").arg(name));
        }
        QuaZipFileInfo64 info;
        if (m_zip.getCurrentFileInfo(&info) && (info.flags & 1))  // an encrypted entry
            return failWith<QByteArray>(error, Error::Protected);
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            return failWith<QByteArray>(error, Error::Damaged, name);
        const qint64 limit = current().indexBytes;
        QByteArray data;
        char buf[65536];
        for (;;) {
            const qint64 n = file.read(buf, sizeof buf);
            if (n < 0)
                return failWith<QByteArray>(error, Error::Damaged, name);
            if (n == 0)
                break;
            // Checked before appending, so memory never holds more than the limit plus one buffer.
            if (data.size() + n > limit)
                return failWith<QByteArray>(error, Error::TooLarge);
            data.append(buf, n);
        }
        file.close();
        if (file.getZipError() != UNZ_OK)  // a wrong checksum: the part was cut or altered
            return failWith<QByteArray>(error, Error::Damaged, name);
        // A DTD is refused before any caller parses the bytes.
        if (hasDoctype(data))
            return failWith<QByteArray>(error, Error::Damaged, kDoctype);
        return data;
    }

    // Streams a part through parse(xml), which returns false with the error
    // set; the large parts (the sheet, the shared strings) are never held
    // whole. A missing optional part parses nothing.
    template <class Parse>
    bool streamPart(const QString& name, Error* error, bool optional, Parse parse)
    {
        if (!m_zip.setCurrentFile(name, QuaZip::csInsensitive)) {
            if (optional)
                return true;
            failWith<bool>(error, Error::Damaged, QStringLiteral("no part %1").arg(name));
            return false;
        }
        QuaZipFileInfo64 info;
        if (m_zip.getCurrentFileInfo(&info) && (info.flags & 1)) {
            failWith<bool>(error, Error::Protected);
            return false;
        }
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly)) {
            failWith<bool>(error, Error::Damaged, name);
            return false;
        }
        // Two limits apply while streaming: partBytes for the whole part and textBytes for any one
        // text.
        PartDevice device(&file, current().partBytes, textBytes());
        device.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&device);
        // A separate Error keeps parse failures apart, so a device that stopped as over the limit
        // or unreadable reports that and not the XML error it caused.
        Error parseError;
        bool ok = parse(xml, &parseError);
        if (ok) {  // what follows the document still counts towards the checksum
            char buf[4096];
            // Reads to the end of the entry or to the device's error.
            while (device.read(buf, sizeof buf) > 0) {
            }
        }
        if (device.overLimit) {
            failWith<bool>(error, Error::TooLarge);
            return false;
        }
        if (device.failed) {
            failWith<bool>(error, Error::Damaged, name);
            return false;
        }
        if (!ok) {
            if (error)
                *error = parseError;
            return false;
        }
        // The zip error is checked only after a full, successful read, once close has run.
        file.close();
        if (file.getZipError() != UNZ_OK) {
            failWith<bool>(error, Error::Damaged, name);
            return false;
        }
        return true;
    }

    std::optional<QHash<QString, Rel>> rels(const QString& name, Error* error, bool optional)
    {
        const auto data = part(name, error, optional);
        if (!data)
            return std::nullopt;
        QHash<QString, Rel> out;
        QXmlStreamReader xml(*data);
        while (!xml.atEnd()) {
            // Only Relationship elements count; a later one with a duplicate Id replaces the
            // earlier.
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                continue;
            const auto a = xml.attributes();
            // External targets, such as links, name no part in the package.
            if (a.value(QStringLiteral("TargetMode")) == u"External")
                continue;
            const QString type = a.value(QStringLiteral("Type")).toString();
            out.insert(a.value(QStringLiteral("Id")).toString(),
                       {resolve(sourceOf(name),
                                a.value(QStringLiteral("Target")).toString()),
                        type.mid(type.lastIndexOf(QLatin1Char('/')) + 1)});
        }
        if (xml.hasError())
            return failWith<QHash<QString, Rel>>(error, Error::Damaged, xml.errorString());
        return out;
    }

    // "xl/_rels/workbook.xml.rels" -> "xl/workbook.xml"; "_rels/.rels" -> "".
    static QString sourceOf(const QString& relsName)
    {
        // Every "_rels/" is removed, then the suffix: "_rels/.rels" leaves the empty name, so root
        // targets resolve from the package root.
        QString s = relsName;
        s.remove(QStringLiteral("_rels/"));
        s.chop(5);  // ".rels"
        return s;
    }

    bool sharedStrings(Error* error)
    {
        m_shared.clear();
        // The part is optional; without it the list stays empty and any cell of type "s" fails as
        // Damaged.
        return streamPart(m_sharedPart, error, true, [this](QXmlStreamReader& xml, Error* e) {
            QString text;
            int depthInPhonetic = 0;
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                case QXmlStreamReader::DTD:
                    failWith<bool>(e, Error::Damaged, kDoctype);
                    return false;
                case QXmlStreamReader::StartElement:
                    // Each si starts a new string; its place in m_shared is the index cells use.
                    if (xml.name() == u"si")
                        text.clear();
                    else if (xml.name() == u"rPh")
                        ++depthInPhonetic;  // reading aids, not part of the text
                    else if (xml.name() == u"t" && depthInPhonetic == 0) {
                        // readElementText consumes the t element up to its end tag, so no
                        // EndElement for t reaches this loop.
                        text += xml.readElementText(QXmlStreamReader::IncludeChildElements);  // runs join
                        // Many runs, each short, must not add up without end.
                        if (tooLong(text)) {
                            failWith<bool>(e, Error::TooLarge);
                            return false;
                        }
                    }
                    break;
                case QXmlStreamReader::EndElement:
                    if (xml.name() == u"si") {
                        if (tooLong(text)) {
                            failWith<bool>(e, Error::TooLarge);
                            return false;
                        }
                        m_shared << text;
                        // The number of strings shares the cell limit.
                        if (m_shared.size() > current().cells) {
                            failWith<bool>(e, Error::TooLarge);
                            return false;
                        }
                    } else if (xml.name() == u"rPh") {
                        --depthInPhonetic;
                    }
                    break;
                default:
                    break;
                }
            }
            if (xml.hasError()) {
                failWith<bool>(e, Error::Damaged, xml.errorString());
                return false;
            }
            return true;
        });
    }

    bool styles(Error* error)
    {
        const auto data = part(m_stylesPart, error, true);
        if (!data)
            return false;
        // Maps each numFmtId defined in the part to whether its code shows a date; it overrides
        // the built-in meaning of that id.
        QHash<int, bool> customDate;
        m_dateStyle.clear();
        QXmlStreamReader xml(*data);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            // Only xf inside cellXfs are counted; cellStyleXfs hold xf elements too, but cells do
            // not refer to them.
            if (t == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
                inCellXfs = false;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const auto a = xml.attributes();
            if (xml.name() == u"numFmt") {
                customDate.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                                  isDateFormat(a.value(QStringLiteral("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (xml.name() == u"xf" && inCellXfs) {
                const int id = a.value(QStringLiteral("numFmtId")).toInt();
                // The position in m_dateStyle is the style index a cell names in its s attribute.
                m_dateStyle << (customDate.contains(id) ? customDate.value(id) : isBuiltInDateFormat(id));
            }
        }
        if (xml.hasError()) {
            failWith<bool>(error, Error::Damaged, xml.errorString());
            return false;
        }
        return true;
    }

    std::optional<Table> cells(QXmlStreamReader& xml, Error* error)
    {
        QList<Cell> out;
        int row = -1, col = -1;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::DTD)
                return failWith<Table>(error, Error::Damaged, kDoctype);
            if (token != QXmlStreamReader::StartElement)
                continue;
            const auto a = xml.attributes();
            if (xml.name() == u"row") {
                bool ok = false;
                const int r = a.value(QStringLiteral("r")).toInt(&ok);
                // A row without a number follows the previous one; the column restarts before the
                // first cell.
                row = ok ? r - 1 : row + 1;
                col = -1;
                if (row < 0 || row >= 1048576)
                    return failWith<Table>(error, Error::Damaged, QStringLiteral("row %1").arg(row + 1));
            } else if (xml.name() == u"c") {
                const QStringView ref = a.value(QStringLiteral("r"));
                // A cell without a reference takes the next column of the current row.
                int r = row, c = col + 1;
                if (!ref.isEmpty() && !parseRef(ref, &r, &c))
                    return failWith<Table>(error, Error::Damaged, ref.toString());
                // r stays -1 when a referenceless cell comes before any row.
                if (r < 0 || c >= 16384)
                    return failWith<Table>(error, Error::Damaged, QStringLiteral("a cell outside the sheet"));
                row = r;
                col = c;
                const QString type = a.value(QStringLiteral("t")).toString();
                // A missing s gives 0, the first cell format.
                const int style = a.value(QStringLiteral("s")).toInt();
                std::optional<QVariant> v = cellValue(xml, type, style, error);
                if (!v)
                    return std::nullopt;
                // Cells without a value are not stored, so only stored cells count towards the
                // limit.
                if (!v->isNull()) {
                    out.append({r, c, *v});
                    if (out.size() > current().cells)
                        return failWith<Table>(error, Error::TooLarge);
                }
            }
        }
        if (xml.hasError())
            return failWith<Table>(error, Error::Damaged, xml.errorString());
        return tableOf(out, error);
    }

    // Reads the cell element to its end; null for a cell without a value.
    std::optional<QVariant> cellValue(QXmlStreamReader& xml, const QString& type, int style, Error* error)
    {
        QString v;
        bool hasValue = false;
        QString inline_;
        bool hasInline = false;
        // Walks the cell's children to its end tag: v holds the value, is an inline string of
        // plain t or runs of t; others, such as a formula, are skipped.
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                v = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"is") {
                hasInline = true;
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"t") {
                        inline_ += xml.readElementText();
                    } else if (xml.name() == u"r") {
                        // The loop stops as soon as the inline text is too long; the check below
                        // then fails the cell.
                        while (xml.readNextStartElement() && !tooLong(inline_)) {
                            if (xml.name() == u"t")
                                inline_ += xml.readElementText();
                            else
                                xml.skipCurrentElement();
                        }
                    } else {
                        xml.skipCurrentElement();
                    }
                    if (tooLong(inline_))
                        return failWith<QVariant>(error, Error::TooLarge);
                }
            } else {
                xml.skipCurrentElement();
            }
        }
        if (tooLong(v) || tooLong(inline_))
            return failWith<QVariant>(error, Error::TooLarge);
        // An inline string cell takes only its inline text; without an is element it has no value.
        if (type == QLatin1String("inlineStr"))
            return hasInline ? QVariant(inline_) : QVariant();
        // For example a formula with no stored result or a styled empty cell.
        if (!hasValue)
            return QVariant();
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.toInt(&ok);
            // The index must fall within the shared strings read earlier.
            if (!ok || i < 0 || i >= m_shared.size())
                return failWith<QVariant>(error, Error::Damaged, QStringLiteral("string %1").arg(v));
            return QVariant(m_shared.at(i));
        }
        // Formula strings and error values such as "#DIV/0!" stay text.
        if (type == QLatin1String("str") || type == QLatin1String("e"))
            return QVariant(v);
        if (type == QLatin1String("b"))
            return QVariant(isTrue(v));
        if (type == QLatin1String("d")) {
            const QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
            if (dt.isValid())
                return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
            const QDate d = QDate::fromString(v, Qt::ISODate);
            return d.isValid() ? QVariant(d) : QVariant(v);
        }
        bool ok = false;
        const double number = v.toDouble(&ok);
        // A value that is not a number stays text.
        if (!ok)
            return QVariant(v);
        // A style index outside the list counts as no date style.
        if (style >= 0 && style < m_dateStyle.size() && m_dateStyle.at(style))
            return fromSerial(number, m_date1904);
        return QVariant(number);
    }

    QuaZip m_zip;
    QString m_workbook;
    // Worksheets only, in the workbook's order, each with its resolved part name.
    QList<QPair<QString, QString>> m_sheets;  // name, part
    QString m_sharedPart, m_stylesPart;
    QStringList m_shared;
    // One flag per cellXfs entry: whether that format shows a date or time.
    QList<bool> m_dateStyle;
    // Set by workbookPr's date1904; chooses the day-0 base for serial dates.
    bool m_date1904 = false;
};

// ---- .xls ------------------------------------------------------------------

// Closes the handle however the reading ends.
struct XlsHandle {
    // Filled by freexl_open; null when the open failed, and then nothing is closed.
    const void* h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

int xlsError(int rc)
{
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
        return Error::CannotOpen;
    case FREEXL_INSUFFICIENT_MEMORY:
        return Error::TooLarge;
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return Error::NotWorkbook;
    default:
        return Error::Damaged;
    }
}

std::optional<QStringList> xlsOpen(const QString& path, XlsHandle* x, Error* error)
{
    const int rc = freexl_open(QFile::encodeName(path).constData(), &x->h);
    if (rc != FREEXL_OK)
        return failWith<QStringList>(error, xlsError(rc), QStringLiteral("code %1").arg(rc));
    unsigned int info = 0;
    if (freexl_get_info(x->h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return failWith<QStringList>(error, Error::Protected);
    unsigned int count = 0;
    if (freexl_get_info(x->h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return failWith<QStringList>(error, Error::Damaged);
    // Checked before any name is read, so the count bounds the loop.
    if (count > unsigned(current().sheets))
        return failWith<QStringList>(error, Error::TooLarge);
    QStringList names;
    // The sheet index libfreexl takes is an unsigned short.
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(x->h, (unsigned short)i, &name) != FREEXL_OK || !name)
            return failWith<QStringList>(error, Error::Damaged);
        names << QString::fromUtf8(name);
    }
    return names;
}

QVariant xlsValue(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        // Whole numbers become double, as every .xlsx number does.
        return double(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return v.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    // libfreexl gives dates and times as text; text that does not parse stays text.
    case FREEXL_CELL_DATE: {
        const QDate d = QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QVariant(d) : QVariant(QString::fromLatin1(v.value.text_value));
    }
    case FREEXL_CELL_DATETIME: {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            return QString::fromLatin1(v.value.text_value);
        return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }
    case FREEXL_CELL_TIME: {
        const QTime t = QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss"));
        return t.isValid() ? QVariant(t) : QVariant(QString::fromLatin1(v.value.text_value));
    }
    default:
        return QVariant();
    }
}

std::optional<Table> xlsRead(const QString& path, const QString& sheet, Error* error)
{
    XlsHandle x;
    const auto names = xlsOpen(path, &x, error);
    if (!names)
        return std::nullopt;
    // The first sheet of that name is read.
    const int index = int(names->indexOf(sheet));
    if (index < 0)
        return failWith<Table>(error, Error::NoSheet, sheet);
    if (freexl_select_active_worksheet(x.h, (unsigned short)index) != FREEXL_OK)
        return failWith<Table>(error, Error::Damaged);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
        return failWith<Table>(error, Error::Damaged);
    QList<Cell> out;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // A cell that cannot be read is passed over.
            if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK)
                continue;
            QVariant value = xlsValue(v);
            if (value.isNull())
                continue;
            if (value.typeId() == QMetaType::QString && tooLong(value.toString()))
                return failWith<Table>(error, Error::TooLarge);
            out.append({int(r), int(c), value});
            if (out.size() > current().cells)
                return failWith<Table>(error, Error::TooLarge);
        }
    }
    return tableOf(out, error);
}

// ---- choosing the reader -----------------------------------------------------

enum class Kind { Xlsx, Xls };

// The workbook as opened once: a regular file (never a FIFO or a device,
// never a live database file), its size checked before anything is read.
// Both readers read through this one opening.
struct Opened {
    // Holds the descriptor that procName and the zip reader use, and closes it when the Opened
    // goes away.
    QFile file;
    Kind kind = Kind::Xlsx;
    // The same file by name for libfreexl, which opens by name.
    QString procName() const { return QStringLiteral("/proc/self/fd/%1").arg(file.handle()); }
};

bool openWorkbook(const QString& path, Opened* o, Error* error)
{
    QString why;
    // Refused unless a regular file; why holds the reason, passed on as the message's detail.
    if (!SafeFile::openRegular(path, &o->file, &why))
        return failWith<bool>(error, Error::CannotOpen, why).has_value();
    // The size is checked before any byte is read.
    if (o->file.size() > current().fileBytes)
        return failWith<bool>(error, Error::TooLarge).has_value();
    const QByteArray head = o->file.read(8);
    // The zip local file header marks an .xlsx.
    if (head.startsWith("PK\x03\x04")) {
        o->kind = Kind::Xlsx;
    } else if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        // An encrypted ".xlsx" travels in the same container as an ".xls".
        o->file.seek(0);
        QByteArray marker;
        // Stream names are stored as UTF-16LE, so each letter is followed by a zero byte; the
        // marker is 32 bytes.
        for (const char ch : QByteArrayLiteral("EncryptedPackage"))
            marker.append(ch).append('\0');
        // The file holds at most fileBytes, so this reads it whole.
        if (o->file.read(current().fileBytes).contains(marker))
            return failWith<bool>(error, Error::Protected).has_value();
        o->kind = Kind::Xls;
    } else {
        return failWith<bool>(error, Error::NotWorkbook).has_value();
    }
    // Both readers expect to start at byte 0.
    o->file.seek(0);
    return true;
}

}  // namespace

QString Error::text() const { return QStringLiteral("%1 - %2").arg(number).arg(description); }

QVariant Table::at(int row, int column) const
{
    // Outside the table the value is null, which cellText turns into the empty text.
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return QVariant();
    return cells.at(row).at(column);
}

void setLimits(const Limits& l) { current() = l; }
Limits limits() { return current(); }

// Opens the workbook only far enough to list its worksheets, by the same checks that read uses.
std::optional<QStringList> sheetNames(const QString& path, Error* error)
{
    Opened o;
    if (!openWorkbook(path, &o, error))
        return std::nullopt;
    if (o.kind == Kind::Xls) {
        XlsHandle x;
        // x closes the libfreexl handle when this returns, after the names are copied.
        return xlsOpen(o.procName(), &x, error);
    }
    Xlsx book(&o.file);
    if (!book.open(error))
        return std::nullopt;
    return book.names();
}

std::optional<Table> read(const QString& path, const QString& sheet, Error* error)
{
    Opened o;
    if (!openWorkbook(path, &o, error))
        return std::nullopt;
    if (o.kind == Kind::Xls)
        return xlsRead(o.procName(), sheet, error);
    Xlsx book(&o.file);
    if (!book.open(error))
        return std::nullopt;
    return book.read(sheet, error);
}

QString cellText(const QVariant& value)
{
    // Turns a cell value from read into display text; dates use the global gDateFmt.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: {
        const double d = value.toDouble();
        const double a = std::fabs(d);
        // Catches -0 as well, which would otherwise print as "-0".
        if (d == 0)
            return QStringLiteral("0");
        // Fixed notation for 0.00001 up to below 10^15 ("1234.5"), otherwise the shortest exponent
        // form ("1e+20"); both use the fewest digits that read back the same.
        const bool plain = a >= 1e-5 && a < 1e15;
        return QString::number(d, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return Runtime::formatDate(value.toDate(), gDateFmt);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return Runtime::formatDate(dt.date(), gDateFmt) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

}  // namespace Worksheet
