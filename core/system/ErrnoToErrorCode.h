#pragma once

#include <QtGlobal>

// The Windows-style error code that the library reports for an errno value.
quint32 ErrnoToErrorCode(int pErrno);
