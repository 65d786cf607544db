// The template maker's expressions of each kind, and what each costs the
// engine that writes it out.

#include "TemplateMakerParts.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace TemplateMaker {

Expr Maker::constant(Kind kind)
{
    Expr e;
    e.kind = kind;
    // Now and then a value handed over, typed (the property hands each
    // name's value: :n a number, :t a text).
    if (kind != Kind::Truth && chance(3)) {
        e.sql = kind == Kind::Number ? QStringLiteral("CAST(:n AS integer)") : QStringLiteral("CAST(:t AS varchar(20))");
        e.weight = 2;
        return e;
    }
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
Expr Maker::columnRef(Kind kind, const Scope& scope, double limit)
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
Expr Maker::numberText(const Scope& scope)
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

Expr Maker::leaf(Kind kind, const Scope& scope, double limit)
{
    if (kind != Kind::Truth && chance(70))
        return columnRef(kind, scope, limit);
    return constant(kind);
}

Expr Maker::made(Kind kind, const QString& sql, double weight, const QString& name,
                 int strength)
{
    Expr e;
    e.kind = kind;
    e.sql = sql;
    e.weight = weight;
    e.name = name;
    e.strength = strength;
    return e;
}

Expr Maker::call(Kind kind, const QString& name, const QList<Expr>& args, const QString& callName)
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
Expr Maker::castTo(const Expr& a, const QString& type, const QString& typeName, Kind kind, bool shorthand) const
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
Expr Maker::caseOf(Kind kind, const QString& sql, double weight, const Expr* otherwise)
{
    if (otherwise && otherwise->strength >= 2)
        return made(kind, sql, weight, otherwise->name, 2);
    return made(kind, sql, weight, QStringLiteral("case"), 1);
}

Expr Maker::expr(Kind kind, const Scope& scope, int depth, double limit)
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

Expr Maker::searchedCase(Kind kind, const Scope& scope, int depth, double limit)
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

Expr Maker::simpleCase(Kind kind, const Scope& scope, int depth, double limit)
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

QList<Expr> Maker::some(Kind kind, const Scope& scope, int depth, double limit, int least, int most)
{
    QList<Expr> out;
    const int n = pick(least, most);
    for (int i = 0; i < n; ++i)
        out << expr(kind, scope, depth, limit);
    return out;
}

Expr Maker::number(const Scope& scope, int depth, double limit, int form)
{
    switch (form >= 0 ? form : pick(0, 12)) {
    case 11:
        return numberCall(scope, depth, limit);
    case 12:
        return dateNumber();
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
        // SQLite's max and min of two or more values are its GREATEST and
        // LEAST (which it reads as no call of its own).
        const QString name = m_server || chance(15) ? (greatest ? QStringLiteral("GREATEST") : QStringLiteral("LEAST"))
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
        if (chance(40))
            return call(Kind::Number, QStringLiteral("abs"), {expr(Kind::Number, scope, depth, limit)});
        return rounded(scope, depth, limit);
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

Expr Maker::numberCast(const Expr& a) const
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

Expr Maker::text(const Scope& scope, int depth, double limit, int form)
{
    switch (form >= 0 ? form : pick(0, 8)) {
    case 7:
        return textCall(scope, depth, limit);
    case 8:
        return dateText();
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

Expr Maker::truth(const Scope& scope, int depth, double limit, int form)
{
    const auto both = [&](Kind kind) {
        return std::pair{expr(kind, scope, depth, limit), expr(kind, scope, depth, limit)};
    };
    const QString cmp = oneOf(QStringList{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                          QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")});
    switch (form >= 0 ? form : pick(0, 12)) {
    case 10: {
        const auto [a, b] = both(chance(70) ? Kind::Number : Kind::Text);
        return made(Kind::Truth,
                    QStringLiteral("(%1 IS %2DISTINCT FROM %3)").arg(a.sql, chance(50) ? QStringLiteral("NOT ") : QString(), b.sql),
                    a.weight + b.weight + 1);
    }
    case 11: {
        // A test of a truth, NULL as unknown.
        const Expr a = expr(Kind::Truth, scope, depth, limit);
        const QString test = oneOf(QStringList{QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("UNKNOWN")});
        return made(Kind::Truth,
                    QStringLiteral("(%1 IS %2%3)").arg(a.sql, chance(50) ? QStringLiteral("NOT ") : QString(), test),
                    a.weight + 1);
    }
    case 12:
        return otherTruth(scope, depth, limit);
    case 0:
    case 1: {
        const auto [a, b] = both(chance(70) ? Kind::Number : Kind::Text);
        return made(Kind::Truth, QStringLiteral("(%1 %2 %3)").arg(a.sql, cmp, b.sql), a.weight + b.weight + 1);
    }
    case 2: {
        // The server writes x BETWEEN a AND b with x twice; SYMMETRIC
        // with x four times and each bound twice.
        const bool symmetric = chance(m_server ? 50 : 25);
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
        if (chance(40))
            return like(scope, depth, limit);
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
        if (chance(20)) {
            // Every column, as EXISTS is often written.
            Scope within;
            within.outer = &scope;
            int rows = 1;
            QString sql = QStringLiteral("EXISTS (SELECT * FROM %1").arg(fromClause(0, &within, &rows));
            if (chance(50))
                sql += QStringLiteral(" WHERE %1")
                           .arg(placeIn(expr(Kind::Truth, within, depth, limit / copiesIn(within)), within).sql);
            --m_nesting;
            return made(Kind::Truth, sql + QLatin1Char(')'), 3, QStringLiteral("exists"), 2);
        }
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
Expr Maker::scalarSubquery(const Scope& scope, int depth, double limit)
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
        sql += QStringLiteral(" WHERE %1").arg(placeIn(expr(Kind::Truth, inner, depth, limit / copiesIn(inner)), inner).sql);
    sql += QLatin1Char(')');
    return made(Kind::Number, sql, value.weight + 2, name, 2);
}

// (Of the rows of its own SELECT only: an aggregate of an outer column
// belongs to the outer SELECT, which SQLite then reads as one row of values
// from a row of its own choosing.)
Expr Maker::aggregate(const Scope& outerScope, int depth, double limit)
{
    Scope scope = outerScope;
    scope.outer = nullptr;
    switch (pick(0, 6)) {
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
    case 3: {
        // Of the values told apart, or of the rows a condition keeps.
        const QString name = oneOf(QStringList{QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("avg")});
        const Expr a = expr(Kind::Number, scope, depth, limit);
        if (chance(50))
            return made(Kind::Number, QStringLiteral("%1(DISTINCT %2)").arg(name, a.sql), a.weight + 1, name, 2);
        const Expr when = expr(Kind::Truth, scope, depth, limit);
        return made(Kind::Number,
                    QStringLiteral("%1(%2) FILTER (WHERE %3)").arg(name, chance(30) && name == QLatin1String("count") ? QStringLiteral("*") : a.sql, when.sql),
                    a.weight + when.weight + 1, name, 2);
    }
    default: {
        QStringList names{QStringLiteral("sum"), QStringLiteral("avg"), QStringLiteral("max"), QStringLiteral("min")};
        if (!m_server)
            names << QStringLiteral("total");
        return call(Kind::Number, oneOf(names), {expr(Kind::Number, scope, depth, limit)});
    }
    }
}

// An expression placed in the query: what it comes to is spent.
Expr Maker::place(const Expr& e)
{
    m_left -= e.weight;
    return e;
}

double Maker::copiesIn(const Scope& scope)
{
    double copies = 1;
    for (const Source& s : scope.sources)
        copies = std::min(copies * s.arms, 1e9);
    return copies;
}

Expr Maker::placeIn(const Expr& e, const Scope& scope)
{
    m_left -= e.weight * copiesIn(scope);
    return e;
}

// A text matched to a pattern: LIKE, and on the server ILIKE (SQLite's LIKE
// is already blind to case).
Expr Maker::like(const Scope& scope, int depth, double limit)
{
    const Expr a = expr(Kind::Text, scope, depth, limit);
    const Expr pattern =
        chance(80) ? made(Kind::Text,
                          oneOf(QStringList{QStringLiteral("'A%'"), QStringLiteral("'%a%'"), QStringLiteral("'_L%'"),
                                            QStringLiteral("'%'"), QStringLiteral("'ALPHA%'"), QStringLiteral("'%T'"),
                                            QStringLiteral("'RENT'"), QStringLiteral("''")}),
                          1)
                   : expr(Kind::Text, scope, depth, limit);
    // (SQLite reads no ILIKE.)
    const QString op = chance(m_server ? 40 : 15) ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
    // A pattern with a character of its own for a % or _ meant as written.
    const QString escaped = chance(30) ? QStringLiteral(" ESCAPE '!'") : QString();
    return made(Kind::Truth,
                QStringLiteral("(%1 %2%3 %4%5)")
                    .arg(a.sql, chance(20) ? QStringLiteral("NOT ") : QString(), op,
                         escaped.isEmpty() ? pattern.sql : QStringLiteral("'A!%%'"), escaped),
                a.weight + pattern.weight + 1);
}

// A number rounded or cut to the places written: on the server an exact
// number of as many places as written, and a product of such numbers one
// of their sum, which may pass the places a number may have.
Expr Maker::rounded(const Scope& scope, int depth, double limit, bool product)
{
    // (A whole number rounded to places is made a number of those places.)
    // (A product's factors mostly a column each, which has a value.)
    const auto one = [&](const QString& places) {
        const Expr x = product && chance(80) ? columnRef(Kind::Number, scope, limit) : expr(Kind::Number, scope, depth, limit);
        const Expr a = chance(50) ? castTo(x, QStringLiteral("integer"), QStringLiteral("int4"), Kind::Number) : numberCast(x);
        const QString name = chance(m_server ? 40 : 10) ? QStringLiteral("trunc") : QStringLiteral("round");
        return call(Kind::Number, name, {a, made(Kind::Number, places, 1)});
    };
    const QString places = oneOf(QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"),
                                             QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                                             QStringLiteral("30"), QStringLiteral("-1")});
    if (!product && !chance(40))
        return one(places);
    Expr out = one(places);
    const int factors = pick(2, 9);
    for (int i = 1; i < factors; ++i) {
        const Expr next = one(places);
        out = made(Kind::Number, QStringLiteral("(%1 * %2)").arg(out.sql, next.sql), out.weight + next.weight + 1);
    }
    return out;
}

// A window function over the rows of `scope`, ordered by every column in
// sight, so that rows it cannot tell apart are alike in all of them: the
// values the rows get are then the same whatever order the engine reads
// them in.
Expr Maker::windowed(const Scope& scope, int depth, double limit)
{
    QStringList order;
    double weight = 2;
    for (const Source& s : scope.sources) {
        if (s.alias.isEmpty())
            continue;
        for (const Column& c : s.columns) {
            order << s.alias + QLatin1Char('.') + written(c.name) +
                         oneOf(QStringList{QString(), QStringLiteral(" DESC"), QStringLiteral(" ASC")});
            weight += c.weight;
        }
    }
    if (order.isEmpty())
        return constant(Kind::Number);
    QString partition;
    if (chance(40)) {
        const Expr key = columnRef(chance(50) ? Kind::Number : Kind::Text, scope, limit);
        partition = QStringLiteral("PARTITION BY %1 ").arg(key.sql);
        weight += key.weight;
    }
    const QString over = QStringLiteral("%1ORDER BY %2").arg(partition, order.join(QStringLiteral(", ")));
    const int what = pick(0, 5);
    if (what <= 1) {
        const QString name =
            oneOf(QStringList{QStringLiteral("row_number"), QStringLiteral("rank"), QStringLiteral("dense_rank")});
        return made(Kind::Number, QStringLiteral("%1() OVER (%2)").arg(name, over), weight, name, 2);
    }
    const Expr a = expr(Kind::Number, scope, depth, limit);
    if (what == 2) {
        const QString name = chance(50) ? QStringLiteral("lag") : QStringLiteral("lead");
        const QString more = chance(50) ? QStringLiteral(", %1, 0").arg(pick(1, 3)) : QString();
        return made(Kind::Number, QStringLiteral("%1(%2%3) OVER (%4)").arg(name, a.sql, more, over), weight + a.weight,
                    name, 2);
    }
    const QString name = oneOf(QStringList{QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("min"),
                                           QStringLiteral("max"), QStringLiteral("avg")});
    const QString frame = oneOf(QStringList{
        QString(),
        QStringLiteral(" ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW"),
        QStringLiteral(" ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING"),
        QStringLiteral(" ROWS BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING"),
        QStringLiteral(" ROWS UNBOUNDED PRECEDING"),
        QStringLiteral(" RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW"),
        QStringLiteral(" RANGE BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING"),
        QStringLiteral(" GROUPS BETWEEN 1 PRECEDING AND CURRENT ROW"),
        QStringLiteral(" GROUPS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW"),
        QStringLiteral(" ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING EXCLUDE CURRENT ROW"),
        QStringLiteral(" RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW EXCLUDE TIES"),
    });
    return made(Kind::Number, QStringLiteral("%1(%2) OVER (%3%4)").arg(name, a.sql, over, frame), weight + a.weight,
                name, 2);
}


// A call of the report's functions that gives a number, each as the
// server takes it (SQLite, which lacks some, says so; its own are drawn on
// it alone).
Expr Maker::numberCall(const Scope& scope, int depth, double limit)
{
    const Expr n = expr(Kind::Number, scope, depth, limit);
    const Expr t = expr(Kind::Text, scope, depth, limit);
    QList<std::function<Expr()>> calls = {
        [&] { return call(Kind::Number, oneOf(QStringList{QStringLiteral("ceil"), QStringLiteral("ceiling"),
                                                          QStringLiteral("floor"), QStringLiteral("sign")}),
                          {n}); },
        [&] {
            return call(Kind::Number, QStringLiteral("mod"),
                        {castTo(n, QStringLiteral("integer"), QStringLiteral("int4"), Kind::Number),
                         made(Kind::Number, QStringLiteral("7"), 1)});
        },
        [&] { return call(Kind::Number, chance(50) ? QStringLiteral("length") : QStringLiteral("char_length"), {t}); },
        [&] { return call(Kind::Number, QStringLiteral("trunc"), {numberCast(n)}); },
    };
    if (!m_server) {
        calls << [&] { return call(Kind::Number, QStringLiteral("instr"), {t, made(Kind::Text, QStringLiteral("'A'"), 1)}); }
              << [&] { return call(Kind::Number, QStringLiteral("ifnull"), {n, made(Kind::Number, QStringLiteral("0"), 1)}); }
              << [&] {
                     const Expr when = expr(Kind::Truth, scope, depth, limit);
                     return call(Kind::Number, QStringLiteral("iif"), {when, n, made(Kind::Number, QStringLiteral("0"), 1)});
                 };
    }
    return oneOf(calls)();
}

// A call of the report's functions that gives a text.
Expr Maker::textCall(const Scope& scope, int depth, double limit)
{
    const Expr t = expr(Kind::Text, scope, depth, limit);
    const Expr two = made(Kind::Number, QStringLiteral("2"), 1);
    const QList<std::function<Expr()>> calls = {
        [&] { return call(Kind::Text, QStringLiteral("concat"), {t, expr(Kind::Text, scope, depth, limit)}); },
        [&] { return call(Kind::Text, chance(50) ? QStringLiteral("left") : QStringLiteral("right"), {t, two}); },
        [&] {
            return call(Kind::Text, chance(50) ? QStringLiteral("lpad") : QStringLiteral("rpad"),
                        {t, made(Kind::Number, QStringLiteral("8"), 1), made(Kind::Text, QStringLiteral("'*'"), 1)});
        },
        [&] {
            return call(Kind::Text, oneOf(QStringList{QStringLiteral("ltrim"), QStringLiteral("rtrim"), QStringLiteral("initcap")}),
                        {t});
        },
        [&] {
            return made(Kind::Text, QStringLiteral("substring(%1, 1, 3)").arg(t.sql), t.weight + 3,
                        QStringLiteral("substring"), 2);
        },
        [&] {
            const Expr n = expr(Kind::Number, scope, depth, limit);
            return call(Kind::Text, QStringLiteral("to_char"), {n, made(Kind::Text, QStringLiteral("'99990.99'"), 1)});
        },
    };
    return oneOf(calls)();
}

// A number of a date or a span of time, made of dates written in the
// template (never today's: the reading's today is the desk's, whatever the
// server's zone, so it may differ from the plain run's). Casts to a date, a
// time and a span written out; on SQLite its own functions.
Expr Maker::dateNumber()
{
    const QString day = oneOf(QStringList{QStringLiteral("'2024-03-15'"), QStringLiteral("'2023-12-31'")});
    if (!m_server && chance(70)) {
        const QStringList forms = {
            QStringLiteral("julianday(%1)"), QStringLiteral("length(date(%1))"), QStringLiteral("length(datetime(%1))"),
            QStringLiteral("length(time(%1))"), QStringLiteral("CAST(strftime('%Y', %1) AS integer)"),
        };
        return made(Kind::Number, oneOf(forms).arg(day), 3);
    }
    const QStringList forms = {
        QStringLiteral("date_part('year', CAST(%1 AS date))"),
        QStringLiteral("EXTRACT(MONTH FROM CAST(%1 AS timestamp))"),
        QStringLiteral("date_part('day', age(CAST(%1 AS date), DATE '2023-01-01'))"),
        QStringLiteral("date_part('day', CAST(%1 AS timestamp) + CAST('3 days' AS interval))"),
        QStringLiteral("date_part('hour', CAST('36 hours' AS interval)) + date_part('day', CAST(%1 AS date))"),
        QStringLiteral("date_part('month', date_trunc('month', CAST(%1 AS timestamp)))"),
        QStringLiteral("date_part('day', date(CAST(%1 AS timestamp)))"),
    };
    return made(Kind::Number, oneOf(forms).arg(day), 4);
}

// A text of a date written in the template (as dateNumber's).
Expr Maker::dateText()
{
    const QString day = oneOf(QStringList{QStringLiteral("'2024-03-15'"), QStringLiteral("'2023-12-31'")});
    if (!m_server)
        return made(Kind::Text, QStringLiteral("strftime('%Y-%m', %1)").arg(day), 3, QStringLiteral("strftime"), 2);
    return made(Kind::Text,
                oneOf(QStringList{QStringLiteral("to_char(CAST(%1 AS date), 'YYYY-MM')"),
                                  QStringLiteral("to_char(date_trunc('month', CAST(%1 AS timestamp)), 'YYYY-MM-DD')")})
                    .arg(day),
                4, QStringLiteral("to_char"), 2);
}

// Truths of other kinds: a comparison with every row of a subquery, a
// truth cast from a text, and that the clock has a value (true in any zone).
Expr Maker::otherTruth(const Scope& scope, int depth, double limit)
{
    switch (pick(0, 2)) {
    case 0: {
        if (m_nesting >= kMostNesting)
            return constant(Kind::Truth);
        ++m_nesting;
        const Select inner = select(0, &scope, QList<Kind>{Kind::Number});
        --m_nesting;
        const Expr x = expr(Kind::Number, scope, depth, limit);
        return made(Kind::Truth,
                    QStringLiteral("(%1 %2 %3 (%4))")
                        .arg(x.sql, oneOf(QStringList{QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("<")}),
                             chance(50) ? QStringLiteral("ALL") : QStringLiteral("ANY"), inner.sql),
                    x.weight + inner.columns.first().weight + 2);
    }
    case 1:
        return made(Kind::Truth,
                    QStringLiteral("CAST(%1 AS boolean)").arg(oneOf(QStringList{QStringLiteral("'true'"), QStringLiteral("'f'")})),
                    2);
    default: {
        const QString clock = m_server ? QStringLiteral("CURRENT_DATE")
                                       : oneOf(QStringList{QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"),
                                                           QStringLiteral("CURRENT_TIMESTAMP")});
        return made(Kind::Truth, QStringLiteral("(%1 IS NOT NULL)").arg(clock), 2);
    }
    }
}

}  // namespace TemplateMaker
