#pragma once

#include <QString>

#include <functional>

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
    // Delivers only the queued paint and layout work of the calling (main) thread, so that
    // windows are drawn during a long operation without the user acting in the middle of it.
    static void ProcessPaintMessages();
    // Restores, raises and activates another program's window (an X window id, see
    // TSystem::GetWindowFromProcessID); true when it then is the active window. The handle 0
    // raises EInvalidArgumentValue "Invalid window handle.".
    static bool ForceWindowToForeground(quint32 pWnd);
    // The process's parameters after the program path, as one line; empty without parameters.
    static QString GetCommandLineArguments();

    // The user-interface layer announces its main window with a query for the window's
    // visibility once the window exists, and withdraws it (null) when the window is gone.
    static void SetMainForm(const std::function<bool()>& pIsVisible);
    static bool MainFormExists();
    // False without an application object or when the main window is not to be shown; true while
    // no main window exists yet; else whether the main window is visible.
    static bool IsMainFormVisible();

    // A start switch may decide that the main window is not shown and the program ends.
    static bool ShowMainForm();
    static void SetShowMainForm(bool pShow);
    static bool Terminated();
    static void Terminate();
    static void ResetState();
};
