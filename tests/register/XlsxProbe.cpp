/*
 * Opens a saved .xlsx as a zip with QuaZip and reads three of its XML parts with QXmlStreamReader.
 * It takes the sheet names from the workbook, the cell styles, and the cells, column widths and
 * merges of sheet1 only. Cells are kept in a map keyed by zero-based (row, column), each holding
 * its raw value and an index into styles. Styles are appended in cellXfs order, so a cell's s
 * attribute selects its entry.
 */
#include "XlsxProbe.h"

#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

namespace XlsxProbe {
namespace {

QByteArray part(QuaZip& zip, const QString& name)
{
    // A missing or unreadable part yields empty bytes, which the readers below treat as a document
    // with no elements.
    if (!zip.setCurrentFile(name))
        return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// "C12" -> (11, 2)
std::pair<int, int> placeOf(QStringView ref)
{
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, col - 1};
}

void readStyles(const QByteArray& xml, Book* book)
{
    QMap<int, QString> numFmts;
    QList<Style> fonts;  // font part only
    QStringList fills;
    QXmlStreamReader x(xml);
    // Holds the last container element seen, so fonts and xf entries are taken only inside fonts
    // or cellXfs; xf under cellStyleXfs and dxfs is ignored.
    QString section;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto n = x.name();
        const auto a = x.attributes();
        if (n == u"numFmt") {
            numFmts.insert(a.value("numFmtId").toInt(), a.value("formatCode").toString());
        } else if (n == u"fonts" || n == u"fills" || n == u"cellXfs" || n == u"cellStyleXfs" || n == u"dxfs") {
            section = n.toString();
        } else if (section == u"fonts" && n == u"font") {
            fonts.append(Style());
        } else if (section == u"fonts" && !fonts.isEmpty()) {
            if (n == u"b")
                fonts.last().bold = true;
            else if (n == u"sz")
                fonts.last().fontSize = a.value("val").toDouble();
            else if (n == u"name")
                fonts.last().fontName = a.value("val").toString();
            else if (n == u"color")
                fonts.last().fontColour = a.value("rgb").toString();
        } else if (section == u"fills" && n == u"fill") {
            fills.append(QString());
        } else if (section == u"fills" && n == u"patternFill") {
            // Each fill starts empty and becomes "solid" only for a solid pattern; the fgColor
            // that follows then replaces that marker with its rgb.
            if (a.value("patternType") != u"solid")
                fills.last() = QString();
            else
                fills.last() = QStringLiteral("solid");
        } else if (section == u"fills" && n == u"fgColor" && fills.last() == u"solid") {
            fills.last() = a.value("rgb").toString();
        } else if (section == u"cellXfs" && n == u"xf") {
            Style s = fonts.value(a.value("fontId").toInt());
            s.fill = fills.value(a.value("fillId").toInt());
            const int fmt = a.value("numFmtId").toInt();
            // Id 14 is a built-in format with no numFmt entry, so its code is filled in here; any
            // other id absent from numFmts gives an empty format.
            s.numFmt = fmt == 14 ? QStringLiteral("m/d/yyyy") : numFmts.value(fmt);
            book->styles.append(s);
        } else if (section == u"cellXfs" && n == u"alignment") {
            book->styles.last().vcenter = a.value("vertical") == u"center";
        }
    }
}

void readSheet(const QByteArray& xml, Book* book)
{
    QXmlStreamReader x(xml);
    Cell* current = nullptr;
    while (!x.atEnd()) {
        x.readNext();
        // Closing a cell clears current, so t, v or f elements outside a cell are not attached to
        // the last one.
        if (x.isEndElement() && x.name() == u"c")
            current = nullptr;
        if (!x.isStartElement())
            continue;
        const auto n = x.name();
        const auto a = x.attributes();
        if (n == u"col") {
            // min and max are one-based and inclusive; widths is keyed by the zero-based column.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                book->widths.insert(c - 1, a.value("width").toDouble());
        } else if (n == u"c") {
            current = &book->cells[placeOf(a.value("r"))];
            current->style = a.value("s").toInt();
            current->text = a.value("t") == u"inlineStr" || a.value("t") == u"str";
        } else if (current && (n == u"t" || n == u"v")) {
            // Appends, so the several t runs of one inline string join into a single value.
            current->value += x.readElementText();
        } else if (current && n == u"f") {
            current->formula = true;
        } else if (n == u"mergeCell") {
            const QStringList ends = a.value("ref").toString().split(u':');
            const auto [r1, c1] = placeOf(ends.value(0));
            const auto [r2, c2] = placeOf(ends.value(1));
            // For example, "A1:C2" is stored as {0, 0, 1, 2}.
            book->merges.append({r1, c1, r2, c2});
        }
    }
}

}  // namespace

const Cell* Book::cell(int r, int c) const
{
    auto it = cells.find({r, c});
    return it == cells.end() ? nullptr : &it.value();
}

QString Book::text(int r, int c) const
{
    const Cell* x = cell(r, c);
    // A cell not typed as text gives an empty string even when it holds a number.
    return x && x->text ? x->value : QString();
}

bool Book::isText(int r, int c) const
{
    const Cell* x = cell(r, c);
    return x && x->text && !x->formula;
}

std::optional<QDate> Book::date(int r, int c) const
{
    const Cell* x = cell(r, c);
    // A number counts as a date only when its style's format contains a 'd'. The value is whole
    // days after the base day, so 0 gives the base day and 1 the day after.
    if (!x || x->text || x->value.isEmpty() || !style(r, c).numFmt.contains(u'd'))
        return std::nullopt;
    return QDate(1899, 12, 30).addDays(x->value.toLongLong());
}

Style Book::style(int r, int c) const
{
    const Cell* x = cell(r, c);
    return x ? styles.value(x->style) : Style();
}

int Book::rowCount() const
{
    int n = 0;
    // Counts from the stored cells, not from any declared sheet size, so an empty book gives 0 and
    // an empty styled cell still counts.
    for (auto it = cells.keyBegin(); it != cells.keyEnd(); ++it)
        n = std::max(n, it->first + 1);
    return n;
}

int Book::colCount() const
{
    int n = 0;
    for (auto it = cells.keyBegin(); it != cells.keyEnd(); ++it)
        n = std::max(n, it->second + 1);
    return n;
}

std::optional<Book> read(const QString& path)
{
    QuaZip zip(path);
    // Only a zip that cannot be opened fails; missing parts inside it give a book with empty
    // fields.
    if (!zip.open(QuaZip::mdUnzip))
        return std::nullopt;
    Book book;
    QXmlStreamReader wb(part(zip, QStringLiteral("xl/workbook.xml")));
    while (!wb.atEnd())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet")
            book.sheets << wb.attributes().value("name").toString();
    readStyles(part(zip, QStringLiteral("xl/styles.xml")), &book);
    readSheet(part(zip, QStringLiteral("xl/worksheets/sheet1.xml")), &book);
    return book;
}

}  // namespace XlsxProbe
