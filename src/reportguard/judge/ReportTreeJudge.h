#pragma once
// The judge of a report query's tree, for the guard's own files: the tree's
// nodes as the grammar's reading gives them, the measure of a value, the
// scopes of a SELECT, and the judge itself, whose members are written by
// concern:
// - ReportJudgeParts.cpp: a statement's parts (SELECT, set operations, WITH,
//   result columns, sorts, windows);
// - ReportJudgeNames.cpp: the names' resolution (sources, joins, "*", a
//   reference's column, the names the engine gives result columns);
// - ReportJudgeExpressions.cpp: the expression dispatcher, each kind of node
//   to its judge;
// - ReportJudgeCalls.cpp: calls, operators and casts;
// - ReportJudgeNumbers.cpp: the numbers' model (constants, arithmetic, the
//   numbers calls and casts give, their places);
// - ReportJudgeCopies.cpp: every place the server's parser or planner
//   writes an expression again within a level, each beside the server's
//   source it follows;
// - ReportJudgeBounds.cpp: an expression's size and growth, the tables read,
//   and what the plan may print (each level's bytes times its nodes);
// - ReportTreeForms.h/.cpp: the one list of the forms the judge takes, by
//   which it decides (takesForm);
// - ReportTreeCastBound.cpp: the sent text's casts to numeric bounded.
// Everyone else calls Reports::judgeTree (reportguard/judge/ReportTree.h).

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "reportguard/ReportRefusal.h"
#include "reportguard/text/ReportTreeTypes.h"

namespace Reports {

namespace tree {

// The crude factors of what the server may print of a level's plan
// (Judge::printed, ReportJudgeBounds.cpp).
// Every node of an expression: a cast's suffix and its punctuation.
constexpr double kNodeBytes = 32;
// A name: the qualifier the server adds, a quoted alias of up to 63 bytes
// and a dot.
constexpr double kQualifierBytes = 64;
// The nodes one level may make whatever it holds: a Result or Subquery
// Scan, a grouping (Sort and Agg), DISTINCT (Sort and Unique), ORDER BY's
// Sort, a Limit, and a few more.
constexpr double kLevelNodes = 10;
// Each table a FROM reads: its scan, a join, and a Sort, Materialize or
// Memoize beside it.
constexpr double kTableNodes = 3;
// Each window: its WindowAgg and up to two sorts.
constexpr double kWindowNodes = 3;
// A set operation: its Append, SetOp and Sort, and a child for each arm.
constexpr double kSetOperationNodes = 4;
constexpr double kArmNodes = 1;

// A node of the tree: {"Kind": {fields}}.
struct Node {
    QString kind;
    QJsonObject fields;
};

// A value's measure: how many parts its expression comes to with every
// derived column written out, and how many times over it can be longer
// than the largest value it starts from (a text of the query or of a row).
struct Measure {
    double size = 1;
    double growth = 1;
    // A text the query computes (a call or "||" that writes one), not a
    // column's own value, a quoted text or a value handed over: the server
    // makes a number of any length of it.
    bool madeText = false;
    // What kind of number the value is, and for an exact number (numeric)
    // its most digits before and after the decimal point as the server's
    // arithmetic makes them: a whole number or a float is as long as its
    // type holds, whatever the arithmetic.
    enum class Number { None, Whole, Exact, Float };
    Number number = Number::None;
    int whole = 0;
    int places = 0;
    // A value of either measure's number (CASE, COALESCE, a UNION's sides,
    // a name of two derived columns): the wider kind, each side's most digits.
    void either(const Measure& other)
    {
        number = std::max(number, other.number);
        whole = std::max(whole, other.whole);
        places = std::max(places, other.places);
    }
    // Only the parts of `other`: an operand or condition that is none of
    // the value.
    void addParts(const Measure& other)
    {
        size += other.size;
    }
    // A value that is one of two (a name of two columns, a UNION's sides):
    // the larger of each measure.
    void widen(const Measure& other)
    {
        size = std::max(size, other.size);
        growth = std::max(growth, other.growth);
        madeText = madeText || other.madeText;
        either(other);
    }
};

struct Column {
    QString name;
    Measure measure;
    // False on SQLite for a column it names by the text of its expression,
    // which the grammar's tree does not keep.
    bool named = true;
    // The bytes its expression may be printed in (Judge::printed): a name
    // that stands for it in its own level (ORDER BY 1, an alias) carries them.
    double bytes = 0;
};

// What a SELECT reads from, by the name it reads it as: a report table
// (its columns are plain values), or a derived table, WITH part or join
// (its columns are expressions). A join's USING columns stand in a source
// without a name. On SQLite a source whose columns are not all known by
// one name of their own (named by their text, or twice) is unsure: a
// reference it might hold is never looked for further out.
struct Source {
    QString name;
    QList<Column> columns;
    bool unsure = false;
};

// One level of SELECT: what its FROM reads, the columns "*" stands for,
// and the SELECT's own result columns where a bare name may name one
// (ORDER BY and GROUP BY; on SQLite WHERE and HAVING too).
struct Scope {
    QList<Source> sources;
    QList<Column> star;
    QList<Column> outputs;
    bool aliases = false;
    const Scope* outer = nullptr;
};

// The WITH parts in sight, and those being defined (a part that names one
// of these reads itself: recursion, with or without the word).
struct WithFrame {
    QHash<QString, QList<Column>> parts;
    QSet<QString> defining;
    QString current;  // the part being defined
};

// A join's ON condition and the names in sight of it.
struct Condition {
    QJsonValue quals;
    Scope scope;
};

Node nodeOf(const QJsonValue& v);

// The type a cast's names stand for as the server resolves them, by its
// name in the server's catalogue: the grammar has folded an unquoted name
// (NUMERIC, DECIMAL and DEC are pg_catalog.numeric, INTEGER is int4) and kept
// a quoted one as written ("NUMERIC" is no type of the server's); a name of
// pg_catalog is that name. Empty for a name of any other schema.
QString serverTypeName(const QStringList& names);

// The judged text made again from its tree with each cast to numeric without
// places of its own bounded to a number's places (kMaxNumberPlaces either
// side), however the type was written. False with the grammar's words.
bool boundedNumbers(const QString& text, QString* out, QString* error);
QString stringOf(const QJsonValue& v);
// The names of a list of String nodes ("pg_catalog", "btrim").
QStringList namesOf(const QJsonValue& list);
// What a part of the tree is called in a refusal: its SQL where it has one.
QString partName(const QString& kind);

class Judge {
public:
    explicit Judge(Grammar grammar) : m_grammar(grammar) {}

    Refusal refusal;
    QList<PatternParts> patterns;
    // The comparisons with a subquery the server may make by hashing the
    // subquery's rows, as the template wrote them ("CASE … EXISTS (SELECT
    // …)"), and whether one stands elsewhere than WHERE or ON.
    QStringList hashable;
    bool hashableElsewhere = false;

    bool statement(const QJsonValue& v);
    // The parts counted, once the statement is judged.
    double total() const { return m_total; }
    // The bytes the server may print of the plan, and the levels it plans
    // (ReportJudgeBounds.cpp), once the statement is judged.
    double printed() const { return m_printed; }
    double levels() const { return m_levelCount; }

private:
    Grammar m_grammar;
    QList<WithFrame> m_with;
    double m_total = 0;
    int m_tables = 0;
    // The clause or part the expression being judged stands in ("SELECT",
    // "WHERE", "CASE", "OR"), and whether NOT stands right before it.
    QString m_place;
    bool m_negated = false;
    // How many times over the server writes what is being judged (BETWEEN's
    // sides, an IN list's left side): every part in it counts so often.
    double m_copies = 1;
    // The equalities of WHERE and ON, and their sides' parts: the planner
    // derives an equality of each two members of an equivalence class.
    double m_equalities = 0;
    double m_equalSides = 0;
    // The calls of min and max (not over a window) of the SELECT being judged.
    int m_minMax = 0;
    // The name of each scalar subquery's one column, by where it stands.
    QHash<int, QString> m_subqueryNames;

    // One level of SELECT being judged: what its expressions may be printed
    // in, in bytes, and how many nodes of the plan may print them.
    struct Level {
        double bytes = 0;
        double nodes = 0;
        // The named windows' bytes, and how often each is named: a window
        // that names one carries its key again.
        QHash<QString, double> windowBytes;
        QHash<QString, double> windowReads;
        // A subquery the planner makes a join of: its nodes are the level's
        // above, and so what they print.
        bool joined = false;
    };
    QList<Level> m_levels;
    double m_printed = 0;
    double m_levelCount = 0;
    // The next SELECT opened is a subquery made a join (Level::joined).
    bool m_joinNext = false;
    bool openLevel();
    bool closeLevel();
    void addBytes(double bytes)
    {
        if (!m_levels.isEmpty())
            m_levels.last().bytes += bytes * m_copies;
    }
    void addNodes(double nodes)
    {
        if (!m_levels.isEmpty())
            m_levels.last().nodes += nodes;
    }
    // A key that names a result column by its place (ORDER BY 1): that
    // column's expression printed again.
    void placeBytes(const QJsonValue& item, const QList<Column>& outputs);
    double levelBytes() const { return m_levels.isEmpty() ? 0 : m_levels.last().bytes; }
    // What one node of an expression may be printed in.
    static double printedBytes(const Node& n);
    // The wrapper the statement sent adds: its levels, each naming every column.
    bool sentLevels(const QList<Column>& columns);

    // One more table read: within the bounds of its FROM and of the query.
    bool countTables(int* inFrom, int tables);

    bool fail(Reason reason, const QString& value = QString());
    bool part(const QString& kind) { return fail(Reason::Part, partName(kind)); }

    // Fields a node may carry; any other field that is set is refused.
    bool onlyFields(const QJsonObject& fields, std::initializer_list<const char*> allowed);

    // One expression: measured, and bounded on its own and in the query's total.
    bool measured(const QJsonValue& v, const Scope& scope, int depth, Measure* m);

    bool measuredList(const QJsonValue& list, const Scope& scope, int depth);

    bool select(const QJsonValue& v, int depth, const Scope* outer, QList<Column>* out);

    bool selectBody(const QJsonObject& f, int depth, const Scope* outer, QList<Column>* out);

    bool with(const QJsonValue& v, int depth, const Scope* outer);

    static void rename(QList<Column>* columns, const QJsonValue& names);

    static QString aliasOf(const QJsonObject& f, QJsonValue* columnNames);

    // Names as the engine compares them: the server as the grammar folded
    // them, SQLite in any case.
    bool same(const QString& a, const QString& b) const;
    QString key(const QString& name) const;
    // A source made: on SQLite, unsure where its columns' names are.
    Source source(const QString& name, const QList<Column>& columns) const;

    bool fromItem(const QJsonValue& v, int depth, const Scope* outer, QList<Source>* sources,
                  QList<Column>* star, QList<Condition>* conditions, int* tables);

    bool join(const QJsonObject& f, int depth, const Scope* outer, QList<Source>* sources, QList<Column>* star,
              QList<Condition>* conditions, int* tables);

    bool target(const QJsonValue& v, const Scope& scope, int depth, QList<Column>* out);

    // The name the engine gives a result column the query does not name:
    // the server's (its parser's own rules), or none on SQLite but a column's.
    Column named(const QJsonValue& val, const Measure& m) const;
    int figureName(const QJsonValue& v, QString* name) const;

    // ORDER BY, GROUP BY and DISTINCT ON: a bare name may name a result
    // column (`named`); on SQLite any name in them may.
    const Scope& itemScope(const QJsonValue& item, const Scope& plain, const Scope& named) const;

    bool sortBy(const QJsonValue& v, const Scope& plain, const Scope& named, int depth);

    bool window(const QJsonValue& v, const Scope& scope, int depth);

    // The column a reference names, by the engine's own rules: the
    // innermost level whose sources have it, the larger of several. A name
    // found nowhere is refused, and so is one an unsure source might hold.
    bool column(const QStringList& names, const Scope& scope, Measure* m);

    bool isSource(const QString& name, const Scope& scope) const;

    // The server's copies (ReportJudgeCopies.cpp). An expression the server
    // writes `times` times over, each copy judged again: its parts, and every
    // subquery in it, count so often.
    bool copies(const QJsonValue& v, double times, const Scope& scope, int depth, Measure* m);
    bool between(const QJsonObject& f, const QJsonArray& bounds, bool symmetric, const Scope& scope, int depth,
                 Measure* m);
    bool inList(const QJsonObject& f, const QJsonArray& items, const Scope& scope, int depth, Measure* m);
    // A USING column: the two sides' columns made one.
    static Measure usingColumn(const Measure& a, const Measure& b);
    // The columns "*" stands for, a reference to each where it stands.
    bool starCopies(const QList<Column>& columns);
    // A measured value written `times` times over in the query's total.
    bool counted(const Measure& m, double times);
    // The arms of a set operation of two sides (each side's own arms, a
    // SELECT one): within kMaxSetArms.
    bool setOperationArms(double left, double right, double* arms);
    // The arms of the set operation the last SELECT judged was (0 for a
    // plain SELECT).
    double m_arms = 0;
    // x IN (SELECT ...) as a condition: `tested` x, `column` the subquery's.
    void inJoined(const Measure& tested, const Measure& column, const QString& op, Measure* m);
    // An equality of WHERE or ON (its sides measured), and all of them
    // counted at the statement's end.
    void equality(const Measure& left, const Measure& right);
    bool impliedEqualities();
    // A SELECT of min and max alone: its parts since `before` again for each.
    bool minMaxCopies(const QJsonObject& f, double before);

    // The columns "*" or "t.*" stands for.
    bool starColumns(const QStringList& names, const Scope& scope, QList<Column>* columns);

    bool children(const QJsonValue& list, const Scope& scope, int depth, Measure* m, bool sum);

    bool child(const QJsonObject& f, const char* field, const Scope& scope, int depth, Measure* m, bool sum = false);

    // A number the grammar reads as a whole number: a constant, a cast to
    // integer or bigint, a length, or arithmetic on those.
    static bool isWholeNumber(const QJsonValue& v);

    static QString constantText(const QJsonObject& fields);

    // A quoted text of the query of at most `longest` bytes.
    static bool isShortText(const QJsonValue& v, int longest);

    // The blanks a trim takes off when it is told which: a few spaces.
    static bool isBlankSet(const QJsonValue& v);

    static int widestFormat(const QString& pattern, bool strftime);

    bool call(const QJsonObject& f, const Scope& scope, int depth, Measure* m);

    bool cast(const QJsonObject& f, const Scope& scope, int depth, Measure* m);

    bool operation(const QJsonObject& f, const Scope& scope, int depth, Measure* m);

    // The number `op` makes of its sides (`left` null for a sign), within
    // the places a computed number may have.
    bool arithmetic(const QString& op, const Measure* left, const Measure& right, Measure* m);

    // The number a call gives of its arguments' (folded in `m`).
    bool callNumber(const QString& name, const QJsonArray& args, Measure* m);

    // A constant's number, held to a number's places.
    bool constant(const QJsonObject& f, Measure* m);

    // The number a cast to the type `to` (as the server names it) gives.
    static void castNumber(const QString& to, const QStringList& lengths, Measure* m);

    // A computed number past kMaxComputedPlaces (`made` names how): refused.
    bool withinComputedPlaces(const Measure& m, const QString& made);

    // A LIKE pattern of quoted texts and values joined by "||", with an
    // ESCAPE of one character (the grammar's like_escape).
    static bool patternParts(const QJsonValue& v, PatternParts* parts);

    bool sublink(const QJsonObject& f, const Scope& scope, int depth, Measure* m);

    bool valueFunction(const QJsonObject& f);

    // A computed text made a number (`made` names how): refused.
    bool computedNumber(const Measure& m, const QString& made);

    bool expr(const QJsonValue& v, const Scope& scope, int depth, Measure* m);
};

}  // namespace tree
}  // namespace Reports
