#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

// The benchmark program has no application object of its own; the database driver and the
// options need one, reports and the booking editor's benchmark a graphical one. The first
// benchmark that asks creates it for the rest of the run, on the offscreen platform unless one is
// named. It is never destroyed: its destructor would run the database driver's clean-up after the
// driver's own statics are gone.
// The benchmark program's own HOME, set before anything looks up a special folder (they are
// looked up once per process): options, databases and caches of every benchmark stay out of the
// user's HOME, and the programs the command-line benchmarks start read what this process wrote.
inline QString BenchHomePath()
{
    static const QTemporaryDir home = [] {
        QTemporaryDir folder;
        const QByteArray root = folder.path().toLocal8Bit();
        ::setenv("HOME", root.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
        ::setenv("XDG_CACHE_HOME", (root + "/.cache").constData(), 1);
        return folder;
    }();
    return home.path();
}

inline void EnsureApplication()
{
    BenchHomePath();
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
