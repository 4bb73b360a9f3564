#pragma once

#include <QString>
#include <QtGlobal>

// The Windows error codes stay the library's result domain on every platform: file, folder and
// network routines report them (errno values are mapped onto them by ErrnoToWinError).

// Our own text of a code; empty when the table has none (SysErrorMessage then gives its
// "System error <n>." form and GetErrorMessageText its "Error Code 0x..." form).
QString SysErrorMessageText(quint32 pCode);
