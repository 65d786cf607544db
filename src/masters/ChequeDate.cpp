/*
 * Turns the cheque date patterns users know into Qt date formats, and stores the chosen pattern
 * both in a program-wide setting and in the account's tblBankSettings row. toQtPattern does the
 * translation that format and date editors rely on. accountPattern reads the per-account value;
 * change checks the column width and then writes both places.
 */
#include "masters/ChequeDate.h"

#include "data/ColumnFit.h"
#include "data/Db.h"
#include "runtime/modReg.h"

namespace ChequeDate {

QStringList offered() { return {"MM-dd-yyyy", "dd-MMM-yyyy", "dd-MM-yyyy"}; }

QString toQtPattern(const QString& pattern)
{
    QString out;
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        // Quoting makes Qt print the collected letters as text: "at" becomes "'at'".
        out += QLatin1Char('\'') + literal + QLatin1Char('\'');
        literal.clear();
    };
    // The loop scans runs of one letter with case ignored, so "DD-mmm-YY" becomes "dd-MMM-yy". Day
    // and month runs are capped at four letters. A year run of three or more becomes "yyyy", and a
    // shorter one becomes "yy".
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')) {
            int run = 1;
            while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower)
                ++run;
            // The literal is flushed before a field is written, so quoted text and field letters
            // never merge.
            flushLiteral();
            if (lower == QLatin1Char('d'))
                out += QString(qMin(run, 4), QLatin1Char('d'));
            else if (lower == QLatin1Char('m'))
                out += QString(qMin(run, 4), QLatin1Char('M'));
            else
                out += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            i += run;
        } else if (c.isLetter()) {
            // Other letters would be Qt format letters (h, s, a ...): keep them as they stand.
            literal += c;
            ++i;
        } else if (c == QLatin1Char('\'')) {
            flushLiteral();
            // Two quotes are how Qt prints a single quote character.
            out += QStringLiteral("''");
            ++i;
        } else {
            flushLiteral();
            out += c;
            ++i;
        }
    }
    flushLiteral();
    return out;
}

QString format(const QDate& date, const QString& pattern)
{
    // QDate::toString with a format uses English (C locale) names in Qt 6.
    return date.toString(toQtPattern(pattern));
}

std::optional<QString> accountPattern(const QSqlDatabase& db, int accKey, QString* error)
{
    // Key 0 returns at once, without a query.
    if (accKey == 0)
        return std::nullopt;
    // Only the first settings row by BSAutokey is read.
    Db::Snapshot s = Db::Snapshot::open(
        db, QStringLiteral("SELECT orient FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey"),
        {accKey});
    if (!s.ok()) {
        if (error)
            *error = s.error();
        // A failed query and a missing pattern both give nullopt; only error tells them apart.
        return std::nullopt;
    }
    if (s.isEmpty() || s.text(0).isEmpty())
        return std::nullopt;
    return s.text(0);
}

bool change(const QSqlDatabase& db, int accKey, const QString& pattern, QString* error)
{
    // Checked before anything is kept, so the setting and the row never differ.
    if (!Schema::fitsColumns(QStringLiteral("tblBankSettings"), {{QStringLiteral("orient"), pattern}}, error))
        return false;
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("dFormat"),
                        pattern);
    // With no account, only the program-wide setting changes.
    if (accKey == 0)
        return true;
    return Db::exec(db, QStringLiteral("UPDATE tblBankSettings SET orient = ? WHERE AccAutokey = ?"),
                    {pattern, accKey}, error);
}

}  // namespace ChequeDate
