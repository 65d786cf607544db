/*
 * Puts a refusal from the report guard into one sentence in the interface language, each sentence
 * looked up by key in the modReport section with its English wording passed alongside. refusalText
 * first catches a call or value function that names one of the server's clocks, and answers it
 * with a sentence that points to CURRENT_DATE and 'now' instead. Every other reason goes through
 * one switch. Reasons that carry a limit, a name or a piece of the query put r.value into %1, and
 * some add a limit constant as %2. Denied, Locked, DataNumber, Unread and Database keep extra text
 * apart from the sentence through Db::withDetail.
 */
#include "vouchers/ReportRefusalText.h"

#include "data/DbFailure.h"
#include "reportguard/text/ReportTreeTypes.h"
#include "vouchers/VoucherText.h"

namespace Reports {

// Every sentence of this file goes through here. The function sits outside the anonymous
// namespace, so code elsewhere can look texts up by the same section and key.
QString reportText(const char* key, const char* english)
{
    return VoucherText::message(QStringLiteral("modReport"), QString::fromLatin1(key), QString::fromLatin1(english));
}

namespace {

// The server's clocks, which a template reads as the desk's date and time.
bool isServerClock(const QString& name)
{
    // Names are matched without regard to case, so NOW and now both count. Only bare names match:
    // "clock_timestamp" does, but "pg_catalog.now" does not.
    static const QStringList clocks = {
        QStringLiteral("now"),           QStringLiteral("clock_timestamp"), QStringLiteral("statement_timestamp"),
        QStringLiteral("transaction_timestamp"), QStringLiteral("timeofday"), QStringLiteral("current_timestamp"),
        QStringLiteral("localtimestamp"), QStringLiteral("current_time"),  QStringLiteral("localtime"),
    };
    return clocks.contains(name, Qt::CaseInsensitive);
}

}  // namespace

QString refusalText(const Refusal& r)
{
    // Checked before the switch, so a clock gets this sentence in place of the general Call or
    // ValueFunction one. Reason::Call with value "now" gives lblClock here, while Call with any
    // name outside the list falls through to lblCall below.
    if ((r.reason == Reason::Call || r.reason == Reason::ValueFunction) && isServerClock(r.value))
        return reportText("lblClock", "the query asks for \"%1\", which a template may not ask for; CURRENT_DATE and "
                                      "'now' (CAST('now' AS timestamp)) give the desk's date and time")
            .arg(r.value);
    switch (r.reason) {
    case Reason::None:
        return {};
    case Reason::NotSelect:
        return reportText("lblNotSelect", "the query is not a SELECT");
    case Reason::BackslashOrDollar:
        return reportText("lblEscapes", "the query holds a backslash or a dollar sign");
    case Reason::UnclosedQuote:
        return reportText("lblUnclosed", "the query has an unclosed quote");
    case Reason::Nul:
        return reportText("lblNul", "the query holds a NUL character");
    case Reason::LongName:
        return reportText("lblLongName", "the query holds a name longer than %1 characters").arg(r.value);
    case Reason::Comment:
        return reportText("lblComment", "the query holds a comment");
    case Reason::SecondStatement:
        return reportText("lblStatements", "the query holds more than one statement");
    case Reason::UnnamedPlaceholder:
        return reportText("lblUnnamed", "the query has a placeholder without a name");
    case Reason::QuotedCall:
        return reportText("lblQuotedCall", "the query calls a function by a quoted name");
    case Reason::Call:
        return reportText("lblCall", "the query calls \"%1\", which a template may not call").arg(r.value);
    case Reason::QuotingDiffers:
        return reportText("lblQuoting", "the query quotes in a way the database engines read differently");
    case Reason::Recursive:
        return reportText("lblRecursive", "the query is recursive, which a template may not be");
    case Reason::TemplateLength:
        return reportText("lblTemplateLength", "the query is longer than %1 bytes (a report's query is a few KB)")
            .arg(r.value);
    case Reason::SelfNamedPart:
        // r.value is the WITH part's name. The sentence says how to rename it, unlike Recursive,
        // which names nothing.
        return reportText("lblSelfNamedPart", "the WITH part \"%1\" names itself, which the embedded database reads "
                                              "as recursive (name the part otherwise than the table it reads)")
            .arg(r.value);
    case Reason::LongText:
        return reportText("lblLongText", "the query holds a text longer than %1 characters").arg(r.value);
    case Reason::Growth:
        return reportText("lblGrowth", "the query joins values into one more than %1 times over").arg(r.value);
    case Reason::Pattern:
        return reportText("lblPattern", "a LIKE or match pattern of the query is not a text of at most %1 bytes").arg(r.value);
    case Reason::WholeRow:
        return reportText("lblWholeRow", "the query makes a whole row into one value");
    case Reason::Syntax:
        // r.value is put after the colon as it stands, so the reader sees the parse failure in its
        // own words.
        return reportText("lblSyntax", "the query cannot be read: %1").arg(r.value);
    case Reason::Part:
        return reportText("lblPart", "the query uses %1, which a template may not use").arg(r.value);
    case Reason::UnknownColumn:
        // r.value is the column name as the query wrote it. The sentence ends with how to name a
        // computed subquery column so that it can be followed.
        return reportText("lblUnknownColumn", "the query names \"%1\", which is no column the report can follow to a "
                                              "table or subquery it reads; check the name, and name each computed "
                                              "column of a subquery or WITH part with AS (SELECT amt * 2 AS twice) "
                                              "and use that name")
            .arg(r.value);
    case Reason::Operator:
        return reportText("lblOperator", "the query uses the operator \"%1\", which a template may not use").arg(r.value);
    case Reason::CallForm:
        return reportText("lblCallForm", "the query calls \"%1\" with arguments of a form a template may not give it")
            .arg(r.value);
    case Reason::Cast:
        return reportText("lblCast", "the query converts a value to \"%1\", which a template may not convert to")
            .arg(r.value);
    case Reason::UnknownType:
        return reportText("lblUnknownType", "the query converts a value to \"%1\", a type the server knows by no such "
                                            "name (a quoted type name keeps its capitals); write it unquoted")
            .arg(r.value);
    case Reason::ValueFunction:
        return reportText("lblValueFunction", "the query asks for \"%1\", which a template may not ask for").arg(r.value);
    case Reason::Nesting:
        return reportText("lblNesting", "the query nests SELECTs more than %1 levels deep").arg(r.value);
    case Reason::ExpressionSize:
        return reportText("lblExpressionSize", "an expression of the query comes to more than %1 parts").arg(r.value);
    case Reason::QuerySize:
        return reportText("lblQuerySize", "the query comes to more than %1 parts").arg(r.value);
    case Reason::Chain:
        return reportText("lblChain", "the query chains more than %1 operators without brackets").arg(r.value);
    case Reason::Depth:
        return reportText("lblDepth", "the query nests brackets or CASE more than %1 levels deep").arg(r.value);
    // Each QString::arg fills the lowest-numbered marker left. The first call puts the number as
    // written into %1, and the second puts kMaxNumberPlaces into %2.
    case Reason::Number:
        return reportText("lblNumber", "the query writes the number %1, which has more places than a template's "
                                       "number may have (%2 on either side of the decimal point)")
            .arg(r.value)
            .arg(kMaxNumberPlaces);
    // Here r.value is a parameter's name, not a number, so the sentence points at the value the
    // caller bound.
    case Reason::NumberValue:
        return reportText("lblNumberValue", "the value of the parameter \"%1\" makes a number of more places than a "
                                            "template's number may have (%2 on either side of the decimal point)")
            .arg(r.value)
            .arg(kMaxNumberPlaces);
    case Reason::ComputedNumber:
        return reportText("lblComputedNumber", "the query makes a number (\"%1\") of a text it computes; a template "
                                               "makes a number only of a column, a number it writes or a parameter")
            .arg(r.value);
    // NotANumber quotes what the query writes, while NotANumberValue below names the parameter
    // whose bound value was infinity or NaN.
    case Reason::NotANumber:
        return reportText("lblNotANumber", "the query writes %1, which is no number a reading takes (infinity and NaN "
                                           "are not)")
            .arg(r.value);
    case Reason::NotANumberValue:
        return reportText("lblNotANumberValue", "the value of the parameter \"%1\" is infinity or NaN, which is no "
                                                "number a reading takes")
            .arg(r.value);
    case Reason::NumberPlaces:
        return reportText("lblNumberPlaces", "the query writes %1, which makes a number of more places than a "
                                             "template's number may have (%2 on either side of the decimal point)")
            .arg(r.value)
            .arg(kMaxNumberPlaces);
    // Uses kMaxComputedPlaces rather than kMaxNumberPlaces. The limit here is on what a
    // computation may yield, and the sentence suggests rounding or casting before it.
    case Reason::NumberSize:
        return reportText("lblNumberSize", "the query computes with \"%1\" a number that may have more than %2 places "
                                           "on either side of the decimal point, more than a reading computes; "
                                           "round it (round(x, 2)) or cast it to numeric(p,s) first")
            .arg(r.value)
            .arg(kMaxComputedPlaces);
    // r.value is the ratio of sent length to the query's own length.
    case Reason::SentSize:
        return reportText("lblSentSize", "the query would be sent to the server as a text more than %1 times its own "
                                         "length")
            .arg(r.value);
    // Takes no value. The sentence alone says which forms to bracket so that the text sent reads
    // as the template does.
    case Reason::SentDiffers:
        return reportText("lblSentDiffers", "the query could not be written for the server so that it reads as the "
                                            "template does; put each comparison, test (IS ...), IN, LIKE or "
                                            "BETWEEN that stands inside another in brackets of its own");
    // r.value goes under the details rather than into the sentence, so the general advice comes
    // first and the offending form can be shown on request.
    case Reason::Unread:
        return Db::withDetail(reportText("lblUnread", "the query uses a form only the embedded database reads, which "
                                                      "a template may not use (write = for ==, and name each "
                                                      "subquery in FROM)"),
                              r.value);
    // The limit is put into the sentence before it is wrapped. The value that overflowed comes
    // from r.detail, not r.value, and stays under the details.
    case Reason::DataNumber:
        return Db::withDetail(reportText("lblDataNumber", "a value the query makes a number of has more places than a "
                                                          "template's number may have (%1 on either side of the "
                                                          "decimal point)")
                                  .arg(kMaxNumberPlaces),
                              r.detail);
    case Reason::ListItems:
        return reportText("lblListItems", "a list of the query has more than %1 items").arg(r.value);
    case Reason::Tokens:
        return reportText("lblTokens", "the query has more than %1 words and marks").arg(r.value);
    // The sentence gives the limit in MB and lists ways to shrink the plan. r.value is shown
    // without a unit of its own.
    case Reason::Printed:
        return reportText("lblPrinted", "the plan of the query could come to more than %1 MB: its expressions in bytes "
                                        "times the steps that carry them (use fewer windows over a long key, shorter "
                                        "texts kept in a table, fewer long expressions repeated in one SELECT)")
            .arg(r.value);
    // Levels counts SELECTs through every nesting, and SetArms below counts the arms of a single
    // set operation. Both suggest the same remedy.
    case Reason::Levels:
        return reportText("lblLevels", "the query plans more than %1 SELECTs, its UNION arms and subqueries "
                                       "counted through every nesting (tell the rows apart with a CASE in fewer arms, "
                                       "or read them from a table)")
            .arg(r.value);
    case Reason::SetArms:
        return reportText("lblSetArms", "a UNION, INTERSECT or EXCEPT has more than %1 arms (tell the rows apart "
                                        "with a CASE in fewer arms, or read them from a table)")
            .arg(r.value);
    case Reason::FromTables:
        return reportText("lblFromTables", "the query reads more than %1 tables in one FROM").arg(r.value);
    case Reason::AllTables:
        return reportText("lblAllTables", "the query reads more than %1 tables in all").arg(r.value);
    // Two markers, filled in order: r.value is the parameter's name in %1, and %2 is the constant
    // kMaxQueryText, not a limit the refusal carries.
    case Reason::LongValue:
        return reportText("lblLongValue", "the value of the parameter \"%1\" is longer than %2 characters")
            .arg(r.value)
            .arg(kMaxQueryText);
    case Reason::Table:
        return reportText("lblTable", "the query reads \"%1\", which a template may not read").arg(r.value);
    case Reason::TooMany:
        return reportText("lblTooMany", "the query gives more than %1 rows").arg(r.value);
    case Reason::TooLarge:
        return reportText("lblTooLarge", "the query gives more than %1 bytes").arg(r.value);
    case Reason::ValueTooLarge:
        return reportText("lblValueTooLarge", "a value of the query is larger than %1 bytes").arg(r.value);
    case Reason::PlanTooLarge:
        return reportText("lblPlanTooLarge", "the query's plan is larger than %1 bytes").arg(r.value);
    // HashedSubquery advises NOT EXISTS, and HashedSubqueryJoin below advises a LEFT JOIN. In
    // both, r.value is the form the query wrote.
    case Reason::HashedSubquery:
        return reportText("lblHashedSubquery", "the query writes %1, which the server would answer by holding the "
                                               "subquery's rows whole in memory; write it with NOT EXISTS")
            .arg(r.value);
    case Reason::HashedSubqueryJoin:
        return reportText("lblHashedSubqueryJoin", "the query writes %1, which the server would answer by holding "
                                                   "the subquery's rows whole in memory; read the subquery with a "
                                                   "join instead (LEFT JOIN (SELECT DISTINCT ...) s ON ..., then s's "
                                                   "column IS NOT NULL where EXISTS or IN stood, IS NULL for NOT)")
            .arg(r.value);
    case Reason::TooManyColumns:
        return reportText("lblTooManyColumns", "the query gives rows of more than %1 columns").arg(r.value);
    case Reason::TooLong:
        return reportText("lblTooLong", "the query ran longer than %1 seconds").arg(r.value);
    // The sentence adds no unit after %1, so r.value is shown exactly as the refusal gives it.
    case Reason::TempFiles:
        return reportText("lblTempFiles", "the query needed more than %1 of temporary files on the server, the most "
                                          "a report's reading may write")
            .arg(r.value);
    // The lock's own text comes from r.detail and goes under the details. The sentence only tells
    // the user to try again.
    case Reason::Locked:
        return Db::withDetail(
            reportText("lblLocked", "another user holds the tables the report reads; try again in a moment"), r.detail);
    case Reason::Stopped:
        return reportText("lblStopped", "the reading was stopped");
    case Reason::ReadingMemory:
        return reportText("lblReadingMemory", "the report needed more memory than a reading may take");
    // ReadingMemory and ReadingFailed carry no value. They tell of a reading that ended without
    // rows, not of a limit in the query.
    case Reason::ReadingFailed:
        return reportText("lblReadingFailed", "the reading ended without giving its rows");
    // r.value is a command, shown inside brackets so the user can hand it to whoever runs the
    // server.
    case Reason::NoRole:
        return reportText("lblNoRole", "the database server has no report role that this login may use (the "
                                       "server's administrator runs: %1)")
            .arg(r.value);
    case Reason::NoPlan:
        return reportText("lblNoPlan", "the server gave no plan for the query");
    // The MB unit is in the sentence, so r.value is a count of megabytes.
    case Reason::Memory:
        return reportText("lblMemory", "the query needed more than %1 MB of memory, the most a report's reading may "
                                       "take; use fewer window orderings, groupings or UNION parts")
            .arg(r.value);
    case Reason::MemorySteps:
        return reportText("lblMemorySteps", "the query's plan keeps rows in memory at more than %1 steps (sorts, "
                                            "windows, groupings, set operations), more than a reading's memory can "
                                            "share; use fewer window orderings, groupings or UNION parts")
            .arg(r.value);
    // r.value is how many times the plan was made before the reading gave up.
    case Reason::PlanUnsettled:
        return reportText("lblPlanUnsettled", "the query's plan kept more steps in memory each time it was made "
                                              "within the reading's memory (%1 times); use fewer window orderings, "
                                              "groupings or UNION parts")
            .arg(r.value);
    // r.value names the plan step that would hold its rows, such as a join or a set operation, as
    // the guard put it.
    case Reason::HashedJoin:
        return reportText("lblHashedJoin", "the server could make the query's %1 only by holding its rows whole in "
                                           "memory, as the values it compares there cannot be sorted; compare "
                                           "them as text (CAST(x AS text)), or write INTERSECT and EXCEPT with "
                                           "EXISTS and NOT EXISTS")
            .arg(r.value);
    case Reason::Denied:
        return Db::withDetail(reportText("lblDenied", "the database server does not let the report read what the query "
                                                "asks for"),
                              r.detail);
    // When no detail part is found, the engine text is trimmed of surrounding white space and goes
    // under the general lblDatabase sentence.
    case Reason::Database:
        // A failure already put in words (a server out of reach) keeps
        // them; the engine's own text goes under the details.
        if (!Db::splitDetail(r.value).detail.isEmpty())
            return r.value;
        return Db::withDetail(reportText("lblDatabase", "the database refused its query; Show Details gives the "
                                                        "database's reason"),
                              r.value.trimmed());
    }
    // Reached only for a reason with no case above, and gives r.value as it stands.
    return r.value;
}

}  // namespace Reports
