#pragma once

#include <QString>

// Starting other programs and the program's own executable through TProcess.

// Opens a document, folder or program as the shell's verb says (TProcess with the shell's verb
// map), but only while the program shows a user interface: no "NOGUI" switch and a main window
// that is to be shown (not yet created, or visible). Then, like the other system's call, a value
// above 32 on success or the error code; -1 when nothing was tried.
int ShellExecuteIfGUI(const QString& pOperation, const QString& pFile, const QString& pParameters,
                      const QString& pDirectory, int pShowCommand);
// Starts the program's own executable with the parameters, without waiting; false when it
// cannot be started.
bool StartOwnExecutable(const QString& pParameters);
// Starts a program as administrator through pkexec. An empty file name is the program itself,
// and then empty parameters are its own command-line parameters. Waits unless pNoWait; the
// result is that of the start.
bool RunElevated(const QString& pFileName, const QString& pParameters, bool pNoWait,
                 bool pHideWindow);
