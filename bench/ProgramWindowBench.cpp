// The program as a user starts it, on an X server of its own (Xvfb), with the open bookings of the
// current account in its database (none, and 100,000 that the program's own import brought in
// from the road's CSV: German names in no order, four due dates, a few faulty rows): from
// starting the process to the first frame of its main window, told from outside the program. The main window (the ordinary window,
// not the splash screen) is polled every millisecond until the program has drawn into it; the
// window is drawn whole into one frame, so the first drawing seen is its first frame. The program
// is killed afterwards, so it writes nothing back.

#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/app/startup/TVirtualDisplay.h"

#include "bench/BenchProgram.h"
#include "bench/RoadDatabase.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

namespace
{
// Seconds from the start to the first frame of the main window; negative when none came.
double FirstFrameSeconds(const TVirtualDisplay& pDisplay)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), pDisplay.Name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("REMITRA_CLOSE_AFTER_START"));
    environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"), QStringLiteral("127.0.0.1:9"));
    program.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    StartTiedToTest(program, BenchProgramPath(), {});
    double seconds = -1;
    if (program.waitForStarted(10000))
    {
        while (seconds < 0 && timer.elapsed() < 60000 && program.state() == QProcess::Running)
        {
            for (const quint32 window : pDisplay.Windows(program.processId()))
                if (pDisplay.IsNormal(window) && pDisplay.HasContent(window))
                    seconds = double(timer.nsecsElapsed()) / 1e9;
            if (seconds < 0)
                QThread::usleep(1000);
        }
    }
    program.kill();
    program.waitForFinished(5000);
    return seconds;
}

void BM_ProgramFirstFrame(benchmark::State& pState)
{
    const TVirtualDisplay display;
    if (!display.Error().isEmpty())
    {
        pState.SkipWithError(display.Error().toUtf8().constData());
        return;
    }
    const int count = int(pState.range(0));
    TRoadDatabase road(QStringLiteral("firstframe%1").arg(count), count);
    if (count > 0 && (road.Import(), road.Stored() == 0))
    {
        pState.SkipWithError("the import stored nothing");
        return;
    }
    for (auto _ : pState)
    {
        const double seconds = FirstFrameSeconds(display);
        if (seconds < 0)
        {
            pState.SkipWithError("the main window showed no frame");
            break;
        }
        pState.SetIterationTime(seconds);
    }
    pState.counters["open"] = road.Stored();
}
} // namespace

BENCHMARK(BM_ProgramFirstFrame)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
