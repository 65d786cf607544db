/*
 * Runs the poppler tools on a PDF and turns their output into plain values. `read` streams the XML
 * that `pdftotext -bbox` writes to standard output: each page element opens a new Page with its
 * size, and each word element that follows is appended to the last page opened. `firstPage` is a
 * shortcut over `read`. `imageCount` runs `pdfimages -list` and counts the lines after its header.
 */
#include "PdfWords.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace PdfWords {

// Linear scan in page order, so with repeated words the one printed first (in the tool's order) is
// returned; the pointer stays valid only while the Page is alive and unchanged.
const Word* Page::find(const QString& text) const
{
    for (const Word& w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

QStringList Page::texts() const
{
    QStringList out;
    for (const Word& w : words)
        out << w.text;
    return out;
}

namespace {
// Waits up to 30 seconds; when the program cannot start or does not finish, the result is empty.
// Callers then see no pages or zero images rather than an error.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return p.readAllStandardOutput();
}
}  // namespace

QList<Page> read(const QString& file)
{
    QList<Page> pages;
    // The trailing "-" makes pdftotext write to standard output, which `run` captures; empty
    // output leaves the reader at an error and the loop ends with no pages.
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            Page p;
            p.width = a.value(QLatin1String("width")).toDouble();
            p.height = a.value(QLatin1String("height")).toDouble();
            pages << p;
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            Word w;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            // readElementText reads up to the word's end tag, so the word's own text is taken and
            // the reader moves past it.
            w.text = xml.readElementText();
            pages.last().words << w;
        }
    }
    return pages;
}

Page firstPage(const QString& file)
{
    const QList<Page> pages = read(file);
    return pages.isEmpty() ? Page() : pages.first();
}

int imageCount(const QString& file)
{
    // The listing has two header lines, then one line per picture.
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // qMax keeps the count at zero when the tool failed and printed fewer than the two header
    // lines, for example an empty output gives 0 rather than -2.
    return qMax(0, int(lines.size()) - 2);
}

}  // namespace PdfWords
