// Cost of writing one amount in words, per language, over a fixed set of
// amounts from one unit to the largest each converter takes. Items per
// second is amounts per second.

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "runtime/Currency.h"
#include "words/English.h"
#include "words/conWords.h"
#include "words/modArab.h"
#include "words/modFrench.h"
#include "words/modGerman.h"
#include "words/modProt.h"
#include "words/modRussian.h"
#include "words/modSpanish.h"

namespace {

// Eleven amounts, some with cents. Each iteration converts all eleven, so items per second counts
// eleven per pass.
const std::vector<double> kAmounts = {1,         21.05,      101,        1234.5,
                                      20000,     101000.75,  1234567.89, 21000000,
                                      999999999, 1000000001, 123456789012.34};

QStringList wholeTexts()
{
    QStringList texts;
    for (double a : kAmounts)
        texts << QString::number(qint64(a));
    return texts;
}

// Calls convert once for each index from 0 to count - 1 per iteration. DoNotOptimize keeps each
// result from being dropped as unused.
template <typename Convert>
void run(benchmark::State& state, const Convert& convert, qsizetype count)
{
    for (auto _ : state) {
        for (qsizetype i = 0; i < count; ++i)
            benchmark::DoNotOptimize(convert(i));
    }
    // Items processed is iterations times count, so 1000 iterations over 11 amounts report 11,000
    // conversions.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_English(benchmark::State& state)
{
    const QStringList texts = wholeTexts();
    run(state, [&](qsizetype i) { return English::GetFigures(texts[i]); }, texts.size());
}

void BM_Indian(benchmark::State& state)
{
    std::vector<Runtime::Currency> amounts;
    // The result of fromDouble is dereferenced as it stands, so each amount in kAmounts has to be
    // one that it accepts.
    for (double a : kAmounts)
        amounts.push_back(*Runtime::Currency::fromDouble(a));
    run(state, [&](qsizetype i) { return conWords::getIndianWords(amounts[i]); },
        qsizetype(amounts.size()));
}

void BM_Arabic(benchmark::State& state)
{
    QStringList texts;
    // Each text is "#" followed by the amount fixed at two decimals: 1234.5 gives "#1234.50" and 1
    // gives "#1.00".
    for (double a : kAmounts)
        texts << QStringLiteral("#") + QString::number(a, 'f', 2);
    run(state, [&](qsizetype i) { return modArab::getArabicWords(texts[i], "100"); },
        texts.size());
}

void BM_French(benchmark::State& state)
{
    const QStringList texts = wholeTexts();
    run(state, [&](qsizetype i) { return modFrench::getFrenchWords(texts[i]); }, texts.size());
}

void BM_German(benchmark::State& state)
{
    const QStringList texts = wholeTexts();
    run(state, [&](qsizetype i) { return modGerman::getGermanWords(texts[i]); }, texts.size());
}

void BM_Portuguese(benchmark::State& state)
{
    // The Portuguese converter takes a plain integer, truncated the same way as the whole texts.
    run(state, [&](qsizetype i) { return modProt::getPortugueseWords(qint64(kAmounts[i])); },
        qsizetype(kAmounts.size()));
}

void BM_Russian(benchmark::State& state)
{
    const QString currency = QString::fromUtf8("руб");
    run(state, [&](qsizetype i) { return modRussian::getRussianWords(kAmounts[i], currency); },
        qsizetype(kAmounts.size()));
}

void BM_Spanish(benchmark::State& state)
{
    std::vector<Runtime::Currency> amounts;
    // Only the whole part reaches the Spanish converter, so 101000.75 goes in as 101000.
    for (double a : kAmounts)
        amounts.push_back(*Runtime::Currency::fromWhole(qint64(a)));
    run(state, [&](qsizetype i) { return modSpanish::getSpanishWords(amounts[i]); },
        qsizetype(amounts.size()));
}

}  // namespace

BENCHMARK(BM_English);
BENCHMARK(BM_Indian);
BENCHMARK(BM_Arabic);
BENCHMARK(BM_French);
BENCHMARK(BM_German);
BENCHMARK(BM_Portuguese);
BENCHMARK(BM_Russian);
BENCHMARK(BM_Spanish);

BENCHMARK_MAIN();
