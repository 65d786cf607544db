#pragma once
// Report template queries made at random, for the property tests of the
// reading: derived tables, WITH parts and scalar subqueries nested, columns
// named every way the engines name them (aliases, the names the server gives
// an unnamed column, a USING column and a join's alias; on SQLite the text
// of the expression and any capitals), and the forms the guard takes. Each
// query's size as the engine writes it (a derived column copied into each
// place that names it, BETWEEN's and IN's copies) is kept under a cap: a
// guard that lets a query through costs the server some hundreds of MB at
// most, never gigabytes. Runs inside a rapidcheck generator (gen::exec).

#include <rapidcheck.h>

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace TemplateMaker {

enum class Kind { Number, Text, Truth };

// A number from lo to hi, drawn inside a generator.
inline int pick(int lo, int hi) { return *rc::gen::inRange(lo, hi + 1); }
// True `percent` times in a hundred; shrinks to false.
inline bool chance(int percent) { return *rc::gen::inRange(0, 100) >= 100 - percent; }

// The most rows a report table holds in the tests that read these queries.
constexpr int kTableRows = 6;

struct Column {
    QString name;  // as the engine names it
    Kind kind;
    // The parts the engine writes in each place that names the column.
    double weight = 1;
};

// What a FROM item offers: an empty alias for the columns a USING join made
// one, which are named without one.
struct Source {
    QString alias;
    QList<Column> columns;
    int rows = 1;  // at most
};

struct Scope {
    QList<Source> sources;
    const Scope* outer = nullptr;
};

struct Expr {
    QString sql;
    Kind kind = Kind::Number;
    double weight = 1;
    // The name the server gives it as an unnamed result column, and how
    // firmly (2 a column's or call's name, 1 a type's or "case", 0 none):
    // a cast or CASE of a firmer name keeps that name.
    QString name = QStringLiteral("?column?");
    int strength = 0;
    bool column = false;  // a bare column reference (SQLite names it by the column)
    bool constant = false;
};

struct Select {
    QString sql;
    QList<Column> columns;
    int rows = 1;  // at most
};

class Maker {
public:
    // `server`: the server's dialect, else SQLite's. `cap`: the most parts
    // the whole query may come to as the engine writes it.
    Maker(bool server, double cap) : m_server(server), m_left(cap) {}

    // A whole template's query: a SELECT, perhaps after WITH parts.
    QString query()
    {
        // Now and then a tower made to come near the cap on its own (one in
        // 25 past the smallest sizes: a high draw is rare, as rapidcheck
        // scales its ranges by the size).
        if (*rc::gen::inRange(0, 100) % 25 == 7)
            return m_server ? betweenTowers() : namedOutsideTower();
        QStringList parts;
        if (chance(25)) {
            const int n = pick(1, 2);
            for (int i = 0; i < n; ++i) {
                const QString name = QStringLiteral("w%1").arg(i);
                Select part = select(pick(0, 2), nullptr);
                QString head = name;
                if (chance(30))
                    head += columnList(&part.columns);
                parts << QStringLiteral("%1 AS (%2)").arg(head, part.sql);
                m_with << Source{name, part.columns, part.rows};
            }
        }
        Select top;
        if (chance(15)) {
            // A tower read whole: every copy it makes is the reading's.
            const Select t = tower();
            const QString x = alias("x");
            top.sql = QStringLiteral("SELECT %1.%2 FROM (%3) %1").arg(x, written(t.columns.first().name), t.sql);
        } else {
            top = select(pick(0, 3), nullptr);
        }
        return parts.isEmpty() ? top.sql : QStringLiteral("WITH %1 %2").arg(parts.join(QStringLiteral(", ")), top.sql);
    }

private:
    bool m_server;
    double m_left;  // the parts the query may still come to
    int m_aliases = 0;
    int m_nesting = 0;  // subqueries inside expressions, now
    QList<Source> m_with;

    // The rows one FROM may come to: cross joins and correlated subqueries
    // of more would make a reading work for its whole time limit.
    static constexpr int kMostRows = 60;
    static constexpr int kMostNesting = 2;

    template <class T>
    static T oneOf(const QList<T>& items)
    {
        return items.at(pick(0, int(items.size()) - 1));
    }

    QString alias(const char* stem) { return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(m_aliases++); }

    // ---- names ----

    static bool plainName(const QString& name)
    {
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"), QRegularExpression::CaseInsensitiveOption);
        static const QStringList words = {QStringLiteral("case"),   QStringLiteral("coalesce"), QStringLiteral("greatest"),
                                          QStringLiteral("least"),  QStringLiteral("nullif"),   QStringLiteral("numeric"),
                                          QStringLiteral("exists"), QStringLiteral("int4"),     QStringLiteral("int8"),
                                          QStringLiteral("text"),   QStringLiteral("varchar"),  QStringLiteral("row")};
        return plain.match(name).hasMatch() && !words.contains(name, Qt::CaseInsensitive);
    }

    static QString quoted(const QString& name)
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }

    // A name as a template may write it: on the server an unquoted name in
    // any capitals (the grammar folds it) or the name quoted as it is; on
    // SQLite any capitals, quoted or not.
    QString written(const QString& name)
    {
        if (!plainName(name))
            return quoted(m_server || !chance(50) ? name : otherCapitals(name));
        switch (pick(0, 2)) {
        case 0:
            return name;
        case 1:
            return otherCapitals(name);
        default:
            return quoted(m_server ? name : otherCapitals(name));
        }
    }

    static QString otherCapitals(const QString& name)
    {
        QString out = name;
        const int flips = pick(0, 3);
        for (int i = 0; i < out.size(); ++i)
            if ((i + flips) % 2 == 0)
                out[i] = out.at(i).toUpper();
        return out;
    }

    // The name the engine gives a result column written without AS.
    QString engineName(const Expr& e) const
    {
        if (m_server || e.column)
            return e.name;
        return e.sql;  // SQLite names it by its text
    }

    // Whether SQLite's name of an unnamed column can be written back.
    bool nameable(const Expr& e) const { return m_server || e.column || (e.sql.size() <= 40 && !e.sql.contains(u'"')); }

    QString columnList(QList<Column>* columns)
    {
        QStringList names;
        for (Column& c : *columns) {
            c.name = alias("k");
            names << c.name;
        }
        return QStringLiteral("(%1)").arg(names.join(QStringLiteral(", ")));
    }

    // SQLite tells apart two columns of one name by a number after it.
    void distinctNames(QList<Column>* columns) const
    {
        if (m_server)
            return;
        for (int i = 0; i < columns->size(); ++i)
            for (int j = 0, n = 0; j < i; ++j)
                if (columns->at(j).name.compare(columns->at(i).name, Qt::CaseInsensitive) == 0)
                    (*columns)[i].name += QStringLiteral(":%1").arg(++n);
    }

    // ---- the report tables ----

    static QList<Source> tables()
    {
        const auto n = [](const char* name) { return Column{QString::fromLatin1(name), Kind::Number}; };
        const auto t = [](const char* name) { return Column{QString::fromLatin1(name), Kind::Text}; };
        // (The rows: as many as the test's fixture holds at most.)
        return {{QStringLiteral("tblChequeDet"),
                 {n("cautokey"), n("cno"), n("amt"), n("amtrec"), t("party"), t("ref"), t("status"), t("bank")},
                 kTableRows},
                {QStringLiteral("tblPV"), {n("chkautokey"), t("pvno"), t("party"), t("ref"), t("bank"), t("amt")}, kTableRows},
                {QStringLiteral("tblPVDet"), {n("pvauto"), t("billno"), t("descr"), n("amount")}, kTableRows}};
    }

    // ---- expressions ----

    Expr constant(Kind kind)
    {
        Expr e;
        e.kind = kind;
        e.constant = true;
        switch (kind) {
        case Kind::Number:
            e.sql = oneOf(QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("7"),
                                      QStringLiteral("100"), QStringLiteral("2.5"), QStringLiteral("0.25"),
                                      QStringLiteral("1000000"), QStringLiteral("NULL"), QStringLiteral("-3")});
            break;
        case Kind::Text:
            e.sql = oneOf(QStringList{QStringLiteral("'ALPHA'"), QStringLiteral("''"), QStringLiteral("'x'"),
                                      QStringLiteral("'RENT'"), QStringLiteral("'ALPHA TRADING'"),
                                      QStringLiteral("'1234.5'")});
            break;
        case Kind::Truth:
            e.sql = oneOf(QStringList{QStringLiteral("true"), QStringLiteral("false")});
            break;
        }
        return e;
    }

    // A column of `kind` in sight, its weight within `limit`; a constant when none is.
    Expr columnRef(Kind kind, const Scope& scope, double limit)
    {
        struct Candidate {
            QString sql;
            Column column;
        };
        QList<Candidate> found;
        for (const Scope* s = &scope; s; s = s->outer)
            for (const Source& source : s->sources)
                for (const Column& c : source.columns) {
                    if (c.kind != kind || c.weight > limit)
                        continue;
                    // Without its source's name only where the name is its
                    // own in the innermost scope (else the engine reads another).
                    int same = 0;
                    for (const Source& other : scope.sources)
                        for (const Column& o : other.columns)
                            same += o.name.compare(c.name, m_server ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
                    if (source.alias.isEmpty()) {
                        if (s == &scope)
                            found << Candidate{written(c.name), c};
                    } else {
                        found << Candidate{source.alias + QLatin1Char('.') + written(c.name), c};
                        if (s == &scope && same == 1)
                            found << Candidate{written(c.name), c};
                    }
                }
        if (found.isEmpty())
            return constant(kind);
        // Now and then the column that costs the most: a derived column
        // named is what the engine copies.
        if (chance(50)) {
            double most = 0;
            for (const Candidate& c : found)
                most = std::max(most, c.column.weight);
            QList<Candidate> heaviest;
            for (const Candidate& c : found)
                if (c.column.weight == most)
                    heaviest << c;
            found = heaviest;
        }
        const Candidate c = oneOf(found);
        Expr e;
        e.sql = c.sql;
        e.kind = kind;
        // Every column of that name the scopes hold may be the one meant.
        e.weight = c.column.weight;
        for (const Scope* s = &scope; s; s = s->outer)
            for (const Source& source : s->sources)
                for (const Column& o : source.columns)
                    if (o.name.compare(c.column.name, Qt::CaseInsensitive) == 0)
                        e.weight = std::max(e.weight, o.weight);
        e.name = c.column.name;
        e.strength = 2;
        e.column = true;
        return e;
    }

    // A text column holding amounts, or such a text written out.
    Expr numberText(const Scope& scope)
    {
        QList<Expr> found;
        for (const Scope* s = &scope; s; s = s->outer)
            for (const Source& source : s->sources)
                for (const Column& c : source.columns)
                    if (c.kind == Kind::Text && c.name == QLatin1String("amt") && !source.alias.isEmpty() && c.weight <= 1) {
                        Expr e = made(Kind::Text, source.alias + QLatin1Char('.') + written(c.name), 1, c.name, 2);
                        e.column = true;
                        found << e;
                    }
        if (found.isEmpty() || chance(30))
            return made(Kind::Text, QStringLiteral("'1234.5'"), 1);
        return oneOf(found);
    }

    Expr leaf(Kind kind, const Scope& scope, double limit)
    {
        if (kind != Kind::Truth && chance(70))
            return columnRef(kind, scope, limit);
        return constant(kind);
    }

    static Expr made(Kind kind, const QString& sql, double weight, const QString& name = QStringLiteral("?column?"),
                     int strength = 0)
    {
        Expr e;
        e.kind = kind;
        e.sql = sql;
        e.weight = weight;
        e.name = name;
        e.strength = strength;
        return e;
    }

    static Expr call(Kind kind, const QString& name, const QList<Expr>& args, const QString& callName = QString())
    {
        QStringList texts;
        double weight = 1;
        for (const Expr& a : args) {
            texts << a.sql;
            weight += a.weight;
        }
        return made(kind, QStringLiteral("%1(%2)").arg(name, texts.join(QStringLiteral(", "))), weight,
                    callName.isEmpty() ? name.toLower() : callName, 2);
    }

    // A cast keeps its operand's firm name, else takes the type's.
    Expr castTo(const Expr& a, const QString& type, const QString& typeName, Kind kind, bool shorthand = false) const
    {
        Expr e = made(kind,
                      shorthand ? QStringLiteral("(%1)::%2").arg(a.sql, type)
                                : QStringLiteral("CAST(%1 AS %2)").arg(a.sql, type),
                      a.weight + 1, typeName, 1);
        if (a.strength >= 2) {
            e.name = a.name;
            e.strength = a.strength;
        }
        return e;
    }

    // CASE takes its ELSE's firm name, else "case".
    static Expr caseOf(Kind kind, const QString& sql, double weight, const Expr* otherwise)
    {
        if (otherwise && otherwise->strength >= 2)
            return made(kind, sql, weight, otherwise->name, 2);
        return made(kind, sql, weight, QStringLiteral("case"), 1);
    }

    Expr expr(Kind kind, const Scope& scope, int depth, double limit)
    {
        if (depth <= 0 || limit < 8 || chance(25))
            return kind == Kind::Truth && depth > 0 ? truth(scope, 0, limit) : leaf(kind, scope, limit);
        Expr e;
        switch (kind) {
        case Kind::Number:
            e = number(scope, depth - 1, limit);
            break;
        case Kind::Text:
            e = text(scope, depth - 1, limit);
            break;
        case Kind::Truth:
            e = truth(scope, depth - 1, limit);
            break;
        }
        return e.weight <= limit ? e : constant(kind);
    }

    Expr searchedCase(Kind kind, const Scope& scope, int depth, double limit)
    {
        QString sql = QStringLiteral("CASE");
        double weight = 1;
        const int whens = pick(1, 3);
        for (int i = 0; i < whens; ++i) {
            const Expr when = expr(Kind::Truth, scope, depth, limit);
            const Expr then = expr(kind, scope, depth, limit);
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(when.sql, then.sql);
            weight += when.weight + then.weight;
        }
        if (!chance(80))
            return caseOf(kind, sql + QStringLiteral(" END"), weight, nullptr);
        const Expr otherwise = expr(kind, scope, depth, limit);
        return caseOf(kind, sql + QStringLiteral(" ELSE %1 END").arg(otherwise.sql), weight + otherwise.weight, &otherwise);
    }

    Expr simpleCase(Kind kind, const Scope& scope, int depth, double limit)
    {
        const Expr operand = expr(Kind::Number, scope, depth, limit);
        QString sql = QStringLiteral("CASE %1").arg(operand.sql);
        // (Counted as if the operand were written before each WHEN.)
        double weight = 1;
        const int whens = pick(1, 3);
        for (int i = 0; i < whens; ++i) {
            const Expr when = expr(Kind::Number, scope, depth, limit);
            const Expr then = expr(kind, scope, depth, limit);
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(when.sql, then.sql);
            weight += operand.weight + when.weight + then.weight;
        }
        const Expr otherwise = expr(kind, scope, depth, limit);
        return caseOf(kind, sql + QStringLiteral(" ELSE %1 END").arg(otherwise.sql), weight + otherwise.weight, &otherwise);
    }

    QList<Expr> some(Kind kind, const Scope& scope, int depth, double limit, int least, int most)
    {
        QList<Expr> out;
        const int n = pick(least, most);
        for (int i = 0; i < n; ++i)
            out << expr(kind, scope, depth, limit);
        return out;
    }

    Expr number(const Scope& scope, int depth, double limit)
    {
        switch (pick(0, 10)) {
        case 0:
        case 1: {
            const Expr a = expr(Kind::Number, scope, depth, limit);
            const Expr b = expr(Kind::Number, scope, depth, limit);
            const QString op = oneOf(QStringList{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                                                 QStringLiteral("/"), QStringLiteral("%")});
            // A divisor is never zero: where the engines fail on a value
            // depends on the order they compute in, which no template fixes.
            if (op == QLatin1String("/") || op == QLatin1String("%"))
                return made(Kind::Number, QStringLiteral("(%1 %2 NULLIF(%3, 0))").arg(a.sql, op, b.sql), a.weight + b.weight + 3);
            return made(Kind::Number, QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), a.weight + b.weight + 1);
        }
        case 2: {
            const Expr a = expr(Kind::Number, scope, depth, limit);
            return made(Kind::Number, QStringLiteral("(-%1)").arg(a.sql), a.weight + 1);
        }
        case 3:
            return searchedCase(Kind::Number, scope, depth, limit);
        case 4:
            return simpleCase(Kind::Number, scope, depth, limit);
        case 5:
            return call(Kind::Number, QStringLiteral("COALESCE"), some(Kind::Number, scope, depth, limit, 2, 3));
        case 6: {
            const bool greatest = chance(50);
            // SQLite's max and min of two or more values are its GREATEST and LEAST.
            const QString name = m_server ? (greatest ? QStringLiteral("GREATEST") : QStringLiteral("LEAST"))
                                          : (greatest ? QStringLiteral("max") : QStringLiteral("min"));
            return call(Kind::Number, name, some(Kind::Number, scope, depth, limit, 2, 3));
        }
        case 7:
            return call(Kind::Number, QStringLiteral("NULLIF"), some(Kind::Number, scope, depth, limit, 2, 2));
        case 8: {
            // A text that reads as a number (a voucher's amount) made one now and then.
            return numberCast(chance(85) ? expr(Kind::Number, scope, depth, limit) : numberText(scope));
        }
        case 9: {
            if (chance(50))
                return call(Kind::Number, QStringLiteral("abs"), {expr(Kind::Number, scope, depth, limit)});
            const Expr a = numberCast(expr(Kind::Number, scope, depth, limit));
            return call(Kind::Number, QStringLiteral("round"), {a, made(Kind::Number, QStringLiteral("2"), 1)});
        }
        default:
            if (m_nesting >= kMostNesting)
                return leaf(Kind::Number, scope, limit);
            ++m_nesting;
            const Expr e = scalarSubquery(scope, depth, limit);
            --m_nesting;
            return e;
        }
    }

    Expr numberCast(const Expr& a) const
    {
        struct Type {
            const char* sql;
            const char* name;
            bool shorthand;
        };
        QList<Type> types = {{"numeric", "numeric", false}, {"integer", "int4", false}, {"bigint", "int8", false},
                             {"numeric(12,2)", "numeric", false}, {"decimal", "numeric", false}};
        if (m_server)
            types << Type{"numeric", "numeric", true} << Type{"integer", "int4", true};
        const Type t = oneOf(types);
        return castTo(a, QString::fromLatin1(t.sql), QString::fromLatin1(t.name), Kind::Number, t.shorthand);
    }

    Expr text(const Scope& scope, int depth, double limit)
    {
        switch (pick(0, 6)) {
        case 0:
        case 1: {
            const Expr a = expr(Kind::Text, scope, depth, limit);
            const Expr b = expr(chance(80) ? Kind::Text : Kind::Number, scope, depth, limit);
            return made(Kind::Text, QStringLiteral("(%1 || %2)").arg(a.sql, b.sql), a.weight + b.weight + 1);
        }
        case 2:
            return call(Kind::Text, oneOf(QStringList{QStringLiteral("upper"), QStringLiteral("lower"), QStringLiteral("trim")}),
                        {expr(Kind::Text, scope, depth, limit)});
        case 3:
            if (chance(50))
                return castTo(expr(Kind::Number, scope, depth, limit), QStringLiteral("text"), QStringLiteral("text"), Kind::Text);
            return castTo(expr(Kind::Number, scope, depth, limit), QStringLiteral("varchar(20)"), QStringLiteral("varchar"),
                          Kind::Text);
        case 4:
            return call(Kind::Text, QStringLiteral("COALESCE"), some(Kind::Text, scope, depth, limit, 2, 3));
        case 5:
            return searchedCase(Kind::Text, scope, depth, limit);
        default:
            return call(Kind::Text, QStringLiteral("substr"),
                        {expr(Kind::Text, scope, depth, limit), made(Kind::Number, QStringLiteral("1"), 1),
                         made(Kind::Number, QStringLiteral("3"), 1)});
        }
    }

    Expr truth(const Scope& scope, int depth, double limit)
    {
        const auto both = [&](Kind kind) {
            return std::pair{expr(kind, scope, depth, limit), expr(kind, scope, depth, limit)};
        };
        const QString cmp = oneOf(QStringList{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                              QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")});
        switch (pick(0, 9)) {
        case 0:
        case 1: {
            const auto [a, b] = both(chance(70) ? Kind::Number : Kind::Text);
            return made(Kind::Truth, QStringLiteral("(%1 %2 %3)").arg(a.sql, cmp, b.sql), a.weight + b.weight + 1);
        }
        case 2: {
            // The server writes x BETWEEN a AND b with x twice; SYMMETRIC
            // with x four times and each bound twice.
            const bool symmetric = m_server && chance(50);
            const Expr x = expr(Kind::Number, scope, depth, limit);
            const auto [a, b] = both(Kind::Number);
            const int copies = symmetric ? 4 : 2;
            return made(Kind::Truth,
                        QStringLiteral("(%1 %2BETWEEN %3%4 AND %5)")
                            .arg(x.sql, chance(20) ? QStringLiteral("NOT ") : QString(),
                                 symmetric ? QStringLiteral("SYMMETRIC ") : QString(), a.sql, b.sql),
                        copies * x.weight + copies / 2 * (a.weight + b.weight) + 3);
        }
        case 3: {
            const Kind kind = chance(70) ? Kind::Number : Kind::Text;
            const Expr x = expr(kind, scope, depth, limit);
            QStringList items;
            double weight = 1;
            const int n = pick(1, 5);
            for (int i = 0; i < n; ++i) {
                const Expr item = chance(50) ? constant(kind) : expr(kind, scope, depth, limit);
                items << item.sql;
                // An item that is not a constant compares with its own copy of x.
                weight += item.weight + x.weight;
            }
            return made(Kind::Truth,
                        QStringLiteral("(%1 %2IN (%3))")
                            .arg(x.sql, chance(20) ? QStringLiteral("NOT ") : QString(), items.join(QStringLiteral(", "))),
                        weight);
        }
        case 4: {
            const auto [a, b] = both(Kind::Truth);
            return made(Kind::Truth, QStringLiteral("(%1 %2 %3)").arg(a.sql, chance(50) ? QStringLiteral("AND") : QStringLiteral("OR"), b.sql),
                        a.weight + b.weight + 1);
        }
        case 5: {
            const Expr a = expr(Kind::Truth, scope, depth, limit);
            return made(Kind::Truth, QStringLiteral("(NOT %1)").arg(a.sql), a.weight + 1);
        }
        case 6: {
            const Expr a = expr(chance(50) ? Kind::Number : Kind::Text, scope, depth, limit);
            return made(Kind::Truth, QStringLiteral("(%1 IS %2NULL)").arg(a.sql, chance(50) ? QStringLiteral("NOT ") : QString()),
                        a.weight + 1);
        }
        case 7: {
            // Comparisons compared, in brackets the engines must keep:
            // ((a > b) < (c IS NULL)) IN (false).
            const auto [a, b] = both(Kind::Truth);
            const QString inner = QStringLiteral("(%1 %2 %3)").arg(a.sql, cmp, b.sql);
            const QString outer = oneOf(QStringList{QStringLiteral("(%1 IN (false))"), QStringLiteral("(%1 IN (true, false))"),
                                                    QStringLiteral("(%1 = true)"), QStringLiteral("(%1 IS NOT NULL)"),
                                                    QStringLiteral("%1")});
            return made(Kind::Truth, outer.arg(inner), 2 * (a.weight + b.weight) + 3);
        }
        case 8: {
            // Rows compared: the server may write each side's items apart.
            const auto [a, b] = both(Kind::Number);
            const auto [c, d] = both(Kind::Number);
            return made(Kind::Truth, QStringLiteral("((%1, %2) %3 (%4, %5))").arg(a.sql, b.sql, cmp, c.sql, d.sql),
                        2 * (a.weight + b.weight + c.weight + d.weight) + 3);
        }
        default: {
            if (m_nesting >= kMostNesting)
                return made(Kind::Truth, QStringLiteral("(%1 IS NULL)").arg(leaf(Kind::Number, scope, limit).sql), 2);
            ++m_nesting;
            const Select inner = select(0, &scope, QList<Kind>{Kind::Number});
            --m_nesting;
            if (chance(50))
                return made(Kind::Truth, QStringLiteral("EXISTS (%1)").arg(inner.sql), inner.columns.first().weight + 2,
                            QStringLiteral("exists"), 2);
            const Expr x = expr(Kind::Number, scope, depth, limit);
            return made(Kind::Truth, QStringLiteral("(%1 IN (%2))").arg(x.sql, inner.sql),
                        x.weight + inner.columns.first().weight + 2);
        }
        }
    }

    // An aggregate of the rows of a SELECT of its own: one value, whatever
    // the rows; it may name the columns of the scope around it.
    Expr scalarSubquery(const Scope& scope, int depth, double limit)
    {
        Scope inner;
        inner.outer = &scope;
        int rows = 1;
        const QString from = fromClause(std::max(depth - 1, 0), &inner, &rows);
        const Expr value = aggregate(inner, depth, limit);
        const bool named = chance(40);
        const QString name = named ? alias("s") : value.name;
        QString sql = QStringLiteral("(SELECT %1%2 FROM %3").arg(value.sql, named ? QStringLiteral(" AS ") + name : QString(), from);
        if (chance(40))
            sql += QStringLiteral(" WHERE %1").arg(place(expr(Kind::Truth, inner, depth, limit)).sql);
        sql += QLatin1Char(')');
        return made(Kind::Number, sql, value.weight + 2, name, 2);
    }

    Expr aggregate(const Scope& scope, int depth, double limit)
    {
        switch (pick(0, 5)) {
        case 0:
            return made(Kind::Number, QStringLiteral("count(*)"), 1, QStringLiteral("count"), 2);
        case 1: {
            // A ratio: an average written out.
            const Expr a = expr(Kind::Number, scope, depth, limit);
            return made(Kind::Number, QStringLiteral("sum(%1) / count(*)").arg(a.sql), a.weight + 3);
        }
        case 2: {
            const Expr a = expr(Kind::Number, scope, depth, limit);
            return made(Kind::Number, QStringLiteral("sum(%1) / NULLIF(count(*), 0)").arg(a.sql), a.weight + 4);
        }
        default: {
            const QString name = oneOf(QStringList{QStringLiteral("sum"), QStringLiteral("avg"), QStringLiteral("max"),
                                                   QStringLiteral("min")});
            return call(Kind::Number, name, {expr(Kind::Number, scope, depth, limit)});
        }
        }
    }

    // An expression placed in the query: what it comes to is spent.
    Expr place(const Expr& e)
    {
        m_left -= e.weight;
        return e;
    }

    // ---- FROM ----

    // A tower of derived tables, each naming the column below `fan` times
    // over in one of the forms that copy it (sums, COALESCE, CASE, BETWEEN,
    // IN, rows compared), the column named one way all the way up or each
    // level its own way: what the server writes grows as the product.
    Select tower()
    {
        const Scope base{{{QStringLiteral("c"), tables().at(0).columns}}};
        Expr value = columnRef(Kind::Number, base, 1);
        if (chance(30))
            value = numberCast(value);
        const int way = pick(0, 9);
        bool oneWay = chance(80);
        Expr top = named(value, oneWay ? way : pick(0, 9));
        QString sql = QStringLiteral("SELECT %1 FROM tblChequeDet c").arg(top.sql);
        Column column{top.name, Kind::Number, place(top).weight};
        // Most towers copy alike at every level, as one written to grow
        // would; half of them grow as far as the cap lets them.
        const bool growing = chance(50);
        const int levels = growing ? pick(4, 6) : pick(1, 6);
        const int k = growing ? int(std::pow(m_left / 4, 1.0 / levels)) : chance(70) ? pick(1, 16) : 0;
        const int form = chance(70) ? pick(0, 8) : -1;
        for (int level = 0; level < levels; ++level) {
            const QString d = alias("t");
            const QString r = d + QLatin1Char('.') + written(column.name);
            const Expr fanned = named(fan(r, column, k > 0 ? std::min(k, 16) : pick(1, 16), form >= 0 ? form : pick(0, 8)),
                                      oneWay ? way : pick(0, 9));
            if (fanned.weight > m_left)
                break;
            sql = QStringLiteral("SELECT %1 FROM (%2) %3").arg(fanned.sql, sql, d);
            column = Column{fanned.name, Kind::Number, place(fanned).weight};
        }
        return {sql, {column}, kTableRows};
    }

    // Columns of BETWEEN [SYMMETRIC] nested, each level testing the one
    // below: the server's parser writes the left side twice (SYMMETRIC four
    // times, each bound twice), so what it builds grows as the product of the
    // levels while the text grows as their sum. A part of these copies costs
    // the server about a third of what a derived column's does (some 0.6 kB),
    // so they may come to three times the cap and still cost the same
    // hundreds of MB; the levels are chosen to come near that.
    QString betweenTowers()
    {
        const double budget = 3 * m_left;
        const auto level = [&](const Expr& x, bool symmetric) {
            // Whole bounds: a bound of another type would add a cast to each copy.
            const auto bound = [] {
                return made(Kind::Number, oneOf(QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                                            QStringLiteral("7"), QStringLiteral("100"), QStringLiteral("-3")}),
                            1);
            };
            const Expr lo = bound();
            const Expr hi = bound();
            const int copies = symmetric ? 4 : 2;
            return made(Kind::Number,
                        QStringLiteral("CASE WHEN (%1 %2BETWEEN %3%4 AND %5) THEN 1 ELSE 0 END")
                            .arg(x.sql, chance(20) ? QStringLiteral("NOT ") : QString(),
                                 symmetric ? QStringLiteral("SYMMETRIC ") : QString(), lo.sql, hi.sql),
                        copies * x.weight + copies / 2 * (lo.weight + hi.weight) + 6, QStringLiteral("case"), 1);
        };
        const QStringList numbers = {QStringLiteral("cautokey"), QStringLiteral("cno"), QStringLiteral("amt"),
                                     QStringLiteral("amtrec")};
        Expr x = made(Kind::Number, QStringLiteral("c.") + written(oneOf(numbers)), 1);
        // The levels below stay within a sixteenth of the budget, so the
        // columns side by side at the top come to most of it.
        for (Expr next = level(x, chance(75)); 16 * next.weight <= budget; next = level(x, chance(75)))
            x = next;
        QStringList columns;
        double spent = 0;
        for (const bool symmetric : {true, false})
            for (Expr e = level(x, symmetric); spent + e.weight <= budget; e = level(x, symmetric)) {
                columns << QStringLiteral("%1 AS s%2").arg(e.sql).arg(columns.size());
                spent += e.weight;
            }
        if (columns.isEmpty())
            columns << x.sql + QStringLiteral(" AS s0");
        m_left -= spent / 3;
        return QStringLiteral("SELECT %1 FROM tblChequeDet c").arg(columns.join(QStringLiteral(", ")));
    }

    // A tower of derived tables inside a scalar subquery, each level summing
    // the column below several times over; the column is named with capitals
    // and read without them, while the query outside has a table column of
    // the name as written. SQLite finds a name in the nearest level in any
    // case, so the sums grow as the product of the levels; taking the
    // outside column instead would count one part. A column and its sign
    // cost SQLite about 0.12 kB when it writes them out, so the levels may
    // come to twice the cap and still cost a reading that took them some
    // hundreds of MB; they are chosen to come near that, past the desk's bound.
    QString namedOutsideTower()
    {
        const double budget = 2 * m_left;
        const QString name =
            oneOf(QStringList{QStringLiteral("cautokey"), QStringLiteral("cno"), QStringLiteral("amt"), QStringLiteral("amtrec")});
        const auto reference = [&] { return chance(50) ? name : quoted(name); };
        // (Within the nesting of SELECTs the guard takes.)
        const int levels = pick(3, 4);
        const int k = std::max(2, int(std::pow(budget, 1.0 / levels)));
        QString sql = QStringLiteral("SELECT c.%1 AS %2 FROM tblChequeDet c").arg(name, quoted(otherCapitals(name)));
        double weight = 1;
        for (int i = 0; i < levels; ++i) {
            // The top level sums as many times as the cap lets it.
            const int fan = i + 1 < levels ? k : std::clamp(int(budget / (weight + 1)), 1, 2 * k);
            QStringList refs;
            for (int j = 0; j < fan; ++j)
                refs << reference();
            const QString t = alias("t");
            sql = QStringLiteral("SELECT (%1) AS %2 FROM (%3) %4")
                      .arg(refs.join(QStringLiteral(" + ")), quoted(otherCapitals(name)), sql, t);
            weight = fan * (weight + 1);
        }
        m_left -= weight / 2;
        return QStringLiteral("SELECT (SELECT %1 FROM (%2) %3) AS v FROM tblChequeDet a0")
            .arg(reference(), sql, alias("t"));
    }

    // `r` written several times over in one form, with the parts the server
    // makes of it.
    Expr fan(const QString& r, const Column& c, int k, int form)
    {
        const double w = c.weight;
        Expr bare = made(Kind::Number, r, w, c.name, 2);
        bare.column = true;
        QStringList refs;
        for (int i = 0; i < k; ++i)
            refs << r;
        switch (form) {
        case 0:
            return made(Kind::Number, QStringLiteral("(%1)").arg(refs.join(QStringLiteral(" + "))), k * w + k);
        case 1:
            return made(Kind::Number, QStringLiteral("COALESCE(%1)").arg(refs.join(QStringLiteral(", "))), k * w + 1,
                        QStringLiteral("coalesce"), 2);
        case 2:
            return made(Kind::Number,
                        QStringLiteral("%1(%2, 0)").arg(m_server ? QStringLiteral("GREATEST") : QStringLiteral("max"),
                                                        refs.join(QStringLiteral(", "))),
                        k * w + 2, m_server ? QStringLiteral("greatest") : QStringLiteral("max"), 2);
        case 3: {
            QString sql = QStringLiteral("CASE");
            const int whens = std::max(1, k / 2);
            for (int i = 0; i < whens; ++i)
                sql += QStringLiteral(" WHEN %1 > %2 THEN %1").arg(r).arg(i);
            return caseOf(Kind::Number, sql + QStringLiteral(" ELSE %1 END").arg(r), (2 * whens + 1) * w + whens + 1, &bare);
        }
        case 4:
            if (m_server)
                return caseOf(Kind::Number,
                              QStringLiteral("CASE WHEN %1 BETWEEN SYMMETRIC %1 AND 100000 THEN %1 ELSE 0 END").arg(r), 7 * w + 4,
                              nullptr);
            return caseOf(Kind::Number, QStringLiteral("CASE WHEN %1 BETWEEN 0 AND %1 THEN %1 ELSE 0 END").arg(r), 4 * w + 4,
                          nullptr);
        case 5: {
            QStringList items = refs;
            items << QStringLiteral("1");
            return caseOf(Kind::Number,
                          QStringLiteral("CASE WHEN %1 IN (%2) THEN %1 ELSE 0 END").arg(r, items.join(QStringLiteral(", "))),
                          (2 * k + 2) * w + k + 4, nullptr);
        }
        case 6:
            return caseOf(Kind::Number, QStringLiteral("CASE WHEN (%1, 1) < (%1, 2) THEN %1 ELSE 0 END").arg(r), 5 * w + 5,
                          nullptr);
        case 7:
            return made(Kind::Number, QStringLiteral("(%1 * %1)").arg(r), 2 * w + 1);
        default: {
            QString sql = QStringLiteral("CASE %1").arg(r);
            const int whens = std::max(1, k / 2);
            for (int i = 0; i < whens; ++i)
                sql += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(r);
            return caseOf(Kind::Number, sql + QStringLiteral(" ELSE %1 END").arg(r), (2 * whens + 1) * w + whens + 1, &bare);
        }
        }
    }

    // A value made a result column in one of the ways the engines name one.
    Expr named(const Expr& e, int way)
    {
        Expr out;
        switch (way) {
        case 0:
            out = e;
            break;
        case 1:
            out = made(Kind::Number, QStringLiteral("%1 + 0").arg(e.sql), e.weight + 2);
            break;
        case 2:
            out = caseOf(Kind::Number, QStringLiteral("CASE WHEN true THEN %1 ELSE 0 END").arg(e.sql), e.weight + 3, nullptr);
            break;
        case 3:
            out = call(Kind::Number, QStringLiteral("COALESCE"), {e, made(Kind::Number, QStringLiteral("0"), 1)});
            break;
        case 4:
            out = call(Kind::Number, QStringLiteral("NULLIF"), {e, made(Kind::Number, QStringLiteral("-1"), 1)});
            break;
        case 5:
            out = castTo(e, QStringLiteral("numeric"), QStringLiteral("numeric"), Kind::Number, m_server && chance(50));
            break;
        case 6:
            out = call(Kind::Number, QStringLiteral("abs"), {e});
            break;
        case 7: {
            const bool as = chance(50);
            const QString inner = as ? QStringLiteral(" AS v") : QString();
            out = made(Kind::Number, QStringLiteral("(SELECT %1%2)").arg(e.sql, inner), e.weight + 2,
                       as ? QStringLiteral("v") : e.name, 2);
            break;
        }
        default:
            break;
        }
        if (way >= 8 || !nameable(out)) {
            const QString name = way == 9 ? QStringLiteral("v") : alias("c");
            out = e;
            out.sql = e.sql + QStringLiteral(" AS ") + written(name);
            out.name = name;
            return out;
        }
        out.name = engineName(out);
        return out;
    }

    // One FROM item in `scope`: a report table, a derived table, a WITH part
    // in sight or a tower.
    Source fromItem(int depth, QString* sql)
    {
        const int what = pick(0, 9);
        if (what == 7 && !m_with.isEmpty()) {
            const Source part = oneOf(m_with);
            const QString a = alias("x");
            *sql = QStringLiteral("%1 %2").arg(part.alias, a);
            return {a, part.columns, part.rows};
        }
        if (what < 5 || what == 7 || (what < 8 && depth <= 0)) {
            const Source t = oneOf(tables());
            const QString a = alias("a");
            *sql = QStringLiteral("%1 %2").arg(t.alias, a);
            return {a, t.columns, t.rows};
        }
        Select inner = what < 8 ? select(depth - 1, nullptr) : tower();
        const QString a = alias("d");
        *sql = QStringLiteral("(%1) %2").arg(inner.sql, a);
        if (chance(20))
            *sql += columnList(&inner.columns);
        return {a, inner.columns, inner.rows};
    }

    // The FROM clause: its items joined one of the ways a template joins,
    // a USING join with a join alias of its own now and then.
    QString fromClause(int depth, Scope* scope, int* rows)
    {
        QString sql;
        const int items = pick(1, depth > 0 ? 3 : 2);
        for (int i = 0; i < items; ++i) {
            QString item;
            const Source source = fromItem(depth, &item);
            if (i == 0) {
                sql = item;
                scope->sources << source;
                *rows = source.rows;
                continue;
            }
            if (*rows * source.rows > kMostRows)
                break;
            *rows *= source.rows;
            // A name the new item shares with exactly one column so far, of one kind.
            QStringList shared;
            for (const Column& c : source.columns) {
                int same = 0;
                for (const Source& s : scope->sources)
                    for (const Column& o : s.columns)
                        same += o.name == c.name && o.kind == c.kind ? 1 : (o.name == c.name ? 10 : 0);
                if (same == 1 && !shared.contains(c.name))
                    shared << c.name;
            }
            const int how = pick(0, 3);
            if (how == 0) {
                sql += QStringLiteral(", ") + item;
                scope->sources << source;
            } else if (how == 1 || shared.isEmpty()) {
                const QString join = oneOf(QStringList{QStringLiteral("JOIN"), QStringLiteral("LEFT JOIN")});
                scope->sources << source;
                sql += QStringLiteral(" %1 %2 ON %3").arg(join, item, place(expr(Kind::Truth, *scope, 1, m_left)).sql);
            } else {
                const QString name = oneOf(shared);
                const QString join =
                    oneOf(QStringList{QStringLiteral("JOIN"), QStringLiteral("LEFT JOIN"), QStringLiteral("FULL JOIN")});
                // The merged column is both sides' (COALESCE of them in a FULL join).
                double weight = 1;
                Kind kind = Kind::Number;
                for (const Source* s : {&source}) {
                    for (const Column& c : s->columns)
                        if (c.name == name) {
                            weight += c.weight;
                            kind = c.kind;
                        }
                }
                for (Source& s : scope->sources)
                    for (const Column& c : s.columns)
                        if (c.name == name)
                            weight += c.weight;
                sql += QStringLiteral(" %1 %2 USING (%3)").arg(join, item, quoted(name));
                scope->sources << source;
                // The sides' own columns of that name are reached by their
                // source's name only; the merged one without a name, or by
                // the join's alias.
                QString joinAlias;
                if (m_server && chance(50)) {
                    joinAlias = alias("j");
                    sql += QStringLiteral(" AS ") + joinAlias;
                }
                for (Source& s : scope->sources)
                    for (Column& c : s.columns)
                        if (c.name == name)
                            c.weight = std::max(c.weight, weight);
                scope->sources << Source{joinAlias, {Column{name, kind, weight}}};
            }
        }
        return sql;
    }

    // ---- SELECT ----

    // A SELECT whose columns are of `kinds` when given, perhaps with a set
    // operation's second arm.
    Select select(int depth, const Scope* outer, const QList<Kind>& kinds = {})
    {
        Select first = selectCore(depth, outer, kinds);
        if (depth <= 0 || !chance(15))
            return first;
        QList<Kind> armKinds;
        for (const Column& c : first.columns)
            armKinds << c.kind;
        const Select second = selectCore(depth - 1, outer, armKinds);
        const QString op = oneOf(QStringList{QStringLiteral("UNION"), QStringLiteral("UNION ALL"), QStringLiteral("INTERSECT"),
                                             QStringLiteral("EXCEPT")});
        Select out{QStringLiteral("%1 %2 %3").arg(first.sql, op, second.sql), first.columns, first.rows + second.rows};
        for (int i = 0; i < out.columns.size() && i < second.columns.size(); ++i)
            out.columns[i].weight = std::max(out.columns[i].weight, second.columns.at(i).weight);
        return out;
    }

    Select selectCore(int depth, const Scope* outer, const QList<Kind>& kinds)
    {
        Scope scope;
        scope.outer = outer;
        int rows = 1;
        const QString from = fromClause(depth, &scope, &rows);
        int form = pick(0, 9);  // 0-5 plain, 6-7 one row of aggregates, 8-9 grouped
        const int count = kinds.isEmpty() ? pick(1, 4) : int(kinds.size());
        const auto kindAt = [&](int i) {
            if (!kinds.isEmpty())
                return kinds.at(i);
            const int k = pick(0, 9);
            return k < 6 ? Kind::Number : k < 9 ? Kind::Text : Kind::Truth;
        };
        QStringList targets;
        QList<Column> columns;
        QStringList groupBy;
        const auto add = [&](const Expr& e, bool mayBeUnnamed) {
            const Expr placed = place(e);
            if (mayBeUnnamed && nameable(placed) && chance(50)) {
                targets << placed.sql;
                columns << Column{engineName(placed), placed.kind, placed.weight};
            } else {
                const QString name = chance(30) ? QStringLiteral("v") : alias("c");
                targets << placed.sql + QStringLiteral(" AS ") + written(name);
                columns << Column{name, placed.kind, placed.weight};
            }
        };
        QList<Expr> grouped;
        if (form >= 8) {
            const int keys = pick(1, 2);
            for (int i = 0; i < keys; ++i) {
                const Expr key = columnRef(chance(50) ? Kind::Number : Kind::Text, scope, m_left);
                if (key.column) {
                    grouped << key;
                    groupBy << place(key).sql;
                }
            }
            if (grouped.isEmpty())
                form = 6;
        }
        if (form >= 8) {
            for (int i = 0; i < count; ++i) {
                const Kind kind = kindAt(i);
                Expr e;
                QList<Expr> keysOfKind;
                for (const Expr& k : grouped)
                    if (k.kind == kind)
                        keysOfKind << k;
                if (!keysOfKind.isEmpty() && chance(50))
                    e = oneOf(keysOfKind);
                else if (kind == Kind::Number)
                    e = aggregate(scope, depth, m_left);
                else if (kind == Kind::Text)
                    e = call(Kind::Text, QStringLiteral("max"), {expr(Kind::Text, scope, depth, m_left)});
                else
                    e = made(Kind::Truth, QStringLiteral("(count(*) > 1)"), 3);
                add(e, true);
            }
        } else if (form >= 6) {
            for (int i = 0; i < count; ++i) {
                const Kind kind = kindAt(i);
                add(kind == Kind::Number ? aggregate(scope, depth, m_left)
                    : kind == Kind::Text ? call(Kind::Text, QStringLiteral("min"), {expr(Kind::Text, scope, depth, m_left)})
                                         : made(Kind::Truth, QStringLiteral("(count(*) = 0)"), 3),
                    true);
            }
        } else if (kinds.isEmpty() && !scope.sources.first().alias.isEmpty() && chance(10)) {
            // Every column of one source, as the engine writes each.
            const Source& s = scope.sources.first();
            targets << s.alias + QStringLiteral(".*");
            columns << s.columns;
            for (const Column& c : columns)
                m_left -= c.weight;
        } else {
            for (int i = 0; i < count; ++i)
                add(expr(kindAt(i), scope, depth + 1, m_left), true);
        }
        QString sql = QStringLiteral("SELECT %1%2 FROM %3")
                          .arg(form < 6 && chance(10) ? QStringLiteral("DISTINCT ") : QString(),
                               targets.join(QStringLiteral(", ")), from);
        if (chance(45))
            sql += QStringLiteral(" WHERE %1").arg(place(expr(Kind::Truth, scope, 2, m_left)).sql);
        if (!groupBy.isEmpty()) {
            sql += QStringLiteral(" GROUP BY %1").arg(groupBy.join(QStringLiteral(", ")));
            if (chance(20))
                sql += QStringLiteral(" HAVING count(*) > 0");
        }
        distinctNames(&columns);
        return {sql, columns, form >= 6 && form < 8 ? 1 : rows};
    }
};

// A template's query in the server's dialect or SQLite's.
inline rc::Gen<std::string> queries(bool server, double cap)
{
    return rc::gen::exec([server, cap] { return Maker(server, cap).query().toStdString(); });
}

// A wide answer: up to 200 columns of NULLs, empty texts and constants over
// the cheques crossed with themselves, up to the most rows a reading gives.
// Each value takes its place in the desk's copy whatever its text, so a
// reading that counted such values by their text alone would give the desk
// a copy of many times the bytes it allows; half of these are that wide.
inline rc::Gen<std::string> wideQueries()
{
    return rc::gen::exec([] {
        // (A draw past the smallest sizes, as in Maker::query.)
        const bool wide = *rc::gen::inRange(0, 100) % 2 == 1;
        const int n = wide ? 200 - pick(0, 20) : pick(1, 30);
        const QStringList values = {QStringLiteral("NULL"), QStringLiteral("''"), QStringLiteral("'x'"),
                                    QStringLiteral("0"), QStringLiteral("a0.cno")};
        QStringList columns;
        for (int i = 0; i < n; ++i)
            columns << QStringLiteral("%1 AS w%2").arg(values.at(pick(0, int(values.size()) - 1))).arg(i);
        // 5^6 rows at most, past the reading's 10,000.
        QStringList tables;
        const int crossed = wide ? 6 : pick(1, 6);
        for (int i = 0; i < crossed; ++i)
            tables << QStringLiteral("tblChequeDet a%1").arg(i);
        return QStringLiteral("SELECT %1 FROM %2 LIMIT %3")
            .arg(columns.join(QStringLiteral(", ")), tables.join(QStringLiteral(", ")))
            .arg(wide ? 10000 : pick(1, 10000))
            .toStdString();
    });
}

// A template shaped as offices write them: a register or vouchers with
// their lines, joined; sums by payee or by month, counts, averages and
// ratios, CASE and COALESCE, casts of amounts; EXISTS and IN written as joins.
inline rc::Gen<std::string> officeQueries(bool server)
{
    return rc::gen::exec([server] {
        struct Base {
            const char* from;
            const char* amount;
            const char* party;
            const char* ref;
            const char* date;
            const char* key;
            const char* where;
        };
        const QList<Base> bases = {
            {"tblChequeDet c", "c.amt", "c.party", "c.ref", "c.cdate", "c.cno", nullptr},
            {"tblPV v JOIN tblPVDet d ON d.pvauto = v.chkAutokey", "d.amount", "v.party", "d.billno", "v.vdate",
             "v.chkAutokey", nullptr},
            {"tblPV v", "CAST(v.amt AS numeric)", "v.party", "v.ref", "v.cdate", "v.chkAutokey", nullptr},
            {"tblChequeDet c LEFT JOIN tblPV v ON v.party = c.party", "c.amt", "c.party", "COALESCE(v.pvno, c.ref)",
             "c.cdate", "c.cno", nullptr},
            // IN (SELECT party FROM tblPV), written as a join.
            {"tblChequeDet c JOIN (SELECT DISTINCT party FROM tblPV) s ON s.party = c.party", "c.amt", "c.party", "c.ref",
             "c.cdate", "c.cno", nullptr},
            // EXISTS (lines of the voucher), written as a join.
            {"tblPV v LEFT JOIN (SELECT DISTINCT pvauto FROM tblPVDet) s ON s.pvauto = v.chkAutokey",
             "CAST(v.amt AS numeric)", "v.party", "v.pvno", "v.vdate", "v.chkAutokey", "s.pvauto IS NOT NULL"},
        };
        const Base& b = bases.at(pick(0, int(bases.size()) - 1));
        const QString amount = QString::fromLatin1(b.amount);
        const QString exact = amount.startsWith(QLatin1String("CAST")) ? amount : QStringLiteral("CAST(%1 AS numeric)").arg(amount);
        const QString ref = QString::fromLatin1(b.ref);
        QStringList filters;
        if (b.where)
            filters << QString::fromLatin1(b.where);
        switch (pick(0, 4)) {
        case 1:
            filters << QStringLiteral("%1 > 0").arg(amount);
            break;
        case 2:
            filters << QStringLiteral("%1 IS NOT NULL").arg(QString::fromLatin1(b.party));
            break;
        case 3:
            filters << QStringLiteral("EXISTS (SELECT 1 FROM tblPVDet e WHERE e.pvauto = %1)").arg(QString::fromLatin1(b.key));
            break;
        default:
            break;
        }
        const QString month = server ? QStringLiteral("to_char(date_trunc('month', %1), 'YYYY-MM')").arg(QString::fromLatin1(b.date))
                                     : QStringLiteral("strftime('%Y-%m', %1)").arg(QString::fromLatin1(b.date));
        const QStringList keys = {QString(), QString::fromLatin1(b.party), month, QStringLiteral("COALESCE(%1, '-')").arg(ref)};
        const QString key = keys.at(pick(0, int(keys.size()) - 1));
        const bool grouped = chance(60);
        QStringList columns;
        if (grouped) {
            const QStringList measures = {
                QStringLiteral("sum(%1) AS total").arg(amount),
                QStringLiteral("count(*) AS n"),
                QStringLiteral("avg(%1) AS average").arg(amount),
                QStringLiteral("sum(%1) / count(*) AS ratio").arg(exact),
                QStringLiteral("round(avg(%1), 2) AS mean").arg(exact),
                QStringLiteral("sum(CASE WHEN %1 > 100 THEN %1 ELSE 0 END) AS large").arg(amount),
                QStringLiteral("max(COALESCE(%1, '-')) AS ref").arg(ref),
                QStringLiteral("sum(%1) / NULLIF(count(*), 0) AS per").arg(amount),
                QStringLiteral("min(%1) AS least").arg(amount),
                QStringLiteral("sum(%1) * 100 / NULLIF(sum(%1), 0) AS share").arg(exact),
            };
            if (!key.isEmpty())
                columns << key + QStringLiteral(" AS grp");
            const int n = pick(1, 3);
            for (int i = 0; i < n; ++i) {
                const QString m = measures.at(pick(0, int(measures.size()) - 1));
                if (!columns.contains(m))
                    columns << m;
            }
        } else {
            const QStringList plain = {
                QString::fromLatin1(b.party),
                QStringLiteral("COALESCE(%1, '-') AS ref").arg(ref),
                QStringLiteral("CASE WHEN %1 >= 1000 THEN 'large' WHEN %1 >= 100 THEN 'middle' ELSE 'small' END AS size")
                    .arg(amount),
                QStringLiteral("%1 AS amount").arg(exact),
                QStringLiteral("%1 * 100 / %1 AS whole").arg(exact),
                QStringLiteral("CASE %1 WHEN 0 THEN 'none' ELSE 'some' END AS kind").arg(exact),
                QStringLiteral("round(%1, 2) AS rounded").arg(exact),
                QStringLiteral("%1 * 2 AS twice").arg(amount),
                QStringLiteral("COALESCE(%1, 0) AS paid").arg(amount),
            };
            const int n = pick(1, 4);
            for (int i = 0; i < n; ++i) {
                const QString c = plain.at(pick(0, int(plain.size()) - 1));
                if (!columns.contains(c))
                    columns << c;
            }
        }
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(b.from));
        if (!filters.isEmpty())
            sql += QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND "));
        if (grouped && !key.isEmpty())
            sql += QStringLiteral(" GROUP BY ") + key;
        if (chance(50))
            sql += QStringLiteral(" ORDER BY 1");
        return sql.toStdString();
    });
}

}  // namespace TemplateMaker
