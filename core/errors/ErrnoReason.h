#pragma once

#include <QString>

// The system's reason for a failed file operation, told the user in German whatever the locale:
// the C library's own texts follow LANG and would leave a German message half English.
QString ErrnoReason(int pErrno);
