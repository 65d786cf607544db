#include "reportguard/judge/ReportTreeJudge.h"

#include <QJsonArray>

#include <algorithm>

#include "reportguard/ReportLimits.h"
#include "reportguard/plan/ReportPlanJudge.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/judge/ReportTreeForms.h"

namespace Reports::tree {

// The calls, operators and casts of an expression.

// A number the grammar reads as a whole number: a constant, a cast to
// integer or bigint, a length, or arithmetic on those.
bool Judge::isWholeNumber(const QJsonValue& v)
{
    const Node n = nodeOf(v);
    if (n.kind == QLatin1String("A_Const"))
        return n.fields.contains(QLatin1String("ival"));
    if (n.kind == QLatin1String("TypeCast")) {
        const QStringList type =
            namesOf(n.fields.value(QLatin1String("typeName")).toObject().value(QLatin1String("names")));
        return !type.isEmpty() && (type.last() == QLatin1String("int4") || type.last() == QLatin1String("int8"));
    }
    if (n.kind == QLatin1String("FuncCall")) {
        const QString name = namesOf(n.fields.value(QLatin1String("funcname"))).constLast();
        return name == QLatin1String("length") || name == QLatin1String("char_length");
    }
    if (n.kind == QLatin1String("A_Expr") && n.fields.value(QLatin1String("kind")).toString() ==
                                                QLatin1String("AEXPR_OP")) {
        const QString op = namesOf(n.fields.value(QLatin1String("name"))).value(0);
        if (op != QLatin1String("+") && op != QLatin1String("-") && op != QLatin1String("*") &&
            op != QLatin1String("/"))
            return false;
        return (!n.fields.contains(QLatin1String("lexpr")) || isWholeNumber(n.fields.value(QLatin1String("lexpr")))) &&
               isWholeNumber(n.fields.value(QLatin1String("rexpr")));
    }
    return false;
}

QString Judge::constantText(const QJsonObject& fields)
{
    return fields.value(QLatin1String("sval")).toObject().value(QLatin1String("sval")).toString();
}

// A quoted text of the query of at most `longest` bytes.
bool Judge::isShortText(const QJsonValue& v, int longest)
{
    const Node n = nodeOf(v);
    return n.kind == QLatin1String("A_Const") && n.fields.contains(QLatin1String("sval")) &&
           constantText(n.fields).toUtf8().size() <= longest;
}

// The blanks a trim takes off when it is told which: a few spaces.
bool Judge::isBlankSet(const QJsonValue& v)
{
    const QString set = constantText(nodeOf(v).fields);
    return isShortText(v, kMaxTrimSet) && !set.isEmpty() && set.count(QLatin1Char(' ')) == set.size();
}

// The most characters a pattern of to_char (or SQLite's strftime) writes,
// over every date, time and number it may format: a Julian day (J) is ten
// digits, a month's name nine, a year seven, a Roman number fifteen.
int Judge::widestFormat(const QString& pattern, bool strftime)
{
    int widest = 0;
    if (strftime) {
        static const QHash<QChar, int> fields = {
            {QLatin1Char('d'), 2},  {QLatin1Char('e'), 2},  {QLatin1Char('f'), 6}, {QLatin1Char('F'), 11},
            {QLatin1Char('H'), 2},  {QLatin1Char('I'), 2},  {QLatin1Char('j'), 3}, {QLatin1Char('k'), 2},
            {QLatin1Char('l'), 2},  {QLatin1Char('m'), 2},  {QLatin1Char('M'), 2}, {QLatin1Char('p'), 2},
            {QLatin1Char('P'), 2},  {QLatin1Char('R'), 5},  {QLatin1Char('S'), 2}, {QLatin1Char('T'), 8},
            {QLatin1Char('u'), 1},  {QLatin1Char('U'), 2},  {QLatin1Char('V'), 2}, {QLatin1Char('w'), 1},
            {QLatin1Char('W'), 2},  {QLatin1Char('Y'), 5},  {QLatin1Char('G'), 5}, {QLatin1Char('g'), 2},
            {QLatin1Char('%'), 1},
        };
        for (int i = 0; i < pattern.size(); ++i) {
            if (pattern.at(i) != QLatin1Char('%') || i + 1 == pattern.size()) {
                ++widest;
                continue;
            }
            // A Julian day or seconds with their fraction, and any field
            // this list does not know, at their widest.
            widest += fields.value(pattern.at(++i), 24);
        }
        return widest;
    }
    // Longest first, as to_char reads them; either case. Each at its widest
    // over dates, times, numbers and intervals: an interval's hours, days,
    // months and years are whole (HH24 of 100 years is 876600, SSSS its
    // seconds, DDD and WW of its days), as many digits as the interval
    // holds, with a sign.
    static const QList<std::pair<QString, int>> fields = {
        {QStringLiteral("Y,YYY"), 12}, {QStringLiteral("SSSSS"), 14}, {QStringLiteral("MONTH"), 9},
        {QStringLiteral("HH24"), 11},  {QStringLiteral("HH12"), 3},   {QStringLiteral("SSSS"), 14},
        {QStringLiteral("A.M."), 4},   {QStringLiteral("P.M."), 4},   {QStringLiteral("B.C."), 4},
        {QStringLiteral("A.D."), 4},   {QStringLiteral("YYYY"), 11},  {QStringLiteral("IYYY"), 11},
        {QStringLiteral("IDDD"), 11},  {QStringLiteral("EEEE"), 8},   {QStringLiteral("YYY"), 4},
        {QStringLiteral("IYY"), 4},    {QStringLiteral("MON"), 3},    {QStringLiteral("DAY"), 9},
        {QStringLiteral("DDD"), 11},   {QStringLiteral("TZH"), 3},    {QStringLiteral("TZM"), 2},
        {QStringLiteral("FF1"), 2},    {QStringLiteral("FF2"), 3},    {QStringLiteral("FF3"), 4},
        {QStringLiteral("FF4"), 5},    {QStringLiteral("FF5"), 6},    {QStringLiteral("FF6"), 7},
        {QStringLiteral("HH"), 3},     {QStringLiteral("MI"), 3},     {QStringLiteral("SS"), 3},
        {QStringLiteral("MS"), 4},     {QStringLiteral("US"), 7},     {QStringLiteral("AM"), 2},
        {QStringLiteral("PM"), 2},     {QStringLiteral("BC"), 2},     {QStringLiteral("AD"), 2},
        {QStringLiteral("YY"), 3},     {QStringLiteral("IY"), 3},     {QStringLiteral("MM"), 3},
        {QStringLiteral("DY"), 3},     {QStringLiteral("DD"), 11},    {QStringLiteral("ID"), 2},
        {QStringLiteral("WW"), 11},    {QStringLiteral("IW"), 11},    {QStringLiteral("CC"), 9},
        {QStringLiteral("RM"), 4},     {QStringLiteral("TZ"), 6},     {QStringLiteral("OF"), 9},
        {QStringLiteral("RN"), 15},    {QStringLiteral("PR"), 2},     {QStringLiteral("PL"), 1},
        {QStringLiteral("SG"), 1},     {QStringLiteral("TH"), 2},     {QStringLiteral("FM"), 0},
        {QStringLiteral("FX"), 0},     {QStringLiteral("TM"), 0},     {QStringLiteral("SP"), 0},
        {QStringLiteral("J"), 12},     {QStringLiteral("L"), 5},      {QStringLiteral("V"), 0},
        {QStringLiteral("W"), 11},     {QStringLiteral("Q"), 2},      {QStringLiteral("D"), 2},
        {QStringLiteral("Y"), 2},      {QStringLiteral("I"), 2},
    };
    for (int i = 0; i < pattern.size();) {
        if (pattern.at(i) == QLatin1Char('"')) {
            // Quoted words are written as they stand.
            int j = i + 1;
            while (j < pattern.size() && pattern.at(j) != QLatin1Char('"'))
                j += pattern.at(j) == QLatin1Char('\\') ? 2 : 1;
            widest += j - i - 1;
            i = j + 1;
            continue;
        }
        int width = 1;
        int length = 1;
        for (const auto& [field, chars] : fields)
            if (QStringView(pattern).mid(i, field.size()).compare(field, Qt::CaseInsensitive) == 0) {
                width = chars;
                length = int(field.size());
                break;
            }
        widest += width;
        i += length;
    }
    return widest;
}

bool Judge::call(const QJsonObject& f, const Scope& scope, int depth, Measure* m)
{
    if (!onlyFields(f, {"funcname", "args", "agg_filter", "over", "agg_star", "agg_distinct", "funcformat"}))
        return false;
    const QStringList names = namesOf(f.value(QLatin1String("funcname")));
    const QString name = names.constLast().toLower();
    if (names.size() > 2 || (names.size() == 2 && names.first() != QLatin1String("pg_catalog")))
        return fail(Reason::Call, names.join(QLatin1Char('.')));
    if (!takesForm(m_grammar, QStringLiteral("FuncCall:") + name))
        return fail(Reason::Call, name);
    const QJsonArray args = f.value(QLatin1String("args")).toArray();
    if ((name == QLatin1String("substring") || name == QLatin1String("substr")) &&
        std::any_of(args.begin() + std::min<qsizetype>(1, args.size()), args.end(),
                    [](const QJsonValue& a) { return !isWholeNumber(a); }))
        return fail(Reason::CallForm, name);
    if ((name == QLatin1String("btrim") || name == QLatin1String("ltrim") || name == QLatin1String("rtrim") ||
         name == QLatin1String("trim")) &&
        args.size() > 1 && !isBlankSet(args.at(1)))
        return fail(Reason::CallForm, name == QLatin1String("btrim") ? QStringLiteral("trim") : name);
    if ((name == QLatin1String("to_char") || name == QLatin1String("strftime")) && args.size() > 1 &&
        !isShortText(name == QLatin1String("to_char") ? args.at(1) : args.at(0), kMaxQueryText))
        return fail(Reason::CallForm, name);
    // Rounding to places written out, within a number's places: round(1,
    // 2000) would make a number of two thousand places of the constant 1.
    if ((name == QLatin1String("round") || name == QLatin1String("trunc")) && args.size() > 1) {
        const Node places = nodeOf(args.at(1));
        const int n = places.fields.value(QLatin1String("ival")).toObject().value(QLatin1String("ival")).toInt();
        if (args.size() > 2 || places.kind != QLatin1String("A_Const") || !places.fields.contains(QLatin1String("ival")) ||
            n > kMaxNumberPlaces || n < -kMaxNumberPlaces)
            return fail(Reason::NumberPlaces, QStringLiteral("%1(..., %2)").arg(name, places.kind == QLatin1String("A_Const") ? QString::number(n) : QStringLiteral("...")));
    }
    // A padding to a width written out: as long as a quoted text at most.
    const bool padding = name == QLatin1String("lpad") || name == QLatin1String("rpad");
    if (padding) {
        const QJsonObject width = nodeOf(args.size() > 1 ? args.at(1) : QJsonValue()).fields;
        const int chars = width.value(QLatin1String("ival")).toObject().value(QLatin1String("ival")).toInt();
        if (args.size() < 2 || args.size() > 3 || nodeOf(args.at(1)).kind != QLatin1String("A_Const") ||
            !width.contains(QLatin1String("ival")) || chars > kMaxQueryText ||
            (args.size() == 3 && !isShortText(args.at(2), kMaxQueryText)))
            return fail(Reason::CallForm, name);
    }
    if ((name == QLatin1String("min") || name == QLatin1String("max")) && !f.contains(QLatin1String("over")))
        ++m_minMax;
    if (name == QLatin1String("concat"))
        m->growth = 0;
    if (!children(args, scope, depth, m, name == QLatin1String("concat")))
        return false;
    // A format makes a text as long as the widest its pattern writes,
    // whatever it formats; the pattern is a text of the query.
    if ((name == QLatin1String("to_char") || name == QLatin1String("strftime")) && args.size() > 1) {
        const QString pattern = constantText(nodeOf(args.at(name == QLatin1String("to_char") ? 1 : 0)).fields);
        m->growth = std::max(1.0, double(widestFormat(pattern, name == QLatin1String("strftime"))) /
                                      std::max<qsizetype>(1, pattern.size()));
    }
    else if (padding || name == QLatin1String("count") || name == QLatin1String("length") ||
             name == QLatin1String("char_length") || name.endsWith(QLatin1String("rank")) ||
             name == QLatin1String("row_number"))
        m->growth = 1;
    if (!callNumber(name, args, m))
        return false;
    // What a call gives: a text it writes, one of its arguments (which may
    // be such a text), or a number or date of its own.
    static const QSet<QString> writing = {
        QStringLiteral("concat"), QStringLiteral("left"),    QStringLiteral("right"),     QStringLiteral("lower"),
        QStringLiteral("upper"),  QStringLiteral("initcap"), QStringLiteral("btrim"),     QStringLiteral("ltrim"),
        QStringLiteral("rtrim"),  QStringLiteral("trim"),    QStringLiteral("substr"),    QStringLiteral("substring"),
        QStringLiteral("lpad"),   QStringLiteral("rpad"),    QStringLiteral("to_char"),   QStringLiteral("strftime"),
    };
    static const QSet<QString> passing = {
        QStringLiteral("coalesce"), QStringLiteral("ifnull"), QStringLiteral("iif"), QStringLiteral("greatest"),
        QStringLiteral("least"),    QStringLiteral("nullif"), QStringLiteral("max"), QStringLiteral("min"),
        QStringLiteral("lag"),      QStringLiteral("lead"),
    };
    m->madeText = writing.contains(name) || (passing.contains(name) && m->madeText);
    if (f.contains(QLatin1String("agg_filter")) && !child(f, "agg_filter", scope, depth, m))
        return false;
    if (f.contains(QLatin1String("over"))) {
        // An OVER that names a window: its definition was judged with the SELECT.
        const QJsonObject over = f.value(QLatin1String("over")).toObject();
        if (!window(QJsonObject{{QStringLiteral("WindowDef"), over}}, scope, depth))
            return false;
        // Its WindowAgg and sorts, and the named window's key printed again.
        addNodes(kWindowNodes);
        for (const char* named : {"name", "refname"})
            if (const QString w = over.value(QLatin1String(named)).toString(); !w.isEmpty() && !m_levels.isEmpty())
                m_levels.last().windowReads[w] += m_copies;
    }
    return true;
}

bool Judge::cast(const QJsonObject& f, const Scope& scope, int depth, Measure* m)
{
    if (!onlyFields(f, {"arg", "typeName"}))
        return false;
    const QJsonObject type = f.value(QLatin1String("typeName")).toObject();
    QStringList names = namesOf(type.value(QLatin1String("names")));
    // As the server resolves it: the grammar has folded what it folds.
    if (const QString resolved = serverTypeName(names); !resolved.isEmpty())
        names = QStringList{resolved};
    // The type as a template writes it.
    static const QHash<QString, QString> written_as = {
        {QStringLiteral("int4"), QStringLiteral("integer")}, {QStringLiteral("int8"), QStringLiteral("bigint")},
        {QStringLiteral("int2"), QStringLiteral("smallint")}, {QStringLiteral("bpchar"), QStringLiteral("char")},
        {QStringLiteral("bool"), QStringLiteral("boolean")}, {QStringLiteral("float4"), QStringLiteral("real")},
        {QStringLiteral("float8"), QStringLiteral("double precision")},
    };
    QString written = names.size() == 1 ? written_as.value(names.first(), names.first()) : names.join(QLatin1Char('.'));
    QStringList lengths;
    for (const QJsonValue& t : type.value(QLatin1String("typmods")).toArray()) {
        const Node mod = nodeOf(t);
        const int length = mod.fields.value(QLatin1String("ival")).toObject().value(QLatin1String("ival")).toInt();
        lengths << (mod.kind == QLatin1String("A_Const") && mod.fields.contains(QLatin1String("ival"))
                        ? QString::number(length)
                        : QStringLiteral("?"));
        if (lengths.last() == QLatin1String("?") || length > kMaxCastLength)
            lengths.last() = QStringLiteral("!") + lengths.last();
    }
    if (!lengths.isEmpty())
        written += QStringLiteral("(%1)").arg(lengths.join(QLatin1Char(','))).remove(QLatin1Char('!'));
    if (type.contains(QLatin1String("arrayBounds")))
        written += QStringLiteral("[]");
    // The types the list of forms takes a cast to; an interval only written out (below).
    const auto typeTaken = [&](const QString& name) {
        return name != QLatin1String("interval") && takesForm(m_grammar, QStringLiteral("TypeCast:") + name);
    };
    const bool shape = !type.contains(QLatin1String("arrayBounds")) && !type.value(QLatin1String("setof")).toBool() &&
                       !type.value(QLatin1String("pct_type")).toBool();
    const bool longer = std::any_of(lengths.begin(), lengths.end(),
                                    [](const QString& l) { return l.startsWith(QLatin1Char('!')); });
    // An interval written out (INTERVAL '30 days'): a constant, whatever its fields.
    const Node arg = nodeOf(f.value(QLatin1String("arg")));
    if (shape && names == QStringList{QStringLiteral("interval")} && arg.kind == QLatin1String("A_Const") &&
        arg.fields.contains(QLatin1String("sval")))
        return child(f, "arg", scope, depth, m);
    // A number's type holds no more places than a number written may have
    // (numeric(1000, 999) would make the constant 1 a thousand places long).
    if (m_grammar == Grammar::PostgreSQL && names == QStringList{QStringLiteral("numeric")} && !lengths.isEmpty() &&
        !longer) {
        const int precision = lengths.first().toInt();
        const int scale = lengths.size() > 1 ? lengths.at(1).toInt() : 0;
        if (scale > kMaxNumberPlaces || precision - scale > kMaxNumberPlaces)
            return fail(Reason::NumberPlaces, written);
    }
    // A quoted name keeps its capitals, and the server has no type so
    // written ("NUMERIC"): told as a name it cannot place.
    if (m_grammar == Grammar::PostgreSQL && names.size() == 1 && !typeTaken(names.first()) &&
        typeTaken(names.first().toLower()))
        return fail(Reason::UnknownType, written);
    // SQLite reads a cast's type by its own rules and ignores a length.
    if (!shape || (m_grammar == Grammar::PostgreSQL && (names.size() != 1 || !typeTaken(names.first()) || longer)))
        return fail(Reason::Cast, written);
    if (!child(f, "arg", scope, depth, m))
        return false;
    const QString to = names.size() == 1 ? names.first() : QString();
    castNumber(to, lengths, m);
    // The types whose input reads a text of any length as a number of as
    // many digits (a whole number's input stops at its largest).
    static const QSet<QString> unbounded = {QStringLiteral("numeric"), QStringLiteral("float4"),
                                            QStringLiteral("float8")};
    if (names.size() == 1 && unbounded.contains(names.first())) {
        if (!computedNumber(*m, written))
            return false;
        m->madeText = false;
    } else if (names.size() != 1 || (names.first() != QLatin1String("text") && names.first() != QLatin1String("varchar") &&
                                     names.first() != QLatin1String("bpchar"))) {
        m->madeText = false;
    }
    return true;
}

bool Judge::operation(const QJsonObject& f, const Scope& scope, int depth, Measure* m)
{
    if (!onlyFields(f, {"kind", "name", "lexpr", "rexpr"}))
        return false;
    const QString kind = f.value(QLatin1String("kind")).toString();
    const QStringList names = namesOf(f.value(QLatin1String("name")));
    const QString op = names.join(QLatin1Char('.'));
    const auto both = [&](bool sum) {
        if (!child(f, "lexpr", scope, depth, m, sum))
            return false;
        const QJsonValue r = f.value(QLatin1String("rexpr"));
        const QJsonValue list = nodeOf(r).kind == QLatin1String("List")
                                    ? nodeOf(r).fields.value(QLatin1String("items"))
                                    : QJsonValue(QJsonArray{r});
        return children(list, scope, depth, m, sum);
    };
    if (kind != QLatin1String("AEXPR_OP") && !takesForm(m_grammar, QStringLiteral("A_Expr:") + kind))
        return part(kind);
    if (kind == QLatin1String("AEXPR_OP")) {
        static const QSet<QString> comparing = {
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
        };
        // Joining texts, adding and multiplying (a path, a long number)
        // can make a value as long as both sides together.
        static const QSet<QString> joining = {QStringLiteral("||"), QStringLiteral("+"), QStringLiteral("*"),
                                              QStringLiteral("-")};
        static const QSet<QString> other = {QStringLiteral("/"), QStringLiteral("%")};
        if (names.size() != 1 || !takesForm(m_grammar, QStringLiteral("A_Expr:") + op) ||
            !(comparing.contains(op) || joining.contains(op) || other.contains(op)))
            return fail(Reason::Operator, op);
        // Each side measured apart: the number an operator makes is of both.
        const bool sum = joining.contains(op);
        Measure left{0, 0}, right{0, 0};
        const bool unary = !f.contains(QLatin1String("lexpr"));
        if (!child(f, "lexpr", scope, depth, &left, sum) || !child(f, "rexpr", scope, depth, &right, sum))
            return false;
        m->addParts(left);
        m->addParts(right);
        if (op == QLatin1String("="))
            equality(left, right);
        m->growth = sum ? left.growth + right.growth : std::max(left.growth, right.growth);
        m->madeText = left.madeText || right.madeText;
        if (comparing.contains(op))
            m->growth = 1;
        m->growth = std::max(m->growth, 1.0);
        // A computed text beside an arithmetic operator is made a number.
        if (!comparing.contains(op) && op != QLatin1String("||") && !computedNumber(*m, op))
            return false;
        m->madeText = op == QLatin1String("||");
        if (comparing.contains(op) || op == QLatin1String("||")) {
            m->number = Measure::Number::None;
            return true;
        }
        return arithmetic(op, unary ? nullptr : &left, right, m);
    }
    if (kind == QLatin1String("AEXPR_LIKE") || kind == QLatin1String("AEXPR_ILIKE")) {
        // The server compares the pattern with every place of a text
        // and looks at no cancel while it does.
        // A pattern joined from short texts and values ('%' || :name ||
        // '%') is judged on its parts; its values are bounded when it runs.
        PatternParts parts;
        if (!patternParts(f.value(QLatin1String("rexpr")), &parts) || parts.bytes > kMaxServerPatternBytes)
            return fail(Reason::Pattern, QString::number(kMaxServerPatternBytes));
        if (!parts.values.isEmpty())
            patterns << parts;
        return child(f, "lexpr", scope, depth, m) &&
               (m->growth = 1, ++m->size, m->madeText = false, m->number = Measure::Number::None, true);
    }
    if (kind == QLatin1String("AEXPR_DISTINCT") || kind == QLatin1String("AEXPR_NOT_DISTINCT"))
        return both(false) && (m->growth = 1, m->madeText = false, m->number = Measure::Number::None, true);
    const QJsonValue r = f.value(QLatin1String("rexpr"));
    const QJsonArray items = nodeOf(r).kind == QLatin1String("List") ? nodeOf(r).fields.value(QLatin1String("items")).toArray()
                                                                      : QJsonArray{r};
    if (kind.contains(QLatin1String("BETWEEN")))
        return between(f, items, kind.contains(QLatin1String("_SYM")), scope, depth, m);
    if (kind == QLatin1String("AEXPR_IN"))
        return inList(f, items, scope, depth, m);
    if (kind == QLatin1String("AEXPR_NULLIF")) {
        // The first value or NULL: the second counts only its parts.
        Measure second{0, 0};
        return child(f, "lexpr", scope, depth, m) && child(f, "rexpr", scope, depth, &second) &&
               (m->addParts(second), true);
    }
    return part(kind);
}

bool Judge::valueFunction(const QJsonObject& f)
{
    const QString op = f.value(QLatin1String("op")).toString();
    // SQLite's own clock values say nothing of a server.
    return takesForm(m_grammar, QStringLiteral("SQLValueFunction:") + op) ||
           fail(Reason::ValueFunction, op.mid(6).toLower());  // "SVFOP_SESSION_USER"
}

// A LIKE pattern of quoted texts and values joined by "||", with an
// ESCAPE of one character (the grammar's like_escape).
bool Judge::patternParts(const QJsonValue& v, PatternParts* parts)
{
    const Node n = nodeOf(v);
    if (n.kind == QLatin1String("A_Const") && n.fields.contains(QLatin1String("sval"))) {
        parts->bytes += int(constantText(n.fields).toUtf8().size());
        return true;
    }
    if (n.kind == QLatin1String("ParamRef")) {
        parts->values << n.fields.value(QLatin1String("number")).toInt() - 1;
        return true;
    }
    if (n.kind == QLatin1String("A_Expr") && n.fields.value(QLatin1String("kind")).toString() == QLatin1String("AEXPR_OP") &&
        namesOf(n.fields.value(QLatin1String("name"))) == QStringList{QStringLiteral("||")})
        return patternParts(n.fields.value(QLatin1String("lexpr")), parts) &&
               patternParts(n.fields.value(QLatin1String("rexpr")), parts);
    if (n.kind == QLatin1String("FuncCall") &&
        namesOf(n.fields.value(QLatin1String("funcname"))).constLast() == QLatin1String("like_escape")) {
        const QJsonArray args = n.fields.value(QLatin1String("args")).toArray();
        return args.size() == 2 && isShortText(args.at(1), 4) && patternParts(args.at(0), parts);
    }
    return false;
}

}  // namespace Reports::tree
