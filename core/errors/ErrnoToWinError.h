#pragma once

#include <QtGlobal>

// The library reports file-system failures as Windows error codes; this is where errno values
// become those codes, so every module maps them the same way.
namespace WinError
{
constexpr quint32 cSuccess = 0;
constexpr quint32 cFileNotFound = 2;
constexpr quint32 cPathNotFound = 3;
constexpr quint32 cAccessDenied = 5;
constexpr quint32 cSharingViolation = 32;
constexpr quint32 cInvalidParameter = 87;
constexpr quint32 cCancelled = 1223;
} // namespace WinError

quint32 ErrnoToWinError(int pErrno);
