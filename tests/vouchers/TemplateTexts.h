#pragma once
// Template queries that mix every quote and comment form of both engines'
// dialects around long chains, long lists and deep nesting: what the two
// dialects read apart must neither end the program nor take long to judge.
// Shared by the reading's tests and its benchmark.

#include <QString>
#include <QStringList>

namespace TemplateTexts {

// Each form stands whole, as one dialect or both read it; some read apart.
inline QStringList forms()
{
    return {
        QStringLiteral("'a''b'"),        QStringLiteral("\"c\"\"d\""),     QStringLiteral("`e``f`"),
        QStringLiteral("[g]"),           QStringLiteral("E'\\''"),         QStringLiteral("U&'\\0041'"),
        QStringLiteral("$$h'$$"),        QStringLiteral("$t$i\"$t$"),      QStringLiteral("x$$"),
        QStringLiteral("y$$z"),          QStringLiteral("-- j'\"`[\n"),    QStringLiteral("/* /* k' */ */"),
        QStringLiteral("/* l\" */"),     QStringLiteral("`m\"`"),          QStringLiteral("[n\"]"),
        QStringLiteral("[o']"),          QStringLiteral("'p\"'"),          QStringLiteral("\"q'\""),
        QStringLiteral("'r`'"),          QStringLiteral("E'\\\\'"),        QStringLiteral("$1"),
        QStringLiteral("?"),             QStringLiteral("'s'\n't'"),
    };
}

// What would make the grammar's tree deep or long: `items` links or items.
inline QStringList payloads(int items)
{
    const auto repeated = [&](const char* term, const char* joiner) {
        return QStringList(items, QLatin1String(term)).join(QLatin1String(joiner));
    };
    return {
        repeated("1", "+"),
        repeated("'a'", " || "),
        QStringLiteral("true AND ") + repeated("p.party = 'x'", " OR "),
        QStringLiteral("greatest(%1)").arg(repeated("1", ", ")),
        QStringLiteral("'1' IN (%1)").arg(repeated("'1'", ",")),
        QStringLiteral("(").repeated(items / 20) + QStringLiteral("1") + QStringLiteral(")").repeated(items / 20),
        QStringLiteral("CASE WHEN true THEN ").repeated(items / 50) + QStringLiteral("1") +
            QStringLiteral(" END").repeated(items / 50),
    };
}

// A few hundred queries: each form before a payload and another after it,
// and each payload inside each dialect's quotes and comments.
inline QStringList texts(int items)
{
    const QStringList f = forms();
    const QStringList p = payloads(items);
    const QStringList wrappers = {
        QStringLiteral("'%1'"),   QStringLiteral("\"%1\""), QStringLiteral("`%1`"),       QStringLiteral("[%1]"),
        QStringLiteral("$$%1$$"), QStringLiteral("/*%1*/"), QStringLiteral("/* /* */%1 */"), QStringLiteral("-- %1"),
    };
    QStringList out;
    for (int i = 0; i < f.size(); ++i)
        for (int j = 0; j < p.size(); ++j)
            out << QStringLiteral("SELECT p.chkAutokey AS party, %1 %2 %3 AS v FROM tblPV p")
                       .arg(f.at(i), p.at(j), f.at((i * 7 + j * 3 + 1) % f.size()));
    for (const QString& w : wrappers)
        for (const QString& payload : p)
            out << QStringLiteral("SELECT p.chkAutokey AS party, 0 %1 AS v FROM tblPV p").arg(w.arg(payload));
    return out;
}

}  // namespace TemplateTexts
