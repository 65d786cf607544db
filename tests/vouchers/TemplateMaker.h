#pragma once
// Report template queries made at random, for the property tests of the
// reading: derived tables, WITH parts and scalar subqueries nested, columns
// named every way the engines name them (aliases, the names the server gives
// an unnamed column, a USING column and a join's alias; on SQLite the text
// of the expression and any capitals), and every form the judge takes
// (its list, reportguard/judge/ReportTreeForms.h; a test holds the two together).
// Each query's size as the engine writes it (a derived column copied into
// each place that names it, BETWEEN's and IN's copies, a condition or key
// above a set operation written into each arm) is kept under a cap: a guard
// that lets a query through costs the server some hundreds of MB at most,
// never gigabytes. Runs inside a rapidcheck generator (gen::exec).

#include <rapidcheck.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace TemplateMaker {

// A template's query in the server's dialect or SQLite's, its size as the
// engine writes it within `cap` parts (TemplateMakerParts.h).
rc::Gen<std::string> queries(bool server, double cap);

// A wide answer: up to 200 columns of NULLs, empty texts and constants over
// the cheques crossed with themselves, up to the most rows a reading gives.
// Each value takes its place in the desk's copy whatever its text, so a
// reading that counted such values by their text alone would give the desk
// a copy of many times the bytes it allows; half of these are that wide.
rc::Gen<std::string> wideQueries();

// A template shaped as offices write them: a register or vouchers with
// their lines, joined; sums by payee or by month, counts, averages and
// ratios, CASE and COALESCE, casts of amounts; EXISTS and IN written as joins.
rc::Gen<std::string> officeQueries(bool server);

// Twins, in the server's dialect: one shape written twice, what the server
// copies (an expression the judge's copy rules count) or carries at each
// node of its plan (what multiplies the judge's bound on the printed plan)
// larger in the second. One shape for each copy rule of the judge (`rule`:
// the server source and function its comment in ReportJudgeCopies.cpp
// names) and for each factor of its bounds (no rule).
enum class TwinUnit { Parts, Printed, Levels };
struct TwinShape {
    const char* name;
    const char* rule;
    // What the judge's count of the shape is read in, and the server's
    // memory for planning it may take per unit more (kB).
    TwinUnit unit;
    double kbPerUnit;
};
const std::vector<TwinShape>& twinShapes();
struct Twin {
    int shape;  // in twinShapes()
    std::string narrow;
    std::string wide;
    bool operator==(const Twin&) const = default;
};
rc::Gen<Twin> twinQueries();
// (How rapidcheck shows a failing pair.)
void showValue(const Twin& twin, std::ostream& os);

}  // namespace TemplateMaker
