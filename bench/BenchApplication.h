#pragma once

#include <QCoreApplication>

// The benchmark program has no application object of its own; the database driver and the
// options need one. The first benchmark that asks creates it for the rest of the run.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "remitra_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
    {
        static QCoreApplication application(argc, argv);
    }
}
