#pragma once
// The template maker's own parts (see TemplateMaker.h): what it makes a
// query of, and the maker, whose work is cut by what it makes into the
// TemplateMaker*.cpp files. Runs inside a rapidcheck generator (gen::exec).

#include <rapidcheck.h>

#include <QList>
#include <QString>
#include <QStringList>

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
    // The arms of set operations it reads through: the planner writes a
    // condition on it into each (through nested set operations, the product).
    double arms = 1;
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
    double arms = 1;  // as Source's
};

class Maker {
public:
    // `server`: the server's dialect, else SQLite's. `cap`: the most parts
    // the whole query may come to as the engine writes it.
    Maker(bool server, double cap) : m_server(server), m_left(cap) {}

    // A whole template's query: a SELECT, perhaps after WITH parts.
    QString query();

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

    // ---- TemplateMakerNames.cpp ----
    static bool plainName(const QString& name);
    static QString quoted(const QString& name);
    QString written(const QString& name);
    static QString otherCapitals(const QString& name);
    QString engineName(const Expr& e) const;
    QString columnList(QList<Column>* columns);
    void distinctNames(QList<Column>* columns) const;
    Expr named(const Expr& e, int way);
    // Whether SQLite's name of an unnamed column can be written back.
    bool nameable(const Expr& e) const { return m_server || e.column || (e.sql.size() <= 40 && !e.sql.contains(u'"')); }

    // ---- TemplateMakerExpressions.cpp ----
    Expr constant(Kind kind);
    Expr columnRef(Kind kind, const Scope& scope, double limit);
    Expr numberText(const Scope& scope);
    Expr leaf(Kind kind, const Scope& scope, double limit);
    static Expr made(Kind kind, const QString& sql, double weight, const QString& name = QStringLiteral("?column?"),
                     int strength = 0);
    static Expr call(Kind kind, const QString& name, const QList<Expr>& args, const QString& callName = QString());
    Expr castTo(const Expr& a, const QString& type, const QString& typeName, Kind kind, bool shorthand = false) const;
    static Expr caseOf(Kind kind, const QString& sql, double weight, const Expr* otherwise);
    Expr expr(Kind kind, const Scope& scope, int depth, double limit);
    Expr searchedCase(Kind kind, const Scope& scope, int depth, double limit);
    Expr simpleCase(Kind kind, const Scope& scope, int depth, double limit);
    QList<Expr> some(Kind kind, const Scope& scope, int depth, double limit, int least, int most);
    // Of the form numbered `form` (their number each), else of one drawn.
    Expr number(const Scope& scope, int depth, double limit, int form = -1);
    Expr numberCast(const Expr& a) const;
    Expr text(const Scope& scope, int depth, double limit, int form = -1);
    Expr truth(const Scope& scope, int depth, double limit, int form = -1);
    Expr scalarSubquery(const Scope& scope, int depth, double limit);
    Expr aggregate(const Scope& scope, int depth, double limit);
    Expr place(const Expr& e);
    // What the planner writes of a condition, grouping or sort key placed
    // in `scope`: once for each arm of a set operation it reads through.
    static double copiesIn(const Scope& scope);
    Expr placeIn(const Expr& e, const Scope& scope);
    Expr like(const Scope& scope, int depth, double limit);
    Expr rounded(const Scope& scope, int depth, double limit, bool product = false);
    Expr windowed(const Scope& scope, int depth, double limit);
    Expr numberCall(const Scope& scope, int depth, double limit);
    Expr textCall(const Scope& scope, int depth, double limit);
    Expr dateNumber();
    Expr dateText();
    Expr otherTruth(const Scope& scope, int depth, double limit);

    // ---- TemplateMakerFrom.cpp ----
    static QList<Source> tables();
    Source fromItem(int depth, QString* sql);
    QString fromClause(int depth, Scope* scope, int* rows);
    Source bracketedJoin(QString* sql);

    // ---- TemplateMakerTowers.cpp ----
    Select tower();
    QString betweenTowers();
    QString namedOutsideTower();
    Expr fan(const QString& r, const Column& c, int k, int form);
    QString armsUnderConditions();
    QString armsPastTheBound();

    // ---- TemplateMakerCarried.cpp ----
    QString longText(int length, int salt);
    int textLength();
    QString nestedArmsRead();
    QString windowsOverANamedWindow();
    QString longTexts();

    // ---- TemplateMakerSelect.cpp ----
    QString statement(bool tour);
    Select select(int depth, const Scope* outer, const QList<Kind>& kinds = {});
    Select selectCore(int depth, const Scope* outer, const QList<Kind>& kinds, bool arm = false, bool tour = false);
    Select setOperation(int depth, const Scope* outer, const QList<Kind>& kinds);
    QString orderBy(const Scope& scope, const QList<Column>& columns, bool byPosition);
};

}  // namespace TemplateMaker
