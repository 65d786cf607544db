/*
 * Writes and reads dates by a pattern of d, M and y runs, and recognises free-form date text by
 * trying four shapes in a fixed order. An invalid QDate stands for failure throughout. Month and
 * weekday names come from the shared English tables, and two-digit years pass through the same
 * century rule.
 */
#include "runtime/Dates.h"

#include <QRegularExpression>

namespace Runtime {

namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                              "Friday", "Saturday", "Sunday"};

// 1 to 12 for a month's full or three-letter name in any case, else 0.
int monthFromName(QStringView name)
{
    // Only the full name or exactly its first three letters match, so "sep" gives 9 while "Sept"
    // and an empty name give 0.
    for (int m = 0; m < 12; ++m) {
        const QString full = QString::fromLatin1(kMonths[m]);
        if (name.compare(full, Qt::CaseInsensitive) == 0 ||
            name.compare(QStringView(full).left(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930; a year written with more
// digits stays as it is.
int expandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

QString padded(int number, int digits)
{
    return QStringLiteral("%1").arg(number, digits, 10, QChar(u'0'));
}

// A day or month field by the length of its run: the number as it is, in two
// digits, the name's first three letters, the whole name.
QString field(int number, qsizetype run, const char* name)
{
    // For d the name is the weekday's, so "ddd" writes "Mon" while "dd" writes the day of the
    // month.
    if (run <= 2)
        return run == 1 ? QString::number(number) : padded(number, 2);
    const QString full = QString::fromLatin1(name);
    return run == 3 ? full.left(3) : full;
}

// Length of the run of `c` starting at `at`.
qsizetype runLength(QStringView s, qsizetype at)
{
    qsizetype n = 1;
    // In "ddMM", the run at 0 is 2, and the loop then resumes at the M.
    while (at + n < s.size() && s[at + n] == s[at])
        ++n;
    return n;
}

}  // namespace

QString formatDate(const QDate& date, QStringView pattern)
{
    if (!date.isValid())
        return {};
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        // Every character other than d, M or y is copied as written, including other letters.
        if (c != u'd' && c != u'M' && c != u'y') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype n = runLength(pattern, i);
        i += n;
        // A y run of up to two gives the last two digits (2024 gives "24"); a longer run always
        // gives four.
        if (c == u'd')
            out += field(date.day(), n, kDays[date.dayOfWeek() - 1]);
        else if (c == u'M')
            out += field(date.month(), n, kMonths[date.month() - 1]);
        else
            out += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
    }
    return out;
}

QDate parseDate(QStringView text, QStringView pattern)
{
    int day = 0, month = 0, year = -1;
    qsizetype t = 0;
    // Digits are taken up to maxDigits. The call fails, returning 0, when fewer than minDigits
    // were read, so "d/M" reads both "5/3" and "05/03".
    auto readNumber = [&](int minDigits, int maxDigits, int* value) {
        int count = 0;
        int v = 0;
        while (t < text.size() && count < maxDigits && isDigit(text[t])) {
            v = v * 10 + (text[t].unicode() - u'0');
            ++count;
            ++t;
        }
        *value = v;
        return count >= minDigits ? count : 0;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c != u'd' && c != u'M' && c != u'y') {
            // Literal characters must appear in the text exactly as in the pattern.
            if (t >= text.size() || text[t] != c)
                return {};
            ++t;
            ++i;
            continue;
        }
        const qsizetype n = runLength(pattern, i);
        i += n;
        if (c == u'd' && n <= 2) {
            if (!readNumber(1, 2, &day))
                return {};
        } else if (c == u'd') {
            // A day name is read and checked against nothing: the number decides.
            while (t < text.size() && isLetter(text[t]))
                ++t;
        } else if (c == u'M' && n <= 2) {
            if (!readNumber(1, 2, &month))
                return {};
        } else if (c == u'M') {
            const qsizetype start = t;
            while (t < text.size() && isLetter(text[t]))
                ++t;
            month = monthFromName(text.mid(start, t - start));
            if (month == 0)
                return {};
        } else {
            // A year needs exactly two or four digits; "yyy" asks for four.
            const int digits = n <= 2 ? 2 : 4;
            if (!readNumber(digits, digits, &year))
                return {};
            year = expandYear(year, digits);
        }
    }
    // Leftover text fails, as does a pattern with no year. A pattern with no day or month leaves
    // that field at 0, which QDate rejects.
    if (t != text.size() || year < 0)
        return {};
    // QDate itself rejects impossible days, such as 31 April.
    return QDate(year, month, day);
}

QDate toDate(QStringView input)
{
    const QString text = input.trimmed().toString();
    // The backreference makes both separators the same, so "2024-03/05" fails. Any time after the
    // date is accepted and dropped.
    static const QRegularExpression yearFirst(QStringLiteral(
        R"(^(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?:[T ]\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?)?$)"));
    static const QRegularExpression dayFirst(
        QStringLiteral(R"(^(\d{1,2})([-/. ])(\d{1,2})\2(\d{4}|\d{2})$)"));
    static const QRegularExpression dayNamedMonth(
        QStringLiteral(R"(^(\d{1,2})[-/. ]+([A-Za-z]+)\.?[-/. ,]+(\d{4}|\d{2})$)"));
    static const QRegularExpression namedMonthDay(
        QStringLiteral(R"(^([A-Za-z]+)\.?[- ]+(\d{1,2}),?[- ]+(\d{4}|\d{2})$)"));

    auto year = [](const QString& digits) { return expandYear(digits.toInt(), digits.size()); };
    // The shapes are tried in order. A numeric date that does not lead with a four-digit year is
    // read day first, so "03/05/2024" is 3 May.
    if (auto m = yearFirst.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (auto m = dayFirst.match(text); m.hasMatch())
        return QDate(year(m.captured(4)), m.captured(3).toInt(), m.captured(1).toInt());
    if (auto m = dayNamedMonth.match(text); m.hasMatch()) {
        const int month = monthFromName(m.captured(2));
        return month ? QDate(year(m.captured(3)), month, m.captured(1).toInt()) : QDate();
    }
    // For text such as "March 5, 2024".
    if (auto m = namedMonthDay.match(text); m.hasMatch()) {
        const int month = monthFromName(m.captured(1));
        return month ? QDate(year(m.captured(3)), month, m.captured(2).toInt()) : QDate();
    }
    return {};
}

bool isDate(QStringView text)
{
    return toDate(text).isValid();
}

}  // namespace Runtime
