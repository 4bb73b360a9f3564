#pragma once

#include <QApplication>

// The benchmark program has no application object of its own; the database driver and the
// options need one, reports and the booking editor's benchmark a graphical one. The first
// benchmark that asks creates it for the rest of the run, on the offscreen platform unless one is
// named. It is never destroyed: its destructor would run the database driver's clean-up after the
// driver's own statics are gone.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "remitra_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}
