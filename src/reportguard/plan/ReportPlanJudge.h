#pragma once
// The expressions of the server's plan of a report template's query, judged
// as the server deparses them: every call, every match pattern, every whole
// row made into one value. Text in, refusal out: no server is needed.

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "reportguard/ReportRefusal.h"

namespace Reports {

// The longest pattern a LIKE or a regular expression may have on the
// server: it compares the pattern with every place of a text and looks at
// no cancel while it does.
constexpr int kMaxServerPatternBytes = 200;

// The longest set of characters a trim may take off, and then only blanks:
// the server compares the set with every character it trims.
constexpr int kMaxTrimSet = 16;

// The functions the server runs for a template, by the names the server
// gives them (trim as btrim): each computes a value from its arguments.
bool isServerFunction(const QString& name);
// All of them (the judge's list of forms takes each as a call).
QStringList serverFunctions();

// One deparsed expression: the first call or match no template may make.
Refusal judgePlanExpression(const QString& expression);

// Every expression of a plan (EXPLAIN's JSON), at any depth: its columns,
// conditions, sort and group keys, the calls of function scans and
// sub-plans. False with the first refusal.
bool judgePlanExpressions(const QJsonValue& plan, Refusal* error);

}  // namespace Reports
