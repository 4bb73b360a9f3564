#pragma once

#include <QString>

// The icon the shell shows for files of an extension ("txt" or ".txt") from now on, in place of
// the one the mime database gave when it was first asked: an association made while the program
// runs shows at once, before the desktop's databases have been re-read.
void SetShellFileIconName(const QString& pExtension, const QString& pIconName);
