#pragma once
// What the data layer's own files share: the state kept for each connection
// and the one way a statement runs. For data/DbStatements.cpp and data/DbTransaction.cpp
// only; everyone else uses data/Db.h.

#include <QHash>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace Schema {
struct Table;
}

namespace Db::detail {

void setError(QString* error, const QString& text);

// What the layer keeps for one connection: its prepared statements and its
// transaction depth. Tied to the driver and native handle it was made for, so
// a connection closed and opened again (or replaced under the same name)
// starts afresh.
struct Conn {
    QPointer<QSqlDriver> driver;
    quintptr handle = 0;
    quint64 generation = 0;
    QHash<QString, std::shared_ptr<QSqlQuery>> statements;
    int depth = 0;
    QString brokenTx;  // why the open outer transaction could not start
};

// The state of the connection, made afresh when its driver or handle changed.
std::shared_ptr<Conn> conn(const QSqlDatabase& db);

bool isPostgres(const QSqlDatabase& db);

// A value as it is bound. Qt's server driver sends a date and time as an
// instant in UTC, which a timestamp column takes in the login's own time
// zone: the desk's wall-clock time goes as text instead, so what is stored
// is the desk's time whatever the login's zone.
QVariant bindable(const QSqlDatabase& db, const QVariant& value);

enum class Kind { Read, Write };

// Runs a statement, its values bound. A statement with values is prepared
// once per connection and text (or afresh when uncached); one without runs
// as it stands (the server prepares only some kinds of statement). Null with
// the reason on failure.
std::shared_ptr<QSqlQuery> run(const QSqlDatabase& db, const QString& sql, const QVariantList& params, Kind kind,
                               QString* error, bool cached = true);

// A new row's key must be one callers can keep (an int).
bool keyFits(const Schema::Table& t, qint64 key, QString* error);
const Schema::Table* checkedTable(const QString& table, QString* error);
bool checkedColumns(const QStringList& columns, QString* error);
QString insertSql(const Schema::Table& t, const QStringList& cols, bool returning);

// cut: the desk's watch shut the connection meanwhile.
QString failureText(const QSqlDatabase& db, const QSqlQuery& q, bool cut = false);

}  // namespace Db::detail
