// Cost of turning one message into a log line, paid for every line any file handler writes.
#include "core/log/TAbstractStringMessageHandler.h"

#include <benchmark/benchmark.h>

namespace
{
// The timestamp and template are taken once, before the loop, so only FormatLine is timed. The
// line has a category and no exception text, at information level.
void BM_FormatLineDefaultTemplate(benchmark::State& pState)
{
    const QString format = TAbstractStringMessageHandler::DefaultMessageFormat();
    const QDateTime now = QDateTime::currentDateTime();
    const QString message = QStringLiteral("TStorageDB.PostBooking: table Buchungen stored row 17");
    const QString category = QStringLiteral("Database");
    for (auto _ : pState)
        benchmark::DoNotOptimize(TAbstractStringMessageHandler::FormatLine(
            format, now, message, QString(), category, mlInformation));
}
BENCHMARK(BM_FormatLineDefaultTemplate);

// The opposite mix to the first benchmark: the exception text is given, the category is empty, and
// the level is error, so the exception part of the template is also timed.
void BM_FormatLineWithExceptionText(benchmark::State& pState)
{
    const QString format = TAbstractStringMessageHandler::DefaultMessageFormat();
    const QDateTime now = QDateTime::currentDateTime();
    const QString message = QStringLiteral("TSepaExport.Execute: writing the file failed");
    const QString exceptionText =
        QStringLiteral("EOSError: Access is denied. Path: /home/user/Dokumente/pain.xml");
    for (auto _ : pState)
        benchmark::DoNotOptimize(TAbstractStringMessageHandler::FormatLine(
            format, now, message, exceptionText, QString(), mlError));
}
BENCHMARK(BM_FormatLineWithExceptionText);

// Includes reading the clock, as a handler does for every line.
void BM_FormatLineAtCurrentTime(benchmark::State& pState)
{
    const QString format = TAbstractStringMessageHandler::DefaultMessageFormat();
    const QString message = QStringLiteral("Main: Begin");
    // Unlike the two benchmarks above, this one reads the clock inside the loop. Each iteration
    // pays for currentDateTime as well as for formatting.
    for (auto _ : pState)
        benchmark::DoNotOptimize(TAbstractStringMessageHandler::FormatLine(
            format, QDateTime::currentDateTime(), message, QString(), QString(), mlDebug));
}
// The three results can be compared: the third minus the first gives roughly the cost of reading
// the clock, although its message and level differ.
BENCHMARK(BM_FormatLineAtCurrentTime);
} // namespace
