#pragma once
// The one list of the forms the judge takes on each grammar: the kinds of
// node of the grammar's tree, and for the kinds told apart by a name or a
// flag, each name and flag. The judge decides by it (a call, operator, cast,
// node kind or flag not on it is refused), and a tree that holds a form not
// on it is refused whatever else the judge found, so the list and what is
// taken cannot drift apart; the tests draw templates of every form on it.
//
// A form is a node kind ("JoinExpr", "WindowDef") or "Kind:detail":
// - a call by its name in lower case ("FuncCall:round"), a rounding to places
//   written ("FuncCall:round(places)"), and its flags in capitals
//   ("FuncCall:OVER", "FuncCall:FILTER", "FuncCall:DISTINCT", "FuncCall:*");
// - an operator by its name ("A_Expr:+", "A_Expr:||"), any other A_Expr by
//   its kind ("A_Expr:AEXPR_LIKE"), a LIKE's ESCAPE as "A_Expr:ESCAPE";
// - a cast by the type the server resolves ("TypeCast:numeric", "TypeCast:int4");
// - a constant by its kind ("A_Const:ival", "A_Const:sval", "A_Const:null");
// - a reference: "ColumnRef:qualified", "ColumnRef:*", "ColumnRef:t.*";
// - a set operation ("SelectStmt:SETOP_UNION", "SelectStmt:SETOP_UNION_ALL")
//   and a SELECT's clauses in lower case ("SelectStmt:where", "SelectStmt:group
//   by", "SelectStmt:having", "SelectStmt:order by", "SelectStmt:limit", ...);
// - a join's type ("JoinExpr:JOIN_FULL") and its flags ("JoinExpr:natural",
//   "JoinExpr:using", "JoinExpr:on", "JoinExpr:alias", "JoinExpr:using alias");
// - a window's parts and frame ("WindowDef:partition", "WindowDef:rows",
//   "WindowDef:offset", "WindowDef:named", ...);
// - a sort's direction and NULLS ("SortBy:SORTBY_DESC", "SortBy:SORTBY_NULLS_FIRST");
// - the kinds of a subquery, test, BOOL, GREATEST/LEAST, clock value and WITH
//   part by the grammar's enumeration ("SubLink:EXISTS_SUBLINK", "BoolExpr:OR_EXPR",
//   "CommonTableExpr:CTEMaterializeAlways", ...).
// "Kind:(any)" on a list takes every detail of the kind (SQLite's casts, which
// its own authorizer judges).

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include "reportguard/text/ReportTreeTypes.h"

namespace Reports::tree {

// Every form the judge takes on the grammar, each named as formsOf names it.
QStringList takenForms(Grammar grammar);
// Whether the form is on the grammar's list.
bool takesForm(Grammar grammar, const QString& form);
// The forms a statement's tree holds (the grammar's JSON tree, as the judge reads it).
QSet<QString> formsOf(const QJsonValue& tree);
// Convenience: parse a text with the guard's parser for the grammar and return formsOf its tree.
QSet<QString> formsOfText(const QString& sql, Grammar grammar, QString* error = nullptr);
// The grammar's JSON tree of a text as the parser library reads it, or the error.
QJsonDocument grammarTree(const QByteArray& text, QString* error);

}  // namespace Reports::tree
