#pragma once
// The rules behind the settings dialog that need no database: the fixed
// lists it offers, the feed-mode hints, the previews and the corrections of
// typed values, and the printer list.

#include <QString>
#include <QStringList>
#include <functional>

namespace SettingsRules {

// The lists of the dialog, in the order they are offered.
QStringList styles();        // "Normal", "Bold", "Italic", "BoldItalic"
QStringList themeNames();    // the colour themes
QStringList barLayouts();    // "Vertical", "Horizontal"
QStringList alignments();    // "Left", "Right"
QStringList divisors();      // "100", "1000"
QStringList feedModes();     // the feed modes the list offers; others may be typed
QStringList minorUnits();    // names of the minor unit
QStringList arabicUnits();   // Arabic names of the currency unit
QStringList arabicMinors();  // Arabic names of the minor unit
QStringList reminderDays();  // "1" to "9"

// The hint box a feed mode shows, and its text (every line ends in CR LF).
enum class Hint { Landscape, Center, Other };
Hint feedHint(const QString& feedMode);  // exact comparison
QString hintText(Hint h);

// The alignment preview: its caption at the divisor's decimals ("1000":
// three, else two) and whether the decimal line shows.
QString alignPreview(const QString& align, const QString& divisor, bool* showLine);

// The preview font for a style text: bold and italic as the style names
// them; anything else is both.
void previewStyle(const QString& style, bool* bold, bool* italic);

// True when the whole text reads as a number (blanks around it allowed).
bool readsAsNumber(const QString& text);

// The line height as it may be kept: a text that is not a number is "15".
QString correctedHeight(const QString& text);

// The divisor as it may be kept: anything but "1000" is "100".
QString correctedDivisor(const QString& text);

// The installed printers, in the system's order. Tests replace the source.
QStringList printerNames();
void setPrinterSource(std::function<QStringList()> source);  // empty: the system's list
inline const QString kNoPrinter = QStringLiteral("(No Printer Installed)");

// A file chosen for printing into PDF, named so that the print engine takes
// it for a PDF file: it always ends in ".pdf".
QString pdfPrinterName(const QString& path);

// True when a picture box holds a file the user chose (not a stored flag).
bool isChosenFile(const QString& boxText);

}  // namespace SettingsRules
