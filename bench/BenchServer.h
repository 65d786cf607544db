#pragma once
// The database a benchmark runs on: the PostgreSQL server named by
// QUILLET_BENCH_PG ("host:port", user postgres, database quillet_bench),
// else the embedded database.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "data/Globals.h"

namespace BenchData {

// The server named by QUILLET_BENCH_PG, its database emptied; else the
// embedded database.
inline bool useServer()
{
    const QString server = QString::fromLocal8Bit(qgetenv("QUILLET_BENCH_PG"));
    gSqlHost = server;
    if (server.isEmpty())
        return true;
    gSqlDb = QStringLiteral("quillet_bench");
    gSqlUser = QStringLiteral("postgres");
    gSqlPass.clear();
    bool ok = false;
    {
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("benchAdmin"));
        a.setHostName(server.section(QLatin1Char(':'), 0, 0));
        a.setPort(server.section(QLatin1Char(':'), 1).toInt());
        a.setDatabaseName(gSqlDb);
        a.setUserName(gSqlUser);
        ok = a.open() && QSqlQuery(a).exec(QStringLiteral("DROP SCHEMA public CASCADE")) &&
             QSqlQuery(a).exec(QStringLiteral("CREATE SCHEMA public"));
        a.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchAdmin"));
    return ok;
}

}  // namespace BenchData
