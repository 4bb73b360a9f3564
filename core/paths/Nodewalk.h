#pragma once

#include "core/paths/TQuorShellFolder.h"

#include <QString>

// Free path helpers of the shell layer: special-folder paths, path templates and small path tests.
// None keeps state. Paths use "/" only; a network path is "//server/share/...", reachable only
// while its share is mounted.

// The file-system folder of a special folder; empty for virtual folders and folders this platform
// does not have. The 32-bit program folders fall back to their native twins.
QString GetSpecialFolderPath(TQuorShellFolder pFolder);
// "%NAME%" environment placeholders first, then "%DATE%" (yyyy-mm-dd), "%TIME%" (hh-nn-ss) and
// "%MYDOCUMENTS%", all without regard to case.
QString ExpandPathTemplate(const QString& pTemplate);
// "/", "//server/share" and "//server/share/"; nothing else.
bool IsDriveOrShareRoot(const QString& pPath);
// The volume of the path answers. A bare "//server" counts as accessible without asking.
bool IsDriveAccessible(const QString& pPath);
// A file, folder, root or mounted share of that name exists.
bool PathExists(const QString& pPath);
QString GetWindowsFolderPath();
bool IsFileSystemPath(const QString& pPath);
// "ftp:", "shell:" and the like; a one- or two-letter prefix is no protocol.
bool HasUrlProtocol(const QString& pText);
bool IsSearchMsPath(const QString& pText);
// The path ends in the extension (dot optional), letters a-z compared without case.
bool HasFileExtension(const QString& pPath, const QString& pExtension);
// A "//server/..." path, a bare server, or a path on a mounted network file system.
bool IsNetworkPath(const QString& pPath);
// Both name the same place as text: one trailing "/" ignored, compared exactly.
bool SamePath(const QString& pPathA, const QString& pPathB);
// The size of a file; -1 when it cannot be found.
qint64 GetFileSizeByFind(const QString& pPath);
// Total bytes of the volume and the bytes free to this user; false and -1 in both on failure.
bool GetDiskSpace(const QString& pPath, qint64& pTotalBytes, qint64& pFreeBytes);
// A byte count as the file views show it ("1,46 KB"); empty for unknown (negative) sizes.
QString FormatByteSize(bool pInKilobytes, qint64 pSize);
// A 32-bit process on a 64-bit system sees a redirected file system; never the case here.
bool IsWow64();
