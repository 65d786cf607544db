// Cost of judging a template's query before any engine sees it, over texts
// that mix every quote and comment form of both dialects around chains and
// lists of 100,000 items, deep brackets and deep CASE: each must be judged
// within about a second. The time of one judgement is the time per
// iteration; the slowest text is reported as a counter. The bare
// alternative beside it: the parser library's scanner alone over the same
// texts, the least any judgement of them must do.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QStringList>

#include <pg_query.h>

#include "../tests/vouchers/TemplateTexts.h"
#include "reportguard/judge/ReportTree.h"

namespace {

const QStringList& texts()
{
    static const QStringList t = TemplateTexts::texts(100000);
    return t;
}

void judgeAll(benchmark::State& state, Reports::Grammar grammar)
{
    double slowest = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        Reports::JudgedQuery query;
        Reports::Refusal why;
        QElapsedTimer took;
        took.start();
        benchmark::DoNotOptimize(Reports::judgeTree(texts().at(i), grammar, &query, &why));
        slowest = std::max(slowest, took.nsecsElapsed() / 1e9);
        i = (i + 1) % texts().size();
    }
    state.counters["slowest_s"] = slowest;
    state.counters["texts"] = double(texts().size());
}

void BM_ScanAloneBare(benchmark::State& state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        const QByteArray text = texts().at(i).toUtf8();
        PgQueryScanResult scanned = pg_query_scan(text.constData());
        benchmark::DoNotOptimize(scanned.pbuf.len);
        pg_query_free_scan_result(scanned);
        i = (i + 1) % texts().size();
    }
}

void BM_JudgeOnTheServersGrammar(benchmark::State& state) { judgeAll(state, Reports::Grammar::PostgreSQL); }
void BM_JudgeOnSQLitesDialect(benchmark::State& state) { judgeAll(state, Reports::Grammar::SQLite); }

}  // namespace

BENCHMARK(BM_ScanAloneBare)->Unit(benchmark::kMillisecond)->Iterations(434);
BENCHMARK(BM_JudgeOnTheServersGrammar)->Unit(benchmark::kMillisecond)->Iterations(434);
BENCHMARK(BM_JudgeOnSQLitesDialect)->Unit(benchmark::kMillisecond)->Iterations(434);

BENCHMARK_MAIN();
