#pragma once
// The amount in words as the cheque carries it: the converter of the words
// language, the currency name in front, the fixed endings, capitals and the
// closing stars, then the split over the two words lines.

#include <QString>

#include "data/WrapText.h"
#include "runtime/Currency.h"
#include "words/AmountWords.h"

namespace ChequeWords {

// What the words depend on besides the amount: the account's print settings
// and the header strip's choices.
struct Settings {
    QString language = QStringLiteral("English");  // gAmtLang
    QString divisor = QStringLiteral("100");       // gDecimals: "1000" = three decimals
    QString symbol = QStringLiteral("#");          // gCurSymbol
    QString currencyName;                          // frmMain.dollar
    QString decName;                               // gDecName
    bool caps = false;                             // gWordsCaps
    QString russianCurrency;                       // the strip's currency of Russian words
    QString unitName, subUnitName;                 // gUnitName, gSubUnitName (Arabic)
};

// The name written after English decimals: "Fils" for "Automatic" and
// "00/100", the setting itself otherwise.
QString minorUnitName(const QString& decName);

// The words text of the amount, ready to be split over the lines:
//  - English: currency name, the words of the whole part, then "Only ***"
//    for a whole amount or "and ", the words of the decimals, the minor-unit
//    name and " Only ***" (" Only***" with three decimals);
//  - Russian: currency name, the Russian words (which carry the kopecks),
//    and "***" for a whole amount;
//  - French, German, Portuguese, Spanish and any other language but Arabic:
//    currency name, the words of the whole part, and "***" or "-", the
//    decimals and "/100 ***" ("/1000 ***");
//  - each of these in capitals when caps is on, then "****";
//  - Arabic: the Arabic phrase of the cheque figures alone.
// Out of range (with an empty text) when the converter cannot write the
// amount: the words lines then stay empty and the cheque is not saved.
AmountWords compose(Runtime::Currency amount, const Settings& settings);

// The two words lines: the first line of the wrapped text followed by one
// blank; every further line, each with a blank on both sides, runs on in
// the second.
struct Lines {
    QString first;   // Text2
    QString second;  // Text6
    QString joined() const { return first + second; }  // gWords
};
Lines split(const QString& text, const MainMod::TextMeasure& measure, double width);

}  // namespace ChequeWords
