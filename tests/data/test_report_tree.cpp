// A report template's query judged on the server's grammar, without a
// server: the parts it may hold, the bounds of its tree, the text the server
// is sent, and the plan's expression judge that stands behind it.

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <pg_query.h>

#include "reportguard/plan/ReportPlanJudge.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/judge/ReportTree.h"
#include "reportguard/judge/ReportTreeForms.h"
#include "reportguard/judge/ReportTreeJudge.h"
#include "reportguard/judge/ReportTreeWrite.h"

using Reports::Grammar;
using Reports::Reason;

namespace {

// `expression` nested `levels` deep, each level naming the column "a" of the
// one below it: the planner would copy it into each place that names it.
QString nested(const QString& expression, int levels, const QString& start = QStringLiteral("SELECT 1 AS a"))
{
    QString q = start;
    for (int i = 0; i < levels; ++i)
        q = QStringLiteral("SELECT %1 AS a FROM (%2) d%3").arg(expression, q).arg(i);
    return q;
}

QString termsOf(const char* op, int n)
{
    QStringList terms(n, QStringLiteral("a"));
    return terms.join(QLatin1String(op));
}

// `n` copies of `term` joined by `op`, each copy's %1 the column.
QString times(const QString& term, const char* op, int n) { return QStringList(n, term).join(QLatin1String(op)); }

struct Judged {
    bool ok;
    Reports::Refusal why;
    Reports::JudgedQuery query;
};

Judged judge(const QString& sql, Grammar grammar = Grammar::PostgreSQL)
{
    Judged j;
    j.ok = Reports::judgeTree(sql, grammar, &j.query, &j.why);
    return j;
}

}  // namespace

TEST(ReportTree, WhatAReportWritesIsTakenOnBothGrammars)
{
    const char* taken[] = {
        "WITH s AS (SELECT billno, amount FROM tblPVDet) SELECT s.billno, sum(s.amount) FROM s GROUP BY s.billno",
        "SELECT trim(BOTH ' ' FROM p.partyname) AS party FROM tblPartyName p",
        "SELECT substring(v.party FROM 1 FOR 3), substr(v.party, 2), left(v.party, 4) FROM tblPV v",
        "SELECT CASE WHEN amt > 100 THEN 'big' ELSE 'small' END, coalesce(party, '-'), nullif(party, ''), "
        "greatest(1, 2), least(1, 2) FROM tblPV WHERE party IS NOT NULL AND amt BETWEEN 1 AND 9 "
        "AND cno IN ('1', '2') AND EXISTS (SELECT 1 FROM tblPVDet d WHERE d.pvauto = tblPV.chkAutokey)",
        "SELECT party FROM tblPV WHERE party LIKE ? OR party ILIKE 'A%' ORDER BY party DESC LIMIT 10 OFFSET 2",
        "SELECT v.party, row_number() OVER (PARTITION BY v.party ORDER BY v.vdate), rank() OVER w FROM tblPV v "
        "WINDOW w AS (ORDER BY v.vdate)",
        "SELECT party FROM tblPV UNION ALL SELECT party FROM tblRV",
        "SELECT count(*), count(DISTINCT party) FILTER (WHERE amt > 0) FROM tblPV",
        "SELECT a.party || ' / ' || b.billno FROM tblPV a LEFT JOIN tblPVDet b ON b.pvauto = a.chkAutokey",
        "SELECT * FROM (SELECT party FROM tblPV) x",
        // What an office writes: patterns joined from a value, an escape,
        // a row's neighbours.
        "SELECT party FROM tblPV WHERE party ILIKE '%' || ? || '%' AND party NOT ILIKE 'a!%%' ESCAPE '!'",
        "SELECT party FROM tblPV WHERE party ILIKE '%' || ? || '%' ESCAPE '!'",
        "SELECT party, lag(amt) OVER (ORDER BY vdate), lead(amt, 1, 0) OVER (ORDER BY vdate) FROM tblPV",
    };
    for (const char* sql : taken)
        for (const Grammar g : {Grammar::PostgreSQL, Grammar::SQLite}) {
            const Judged j = judge(QString::fromLatin1(sql), g);
            EXPECT_TRUE(j.ok) << sql << ": " << j.why.value.toStdString();
        }
    // The server's own casts and date, and SQLite's own functions, each on its engine.
    for (const char* sql : {"SELECT CAST(amt AS integer), amt::numeric(12,2), party::varchar(20), "
                            "vdate::date, '2024-01-31'::timestamp, (amt > 0)::boolean, cno::bigint, party::text "
                            "FROM tblPV WHERE vdate >= CURRENT_DATE - 30",
                            "SELECT to_char(vdate, 'dd-MM-yyyy'), date_trunc('month', vdate), "
                            "extract(year FROM vdate) FROM tblPV",
                            "SELECT initcap(party), age(vdate), lpad(cno, 10, '0'), rpad(party, 30) FROM tblPV "
                            "WHERE vdate > CURRENT_DATE - INTERVAL '30 days' OR vdate < '1 month'::interval + vdate"})
        EXPECT_TRUE(judge(QString::fromLatin1(sql)).ok) << sql;
    for (const char* sql : {"SELECT strftime('%Y-%m', vdate), julianday('now') - julianday(vdate), "
                            "CAST(amt AS REAL), ifnull(party, ''), iif(amt > 0, 1, 0) FROM tblPV",
                            "SELECT [party], `amt` FROM tblPV WHERE date(vdate) >= date('now', '-30 days')",
                            "SELECT CURRENT_TIMESTAMP, party FROM tblPV"})
        EXPECT_TRUE(judge(QString::fromLatin1(sql), Grammar::SQLite).ok) << sql;
}

TEST(ReportTree, EveryOtherPartCallCastAndBoundIsRefusedByName)
{
    const struct {
        QString sql;
        Reason reason;
        const char* value;
    } cases[] = {
        // The planner's copying: a doubling per level, in every notation.
        {nested(QStringLiteral("a + a"), 16), Reason::Nesting, "8"},
        {nested(QStringLiteral("a + a"), 24), Reason::Nesting, "8"},
        {nested(QStringLiteral("a * a"), 16), Reason::Nesting, "8"},
        {nested(QStringLiteral("CASE WHEN a > 0 THEN a ELSE a END"), 12), Reason::Nesting, "8"},
        {nested(termsOf(" + ", 8), 4), Reason::ExpressionSize, "1000"},
        {nested(QStringLiteral("greatest(%1)").arg(termsOf(", ", 8)), 4), Reason::ExpressionSize, "1000"},
        {nested(QStringLiteral("coalesce(%1)").arg(termsOf(", ", 8)), 4), Reason::ExpressionSize, "1000"},
        {nested(QStringLiteral("CASE WHEN a > 0 THEN a WHEN a < 0 THEN a ELSE a END"), 5), Reason::ExpressionSize,
         "1000"},
        {QStringLiteral("SELECT %1 FROM (%2) w").arg(QStringList(40, QStringLiteral("w.a")).join(QLatin1String(", ")),
                                                     nested(QStringLiteral("a = a AND a = a"), 4)),
         Reason::QuerySize, "20000"},
        {nested(QStringLiteral("a || a"), 7, QStringLiteral("SELECT 'x' AS a")), Reason::Growth, "64"},
        {nested(QStringLiteral("concat(a, a, a, a, a)"), 3, QStringLiteral("SELECT 'x' AS a")), Reason::Growth, "64"},
        {nested(QStringLiteral("path + path"), 6, QStringLiteral("SELECT '((0,0),(1,1))'::path AS a")), Reason::Cast,
         "path"},
        {QStringLiteral("SELECT to_tsquery('a') && to_tsquery('b')"), Reason::Operator, "&&"},
        {QStringLiteral("SELECT a <-> a FROM (SELECT 1 AS a) x"), Reason::Operator, "<->"},
        {QStringLiteral("SELECT party FROM tblPV WHERE party ~ 'A'"), Reason::Operator, "~"},
        // Casts that make or read what a report has no need of.
        {QStringLiteral("SELECT 1::bit(83886080)"), Reason::Cast, "bit(83886080)"},
        {QStringLiteral("SELECT 'x'::char(10485760)"), Reason::Cast, "char(10485760)"},
        {QStringLiteral("SELECT party::varchar(10485760) FROM tblPV"), Reason::Cast, "varchar(10485760)"},
        {QStringLiteral("SELECT '<a/>'::xml"), Reason::Cast, "xml"},
        {QStringLiteral("SELECT party::tsvector FROM tblPV"), Reason::Cast, "tsvector"},
        {QStringLiteral("SELECT 1::money"), Reason::Cast, "money"},
        // A type as the server resolves it: a quoted name keeps its capitals.
        {QStringLiteral("SELECT CAST(party AS \"NUMERIC\") FROM tblPV"), Reason::UnknownType, "NUMERIC"},
        {QStringLiteral("SELECT party::\"Text\" FROM tblPV"), Reason::UnknownType, "Text"},
        {QStringLiteral("SELECT party::public.numeric FROM tblPV"), Reason::Cast, "public.numeric"},
        {QStringLiteral("SELECT party::\"integer\" FROM tblPV"), Reason::Cast, "integer"},
        {QStringLiteral("SELECT CAST('tbllogin' AS regclass)"), Reason::Cast, "regclass"},
        {QStringLiteral("SELECT ((n)::oid)::regrole::text FROM (SELECT 10 AS n) x"), Reason::Cast, "regrole"},
        {QStringLiteral("SELECT 'x'::regrole"), Reason::Cast, "regrole"},
        {QStringLiteral("SELECT B'1010'"), Reason::Cast, "bit"},
        // What the server knows of itself.
        {QStringLiteral("SELECT session_user"), Reason::ValueFunction, "session_user"},
        {QStringLiteral("SELECT current_user"), Reason::ValueFunction, "current_user"},
        {QStringLiteral("SELECT current_catalog"), Reason::ValueFunction, "current_catalog"},
        {QStringLiteral("SELECT current_schema"), Reason::ValueFunction, "current_schema"},
        {QStringLiteral("SELECT CURRENT_TIMESTAMP::text"), Reason::ValueFunction, "current_timestamp"},
        {QStringLiteral("SELECT current_schema()"), Reason::Call, "current_schema"},
        // Calls by name and by the form of their arguments.
        {QStringLiteral("SELECT substring(party, party) FROM tblPV"), Reason::CallForm, "substring"},
        {QStringLiteral("SELECT substring(party FROM '%#\"A#\"%' FOR '#') FROM tblPV"), Reason::CallForm, "substring"},
        {QStringLiteral("SELECT substring(party FROM 1 FOR length(party) - cno) FROM tblPV"), Reason::CallForm,
         "substring"},
        {QStringLiteral("SELECT trim(BOTH party FROM party) FROM tblPV"), Reason::CallForm, "trim"},
        {QStringLiteral("SELECT ltrim(party, 'AL') FROM tblPV"), Reason::CallForm, "ltrim"},
        {QStringLiteral("SELECT btrim(party, '                  ') FROM tblPV"), Reason::CallForm, "trim"},
        {QStringLiteral("SELECT to_char(amount, party) FROM tblPV"), Reason::CallForm, "to_char"},
        {QStringLiteral("SELECT position('A' IN party) FROM tblPV"), Reason::Call, "position"},
        {QStringLiteral("SELECT pg_catalog.pg_sleep(1)"), Reason::Call, "pg_sleep"},
        {QStringLiteral("SELECT public.upper(party) FROM tblPV"), Reason::Call, "public.upper"},
        {QStringLiteral("SELECT ('port'::text).current_setting"), Reason::Call, "current_setting"},
        {QStringLiteral("SELECT ARRAY[party] FROM tblPV"), Reason::Call, "array"},
        {QStringLiteral("SELECT ARRAY(SELECT party FROM tblPV)"), Reason::Call, "array"},
        {QStringLiteral("SELECT ROW(party, party) FROM tblPV"), Reason::Call, "row"},
        {QStringLiteral("SELECT string_agg(party, ',') FROM tblPV"), Reason::Call, "string_agg"},
        {QStringLiteral("SELECT (x.*)::text FROM tblPV x"), Reason::WholeRow, ""},
        {QStringLiteral("SELECT x FROM tblPV x"), Reason::WholeRow, ""},
        {QStringLiteral("SELECT party FROM tblPV WHERE party LIKE '%' || party || '%'"), Reason::Pattern, "200"},
        {QStringLiteral("SELECT party FROM tblPV WHERE party LIKE '%s' ESCAPE party"), Reason::Pattern, "200"},
        {QStringLiteral("SELECT party FROM tblPV WHERE party LIKE '%' || ? || upper(?)"), Reason::Pattern, "200"},
        {QStringLiteral("SELECT party FROM tblPV WHERE party LIKE '%1' || ? || '%1'").arg(QString(101, QLatin1Char('a'))),
         Reason::Pattern, "200"},
        // Padding to a width not written out, or past a quoted text's.
        {QStringLiteral("SELECT lpad(party, cno) FROM tblPV"), Reason::CallForm, "lpad"},
        {QStringLiteral("SELECT rpad(party, 1001) FROM tblPV"), Reason::CallForm, "rpad"},
        {QStringLiteral("SELECT lpad(party, 10, party) FROM tblPV"), Reason::CallForm, "lpad"},
        {QStringLiteral("SELECT party::interval FROM tblPV"), Reason::Cast, "interval"},
        // How many tables the planner weighs: in one FROM, and in all.
        {QStringLiteral("SELECT 1 FROM %1").arg(QStringList(11, QStringLiteral("tblPV")).join(", ")),
         Reason::FromTables, "10"},
        {QStringLiteral("SELECT 1 FROM tblPV a JOIN (SELECT 1 FROM tblPV) b ON true JOIN tblRV c ON true, %1")
             .arg(QStringList(8, QStringLiteral("tblPV")).join(", ")),
         Reason::FromTables, "10"},
        {QStringList(4, QStringLiteral("SELECT 1 FROM %1").arg(QStringList(8, QStringLiteral("tblPV")).join(", ")))
             .join(QLatin1String(" UNION ALL ")),
         Reason::AllTables, "30"},
        // A WITH part's tables count once, where it is planned, and each
        // place that reads it as one table.
        {QStringLiteral("WITH w AS (SELECT 1 AS a FROM %1), v AS (SELECT 1 AS a FROM %1), u AS (SELECT 1 AS a FROM %1) "
                        "SELECT 1 FROM w, v, u, w x, v y, u z, w t")
             .arg(QStringList(8, QStringLiteral("tblPV")).join(", ")),
         Reason::AllTables, "30"},
        // What would make the tree deep or long, counted on the text first.
        {QStringLiteral("SELECT %1").arg(termsOf(" + ", 302)), Reason::Chain, "300"},
        {QStringLiteral("SELECT 1 FROM tblPV WHERE %1").arg(QStringList(160, QStringLiteral("a = 1")).join(" AND ")),
         Reason::Chain, "300"},
        {QStringLiteral("SELECT %1").arg(QStringLiteral("(").repeated(101) + QStringLiteral("1") +
                                         QStringLiteral(")").repeated(101)),
         Reason::Depth, "100"},
        {QStringLiteral("SELECT %1 AS a").arg(QStringLiteral("CASE WHEN a > 0 THEN ").repeated(101) + QStringLiteral("1") +
                                              QStringLiteral(" END").repeated(101)),
         Reason::Depth, "100"},
        {QStringLiteral("SELECT %1").arg(QStringLiteral("(a + a + a + ").repeated(80) + QStringLiteral("1") +
                                         QStringLiteral(")").repeated(80)),
         Reason::Chain, "300"},
        {QStringLiteral("SELECT a%1 AS a").arg(QStringLiteral("::text").repeated(301)), Reason::Chain, "300"},
        {QStringList(302, QStringLiteral("SELECT 1")).join(QLatin1String(" UNION ")), Reason::Chain, "300"},
        {QStringLiteral("SELECT 1 FROM tblPV%1").arg(QStringLiteral(" JOIN tblPV ON true").repeated(301)),
         Reason::Chain, "300"},
        {QStringLiteral("SELECT 1 FROM tblPV WHERE cno IN (%1)").arg(termsOf(", ", 1001)), Reason::ListItems, "1000"},
        {QStringLiteral("SELECT %1").arg(QStringList(30, QStringLiteral("greatest(%1)").arg(termsOf(", ", 400)))
                                             .join(", ")),
         Reason::Tokens, "20000"},
        // Statements, clauses and tables.
        {QStringLiteral("SELECT party FROM tblPV FOR UPDATE"), Reason::Part, "FOR UPDATE or FOR SHARE"},
        {QStringLiteral("SELECT party INTO x FROM tblPV"), Reason::Part, "INTO"},
        {QStringLiteral("VALUES (1)"), Reason::Part, "VALUES"},
        {QStringLiteral("SELECT * FROM generate_series(1, 3)"), Reason::Part, "a function in FROM"},
        {QStringLiteral("SELECT party FROM tblPV, LATERAL (SELECT 1) x"), Reason::Part, "LATERAL"},
        {QStringLiteral("SELECT party FROM tblPV GROUP BY ROLLUP (party)"), Reason::Part, "GROUPING SETS"},
        {QStringLiteral("SELECT party COLLATE \"C\" FROM tblPV"), Reason::Part, "COLLATE"},
        {QStringLiteral("SELECT party FROM tblPV LIMIT (SELECT 1)"), Reason::Part, "LIMIT"},
        {QStringLiteral("WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t) SELECT n FROM t"),
         Reason::Recursive, ""},
        // Without RECURSIVE the part does not see itself: its "t" is a table.
        {QStringLiteral("WITH t(s) AS (SELECT 'x' UNION ALL SELECT s || s FROM t) SELECT s FROM t"), Reason::Table,
         "t"},
        {QStringLiteral("SELECT 1; SELECT 2"), Reason::SecondStatement, ""},
        {QStringLiteral("DELETE FROM tblPV"), Reason::NotSelect, ""},
        {QStringLiteral("WITH x AS (DELETE FROM tblPV RETURNING *) SELECT * FROM x"), Reason::NotSelect, ""},
        {QStringLiteral("EXPLAIN SELECT 1"), Reason::NotSelect, ""},
        {QStringLiteral("SELECT nosuch FROM tblLogin"), Reason::Table, "tblLogin"},
        {QStringLiteral("SELECT party FROM public.tblPV"), Reason::Table, "public.tblPV"},
        {QStringLiteral("SELECT party FROM db.public.tblPV"), Reason::Table, "db.public.tblPV"},
        {QStringLiteral("SELECT rolpassword FROM pg_authid"), Reason::Table, "pg_authid"},
        {QStringLiteral("SELECT public.tblpv.party FROM tblPV"), Reason::Table, "public.tblpv"},
        {QStringLiteral("SELECT party FROM (WITH x AS (SELECT username1 AS party FROM tblLogin) SELECT party FROM x) y"),
         Reason::Table, "tblLogin"},
        {QStringLiteral("SELECT '%1'").arg(QString(1001, QLatin1Char('x'))), Reason::LongText, "1000"},
        // A format grows a value by the widest its pattern writes: a Julian day is ten digits.
        {QStringLiteral("SELECT %1 FROM tblPV").arg(QStringList(7, QStringLiteral("to_char(vdate, 'J')")).join(" || ")),
         Reason::Growth, "64"},
        // A number by its value: its places either side of the point.
        {QStringLiteral("SELECT 1%1.5").arg(QString(1001, QLatin1Char('0'))), Reason::Number, "1000000"},
        {QStringLiteral("SELECT 1e65000-1"), Reason::Number, "1e65000"},
        {QStringLiteral("SELECT 1e30"), Reason::Number, "1e30"},
        {QStringLiteral("SELECT 0.%1").arg(QString(30, QLatin1Char('0')) + QLatin1Char('1')), Reason::Number, "0.000"},
        {QStringLiteral("SELECT CAST('9e130000' AS numeric)"), Reason::Number, "9e130000"},
        {QStringLiteral("SELECT amt * '1e65000' FROM tblPV"), Reason::Number, "1e65000"},
        {QStringLiteral("SELECT FROM WHERE"), Reason::Syntax, "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.left(120).toStdString());
        const Judged j = judge(c.sql);
        EXPECT_FALSE(j.ok);
        EXPECT_EQ(j.why.reason, c.reason) << j.why.value.toStdString();
        EXPECT_TRUE(j.why.value.contains(QLatin1String(c.value))) << j.why.value.toStdString();
    }
    // The same bounds on SQLite where the grammar reads the template; what
    // it cannot read is left to SQLite's authorizer and limits.
    for (const auto& [sql, reason] : {std::pair{nested(QStringLiteral("a + a"), 16), Reason::Nesting},
                                      std::pair{nested(termsOf(" + ", 8), 4), Reason::ExpressionSize},
                                      std::pair{QStringLiteral("SELECT nosuch FROM tblLogin"), Reason::Table},
                                      std::pair{QStringLiteral("SELECT `nosuch` FROM [tblLogin]"), Reason::Table},
                                      std::pair{QStringLiteral("SELECT sql FROM sqlite_master"), Reason::Table},
                                      std::pair{QStringLiteral("SELECT party FROM main.tblPV"), Reason::Table},
                                      std::pair{QStringLiteral("SELECT readfile('/etc/passwd')"), Reason::Call},
                                      std::pair{QStringLiteral("SELECT %1 FROM tblPV").arg(QStringList(6, QStringLiteral("strftime('%J', vdate)")).join(" || ")),
                                                Reason::Growth}}) {
        const Judged j = judge(sql, Grammar::SQLite);
        EXPECT_FALSE(j.ok) << sql.left(80).toStdString();
        EXPECT_EQ(j.why.reason, reason) << sql.left(80).toStdString();
    }
    // What the grammar cannot read would go unmeasured (SQLite copies a
    // derived column into each place that names it as it prepares): refused
    // with the grammar's words; SQLite's "==" the grammar reads as an
    // operator of its own, refused by name.
    for (const auto& [sql, reason] : {std::pair{"SELECT party FROM tblPV WHERE party GLOB 'A*'", Reason::Unread},
                                      std::pair{"SELECT a FROM (SELECT a + a AS a FROM (SELECT 1 AS a))", Reason::Unread},
                                      std::pair{"SELECT party FROM tblPV WHERE cno == 1", Reason::Operator}}) {
        const Judged lite = judge(QString::fromLatin1(sql), Grammar::SQLite);
        EXPECT_FALSE(lite.ok) << sql;
        EXPECT_EQ(lite.why.reason, reason) << sql;
        EXPECT_FALSE(lite.why.value.isEmpty()) << sql;
    }
}

// The bounds before the parser are counted on the tokens of the grammar's
// own scanner over the text its parser is given: a chain hidden behind a
// character the two dialects read apart is counted, and what SQLite would
// read otherwise than the grammar reads it is refused.
TEST(ReportTree, ACharacterTheDialectsReadApartIsReadAsTheGrammarReadsIt)
{
    const QString chain = QStringList(5001, QStringLiteral("1")).join(QLatin1String("+"));
    const struct {
        QString sql;
        Grammar grammar;
        Reason reason;
    } cases[] = {
        {QStringLiteral("SELECT p.chkAutokey AS party, 0 ` %1 ` 0 AS v FROM tblPV p").arg(chain), Grammar::PostgreSQL,
         Reason::Chain},
        {QStringLiteral("SELECT [a\"] + %1 + [b\"] AS v FROM tblPV").arg(chain), Grammar::SQLite, Reason::Chain},
        {QStringLiteral("SELECT `a\"` + %1 + `b\"` AS v FROM tblPV").arg(chain), Grammar::SQLite, Reason::Chain},
        {QStringLiteral("SELECT 1 -- it's\n + %1 AS v -- it's").arg(chain), Grammar::SQLite, Reason::Chain},
        {QStringLiteral("SELECT 1 /* /* */ + %1 AS v /* */").arg(chain), Grammar::SQLite, Reason::Chain},
        {QStringLiteral("SELECT 1 AS \"a''\", 'b\"' + %1 AS v").arg(chain), Grammar::PostgreSQL, Reason::Chain},
        {QStringLiteral("SELECT E'\\'' AS a"), Grammar::SQLite, Reason::QuotingDiffers},
        {QStringLiteral("SELECT $$x$$ AS a"), Grammar::SQLite, Reason::QuotingDiffers},
        {QStringLiteral("SELECT $t$ ' $t$ AS a"), Grammar::SQLite, Reason::QuotingDiffers},
        {QStringLiteral("SELECT U&'\\0041' AS a"), Grammar::SQLite, Reason::QuotingDiffers},
        {QStringLiteral("SELECT X'41' AS a"), Grammar::SQLite, Reason::QuotingDiffers},
        {QStringLiteral("SELECT 'a'\n'b' AS a"), Grammar::SQLite, Reason::QuotingDiffers},
        {QStringLiteral("SELECT ?1 AS a"), Grammar::SQLite, Reason::UnnamedPlaceholder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.left(80).toStdString());
        const Judged j = judge(c.sql, c.grammar);
        EXPECT_FALSE(j.ok);
        EXPECT_EQ(j.why.reason, c.reason) << j.why.value.toStdString();
    }
    // Each dialect's own quotes and comments, read as it reads them.
    Judged j = judge(QStringLiteral("SELECT `party` AS \"x$$\", [cno] AS `pa``rty` FROM tblPV -- it's\n"
                                    "WHERE party <> 'a''b' /* it's */ AND cno = ?"),
                     Grammar::SQLite);
    EXPECT_TRUE(j.ok && j.query.judged) << j.why.value.toStdString();
    EXPECT_EQ(j.query.values, QList<int>{0});
    j = judge(QStringLiteral("SELECT $$it's$$ AS a, E'\\'' AS b, U&'\\0041' AS c, $t$?$t$ AS d, x$$ "
                             "FROM (SELECT 1 AS x$$) t /* /* ? */ ' */ WHERE x$$ = ? -- ?"));
    ASSERT_TRUE(j.ok) << j.why.value.toStdString();
    EXPECT_EQ(j.query.values, QList<int>{0});
}

// A pattern joined from values is bounded when its values are known: the
// tree tells which values and how many bytes of quoted text it holds.
TEST(ReportTree, APatternJoinedFromValuesTellsItsParts)
{
    for (const Grammar g : {Grammar::PostgreSQL, Grammar::SQLite}) {
        const Judged j = judge(
            QStringLiteral("SELECT party FROM tblPV WHERE cno = ? AND party LIKE '%' || ? || '-' || ? AND party LIKE ?"), g);
        ASSERT_TRUE(j.ok) << j.why.value.toStdString();
        ASSERT_EQ(j.query.patterns.size(), 2);
        EXPECT_EQ(j.query.patterns.at(0).values, (QList<int>{1, 2}));
        EXPECT_EQ(j.query.patterns.at(0).bytes, 2);
        EXPECT_EQ(j.query.patterns.at(1).values, QList<int>{3});
    }
}

// The grammar folds unquoted names to lower case; a refusal names the table
// as the query spells it, quoted or not, dotted or not, on either grammar.
TEST(ReportTree, ARefusedTableIsNamedAsTheQuerySpellsIt)
{
    const struct {
        const char* sql;
        Grammar grammar;
        const char* table;
    } cases[] = {
        {"SELECT nosuch FROM tblLogin", Grammar::PostgreSQL, "tblLogin"},
        {"SELECT party FROM \"tbllogin\"", Grammar::PostgreSQL, "tbllogin"},
        {"SELECT 'TBLLOGIN' AS a FROM TblLogin", Grammar::PostgreSQL, "TblLogin"},
        {"SELECT TBLPV.party FROM Public . tblPV", Grammar::PostgreSQL, "Public.tblPV"},
        {"SELECT l.Username1 FROM tblPV v JOIN TBLLOGIN l ON l.Username1 = v.party", Grammar::PostgreSQL, "TBLLOGIN"},
        {"SELECT nosuch FROM tblLogin", Grammar::SQLite, "tblLogin"},
        {"SELECT party FROM Main.[tblPV]", Grammar::SQLite, "Main.tblPV"},
    };
    for (const auto& c : cases) {
        const Judged j = judge(QString::fromLatin1(c.sql), c.grammar);
        EXPECT_FALSE(j.ok) << c.sql;
        EXPECT_EQ(j.why.reason, Reason::Table) << c.sql;
        EXPECT_EQ(j.why.value, QLatin1String(c.table)) << c.sql;
    }
}

// The server is sent the text of the judged tree, its values in the order
// that text takes them; SQLite its own text.
TEST(ReportTree, TheServerRunsTheTextOfTheJudgedTree)
{
    Judged j = judge(QStringLiteral("select party  FROM tblPV -- a note\n WHERE cno = ? OFFSET ? LIMIT ?"));
    ASSERT_TRUE(j.ok);
    EXPECT_EQ(j.query.text, QStringLiteral("SELECT party FROM tblpv WHERE cno = ? LIMIT ? OFFSET ?"));
    EXPECT_EQ(j.query.values, (QList<int>{0, 2, 1}));
    j = judge(QStringLiteral("SELECT 'it''s ?' AS \"a?\" FROM tblPV WHERE cno = ?"));
    ASSERT_TRUE(j.ok);
    EXPECT_EQ(j.query.text, QStringLiteral("SELECT 'it''s ?' AS \"a?\" FROM tblpv WHERE cno = ?"));
    EXPECT_EQ(j.query.values, QList<int>{0});
    // Each cast to numeric without places, however spelled, bounded in the
    // tree through the reading's domain, its value written once; one with
    // places as written.
    for (const char* type : {"numeric", "\"numeric\"", "pg_catalog.\"numeric\"", "DECIMAL", "dec", "\"pg_catalog\".numeric"}) {
        j = judge(QStringLiteral("SELECT CAST(party AS %1) AS n, ?::%1 * 2 AS m, amt::numeric(12,2) FROM tblPV")
                      .arg(QLatin1String(type)));
        ASSERT_TRUE(j.ok) << type;
        EXPECT_EQ(j.query.text.toStdString(),
                  "SELECT party::pg_temp.quillet_number::numeric AS n, ?::pg_temp.quillet_number::numeric * 2 AS m, "
                  "amt::numeric(12, 2) FROM tblpv")
            << type;
        EXPECT_EQ(j.query.values, QList<int>{0}) << type;
    }
    // A cast of a cast: each bounded over the one within.
    j = judge(QStringLiteral("SELECT CAST(CAST(party AS varchar) AS \"numeric\")::numeric FROM tblPV"));
    ASSERT_TRUE(j.ok);
    EXPECT_EQ(j.query.text.toStdString(),
              "SELECT party::varchar::pg_temp.quillet_number::numeric::pg_temp.quillet_number::numeric FROM tblpv");
    j = judge(QStringLiteral("SELECT [party] FROM tblPV WHERE cno = ? AND ? = 1"), Grammar::SQLite);
    ASSERT_TRUE(j.ok && j.query.judged);
    EXPECT_EQ(j.query.text, QStringLiteral("SELECT [party] FROM tblPV WHERE cno = ? AND ? = 1"));
    EXPECT_EQ(j.query.values, (QList<int>{0, 1}));
}

// Every operand in every place of an operator, test, cast or comparison
// with a list or subquery: the text written for the server reads back to
// the template's own tree (the parser library's writer alone leaves out the
// brackets of "(a < b) IN (c)", "(NOT a)::int", "a = (b IS TRUE)" and their
// like, and the server reads those otherwise).
TEST(ReportTree, TheTextWrittenForTheServerReadsAsTheTemplateInEveryPlace)
{
    const char* places[] = {
        "X = y", "y = X", "y < X", "y + X", "y * X", "y ^ X", "y || X", "- X", "NOT X", "X AND y", "y OR X",
        "X IN (y)", "y IN (X, z)", "X NOT IN (y, z)", "X LIKE y", "y LIKE X", "y NOT ILIKE X ESCAPE z",
        "y LIKE z ESCAPE X", "X SIMILAR TO y", "X BETWEEN y AND z", "y BETWEEN X AND z", "y NOT BETWEEN z AND X",
        "y BETWEEN SYMMETRIC X AND z", "X IS NULL", "X IS NOT TRUE", "X IS DISTINCT FROM y",
        "y IS NOT DISTINCT FROM X", "X = ANY(y)", "X IN (SELECT 1)", "X < ALL(SELECT 1)", "X::int",
        "CAST(X AS numeric)", "X COLLATE \"C\"", "X AT TIME ZONE y", "y AT TIME ZONE X", "(X).f", "X[1]",
        "CASE X WHEN y THEN X END", "coalesce(X, y)", "sum(X) FILTER (WHERE X)",
    };
    const char* operands[] = {
        "a = b", "a <> b", "a + b", "a * b", "a ^ b", "a || b", "- a", "NOT a", "a AND b", "a OR b", "a IN (b)",
        "a NOT IN (b, c)", "a LIKE b", "a NOT ILIKE b ESCAPE c", "a BETWEEN b AND c",
        "a NOT BETWEEN SYMMETRIC b AND c", "a IS NULL", "a IS NOT NULL", "a IS TRUE", "a IS NOT UNKNOWN",
        "a IS DISTINCT FROM b", "a IS NOT DISTINCT FROM b", "a = ANY(b)", "a IN (SELECT 1)",
        "a NOT IN (SELECT 1)", "a::int", "CAST(a AS numeric)", "a COLLATE \"C\"", "a AT TIME ZONE b", "-1",
        "1", "'x'", "$1", "CURRENT_DATE", "CASE WHEN a THEN b END", "(SELECT 1)", "EXISTS (SELECT 1)",
    };
    int written = 0;
    for (const char* place : places)
        for (const char* operand : operands) {
            const QString sql = QStringLiteral("SELECT %1 FROM t")
                                    .arg(QString::fromLatin1(place).replace(QLatin1Char('X'),
                                                                            QStringLiteral("(%1)").arg(QLatin1String(operand))));
            SCOPED_TRACE(sql.toStdString());
            const QByteArray utf8 = sql.toUtf8();
            PgQueryParseResult parsed = pg_query_parse(utf8.constData());
            const QJsonDocument tree = QJsonDocument::fromJson(QByteArray(parsed.error ? "" : parsed.parse_tree));
            const bool readable = !parsed.error;
            pg_query_free_parse_result(parsed);
            if (!readable)
                continue;  // a form the grammar has not for this operand
            QString sent;
            QString error;
            ASSERT_TRUE(Reports::tree::boundedNumbers(sql, &sent, &error)) << error.toStdString();
            EXPECT_TRUE(Reports::tree::readsAsJudged(tree, sent)) << sent.toStdString();
            ++written;
        }
    EXPECT_GT(written, 1300);
    // The templates that showed it, as they are sent.
    for (const auto& [sql, sent] :
         {std::pair{"SELECT ((cno > 5000) < (cno IS NULL)) IN (false) AS x FROM tblChequeDet",
                    "SELECT ((cno > 5000) < (cno IS NULL)) IN (false) AS x FROM tblchequedet"},
          std::pair{"SELECT (party = 'x') IN (false) AS x FROM tblChequeDet",
                    "SELECT (party = 'x') IN (false) AS x FROM tblchequedet"},
          std::pair{"SELECT (NOT party LIKE ?)::int AS x FROM tblChequeDet",
                    "SELECT (NOT party LIKE ?)::int AS x FROM tblchequedet"}}) {
        const Judged j = judge(QString::fromLatin1(sql));
        ASSERT_TRUE(j.ok) << sql << ": " << j.why.value.toStdString();
        EXPECT_EQ(j.query.text.toStdString(), sent);
    }
}

// The tree of the text sent is compared with the template's: where each
// node stands in either text and the bound's own casts aside, any other
// difference is one.
TEST(ReportTree, ATextSentThatReadsOtherwiseThanTheTemplateIsFound)
{
    const struct {
        const char* judged;
        const char* sent;
        bool same;
    } cases[] = {
        {"SELECT  (cno > 5000)  IN (false) FROM t", "SELECT (cno > 5000) IN (false) FROM t", true},
        {"SELECT (cno > 5000) IN (false) FROM t", "SELECT cno > 5000 IN (false) FROM t", false},
        {"SELECT (party = 'x') IN (false) FROM t", "SELECT party = 'x' IN (false) FROM t", false},
        {"SELECT a = (b IS TRUE) FROM t", "SELECT a = b IS TRUE FROM t", false},
        {"SELECT 1 FROM t WHERE a = $1", "SELECT 1 FROM t WHERE a = $2", false},
        {"SELECT 'a' FROM t", "SELECT 'b' FROM t", false},
        {"SELECT a AS x FROM t", "SELECT a FROM t", false},
        {"SELECT 1; SELECT 2", "SELECT 1", false},
        // The bound's own cast, over any spelling of numeric without places.
        {"SELECT CAST(amt AS decimal) FROM t", "SELECT amt::pg_temp.quillet_number::numeric FROM t", true},
        {"SELECT amt::\"numeric\" * 2 FROM t", "SELECT amt::pg_temp.quillet_number::pg_catalog.numeric * 2 FROM t",
         true},
        {"SELECT CAST(amt AS numeric) FROM t", "SELECT amt::numeric FROM t", false},
        {"SELECT CAST(amt AS numeric) FROM t", "SELECT amt::pg_temp.quillet_number::numeric(10, 2) FROM t", false},
        {"SELECT CAST(amt AS numeric) FROM t", "SELECT amt::public.quillet_number::numeric FROM t", false},
        {"SELECT CAST(amt AS numeric) FROM t", "SELECT (amt + 0)::pg_temp.quillet_number::numeric FROM t", false},
        {"SELECT amt::numeric(10, 2) FROM t", "SELECT amt::pg_temp.quillet_number::numeric(10, 2) FROM t", false},
        {"SELECT amt::int FROM t", "SELECT amt::pg_temp.quillet_number::numeric FROM t", false},
        {"SELECT amt FROM t", "SELECT amt FROM", false},
        // Every derived table, set operation and WITH part fenced, and
        // nothing else: a fence missing or one elsewhere is a difference.
        {"SELECT a FROM (SELECT a FROM t) x", "SELECT a FROM (SELECT a FROM t OFFSET 0) x", true},
        {"SELECT a FROM (SELECT a FROM t) x", "SELECT a FROM (SELECT a FROM t) x", false},
        {"SELECT a FROM (SELECT a FROM t) x", "SELECT a FROM (SELECT a FROM t OFFSET 1) x", false},
        {"SELECT a FROM (SELECT a FROM t) x", "SELECT a FROM (SELECT a FROM t LIMIT 5) x", false},
        {"SELECT a FROM (SELECT a FROM t LIMIT 5) x", "SELECT a FROM (SELECT a FROM t LIMIT 5) x", true},
        {"SELECT a FROM (SELECT a FROM t LIMIT 5) x", "SELECT a FROM (SELECT a FROM t LIMIT 5 OFFSET 0) x", false},
        {"SELECT a FROM t WHERE a IN (SELECT a FROM t)", "SELECT a FROM t WHERE a IN (SELECT a FROM t OFFSET 0)", false},
        {"SELECT a FROM t WHERE a IN (SELECT a FROM t UNION SELECT 1)",
         "SELECT a FROM t WHERE a IN (SELECT a FROM t UNION SELECT 1 OFFSET 0)", true},
        {"SELECT a FROM t WHERE a IN (SELECT a FROM t UNION SELECT 1)",
         "SELECT a FROM t WHERE a IN (SELECT a FROM t UNION SELECT 1)", false},
        {"SELECT a FROM t UNION ALL SELECT b FROM t UNION ALL SELECT c FROM t",
         "SELECT a FROM t UNION ALL SELECT b FROM t UNION ALL SELECT c FROM t OFFSET 0", true},
        {"SELECT a FROM t UNION ALL SELECT b FROM t UNION ALL SELECT c FROM t",
         "(SELECT a FROM t UNION ALL SELECT b FROM t OFFSET 0) UNION ALL SELECT c FROM t OFFSET 0", false},
        {"WITH w AS (SELECT a FROM t) SELECT a FROM w", "WITH w AS MATERIALIZED (SELECT a FROM t) SELECT a FROM w", true},
        {"WITH w AS NOT MATERIALIZED (SELECT a FROM t) SELECT a FROM w",
         "WITH w AS MATERIALIZED (SELECT a FROM t) SELECT a FROM w", true},
        {"WITH w AS (SELECT a FROM t) SELECT a FROM w", "WITH w AS (SELECT a FROM t) SELECT a FROM w", false},
        {"WITH w AS (SELECT a FROM t) SELECT a FROM w",
         "WITH w AS MATERIALIZED (SELECT a FROM t OFFSET 0) SELECT a FROM w", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        PgQueryParseResult parsed = pg_query_parse(c.judged);
        ASSERT_FALSE(parsed.error);
        const QJsonDocument tree = QJsonDocument::fromJson(QByteArray(parsed.parse_tree));
        pg_query_free_parse_result(parsed);
        EXPECT_EQ(Reports::tree::readsAsJudged(tree, QString::fromLatin1(c.sent)), c.same);
    }
}

// The second wall: the server's plan, judged expression by expression as the
// server deparses it.
TEST(ReportPlanJudge, CallsPatternsAndWholeRowsOfThePlan)
{
    const struct {
        const char* expression;
        Reason reason;
    } cases[] = {
        {"btrim((v.party)::text, ' '::text)", Reason::None},
        {"upper(btrim((v.party)::text)) || ' / '::text", Reason::None},
        {"((v.party)::text ~~ 'ALPHA%'::text)", Reason::None},
        {"((v.party)::text ~~ $1)", Reason::None},
        {"SUBSTRING(v.party FROM 1 FOR 5)", Reason::None},
        {"btrim((v.party)::text, (v.party)::text)", Reason::Call},
        {"ltrim((v.party)::text, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'::text)", Reason::Call},
        {"\"position\"((v.party)::text, 'A'::text)", Reason::Call},
        {"pg_catalog.set_config('a'::text, 'b'::text, false)", Reason::Call},
        {"((v.party)::text ~~ ((v.party)::text || '%'::text))", Reason::Pattern},
        // What the tree takes, the plan shows so: a FILTER, a pattern joined from values.
        {"count(*) FILTER (WHERE (d.amount > '100'::numeric))", Reason::None},
        {"((v.party)::text ~~* (('%'::text || $1) || '%'::text))", Reason::None},
        {"((v.party)::text ~~* (('%'::text || ($1)::text) || '%'::text))", Reason::None},
        {"((v.party)::text ~~* ('%'::text || (v.party)::text))", Reason::Pattern},
        {"((v.party)::text ~~* like_escape((('%'::text || $1) || '%'::text), '!'::text))", Reason::None},
        {"((v.party)::text ~~* like_escape((v.party)::text, '!'::text))", Reason::Pattern},
        {"((v.party)::text ~~* like_escape('%'::text, (v.party)::text))", Reason::Pattern},
        {"lpad((v.cno)::text, 10, '0'::text), initcap((v.party)::text), age((v.vdate)::timestamp)", Reason::None},
        {"(v.*)::text", Reason::WholeRow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reports::judgePlanExpression(QString::fromLatin1(c.expression)).reason, c.reason) << c.expression;
}

TEST(ReportRefusal, TheServersTextLosesTheStatementItQuotes)
{
    const QString told = Reports::withoutStatement(
        QStringLiteral("ERROR:  column \"nosuch\" does not exist\nLINE 1: PREPARE quillet_report_plan AS SELECT "
                       "nosuch FROM tblpv\n                                                  ^\n(42703)"));
    EXPECT_TRUE(told.contains(QLatin1String("column \"nosuch\" does not exist")));
    EXPECT_TRUE(told.contains(QLatin1String("(42703)")));
    EXPECT_FALSE(told.contains(QLatin1String("PREPARE")));
    EXPECT_FALSE(told.contains(QLatin1Char('^')));
}

// Casts to numeric nested in scalar subqueries, three levels of six: the
// text sent holds each value and each subquery once, within a small
// multiple of the template's own text.
TEST(ReportTree, ABoundedCastWritesItsValueOnce)
{
    QString value = QStringLiteral("amt");
    for (int level = 0; level < 3; ++level) {
        for (int cast = 0; cast < 6; ++cast)
            value = cast % 2 ? QStringLiteral("%1::numeric").arg(value) : QStringLiteral("CAST(%1 AS decimal)").arg(value);
        value = QStringLiteral("(SELECT %1 FROM tblChequeDet c%2 LIMIT 1)").arg(value).arg(level);
    }
    const QString sql = QStringLiteral("SELECT %1 AS amt").arg(value);
    const Judged j = judge(sql);
    ASSERT_TRUE(j.ok) << j.why.value.toStdString();
    EXPECT_LE(j.query.text.size(), Reports::kMaxSentGrowth * sql.size()) << j.query.text.size();
    EXPECT_EQ(j.query.text.count(QLatin1String("quillet_number")), 18);
    EXPECT_EQ(j.query.text.count(QLatin1String("tblchequedet")), 3);
    EXPECT_EQ(j.query.text.count(QLatin1String("amt")), 2);  // the value and the column's name
}

// A number's size is followed wherever it goes: through subqueries, WITH
// parts, derived tables, a UNION's sides and calls, with every operator that
// lengthens it; a number of more places than a computed number may have is
// refused naming how it is made. Floats and whole numbers keep their size.
TEST(ReportTree, AComputedNumberIsFollowedWhereverItGoes)
{
    // Eight WITH parts, each dividing the last's value (a scalar subquery),
    // with its products in many columns.
    QStringList parts = {QStringLiteral("w0 AS (SELECT CAST(amt AS numeric) AS v FROM tblChequeDet)")};
    for (int i = 1; i < 8; ++i)
        parts << QStringLiteral("w%1 AS (SELECT (SELECT v FROM w%2) / 1e29 / 7 AS v)").arg(i).arg(i - 1);
    QStringList products;
    for (int i = 0; i < 40; ++i)
        products << QStringLiteral("v * v * v AS p%1").arg(i);
    const QString withParts = QStringLiteral("WITH %1 SELECT %2 FROM w7").arg(parts.join(", "), products.join(", "));
    const struct {
        QString sql;
        QString made;  // empty: read
    } cases[] = {
        {withParts, QStringLiteral("/")},
        {QStringLiteral("SELECT 1.5 / 1e29 / 1e29 / 1e29 AS x"), QStringLiteral("/")},
        {QStringLiteral("SELECT (SELECT CAST(amt AS numeric) * CAST(amt AS numeric) * CAST(amt AS numeric) FROM tblChequeDet LIMIT 1) "
                        "* 12345678901.5 AS x"),
         QStringLiteral("*")},
        {QStringLiteral("SELECT d.v * d.v AS x FROM (SELECT 1.5 AS v UNION SELECT CAST(amt AS numeric) * amt::numeric "
                        "FROM tblChequeDet) d"),
         QStringLiteral("*")},
        {QStringLiteral("SELECT round(CAST(amt AS numeric) % 7 * CAST(amt AS numeric) * CAST(amt AS numeric) * CAST(amt AS numeric), 2) "
                        "AS x "
                        "FROM tblChequeDet"),
         QStringLiteral("*")},
        {QStringLiteral("SELECT avg(d.x) / 7 / 7 AS x FROM (SELECT CAST(amt AS numeric) AS x FROM tblChequeDet) d"),
         QStringLiteral("/")},
        {QStringLiteral("SELECT sum(CAST(amt AS numeric) * CAST(amt AS numeric) * CAST(amt AS numeric)) AS x FROM tblChequeDet"),
         QStringLiteral("sum")},
        {QStringLiteral("SELECT CAST(? AS numeric) * ? * ? * ? AS x"), QStringLiteral("*")},
        // A rounding to more places than its operand has gives the places
        // written: nine factors of 30 places are 270.
        {QStringLiteral("SELECT %1 AS x FROM tblPV").arg(times(QStringLiteral("round(CAST(cno AS numeric(10,0)), 30)"), " * ", 9)),
         QStringLiteral("*")},
        {QStringLiteral("SELECT %1 AS x FROM tblPV").arg(times(QStringLiteral("trunc(CAST(cno AS numeric(10,0)), 30)"), " * ", 9)),
         QStringLiteral("*")},
        {QStringLiteral("SELECT %1 AS x FROM tblPV").arg(times(QStringLiteral("round(chkAutokey, 30)"), " * ", 4)),
         QStringLiteral("*")},
        // What offices write.
        {QStringLiteral("SELECT round(sum(amt), 2) AS x, trunc(CAST(amt AS numeric(12,2)), 4) * 3 AS y, "
                        "round(CAST(amt AS numeric(12,2)), 30) AS z FROM tblChequeDet GROUP BY amt"),
         QString()},
        {QStringLiteral("SELECT round(CAST(amt AS numeric(12,2)) * 3 / 7, 2) AS x, sum(amt) / count(*) AS y, "
                        "round(avg(CAST(amt AS numeric(12,2))), 2) AS z FROM tblChequeDet"),
         QString()},
        {QStringLiteral("SELECT CAST(? AS numeric) * 2 AS x, CAST(amt AS numeric) / 3 AS y, "
                        "(SELECT max(cno) FROM tblPV) * 1.5 AS z FROM tblChequeDet"),
         QString()},
        {QStringLiteral("SELECT amount * amount * amount * amount / 3 / 3 / 3 / 3 AS x, cno * cno * 100 AS y, "
                        "avg(cno) * 100 AS z FROM tblPVDet, tblPV GROUP BY amount, cno"),
         QString()},
        // Averages, ratios and shares of exact amounts; a CASE gives its
        // results, whatever its operand.
        {QStringLiteral("SELECT sum(CAST(amt AS numeric)) / count(*) AS mean, avg(CAST(amt AS numeric)) AS average, "
                        "CAST(amt AS numeric) * 100 / CAST(amt AS numeric) AS pct FROM tblChequeDet GROUP BY amt"),
         QString()},
        {QStringLiteral("SELECT party, sum(CAST(amt AS numeric)) * 100 / (SELECT sum(CAST(amt AS numeric)) FROM "
                        "tblChequeDet) AS share, round(sum(CAST(amt AS numeric)) * 100 / sum(CAST(amt AS numeric)), 2) "
                        "AS rounded FROM tblChequeDet GROUP BY party"),
         QString()},
        {QStringLiteral("SELECT CASE CAST(amt AS numeric) WHEN 0 THEN 'none' ELSE 'some' END AS k, "
                        "sum(CASE upper(status) WHEN 'PAID' THEN CAST(amt AS numeric) ELSE 0 END) / count(*) AS paid, "
                        "CASE upper(status) WHEN 'PAID' THEN 1 ELSE 0 END * amt AS counted "
                        "FROM tblChequeDet GROUP BY 1"),
         QString()},
    };
    for (const Grammar grammar : {Grammar::PostgreSQL, Grammar::SQLite}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql.left(120).toStdString());
            const Judged j = judge(c.sql, grammar);
            EXPECT_EQ(j.ok, c.made.isEmpty()) << j.why.value.toStdString();
            if (!c.made.isEmpty()) {
                EXPECT_EQ(j.why.reason, Reason::NumberSize);
                EXPECT_EQ(j.why.value, c.made);
            }
        }
    }
}

namespace {

// `levels` derived tables, the innermost giving the column `name`, each
// level making it again of the one below (`expression` names it as %1).
QString named(const QString& expression, const QString& name, int levels)
{
    QString q = QStringLiteral("SELECT 1 AS %1").arg(name);
    for (int i = 0; i < levels; ++i)
        q = QStringLiteral("SELECT %1 FROM (%2) d%3").arg(expression.arg(name), q).arg(i);
    return q;
}

}  // namespace

// A column the server names itself is followed by that name, as one the
// query names: six levels of ten copies each, by every name the server
// gives, come to a million parts and are refused by their size.
TEST(ReportTree, AColumnIsFollowedByTheNameTheServerGivesIt)
{
    const struct {
        QString expression;  // %1: the column below, named so
        const char* name;
        Reason reason = Reason::ExpressionSize;
    } cases[] = {
        {times(QStringLiteral("%1"), " % ", 10), "\"?column?\""},
        {QStringLiteral("CASE WHEN %1 > 0 THEN %2 END").arg(QStringLiteral("%1"), times(QStringLiteral("%1"), " % ", 9)),
         "\"case\""},
        {QStringLiteral("coalesce(%1)").arg(times(QStringLiteral("%1"), ", ", 10)), "\"coalesce\""},
        {QStringLiteral("greatest(%1)").arg(times(QStringLiteral("%1"), ", ", 10)), "\"greatest\""},
        {QStringLiteral("least(%1)").arg(times(QStringLiteral("%1"), ", ", 10)), "\"least\""},
        {QStringLiteral("nullif(%1, 0)").arg(times(QStringLiteral("%1"), " % ", 10)), "\"nullif\""},
        {QStringLiteral("abs(%1)").arg(times(QStringLiteral("%1"), " % ", 10)), "abs"},
        {QStringLiteral("CAST(%1 AS integer)").arg(times(QStringLiteral("%1"), " % ", 10)), "int4"},
        {QStringLiteral("(%1)::numeric(20,2)").arg(times(QStringLiteral("%1"), " % ", 10)), "\"numeric\""},
    };
    for (const auto& c : cases) {
        const QString sql = named(c.expression, QLatin1String(c.name), 6);
        SCOPED_TRACE(sql.left(160).toStdString());
        const Judged j = judge(sql);
        EXPECT_FALSE(j.ok);
        EXPECT_EQ(j.why.reason, c.reason) << j.why.value.toStdString();
        // One level is an ordinary derived column.
        const Judged one = judge(named(c.expression, QLatin1String(c.name), 1));
        EXPECT_TRUE(one.ok) << one.why.value.toStdString();
    }
    // A scalar subquery in a derived column is planned once, in its level:
    // each level planned as written, the level above names its column.
    const Judged scalar = judge(named(QStringLiteral("(SELECT %1 AS v)").arg(times(QStringLiteral("%1"), " % ", 10)),
                                      QStringLiteral("v"), 6));
    EXPECT_TRUE(scalar.ok) << scalar.why.value.toStdString();
    // Joins: a USING column is both sides' (on a FULL JOIN the first not
    // NULL), under the join's name too; a join's name stands for its columns.
    for (const char* join : {"SELECT j.a % j.a % j.a % j.a % j.a % j.a % j.a % j.a % j.a % j.a AS a FROM (%1) l "
                             "FULL JOIN (SELECT 1 AS a) r USING (a) AS j",
                             "SELECT a % a % a % a % a % a % a % a % a % a AS a FROM (%1) l NATURAL JOIN (SELECT 1 AS a) r",
                             "SELECT j.a % j.a % j.a % j.a % j.a % j.a % j.a % j.a % j.a % j.a AS a FROM ((%1) l "
                             "JOIN tblPV p ON true) AS j"}) {
        QString sql = QStringLiteral("SELECT 1 AS a");
        for (int i = 0; i < 4; ++i)
            sql = QString::fromLatin1(join).arg(sql);
        const Judged j = judge(sql);
        EXPECT_FALSE(j.ok) << join;
        EXPECT_EQ(j.why.reason, Reason::ExpressionSize) << join;
    }
    // What the server names so is read by that name.
    const char* taken[] = {
        "SELECT d.\"?column?\", d.\"case\", d.party, d.\"coalesce\", d.\"greatest\", d.\"nullif\", d.amt, d.\"numeric\", "
        "d.int4, d.cno, d.m, d.\"exists\", d.\"count\", d.\"current_date\", d.btrim FROM (SELECT amt + 1, CASE WHEN amt > 0 "
        "THEN 1 END, CASE WHEN amt > 0 THEN 'x' ELSE party END, coalesce(party, ''), greatest(1, 2), nullif(cno, 0), "
        "CAST(amt AS numeric), CAST('1' AS numeric), CAST(1 + 1 AS integer), CAST(cno AS integer), (SELECT max(amount) AS m FROM tblPVDet), "
        "EXISTS (SELECT 1 FROM tblPVDet), (SELECT count(*) FROM tblPV), CURRENT_DATE, trim(party) FROM tblChequeDet) d "
        "ORDER BY 1",
        // As the server names them (read from the server itself).
        "SELECT d.\"case\", d.\"least\", d.\"extract\", d.\"substring\", d.\"varchar\", d.bool, d.\"interval\", "
        "d.\"timestamp\", d.lower, d.\"?column?\" FROM (SELECT CASE WHEN amt > 0 THEN '1' ELSE 'x'::text END, least(1, 2), "
        "extract(year FROM cdate), substring(party FROM 1 FOR 2), 'x'::varchar(3), (amt > 0)::boolean, "
        "INTERVAL '1 day', '2024-01-01'::timestamp, lower(party), party BETWEEN 'a' AND "
        "'b' FROM tblChequeDet GROUP BY amt, cdate, party) d",
        "SELECT j.cno, cno, a.party, b.party FROM tblPV a JOIN tblRV b USING (cno) AS j",
        "SELECT j.billno, j.party FROM (tblPV a JOIN tblPVDet b ON b.pvauto = a.chkAutokey) AS j",
        "SELECT v.party, (SELECT max(d.amount) FROM tblPVDet d WHERE d.pvauto = v.chkAutokey) AS most FROM tblPV v",
        "SELECT party AS p, sum(amt) AS s FROM tblChequeDet GROUP BY p ORDER BY s DESC, p",
        "SELECT x.total FROM (SELECT party, sum(amt) FROM tblChequeDet GROUP BY party) AS x(who, total)",
    };
    for (const char* sql : taken) {
        const Judged j = judge(QString::fromLatin1(sql));
        EXPECT_TRUE(j.ok) << sql << ": " << j.why.value.toStdString();
    }
}

// A name the judge cannot follow to a table's column or a column it
// measured is refused, saying which; nothing unknown is taken as small.
TEST(ReportTree, ANameThatCannotBeFollowedIsRefused)
{
    const struct {
        const char* sql;
        Grammar grammar;
        const char* name;
    } cases[] = {
        {"SELECT nosuch FROM tblPV", Grammar::PostgreSQL, "nosuch"},
        {"SELECT d.nosuch FROM (SELECT 1 AS a) d", Grammar::PostgreSQL, "d.nosuch"},
        {"SELECT x.party FROM tblPV v", Grammar::PostgreSQL, "x.party"},
        // The table's own name is hidden behind its alias.
        {"SELECT tblpv.party FROM tblPV v", Grammar::PostgreSQL, "tblpv.party"},
        // A quoted name keeps its capitals on the server.
        {"SELECT \"C5\" FROM (SELECT 1 AS c5) d", Grammar::PostgreSQL, "C5"},
        {"SELECT \"Party\" FROM tblPV", Grammar::PostgreSQL, "Party"},
        {"SELECT j.party FROM tblPV a JOIN tblRV b USING (cno) AS j", Grammar::PostgreSQL, "j.party"},
        {"SELECT 1 FROM tblPV a JOIN tblRV b USING (nosuch)", Grammar::PostgreSQL, "nosuch"},
        {"SELECT t.* FROM tblPV v", Grammar::PostgreSQL, "t.*"},
        // SQLite names a computed column by its text, which the tree does
        // not keep, and a name twice over apart: refused, not looked for
        // further out.
        {"SELECT \"amt * 2\" FROM (SELECT amt * 2 FROM tblChequeDet) d", Grammar::SQLite, "amt * 2"},
        {"SELECT (SELECT a FROM (SELECT 1 AS b, 2 AS b) i) AS v FROM (SELECT 3 AS a) o", Grammar::SQLite, "a"},
        {"SELECT nosuch FROM tblPV", Grammar::SQLite, "nosuch"},
    };
    for (const auto& c : cases) {
        const Judged j = judge(QString::fromLatin1(c.sql), c.grammar);
        EXPECT_FALSE(j.ok) << c.sql;
        EXPECT_EQ(j.why.reason, Reason::UnknownColumn) << c.sql << ": " << j.why.value.toStdString();
        EXPECT_EQ(j.why.value, QLatin1String(c.name)) << c.sql;
    }
    // On the server a join's condition sees only the join's sides: a name
    // neither has is the outer query's, here a large one.
    const QString outer = named(times(QStringLiteral("%1"), " % ", 10) + QStringLiteral(" AS a"), QStringLiteral("a"), 2);
    const Judged on = judge(QStringLiteral("SELECT 1 FROM (%1) o WHERE EXISTS (SELECT 1 FROM tblPVDet p JOIN tblPVDet q "
                                           "ON %2 > 0, (SELECT 1 AS a) n)")
                                .arg(outer, times(QStringLiteral("a"), " % ", 10)));
    EXPECT_FALSE(on.ok);
    EXPECT_EQ(on.why.reason, Reason::ExpressionSize) << on.why.value.toStdString();
}

// SQLite finds a column by its name in any case, and reads a result
// column's name in WHERE, copying its expression there.
TEST(ReportTree, TheEmbeddedDatabaseFindsANameInAnyCase)
{
    const Judged attack = judge(
        named(times(QStringLiteral("\"%1\""), " % ", 10) + QStringLiteral(" AS a"), QStringLiteral("A"), 6), Grammar::SQLite);
    EXPECT_FALSE(attack.ok);
    EXPECT_EQ(attack.why.reason, Reason::ExpressionSize) << attack.why.value.toStdString();
    const Judged where = judge(QStringLiteral("SELECT %1 AS t FROM (%2) d WHERE t % t % t % t % t % t > 0")
                                   .arg(times(QStringLiteral("a"), " % ", 10),
                                        named(times(QStringLiteral("%1"), " % ", 10) + QStringLiteral(" AS a"),
                                              QStringLiteral("a"), 1)),
                               Grammar::SQLite);
    EXPECT_FALSE(where.ok);
    EXPECT_EQ(where.why.reason, Reason::ExpressionSize) << where.why.value.toStdString();
    for (const char* sql : {"SELECT \"C5\", D.c5 FROM (SELECT 1 AS c5) d",
                            "SELECT amt * 2 AS Twice FROM tblChequeDet WHERE twice > 10 ORDER BY TWICE",
                            "SELECT [PARTY], TblPV.Cno FROM tblPV"}) {
        const Judged j = judge(QString::fromLatin1(sql), Grammar::SQLite);
        EXPECT_TRUE(j.ok) << sql << ": " << j.why.value.toStdString();
    }
}

// Each copy the server's parser and planner make within a level counts:
// BETWEEN's left side twice (SYMMETRIC four times), an IN list's left side
// once for each item that is not a constant. A derived column's subqueries
// and a WITH part's query are planned once, in their own level, however many
// places name them.
TEST(ReportTree, EveryCopyTheServerMakesIsCounted)
{
    QString between = QStringLiteral("amt"), symmetric = QStringLiteral("amt"), in = QStringLiteral("cno");
    for (int i = 0; i < 10; ++i) {
        between = QStringLiteral("coalesce(%1 BETWEEN 1 AND 2, false)").arg(between);
        symmetric = QStringLiteral("coalesce(%1 BETWEEN SYMMETRIC 1 AND 2, false)").arg(symmetric);
    }
    for (int i = 0; i < 3; ++i)
        in = QStringLiteral("CASE WHEN %1 IN (%2) THEN 1 END").arg(in, times(QStringLiteral("spare"), ", ", 11));
    // A subquery of 989 parts in a derived column, named 21 times; a WITH
    // part of as many, read 20 times.
    const QString terms = QStringList(5, QStringLiteral("(%1)").arg(times(QStringLiteral("amt"), " % ", 99))).join(" % ");
    const QString sub = QStringLiteral("(SELECT %1 FROM tblChequeDet LIMIT 1)").arg(terms);
    const QString part = QStringLiteral("WITH w AS (SELECT amt AS v FROM tblChequeDet WHERE %1 > 0) ").arg(terms);
    QStringList tens;
    for (int i = 0; i < 10; ++i)
        tens << QStringLiteral("w w%1").arg(i);
    const QString reads = QStringLiteral("SELECT 1 FROM %1").arg(tens.join(", "));
    const struct {
        QString sql;
        Reason reason;
    } cases[] = {
        {QStringLiteral("SELECT %1 AS x FROM tblChequeDet").arg(between), Reason::ExpressionSize},
        {QStringLiteral("SELECT 1 FROM tblChequeDet WHERE %1").arg(symmetric), Reason::ExpressionSize},
        {QStringLiteral("SELECT %1 AS x FROM tblChequeDet").arg(in), Reason::ExpressionSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.left(160).toStdString());
        const Judged j = judge(c.sql);
        EXPECT_FALSE(j.ok);
        EXPECT_EQ(j.why.reason, c.reason) << j.why.value.toStdString();
    }
    // What offices write: a few of each.
    for (const QString& sql :
         {QStringLiteral("SELECT party FROM tblChequeDet WHERE cdate BETWEEN ? AND ? AND amt NOT BETWEEN SYMMETRIC 1 AND "
                         "? AND cno IN (1, 2, 3, spare) AND status IN ('a', 'b', ?)"),
          QStringLiteral("SELECT %1 FROM (SELECT (SELECT max(amount) FROM tblPVDet) AS x) d")
              .arg(times(QStringLiteral("x"), ", ", 21)),
          QStringLiteral("SELECT %1 FROM (SELECT %2 AS x) d").arg(times(QStringLiteral("x"), ", ", 21), sub),
          QStringLiteral("SELECT %1 FROM (SELECT %2 AS x) d").arg(times(QStringLiteral("d.*"), ", ", 21), sub),
          part + QStringList(2, reads).join(QLatin1String(" UNION ALL "))}) {
        const Judged j = judge(sql);
        EXPECT_TRUE(j.ok) << sql.left(160).toStdString() << ": " << j.why.value.toStdString();
    }
}

namespace {

// A derived table of `n` arms, each a constant row: `x`, and `m` a month's
// number as an office's list writes it.
QString arms(int n, const QString& alias = QStringLiteral("u"))
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("SELECT %1 AS x, 'M%1' AS m").arg(i);
    return QStringLiteral("(%1) %2").arg(rows.join(QLatin1String(" UNION ALL ")), alias);
}

// GREATEST of `n` names of `column`: n + 1 parts.
QString greatest(const QString& column, int n) { return QStringLiteral("greatest(%1)").arg(times(column, ", ", n)); }

}  // namespace

// The planner writes an expression again within a level where the parser
// wrote it once: each side of an equality into the equalities it derives,
// the whole SELECT of min and max for each of them. Each is counted
// (reverted, its case is taken); a set operation's arms are bounded, and
// the levels planned through derived tables. With each level planned as
// written, a condition above a set operation is written into no arm.
TEST(ReportTree, EveryCopyThePlannerMakesIsCountedAndTheArmsBounded)
{
    QStringList groups;
    for (int g = 0; g < 5; ++g) {
        QStringList rows;
        for (int i = 0; i < 25; ++i)
            rows << QStringLiteral("SELECT %1 AS x").arg(g * 25 + i);
        groups << QStringLiteral("(%1)").arg(rows.join(QLatin1String(" UNION ALL ")));
    }
    const QString inner = QStringLiteral("SELECT a.x FROM %1 UNION ALL SELECT b.x FROM %2").arg(arms(50, "a"), arms(50, "b"));
    QStringList nested;
    for (const char* alias : {"a", "b", "c"})
        nested << QStringLiteral("SELECT %1.x FROM %2").arg(QLatin1String(alias), arms(30, QLatin1String(alias)));
    QStringList equalities;
    for (int i = 0; i < 20; ++i)
        equalities << QStringLiteral("v.cno = v.party AND v.party = v.ref");
    QStringList minMax;
    for (int i = 0; i < 25; ++i)
        minMax << QStringLiteral("max(amt)");
    const QString named = QStringLiteral("WITH w AS (SELECT u.x FROM %1) ").arg(arms(40));
    QStringList fives;
    for (const char* alias : {"a", "b", "c", "d", "e"})
        fives << QStringLiteral("SELECT %1.x FROM %2").arg(QLatin1String(alias), arms(80, QLatin1String(alias)));
    // Planned as written, each level once: no condition reaches into an arm.
    const QString fenced[] = {
        QStringLiteral("SELECT x FROM (%1) u").arg(inner),
        QStringLiteral("SELECT u.m FROM %1 WHERE %2 > 0").arg(arms(60), greatest("u.x", 400)),
        QStringLiteral("SELECT v.party FROM tblPV v JOIN %1 ON %2 >= v.amt").arg(arms(60), greatest("u.x", 400)),
        QStringLiteral("SELECT u.x FROM (%1) u WHERE %2 > 0").arg(nested.join(" UNION ALL "), greatest("u.x", 250)),
        QStringLiteral("SELECT party FROM tblPV WHERE %1 IN (SELECT x FROM %2)").arg(greatest("amt", 400), arms(60)),
        named + QStringLiteral("SELECT 1 AS one FROM w a JOIN w b ON greatest(%1, %2) > 0")
                    .arg(times("a.x", ", ", 200), times("b.x", ", ", 200)),
        QStringLiteral("WITH w AS (SELECT v.party FROM tblPV v WHERE %1 = v.cno AND %2) SELECT 1 AS one FROM w a, w b, "
                       "w c, w d")
            .arg(greatest("v.amt", 600), equalities.mid(0, 3).join(" AND ")),
    };
    for (const QString& sql : fenced)
        for (const Grammar g : {Grammar::PostgreSQL, Grammar::SQLite}) {
            const Judged j = judge(sql, g);
            EXPECT_TRUE(j.ok) << sql.left(160).toStdString() << ": " << j.why.value.toStdString();
        }
    const struct {
        const char* what;
        QString sql;
        Reason reason;
    } cases[] = {
        {"101 arms", QStringLiteral("SELECT x FROM %1").arg(arms(101)), Reason::SetArms},
        {"five bracketed groups of 25", QStringLiteral("SELECT x FROM (%1) u").arg(groups.join(" UNION ALL ")),
         Reason::SetArms},
        {"five arms each reading a derived table of 80", QStringLiteral("SELECT x FROM (%1) u").arg(fives.join(" UNION ALL ")),
         Reason::Levels},
        {"a side of 700 parts among 41 equalities",
         QStringLiteral("SELECT v.party FROM tblPV v WHERE %1 = v.cno AND %2").arg(greatest("v.amt", 700),
                                                                                 equalities.join(" AND ")),
         Reason::QuerySize},
        {"25 maxima of a SELECT of 800 parts",
         QStringLiteral("SELECT %1 FROM tblPV WHERE %2 > 0").arg(minMax.join(", "), greatest("amt", 800)),
         Reason::QuerySize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Grammar g : {Grammar::PostgreSQL, Grammar::SQLite}) {
            const Judged j = judge(c.sql, g);
            EXPECT_FALSE(j.ok);
            EXPECT_EQ(j.why.reason, c.reason) << j.why.value.toStdString();
            if (c.reason == Reason::SetArms)
                EXPECT_EQ(j.why.value, QStringLiteral("100"));
        }
    }
    // What offices write: a union of a few arms under a WHERE, a grouping
    // and an order; a list of three dozen months; min and max of a voucher's
    // dates; joins on their keys; IN a union.
    const QString months = arms(36);
    for (const QString& sql : {
             QStringLiteral("SELECT u.party, sum(u.amt) AS total FROM (SELECT party, amt FROM tblPV UNION ALL SELECT party, "
                            "amt FROM tblRV UNION ALL SELECT party, amt FROM tblPV WHERE amt < 0) u WHERE u.amt > ? AND "
                            "u.party LIKE 'A%' GROUP BY u.party HAVING sum(u.amt) > 0 ORDER BY 2 DESC, 1"),
             QStringLiteral("SELECT v.party, u.m FROM tblPV v JOIN %1 ON u.x = date_part('month', v.vdate) "
                            "WHERE u.x BETWEEN ? AND ? ORDER BY u.x, v.party").arg(months),
             QStringLiteral("SELECT min(vdate) AS first, max(vdate) AS last, max(amt) AS most FROM tblPV "
                            "WHERE compAutokey = ? AND vdate BETWEEN ? AND ?"),
             QStringLiteral("SELECT v.party, d.billno FROM tblPV v JOIN tblPVDet d ON d.pvauto = v.chkAutokey "
                            "JOIN tblRV r ON r.chkAutokey = v.chkAutokey AND r.party = v.party WHERE v.compAutokey = ? AND v.cno = ?"),
             QStringLiteral("SELECT party FROM tblPV WHERE party IN (SELECT party FROM tblRV UNION SELECT party "
                            "FROM tblPV WHERE amt > 0)"),
         })
        for (const Grammar g : {Grammar::PostgreSQL, Grammar::SQLite}) {
            const Judged j = judge(sql, g);
            EXPECT_TRUE(j.ok) << sql.left(160).toStdString() << ": " << j.why.value.toStdString();
        }
}

namespace {

// Small statements that, taken together, hold every form the judge takes:
// each taken on the grammars it is marked for.
struct Drawn {
    QString sql;
    bool server = true;
    bool sqlite = true;
};

QList<Drawn> everyForm()
{
    QList<Drawn> drawn = {
        {QStringLiteral("SELECT DISTINCT c.party, c.amt FROM tblChequeDet c INNER JOIN tblPartyName p ON p.partyname = "
                        "c.party WHERE c.amt > 0 AND NOT c.cno < 5 OR c.cno <= 3 AND c.party <> 'x' "
                        "ORDER BY 1 ASC NULLS FIRST, 2 DESC NULLS LAST LIMIT 5 OFFSET 2")},
        {QStringLiteral("SELECT DISTINCT ON (party) party, amt FROM tblChequeDet ORDER BY party, amt")},
        {QStringLiteral("SELECT party, count(*) AS n, sum(amt) FILTER (WHERE amt > 0) AS s FROM tblChequeDet "
                        "GROUP BY party HAVING count(DISTINCT cno) >= 2")},
        {QStringLiteral("SELECT party FROM tblChequeDet UNION SELECT partyname FROM tblPartyName UNION ALL SELECT "
                        "party FROM tblPV EXCEPT SELECT party FROM tblPV EXCEPT ALL SELECT party FROM tblPV "
                        "INTERSECT SELECT party FROM tblPV INTERSECT ALL SELECT party FROM tblPV")},
        {QStringLiteral("SELECT * FROM tblChequeDet c LEFT JOIN tblPartyName p ON p.partyname = c.party "
                        "RIGHT JOIN tblPV v ON v.party = c.party FULL JOIN tblPVDet d ON d.billno = v.ref")},
        {QStringLiteral("SELECT j.cdate FROM (tblChequeDet c JOIN tblPartyName p ON p.partyname = c.party) AS j"), true,
         false},
        {QStringLiteral("SELECT j.cdate FROM (tblChequeDet JOIN tblPV USING (party)) AS j")},
        {QStringLiteral("SELECT descr FROM tblPV NATURAL JOIN tblPVDet")},
        {QStringLiteral("SELECT u.party, c.* FROM tblChequeDet c JOIN tblPV USING (party) AS u")},
        {QStringLiteral("SELECT d.x FROM (SELECT amt AS x FROM tblChequeDet) d")},
        {QStringLiteral("SELECT sum(amt) OVER w AS a, sum(amt) OVER (PARTITION BY party ORDER BY cdate ROWS BETWEEN 2 "
                        "PRECEDING AND CURRENT ROW) AS b, sum(amt) OVER (ORDER BY cdate RANGE BETWEEN UNBOUNDED "
                        "PRECEDING AND CURRENT ROW) AS c, sum(amt) OVER (ORDER BY cdate GROUPS BETWEEN 1 PRECEDING "
                        "AND 1 FOLLOWING EXCLUDE TIES) AS d FROM tblChequeDet WINDOW w AS (PARTITION BY party)")},
        {QStringLiteral("WITH a AS MATERIALIZED (SELECT party FROM tblChequeDet), b AS NOT MATERIALIZED "
                        "(SELECT party FROM a) SELECT party FROM b")},
        {QStringLiteral("SELECT CASE WHEN amt IS NULL THEN 'n' WHEN amt IS NOT NULL THEN 'y' END AS a, "
                        "CASE status WHEN 'PAID' THEN 1 ELSE 0 END AS b, COALESCE(party, '-') AS c, "
                        "GREATEST(amt, 1.5) AS d, LEAST(amt, 2) AS e, NULLIF(party, '') AS f, party || bank AS g, "
                        "amt + 1 - 2 * 3 / 4 AS h, cno % 2 AS i, -amt AS j, true AS k, NULL AS l, ? AS m, "
                        "CURRENT_DATE AS n FROM tblChequeDet WHERE party LIKE 'a%' AND party ILIKE 'b%' ESCAPE '!' "
                        "AND amt IS DISTINCT FROM 1 AND amt IS NOT DISTINCT FROM 2 AND cno IN (1, 2) "
                        "AND cno BETWEEN 1 AND 9 AND cno NOT BETWEEN 3 AND 4 AND cno BETWEEN SYMMETRIC 9 AND 1 "
                        "AND cno NOT BETWEEN SYMMETRIC 5 AND 6 AND (amt > 0) IS TRUE AND (amt > 1) IS NOT TRUE "
                        "AND (amt > 2) IS FALSE AND (amt > 3) IS NOT FALSE AND (amt > 4) IS UNKNOWN "
                        "AND (amt > 5) IS NOT UNKNOWN")},
        {QStringLiteral("SELECT (SELECT max(amt) FROM tblChequeDet) AS m FROM tblPV v WHERE EXISTS (SELECT 1 FROM "
                        "tblChequeDet c WHERE c.party = v.party) AND v.party IN (SELECT partyname FROM tblPartyName) "
                        "AND v.chkAutokey > ALL (SELECT cno FROM tblChequeDet)")},
        {QStringLiteral("SELECT CAST(amt AS text) AS a, CAST(party AS varchar(20)) AS b, CAST(cno AS integer) AS c, "
                        "CAST(cno AS bigint) AS d, CAST(amt AS numeric(12,2)) AS e, CAST(cdate AS date) AS f, "
                        "CAST(cdate AS timestamp) AS g, CAST(cno AS boolean) AS h, cdate + INTERVAL '30 days' AS i "
                        "FROM tblChequeDet")},
        {QStringLiteral("SELECT party FROM tblChequeDet ORDER BY amt FETCH FIRST 3 ROWS WITH TIES")},
        {QStringLiteral("SELECT CURRENT_TIME AS a, CURRENT_TIMESTAMP AS b"), false, true},
    };
    // Each call a template may make, on the grammars that take it.
    const struct {
        const char* call;
        bool server;
    } calls[] = {
        {"abs(amt)", true}, {"avg(amt)", true}, {"trim(BOTH ' ' FROM party)", true}, {"ceil(amt)", true},
        {"ceiling(amt)", true}, {"char_length(party)", true}, {"concat(party, bank)", true},
        {"date(cdate)", true}, {"date_part('year', cdate)", true}, {"date_trunc('month', cdate)", true},
        {"dense_rank() OVER (ORDER BY amt)", true}, {"extract(year FROM cdate)", true}, {"floor(amt)", true},
        {"left(party, 3)", true}, {"length(party)", true}, {"lower(party)", true}, {"ltrim(party)", true},
        {"max(amt)", true}, {"min(amt)", true}, {"mod(cno, 7)", true}, {"rank() OVER (ORDER BY amt)", true},
        {"right(party, 2)", true}, {"round(amt)", true}, {"round(CAST(amt AS numeric), 2)", true},
        {"row_number() OVER (ORDER BY amt)", true}, {"rtrim(party)", true}, {"sign(amt)", true},
        {"substr(party, 2)", true}, {"substring(party FROM 1 FOR 3)", true}, {"sum(amt)", true},
        {"to_char(cdate, 'YYYY')", true}, {"trunc(amt)", true}, {"trunc(CAST(amt AS numeric), 2)", true},
        {"upper(party)", true}, {"lag(amt) OVER (ORDER BY cdate)", true}, {"lead(amt) OVER (ORDER BY cdate)", true},
        {"initcap(party)", true}, {"age(cdate)", true}, {"lpad(party, 10)", true}, {"rpad(party, 10, '*')", true},
        {"datetime(odate)", false}, {"ifnull(party, '')", false}, {"iif(amt > 0, 1, 0)", false},
        {"instr(party, 'a')", false}, {"julianday(cdate)", false}, {"strftime('%Y', cdate)", false},
        {"total(amt)", false}, {"time()", false},
    };
    for (const auto& c : calls)
        drawn << Drawn{QStringLiteral("SELECT %1 AS x FROM tblChequeDet").arg(QLatin1String(c.call)), c.server, true};
    return drawn;
}

}  // namespace

// The judge's one list of forms: every form on it is taken in a small
// statement, on either grammar, and a statement that holds a form not on it
// is refused, whatever else it holds.
TEST(ReportTreeForms, EveryFormOnTheListIsTakenAndNoOther)
{
    for (const Grammar grammar : {Grammar::PostgreSQL, Grammar::SQLite}) {
        SCOPED_TRACE(grammar == Grammar::PostgreSQL ? "server" : "SQLite");
        QSet<QString> seen;
        for (const Drawn& d : everyForm()) {
            if (!(grammar == Grammar::PostgreSQL ? d.server : d.sqlite))
                continue;
            const Judged j = judge(d.sql, grammar);
            EXPECT_TRUE(j.ok) << d.sql.left(120).toStdString() << ": " << j.why.value.toStdString();
            QString error;
            const QSet<QString> forms = Reports::tree::formsOfText(d.sql, grammar, &error);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            seen.unite(forms);
            for (const QString& f : forms)
                EXPECT_TRUE(Reports::tree::takesForm(grammar, f)) << f.toStdString() << " in " << d.sql.left(80).toStdString();
        }
        for (const QString& form : Reports::tree::takenForms(grammar)) {
            // "Kind:(any)" is drawn by any detail of the kind.
            const bool any = form.endsWith(QLatin1String(":(any)"));
            const QString kind = form.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':');
            EXPECT_TRUE(seen.contains(form) ||
                        (any && std::any_of(seen.begin(), seen.end(), [&](const QString& s) { return s.startsWith(kind); })))
                << "no statement draws " << form.toStdString();
        }
    }
    // Forms not on the list, each refused on the grammar.
    const struct {
        const char* sql;
        bool sqlite;
    } refused[] = {
        {"SELECT pg_sleep(1)", true},
        {"SELECT party SIMILAR TO 'a' FROM tblPV", true},
        {"SELECT ARRAY(SELECT 1)", true},
        {"SELECT x FROM generate_series(1, 3) x", true},
        {"SELECT CAST(party AS xml) FROM tblPV", false},
        {"SELECT party FROM tblPV FOR UPDATE", true},
        {"SELECT d.x FROM tblPV v, LATERAL (SELECT v.party AS x) d", true},
        {"SELECT string_agg(party, ',' ORDER BY party) FROM tblPV", true},
        {"SELECT current_user", true},
        {"SELECT party COLLATE \"C\" FROM tblPV", true},
        {"WITH RECURSIVE r AS (SELECT 1 AS n) SELECT n FROM r", true},
        {"SELECT party FROM tblPV WHERE party ~ 'a'", true},
    };
    for (const Grammar grammar : {Grammar::PostgreSQL, Grammar::SQLite}) {
        for (const auto& r : refused) {
            if (grammar == Grammar::SQLite && !r.sqlite)
                continue;
            const QString sql = QString::fromLatin1(r.sql);
            const QSet<QString> forms = Reports::tree::formsOfText(sql, grammar);
            EXPECT_TRUE(std::any_of(forms.begin(), forms.end(),
                                    [&](const QString& f) { return !Reports::tree::takesForm(grammar, f); }))
                << r.sql;
            EXPECT_FALSE(judge(sql, grammar).ok) << r.sql;
        }
    }
}

namespace {

// `texts` quoted texts of `length` characters each, as one GREATEST's
// arguments after `first`.
QString longTexts(const QString& first, int texts, int length)
{
    return QStringLiteral("greatest(%1, %2)").arg(first, times(QStringLiteral("'%1'").arg(QString(length, 'p')), ", ", texts));
}

// A named window of key `key` read by `windows` windows.
QString namedWindow(const QString& key, int windows)
{
    return QStringLiteral("SELECT %1 FROM tblChequeDet WINDOW w AS (PARTITION BY %2)")
        .arg(times(QStringLiteral("count(*) OVER w"), ", ", windows), key);
}

// `arms` arms of one UNION ALL, each reading a derived table of `inner`
// arms, under one WHERE of a hundred references
// to its column.
QString armsReadingArms(int arms, int inner)
{
    QStringList innerArms;
    for (int k = 0; k < inner; ++k)
        innerArms << QStringLiteral("SELECT %1 AS c").arg(k);
    QStringList outer;
    for (int i = 0; i < arms; ++i)
        outer << QStringLiteral("SELECT CAST(CURRENT_DATE - %1 AS text) AS c FROM (%2) v").arg(i).arg(innerArms.join(" UNION ALL "));
    return QStringLiteral("SELECT u.c FROM (%1) u WHERE %2 > ''")
        .arg(outer.join(" UNION ALL "), greatest("u.c", 100));
}

}  // namespace

// What the server may print of a plan is bounded by arithmetic before
// anything runs: a template's own length; each level's expressions in bytes
// (a quoted text by its length, a named window's key at each window naming
// it) times the nodes the level may make; and the levels planned. The shapes
// that grew a server process past a gigabyte are refused at their size and
// twice it, on either grammar.
TEST(ReportTree, WhatThePlanMayPrintIsBoundedByArithmetic)
{
    const QString party = QStringLiteral("party");
    const struct {
        const char* what;
        QString sql;
        Reason reason;
    } cases[] = {
        {"900 texts of 1,000 in a named window read by 100 windows", namedWindow(longTexts(party, 900, 1000), 100),
         Reason::TemplateLength},
        {"1,800 texts in a named window read by 200 windows", namedWindow(longTexts(party, 1800, 1000), 200),
         Reason::TemplateLength},
        {"40 texts of 1,000 in a named window read by 100 windows", namedWindow(longTexts(party, 40, 1000), 100),
         Reason::Printed},
        {"40 texts of 1,000 in a named window read by 200 windows", namedWindow(longTexts(party, 40, 1000), 200),
         Reason::Printed},
        {"40 windows over a 900-term key", namedWindow(greatest(party, 900), 40), Reason::Printed},
        {"80 windows over a 900-term key", namedWindow(greatest(party, 900), 80), Reason::Printed},
        {"80 windows over a 500-term key", namedWindow(greatest(party, 500), 80), Reason::Printed},
        {"160 windows over a 500-term key", namedWindow(greatest(party, 500), 160), Reason::Printed},
        {"40 windows each over its own 200-term key",
         QStringLiteral("SELECT %1 FROM tblChequeDet")
             .arg(times(QStringLiteral("count(*) OVER (PARTITION BY %1)").arg(greatest(party, 200)), ", ", 40)),
         Reason::Printed},
        {"15 arms each reading 99", armsReadingArms(15, 99), Reason::Levels},
        {"30 arms each reading 198", armsReadingArms(30, 198), Reason::TemplateLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Grammar g : {Grammar::PostgreSQL, Grammar::SQLite}) {
            const Judged j = judge(c.sql, g);
            EXPECT_FALSE(j.ok);
            EXPECT_EQ(j.why.reason, c.reason) << int(j.why.reason) << " " << j.why.value.toStdString();
        }
    }
    // The length is the first thing looked at: a text past it is refused
    // for its length whatever else it holds.
    const QString padded = QStringLiteral("SELECT 1; SELECT '%1'").arg(QString(Reports::kMaxQueryBytes, 'x'));
    EXPECT_EQ(judge(padded).why.reason, Reason::TemplateLength);
    QString positional;
    QStringList names;
    Reports::Refusal why;
    EXPECT_FALSE(Reports::checkQuery(padded, &positional, &names, &why));
    EXPECT_EQ(why.reason, Reason::TemplateLength);
    EXPECT_EQ(why.value, QString::number(Reports::kMaxQueryBytes));
    // Counted in bytes: a text of characters of three bytes each passes at
    // a third of the length.
    const QString wide = QStringLiteral("SELECT %1 AS t").arg(times(QStringLiteral("'%1'").arg(QString(900, QChar(0x20AC))), " || ", 30));
    EXPECT_EQ(judge(wide).why.reason, Reason::TemplateLength);
    // What offices write: a few windows over a short key, a union of a few
    // arms, a report grouped and ordered by its columns' places.
    for (const QString& sql : {
             namedWindow(QStringLiteral("party, cdate"), 6),
             QStringLiteral("SELECT party, cdate, amt, sum(amt) OVER (PARTITION BY party ORDER BY cdate) AS running, "
                            "row_number() OVER (PARTITION BY party ORDER BY cdate, cno) AS n FROM tblChequeDet "
                            "WHERE cdate BETWEEN ? AND ? ORDER BY 1, 2"),
             QStringLiteral("SELECT party, sum(amt) AS total FROM (SELECT party, amt FROM tblPV UNION ALL SELECT party, "
                            "amt FROM tblRV) u GROUP BY 1 ORDER BY 2 DESC"),
             QStringLiteral("SELECT u.m FROM %1 WHERE u.x > 3").arg(arms(100)),
         })
        for (const Grammar g : {Grammar::PostgreSQL, Grammar::SQLite}) {
            const Judged j = judge(sql, g);
            EXPECT_TRUE(j.ok) << sql.left(160).toStdString() << ": " << j.why.value.toStdString();
            EXPECT_GT(j.query.printed, 0);
            EXPECT_GE(j.query.levels, 1);
        }
}

// The planner moves a HAVING condition without an aggregate into WHERE,
// where its equalities join equivalence classes: they count alike.
TEST(ReportTree, EqualitiesOfHavingCountAsThoseOfWhere)
{
    QStringList equalities;
    for (int i = 0; i < 20; ++i)
        equalities << QStringLiteral("v.cno = v.party AND v.party = v.ref");
    const QString grouped = QStringLiteral(" GROUP BY v.party, v.cno, v.ref, v.amt");
    for (const int terms : {3, 700}) {
        SCOPED_TRACE(terms);
        const QString condition = QStringLiteral("%1 = v.cno AND %2").arg(greatest("v.amt", terms), equalities.join(" AND "));
        const Judged where = judge(QStringLiteral("SELECT v.party FROM tblPV v WHERE %1%2").arg(condition, grouped));
        const Judged having = judge(QStringLiteral("SELECT v.party FROM tblPV v%1 HAVING %2").arg(grouped, condition));
        EXPECT_EQ(where.ok, terms == 3);
        EXPECT_EQ(having.ok, where.ok);
        EXPECT_EQ(having.why.reason, where.why.reason);
        EXPECT_EQ(having.query.parts, where.query.parts);
    }
}

// A WITH part named after the table it reads: on the server, without
// RECURSIVE, the part does not see itself, so the name within is the table;
// SQLite reads a part that names itself as recursive, and says so.
TEST(ReportTree, AWithPartNamedAfterItsTable)
{
    const QString sql = QStringLiteral("WITH tblChequeDet AS (SELECT cno, amt FROM tblChequeDet WHERE amt > 0) "
                                       "SELECT cno FROM tblChequeDet");
    const Judged server = judge(sql);
    EXPECT_TRUE(server.ok) << server.why.value.toStdString();
    const Judged sqlite = judge(sql, Grammar::SQLite);
    EXPECT_FALSE(sqlite.ok);
    EXPECT_EQ(sqlite.why.reason, Reason::SelfNamedPart);
    EXPECT_EQ(sqlite.why.value, QStringLiteral("tblChequeDet"));
    // A part that names a part of its own WITH defined after it is still
    // recursive to SQLite; on the server it names the table of that name.
    const QString later = QStringLiteral("WITH a AS (SELECT cno FROM b), b AS (SELECT cno FROM tblChequeDet) SELECT cno FROM a");
    EXPECT_EQ(judge(later, Grammar::SQLite).why.reason, Reason::Recursive);
    EXPECT_EQ(judge(later).why.reason, Reason::Table);
}
