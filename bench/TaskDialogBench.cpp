// How long a task dialog takes to open, from the call to a window that is shown and painted, on
// the offscreen platform. The goal is at most 50 ms.
#include "core/utils/TTaskDialogProperties.h"
#include "ui/dialogs/TQuorTaskDialogForm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// The benchmark program has no application object of its own; the dialogs need a widget one.
void EnsureApplication()
{
    if (QApplication::instance())
        return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "remitra_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

TTaskDialogProperties ExportQuestion()
{
    TTaskDialogProperties properties = TTaskDialogProperties::Create("Buchungen übertragen");
    properties.MessageText =
        "Es liegen 128 offene Buchungen vor. Wie sollen sie übertragen werden?";
    properties.DialogCaption = "Remitra";
    properties.IconType = diQuestion;
    properties.CommonButtons = {dbCancel};
    properties.CheckBoxMessage = "&Do not show again";
    properties.CustomButtons()->Add("&SEPA-Datei erstellen", "Eine Datei für die Bank", 100);
    properties.CustomButtons()->Add("&Online senden", "Direkt an die Bank übertragen", 101);
    properties.DefaultButton = 100;
    return properties;
}

void BM_TaskDialogOpens(benchmark::State& pState)
{
    EnsureApplication();
    const TTaskDialogProperties properties = ExportQuestion();
    for (auto _ : pState)
    {
        TQuorTaskDialogForm form(properties);
        form.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.grab());
        form.hide();
    }
}
BENCHMARK(BM_TaskDialogOpens)->Unit(benchmark::kMillisecond);
} // namespace
