#pragma once

#include <QApplication>

#include <cstdlib>

// The benchmark program has no application object of its own; the database driver and the
// options need one, reports and dialogs a graphical one. The first benchmark that asks creates
// it for the rest of the run, whichever that is.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "remitra_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static QApplication application(argc, argv);
    }
}
