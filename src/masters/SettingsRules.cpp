/*
 * Gathers the settings dialog's rules that need no database: fixed option lists built afresh on
 * each call, the mapping from a feed mode to a hint and its text, preview helpers and corrections
 * of typed values. The printer list comes from a replaceable source kept in a function-local
 * static; with no source set it falls back to the system's printers, and setPrinterSource installs
 * or clears it. Most comparisons are exact and case-sensitive, so a text that differs in case or
 * blanks takes the fallback branch.
 */
#include "masters/SettingsRules.h"

#include <QDir>
#include <QPrinterInfo>
#include <QRegularExpression>

#include "runtime/Numbers.h"

namespace SettingsRules {
namespace {
std::function<QStringList()>& printerSource()
{
    static std::function<QStringList()> s;
    return s;
}
}  // namespace

QStringList styles() { return {"Normal", "Bold", "Italic", "BoldItalic"}; }

QStringList themeNames() { return {"Olive", "Blue", "Dark", "System", "Classic", "Brown", "Sky"}; }

QStringList barLayouts() { return {"Vertical", "Horizontal"}; }

QStringList alignments() { return {"Left", "Right"}; }

QStringList divisors() { return {"100", "1000"}; }

QStringList feedModes()
{
    // "Vista Landscape" is a valid feed mode too, reached by typing it.
    return {"Portrait", "Landscape Center", "Ex-Landscape Center", "Landscape", "Ex-Landscape"};
}

QStringList minorUnits()
{
    return {QStringLiteral("Fils"), QStringLiteral("Cents"), QStringLiteral("Paisa"),
            QStringLiteral("\u0647\u0644\u0644\u0629")};
}

QStringList arabicUnits()
{
    // Blanks before or after an entry are part of its text and are kept as given.
    return {QStringLiteral(" \u0631\u064a\u0627\u0644"), QStringLiteral("\u062f\u0631\u0647\u0645 "),
            QStringLiteral(" \u062f\u064a\u0646\u0627\u0631 ")};
}

QStringList arabicMinors()
{
    return {QStringLiteral(" \u0647\u0644\u0644\u0629"), QStringLiteral(" \u0641\u0644\u0633"),
            QStringLiteral("\u062f\u0631\u0647\u0645 ")};
}

QStringList reminderDays()
{
    QStringList d;
    for (int i = 1; i <= 9; ++i)
        d << QString::number(i);
    return d;
}

// Exact match: "Ex-Landscape Center", "Portrait" or "landscape" in lower case all give Other.
Hint feedHint(const QString& feedMode)
{
    if (feedMode == QLatin1String("Landscape"))
        return Hint::Landscape;
    if (feedMode == QLatin1String("Landscape Center"))
        return Hint::Center;
    return Hint::Other;
}

QString hintText(Hint h)
{
    QStringList lines;
    switch (h) {
    case Hint::Landscape:
        lines = {"HP Deskjet Printers, Canon Inkjet Printer", "HP 1663, 1660, 1000, 1050, 2050, ",
                 "3050, 1460, F335,  F375, F4480,", "D2430"};
        break;
    case Hint::Center:
        lines = {"All Laser Printers(HP -1005, 1000, ", "1006, ", "1010,1102,1012, 1606,2025, 3052, ",
                 "2420, 3600, 4250, M1213, M2727 )"};
        break;
    case Hint::Other:
        lines = {"Canon Inkjet Printers"};
        break;
    }
    QString out;
    for (const QString& l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

QString alignPreview(const QString& align, const QString& divisor, bool* showLine)
{
    const bool left = align == QLatin1String("Left");
    // Any align other than exactly "Left" counts as right and shows the line.
    if (showLine)
        *showLine = !left;
    // amountDecimals gives the count of zeros: "Left" with "1000" gives "123.000", and "Right"
    // with "100" gives "    123  00".
    const QString fraction(Runtime::amountDecimals(divisor), u'0');
    return left ? QStringLiteral("123.") + fraction : QStringLiteral("    123  ") + fraction;
}

void previewStyle(const QString& style, bool* bold, bool* italic)
{
    // Exact match, so "bold" in lower case falls through to bold and italic.
    if (style == QLatin1String("Bold")) {
        *bold = true;
        *italic = false;
    } else if (style == QLatin1String("Normal")) {
        *bold = false;
        *italic = false;
    } else if (style == QLatin1String("Italic")) {
        *bold = false;
        *italic = true;
    } else {
        *bold = true;
        *italic = true;
    }
}

bool readsAsNumber(const QString& text)
{
    // Digits with an optional sign, grouping commas, decimal point and
    // exponent; at least one digit.
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(\\d[\\d,]*(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    // Trimmed before matching: " 1,234.5 ", ".5e3" and "1." pass, while "", "." and ",1" fail.
    return re.match(text.trimmed()).hasMatch();
}

QString correctedHeight(const QString& text)
{
    // Returns the text as typed, blanks included, not a trimmed form.
    return readsAsNumber(text) ? text : QStringLiteral("15");
}

QString correctedDivisor(const QString& text)
{
    // Exact match: " 1000" with a blank becomes "100".
    return text == QLatin1String("1000") ? text : QStringLiteral("100");
}

QStringList printerNames()
{
    // A source that is set wins, even when it returns an empty list.
    if (printerSource())
        return printerSource()();
    return QPrinterInfo::availablePrinterNames();
}

void setPrinterSource(std::function<QStringList()> source) { printerSource() = std::move(source); }

QString pdfPrinterName(const QString& path)
{
    QString p = path.trimmed();
    // A blank path gives "", not ".pdf".
    if (p.isEmpty())
        return p;
    // Any case of ".pdf" is replaced by the lower-case form: "C:/out/a.PDF" becomes
    // "C:/out/a.pdf", and "a" becomes "a.pdf".
    if (p.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        p.chop(4);
    return p + QStringLiteral(".pdf");
}

bool isChosenFile(const QString& boxText)
{
    // A relative path or a plain word fails, so only an absolute path counts as a chosen file.
    return !boxText.isEmpty() && QDir::isAbsolutePath(boxText);
}

}  // namespace SettingsRules
