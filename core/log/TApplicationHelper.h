#pragma once

#include <QString>

// What the program asks of its application object beyond Qt's: the title with version, the
// edition text, message pumping during long operations, the command line without the program
// path, and whether the main window is to be shown at all.
class TApplicationHelper
{
public:
    // The application title; the application name until a title is set.
    static QString Title();
    static void SetTitle(const QString& pTitle);

    // Bit 0: the whole title (else its first word); bit 1: "V" and the version; bit 2: the mark
    // for an outdated version, when a newer version is known.
    static QString GetTitleWithVersion(quint32 pFlags);
    // Whether a newer version of the program is known (the options store answers this once it
    // exists); false until it is set.
    static void SetNewerVersionKnown(bool pKnown);
    // The bitness of this build.
    static QString GetEditionText();
    // The executable's product version ("10.0.0") and file version ("10.0.0.0").
    static QString GetVersionText();
    static QString GetFileVersionText();

    // Handles every queued event of the calling thread; a request to quit stays for the
    // application's own loop.
    static void ProcessPendingMessages();
    // The process's parameters after the program path, as one line; empty without parameters.
    static QString GetCommandLineArguments();

    // A start switch may decide that the main window is not shown and the program ends.
    static bool ShowMainForm();
    static void SetShowMainForm(bool pShow);
    static bool Terminated();
    static void Terminate();
    static void ResetState();
};
