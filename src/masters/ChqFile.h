#pragma once
// Cheque design files (.chq): an account's design (its tblBankDetails row)
// as one text line of 42 fields separated by ";". Fields 0 and 1 (the row's
// key and its account) are written "0" and never read; field n is column n.
// Numbers are written with "." as decimal point whatever the locale, so a
// file reads back the same on every machine. An import checks every field
// against its column before anything is stored, and stores in one
// transaction.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace ChqFile {

constexpr int kFields = 42;

// The design line of account accKey (of company compKey).
enum class LineResult {
    Ok,
    NoDesign,    // the account has no design row
    Unwritable,  // a text column holds ";" or a line break: the file could not be read back
    Failed       // the database failed: see error
};
LineResult designLine(const QSqlDatabase& db, int accKey, int compKey, QString* line,
                      QString* error = nullptr);

// Appends the line and a line end to the file, creating it when missing.
// The file is written whole beside the old one and renamed over it, so a
// failure leaves the old file as it was. An existing file that is not a
// regular file is refused.
bool appendLine(const QString& path, const QString& line, QString* error = nullptr);

// The last line of the text that holds more than blanks; "" when none.
QString lastLine(const QByteArray& content);

// Reads the file's last non-empty line (see lastLine), from at most the last
// 64 KiB of the file. False with the reason when the file cannot be read or
// is not a regular file (a device or a FIFO).
bool readLastLine(const QString& path, QString* line, QString* error = nullptr);

// Checks a design line: exactly 41 ";" and every field from 2 on fits its
// column (a number where the column holds numbers, a whole number where it
// holds whole numbers, a text no longer than the column and without NUL; an
// empty field leaves a number empty), and every number within the limits
// design mode keeps (DesignLimits.h): the cheque at least 3000 x 1800, each
// size at least 150, sizes and places finite and within 22 inches, font sizes
// 6 to 24, the start number of six digits. values gets the typed values of
// columns 2 to 41.
bool parseLine(const QString& line, QVariantList* values);

enum class ImportResult {
    Added,      // the account had no design: row added, settings row made from the template
    Updated,    // the account's design row rewritten; its settings untouched
    Invalid,    // the line failed its checks: nothing stored
    NoAccount,  // no such account in the company: nothing stored
    Failed      // the database refused: nothing stored, see error
};
ImportResult importLine(const QSqlDatabase& db, int accKey, int compKey, const QString& line,
                        QString* error = nullptr);

}  // namespace ChqFile
