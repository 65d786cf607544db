// The template maker's shapes whose cost is what each plan node carries:
// set operations nested through derived tables, many windows over one named
// window, long quoted texts. Each is drawn from small to past the bounds a
// guard keeps (twice the sizes that once took a server process past 1 GB),
// so a guard that misses a factor shows as a server process past the
// property's bound, and one that keeps it refuses them before they run.

#include "TemplateMakerParts.h"

#include "reportguard/ReportLimits.h"

namespace TemplateMaker {

namespace {

// `count` items `item(i)` joined by `joiner`.
template <class Item>
QString joined(int count, const QString& joiner, Item&& item)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << item(i);
    return items.join(joiner);
}

}  // namespace

// A quoted text of `length` characters (which ones varies with `salt`), the
// quote doubled: half of them hold characters that the server's printed
// plan writes longer than themselves (a quote, a backslash, a double quote,
// a tab). One draw a text: a few thousand texts make one template.
QString Maker::longText(int length, int salt)
{
    static const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyz ALPHA0123456789");
    static const QString escaped = QStringLiteral("'\\\"\t");
    const bool marks = chance(50);
    QString s;
    s.reserve(length + 2 + length / 4);
    s += u'\'';
    for (int i = 0; i < length; ++i) {
        const QChar c = marks && i % 7 == 3 ? escaped.at(i / 7 % escaped.size()) : plain.at((i + salt) * 31 % plain.size());
        s += c;
        if (c == u'\'')
            s += c;
    }
    return s + u'\'';
}

// A length up to the longest quoted text a template may have, long half the
// time.
int Maker::textLength() { return chance(50) ? Reports::kMaxQueryText - pick(0, 100) : pick(1, Reports::kMaxQueryText); }

// A UNION ALL of `outer` arms, each a SELECT from a UNION ALL of `inner`
// arms of a WITH part read as a derived table, under one WHERE of many
// references to the outer column. Unfenced, the planner flattens both levels
// into one append relation of outer × inner leaves and writes the WHERE into
// each; the arm's column names the inner one or does not (then a count by
// what a column names sees one arm where the server plans `inner`).
QString Maker::nestedArmsRead()
{
    const bool large = chance(50);
    // Large ones about the sizes that took a server process past 1 GB (15
    // arms of 99 under 100 references), up to twice them.
    const int outer = large ? pick(10, 30) : pick(1, 8);
    const int inner = large ? pick(80, 198) : pick(1, 20);
    const int refs = large ? pick(60, 200) : pick(1, 30);
    const bool names = chance(50);
    const QString innerArms = joined(inner, QStringLiteral(" UNION ALL "), [](int k) {
        return k == 0 ? QStringLiteral("SELECT c + 1 AS c FROM w") : QStringLiteral("SELECT c + %1 FROM w").arg(k + 1);
    });
    const QString arms = joined(outer, QStringLiteral(" UNION ALL "), [&](int i) {
        const QString value = names ? QStringLiteral("CURRENT_DATE - v.c - %1").arg(i) : QStringLiteral("CURRENT_DATE - %1").arg(i);
        return QStringLiteral("SELECT CAST(%1 AS text) AS c FROM (%2) v").arg(value, innerArms);
    });
    // True of every row: the planner stops writing an arm's conditions at
    // the first it finds false there.
    const QString refList = joined(refs, QStringLiteral(", "), [](int) { return QStringLiteral("u.c"); });
    const QString where = chance(50) ? QStringLiteral("GREATEST(%1) > '1'").arg(refList)
                                     : joined(refs, QStringLiteral(" AND "), [](int) { return QStringLiteral("u.c > '1'"); });
    return QStringLiteral("WITH w AS (SELECT cno AS c FROM tblChequeDet) SELECT u.c FROM (%1) u WHERE %2").arg(arms, where);
}

// Windows over one named window whose key is GREATEST of many terms (the
// payee, quoted texts up to the longest a template may have): each window
// that adds its own order or frame is a window node and a sort of its own,
// and the server's printed plan writes the key, and each column below, at
// every one of them.
QString Maker::windowsOverANamedWindow()
{
    const bool large = chance(50);
    const int windows = large ? pick(20, 200) : pick(1, 10);
    const int terms = large ? pick(100, 990) : pick(1, 20);
    const int texts = chance(50) ? terms : pick(0, terms);
    const int length = chance(50) ? textLength() : pick(1, 20);
    const QString key = joined(terms, QStringLiteral(", "), [&](int i) {
        return i < texts ? longText(length, i) : QStringLiteral("c.party");
    });
    const QString columns = joined(windows, QStringLiteral(", "), [&](int i) {
        QString over;
        switch (pick(0, 3)) {
        case 0:
            over = QStringLiteral("w");
            break;
        case 1:
            over = QStringLiteral("(w ORDER BY c.cno)");
            break;
        default:  // a frame of its own: a window node of its own
            over = QStringLiteral("(w ORDER BY c.cno ROWS BETWEEN %1 PRECEDING AND CURRENT ROW)").arg(i);
            break;
        }
        const QString call =
            oneOf(QStringList{QStringLiteral("count(*)"), QStringLiteral("sum(c.amt)"), QStringLiteral("max(c.ref)"),
                              QStringLiteral("rank()")});
        return QStringLiteral("%1 OVER %2 AS n%3").arg(call, over).arg(i);
    });
    return QStringLiteral("SELECT c.cno, %1 FROM tblChequeDet c WINDOW w AS (PARTITION BY GREATEST(c.party, %2))")
        .arg(columns, key);
}

// Long quoted texts where a plan node carries them: result columns, a
// condition, a CASE, through joins that pass every column up (on either
// engine).
QString Maker::longTexts()
{
    const bool large = chance(50);
    // (Within the columns a reading may give.)
    const int columns = large ? pick(10, Reports::kMaxColumns - 1) : pick(1, 10);
    const int conditions = large ? pick(10, 100) : pick(0, 5);
    const int joins = pick(0, 9);
    int salt = 0;
    const auto text = [&] { return longText(chance(70) ? textLength() : pick(0, 50), salt++); };
    QString sql = QStringLiteral("SELECT c.cno, %1 FROM tblChequeDet c").arg(joined(columns, QStringLiteral(", "), [&](int i) {
        return chance(30) ? QStringLiteral("CASE WHEN c.party = %1 THEN %2 ELSE c.party END AS t%3").arg(text(), text()).arg(i)
                          : QStringLiteral("%1 AS t%2").arg(text()).arg(i);
    }));
    for (int j = 0; j < joins; ++j)
        sql += QStringLiteral(" JOIN tblChequeDet d%1 ON d%1.cno = c.cno").arg(j);
    if (conditions > 0)
        sql += QStringLiteral(" WHERE c.party IS NULL OR c.party NOT IN (%1)")
                   .arg(joined(conditions, QStringLiteral(", "), [&](int) { return text(); }));
    return sql;
}

}  // namespace TemplateMaker
