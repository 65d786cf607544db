// How long a report template that passes a bound of the text takes to be
// refused through the reading's own background path, on the embedded SQLite
// database: chains of 5,000 and 20,000 operators of each kind, a list of as
// many items, a query of the most words and marks, and a quoted text as long
// as a template file may be. Each should be told within about a second.
// Then values and rows past any size bound, and one call that would work for
// hours on them, read as the tests read them (a 3 s limit): each should be
// told by a bound, within about that limit.

#include <QDir>
#include <QList>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include "../tests/vouchers/LargeValues.h"
#include "BenchApp.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "vouchers/Report.h"
#include "vouchers/ReadingWait.h"
#include "vouchers/modReport.h"

namespace {

struct Case {
    std::string name;
    QString sql;
};

QList<Case> cases()
{
    const struct {
        const char* what;
        QString head, term, joiner, tail;
    } chains[] = {
        {"plus", QStringLiteral("SELECT "), QStringLiteral("1"), QStringLiteral(" + "), QStringLiteral(" AS party")},
        {"concat", QStringLiteral("SELECT "), QStringLiteral("'a'"), QStringLiteral(" || "), QStringLiteral(" AS party")},
        {"and", QStringLiteral("SELECT party FROM tblPV WHERE "), QStringLiteral("true"), QStringLiteral(" AND "), QString()},
        {"or", QStringLiteral("SELECT party FROM tblPV WHERE "), QStringLiteral("false"), QStringLiteral(" OR "), QString()},
        {"in_list", QStringLiteral("SELECT party FROM tblPV WHERE cno IN ("), QStringLiteral("'1'"), QStringLiteral(", "),
         QStringLiteral(")")},
    };
    QList<Case> all;
    for (const auto& c : chains)
        for (const int links : {5000, 20000})
            all.append({std::string(c.what) + "/" + std::to_string(links),
                        c.head + QStringList(links + 1, c.term).join(c.joiner) + c.tail});
    all.append({"words_and_marks",
                QStringLiteral("SELECT %1 AS party")
                    .arg(QStringList(60, QStringLiteral("greatest(%1)").arg(QStringList(400, QStringLiteral("1")).join(", ")))
                             .join(QLatin1String(" + ")))});
    all.append({"long_text", QStringLiteral("SELECT '%1' AS party")
                                 .arg(QString(int(Reports::kMaxTemplateBytes) - 200, QLatin1Char('x')))});
    return all;
}

void refuse(benchmark::State& state, const QString& sql)
{
    for (auto _ : state) {
        QList<QSqlRecord> rows;
        QString error;
        if (Reports::readInBackground(Db::kReport, sql, {}, &rows, &error) || error.isEmpty()) {
            state.SkipWithError("the template was not refused");
            break;
        }
    }
}

// The same through the reading at the tests' time limit.
void refuseValues(benchmark::State& state, const QString& sql)
{
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({10000, 3000});
    refuse(state, sql);
    Reports::setQueryLimits(kept);
}

}  // namespace

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    QTemporaryDir dir;
    qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
    qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
    gSqlHost.clear();
    MainMod::connectDb(true);
    gCompKey = 1;
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    for (const Case& c : cases())
        benchmark::RegisterBenchmark(("BM_Refuse/" + c.name).c_str(), refuse, c.sql)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    for (const LargeValues::Query& q : LargeValues::queries(false))
        benchmark::RegisterBenchmark(("BM_RefuseValues/" + QString::fromLatin1(q.what).replace(' ', '_').toStdString()).c_str(),
                                     refuseValues, q.sql)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    app.run();
    MainMod::closeAll();
    return 0;
}
