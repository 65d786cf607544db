#include "reportguard/plan/ReportPlanJudge.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace Reports {

namespace {


// Words the server's deparsed expressions put before a bracket without
// calling a function of that name.
bool isExpressionWord(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("and"),    QStringLiteral("or"),       QStringLiteral("not"),     QStringLiteral("any"),
        QStringLiteral("all"),    QStringLiteral("some"),     QStringLiteral("exists"),  QStringLiteral("over"),
        QStringLiteral("filter"), QStringLiteral("in"),       QStringLiteral("is"),      QStringLiteral("when"),
        QStringLiteral("then"),   QStringLiteral("else"),     QStringLiteral("case"),    QStringLiteral("distinct"),
        QStringLiteral("within"), QStringLiteral("group"),    QStringLiteral("coalesce"), QStringLiteral("greatest"),
        QStringLiteral("least"),  QStringLiteral("nullif"),   QStringLiteral("collate"), QStringLiteral("from"),
        QStringLiteral("by"),     QStringLiteral("order"),    QStringLiteral("where"),
    };
    return words.contains(w);
}

// Matching operators (LIKE, ILIKE and the regular expressions): the server
// compares a pattern with every place of a text and looks at no cancel
// while it does, so a pattern must be a short text of the query or a value
// handed to it.
bool isMatchOperator(const QString& op)
{
    static const QSet<QString> ops = {
        QStringLiteral("~~"), QStringLiteral("~~*"), QStringLiteral("!~~"), QStringLiteral("!~~*"),
        QStringLiteral("~"),  QStringLiteral("~*"),  QStringLiteral("!~"),  QStringLiteral("!~*"),
    };
    return ops.contains(op);
}

// The end of the quoted text or name that starts at i (its closing quote).
int quoteEnd(const QString& e, int i)
{
    const QChar q = e.at(i);
    int j = i + 1;
    while (j < e.size()) {
        if (e.at(j) == q) {
            if (j + 1 < e.size() && e.at(j + 1) == q) {
                j += 2;
                continue;
            }
            return j;
        }
        ++j;
    }
    return int(e.size()) - 1;
}

// The text inside the bracket that opens at i, up to its match.
QString bracketed(const QString& e, int i, int* argumentCount)
{
    int depth = 0;
    int commas = 0;
    for (int j = i; j < e.size(); ++j) {
        const QChar c = e.at(j);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            j = quoteEnd(e, j);
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                const QString inside = e.mid(i + 1, j - i - 1);
                *argumentCount = inside.trimmed().isEmpty() ? 0 : commas + 1;
                return inside;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            ++commas;
        }
    }
    *argumentCount = commas + 1;
    return e.mid(i + 1);
}

// A pattern the server shows in brackets: quoted texts of at most the
// pattern's bytes together and values handed over, joined by "||"
// ((('%'::text || $1) || '%'::text)); the reading bounds the values.
bool isJoinedPattern(const QString& inside)
{
    static const QRegularExpression part(QStringLiteral("^\\s*(?:\\(\\s*)*(?:'((?:[^']|'')*)'|\\$\\d+)"
                                                        "(?:\\s*\\)|::text)*\\s*(\\|\\|)?"));
    int bytes = 0;
    int at = 0;
    while (at < inside.size()) {
        const QRegularExpressionMatch m = part.match(inside.mid(at));
        if (!m.hasMatch() || m.capturedLength() == 0)
            return false;
        bytes += int(m.captured(1).replace(QLatin1String("''"), QLatin1String("'")).toUtf8().size());
        at += int(m.capturedLength());
        if (m.captured(2).isEmpty())
            return inside.mid(at).trimmed().isEmpty() && bytes <= kMaxServerPatternBytes;
    }
    return false;
}

// The pattern of a match at j: a quoted text of the query, a value handed
// over ("$1"), or those joined.
bool fitsPattern(const QString& e, int j)
{
    const int n = int(e.size());
    if (j < n && e.at(j) == QLatin1Char('\'')) {
        const int end = quoteEnd(e, j);
        return end - j - 1 <= kMaxServerPatternBytes;
    }
    if (j < n && e.at(j) == QLatin1Char('$')) {
        int k = j + 1;
        while (k < n && e.at(k).isDigit())
            ++k;
        return k > j + 1 && (k >= n || e.at(k) == QLatin1Char(')') || e.at(k).isSpace());
    }
    if (j < n && e.at(j) == QLatin1Char('(')) {
        int arguments = 0;
        return isJoinedPattern(bracketed(e, j, &arguments));
    }
    return false;
}

// One deparsed expression: the first call or match no template may make.
// The arguments of a trim whose second one is a few blanks (' '::text).
bool isBlankSet(const QString& arguments)
{
    static const QRegularExpression blanks(QStringLiteral(",\\s*'( {1,%1})'(::text)?\\s*$").arg(kMaxTrimSet));
    return blanks.match(arguments).hasMatch();
}

}  // namespace

// The functions the server runs for a template, by the names its plan shows
// them under (trim as btrim, ltrim or rtrim). Each computes a value from its
// arguments within a moment and looks at nothing else; none is of the
// server's own (settings, locks, sessions, catalogue), none joins rows into
// one value, none compares texts position by position without looking at a
// cancel (position, strpos; a trim's character set is refused below).
static const QSet<QString>& serverFunctionSet()
{
    static const QSet<QString> functions = {
        QStringLiteral("abs"),        QStringLiteral("avg"),        QStringLiteral("btrim"),
        QStringLiteral("ceil"),       QStringLiteral("ceiling"),    QStringLiteral("char_length"),
        QStringLiteral("concat"),     QStringLiteral("count"),      QStringLiteral("date"),
        QStringLiteral("date_part"),  QStringLiteral("date_trunc"), QStringLiteral("dense_rank"),
        QStringLiteral("extract"),    QStringLiteral("floor"),      QStringLiteral("left"),
        QStringLiteral("length"),     QStringLiteral("lower"),      QStringLiteral("ltrim"),
        QStringLiteral("max"),        QStringLiteral("min"),        QStringLiteral("mod"),
        QStringLiteral("rank"),       QStringLiteral("right"),      QStringLiteral("round"),
        QStringLiteral("row_number"), QStringLiteral("rtrim"),      QStringLiteral("sign"),
        QStringLiteral("substr"),     QStringLiteral("substring"),  QStringLiteral("sum"),
        QStringLiteral("to_char"),    QStringLiteral("trunc"),      QStringLiteral("upper"),
        QStringLiteral("lag"),        QStringLiteral("lead"),       QStringLiteral("initcap"),
        QStringLiteral("age"),        QStringLiteral("lpad"),       QStringLiteral("rpad"),
    };
    return functions;
}

bool isServerFunction(const QString& name) { return serverFunctionSet().contains(name); }

QStringList serverFunctions() { return serverFunctionSet().values(); }

Refusal judgePlanExpression(const QString& e)
{
    const int n = int(e.size());
    bool inType = false;  // the words of a type after "::" ("character varying(20)")
    for (int i = 0; i < n; ++i) {
        const QChar c = e.at(i);
        if (c == QLatin1Char('\'')) {
            i = quoteEnd(e, i);
            inType = false;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && e.at(i + 1) == QLatin1Char(':')) {
            inType = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('.') && i + 1 < n && e.at(i + 1) == QLatin1Char('*'))
            return refused(Reason::WholeRow);
        if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('"')) {
            // A name, maybe qualified, maybe quoted ("position", "left").
            QStringList parts;
            int j = i;
            while (j < n) {
                if (e.at(j) == QLatin1Char('"')) {
                    const int end = quoteEnd(e, j);
                    parts << e.mid(j + 1, end - j - 1).replace(QLatin1String("\"\""), QLatin1String("\""));
                    j = end + 1;
                } else if (e.at(j).isLetter() || e.at(j) == QLatin1Char('_')) {
                    int k = j;
                    while (k < n && (e.at(k).isLetterOrNumber() || e.at(k) == QLatin1Char('_') || e.at(k) == QLatin1Char('$')))
                        ++k;
                    parts << e.mid(j, k - j).toLower();
                    j = k;
                } else {
                    break;
                }
                if (j < n && e.at(j) == QLatin1Char('.') && j + 1 < n && e.at(j + 1) != QLatin1Char('*'))
                    ++j;
                else
                    break;
            }
            int k = j;
            while (k < n && e.at(k).isSpace())
                ++k;
            // A subquery compared by hashing its rows ("(hashed SubPlan 1)"):
            // its table is held whole in memory, which no setting bounds
            // and which never spills to disk.
            if (parts == QStringList{QStringLiteral("hashed")} && e.mid(k).startsWith(QLatin1String("SubPlan")))
                return refused(Reason::HashedSubquery);
            const bool call = k < n && (e.at(k) == QLatin1Char('(') || e.at(k) == QLatin1Char('['));
            const QString name = parts.isEmpty() ? QString() : parts.last();
            if (call && !inType && !(parts.size() == 1 && isExpressionWord(name))) {
                int arguments = 0;
                const QString inside = bracketed(e, k, &arguments);
                const bool ours = parts.size() == 1 || (parts.size() == 2 && parts.first() == QLatin1String("pg_catalog"));
                if (name == QLatin1String("trim") && parts.size() == 1) {
                    // TRIM(BOTH FROM x) and TRIM(BOTH ' ' FROM x) trim blanks;
                    // TRIM(BOTH 'set' FROM x) a set.
                    static const QRegularExpression blanks(
                        QStringLiteral("^\\s*(both|leading|trailing)\\s+('( {1,%1})'(::text)?\\s+)?from\\b")
                            .arg(kMaxTrimSet),
                        QRegularExpression::CaseInsensitiveOption);
                    if (!blanks.match(inside).hasMatch())
                        return refused(Reason::Call, QStringLiteral("trim"));
                } else if (!ours || e.at(k) == QLatin1Char('[') || !isServerFunction(name)) {
                    return refused(Reason::Call, parts.join(QLatin1Char('.')));
                } else if ((name == QLatin1String("btrim") || name == QLatin1String("ltrim") ||
                            name == QLatin1String("rtrim")) &&
                           arguments > 1 && !isBlankSet(inside)) {
                    return refused(Reason::Call, name);
                }
            }
            if (!call)
                inType = inType && !parts.isEmpty();
            else
                inType = false;
            i = j - 1;
            continue;
        }
        if (c == QLatin1Char('~') || c == QLatin1Char('!')) {
            int j = i;
            while (j < n && (e.at(j) == QLatin1Char('~') || e.at(j) == QLatin1Char('!') || e.at(j) == QLatin1Char('*')))
                ++j;
            const QString op = e.mid(i, j - i);
            if (isMatchOperator(op)) {
                while (j < n && e.at(j).isSpace())
                    ++j;
                // A pattern with an ESCAPE: its own call, of the pattern and
                // one character; the call's name is passed over.
                static const QRegularExpression escaped(QStringLiteral("^(?:pg_catalog\\.)?like_escape\\s*\\("));
                const QRegularExpressionMatch call = escaped.match(QStringView(e).mid(j));
                bool fits = false;
                if (call.hasMatch()) {
                    const int open = j + int(call.capturedLength()) - 1;
                    int arguments = 0;
                    const QString inside = bracketed(e, open, &arguments);
                    static const QRegularExpression oneCharacter(QStringLiteral(",\\s*'([^']|'')'(::text)?\\s*$"));
                    const QRegularExpressionMatch escape = oneCharacter.match(inside);
                    fits = arguments == 2 && escape.hasMatch() &&
                           fitsPattern(inside.left(escape.capturedStart()).trimmed(), 0);
                    j = open;
                } else {
                    fits = fitsPattern(e, j);
                }
                if (!fits)
                    return refused(Reason::Pattern, QString::number(kMaxServerPatternBytes));
            }
            i = j - 1;
            inType = false;
            continue;
        }
        if (!c.isSpace() && c != QLatin1Char('(') && c != QLatin1Char(')'))
            inType = false;
    }
    return {};
}

// Every expression of the plan, at any depth: its columns, conditions, sort
// and group keys, the calls of function scans and sub-plans.
bool judgePlanExpressions(const QJsonValue& v, Refusal* error)
{
    static const QSet<QString> names = {
        QStringLiteral("Node Type"),      QStringLiteral("Relation Name"), QStringLiteral("Schema"),
        QStringLiteral("Alias"),          QStringLiteral("Index Name"),    QStringLiteral("Subplan Name"),
        QStringLiteral("CTE Name"),       QStringLiteral("Parent Relationship"), QStringLiteral("Strategy"),
        QStringLiteral("Partial Mode"),   QStringLiteral("Join Type"),     QStringLiteral("Scan Direction"),
        QStringLiteral("Function Name"),  QStringLiteral("Sort Method"),   QStringLiteral("Operation"),
        QStringLiteral("Command"),        QStringLiteral("Sort Space Type"),
    };
    if (v.isString()) {
        *error = judgePlanExpression(v.toString());
        return error->isNone();
    }
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            if (!judgePlanExpressions(e, error))
                return false;
        return true;
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!names.contains(it.key()) && !judgePlanExpressions(it.value(), error))
                return false;
    }
    return true;
}

}  // namespace Reports
