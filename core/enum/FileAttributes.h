#pragma once

#include <QString>

// Windows file-attribute bits, the form in which enumerators describe an entry: bit 0 read-only,
// 1 hidden, 2 system, 4 directory, 5 archive, 8 temporary, 9 sparse, 10 reparse point (link),
// 11 compressed, 12 offline, 13 not content-indexed, 14 encrypted; bit 15 marks alternate data
// streams. All bits set stands for invalid attributes and is never taken for a link.
using TAttributes = quint32;

namespace FileAttribute
{
constexpr TAttributes cReadOnly = 0x1;
constexpr TAttributes cHidden = 0x2;
constexpr TAttributes cSystem = 0x4;
constexpr TAttributes cDirectory = 0x10;
constexpr TAttributes cArchive = 0x20;
constexpr TAttributes cSparse = 0x200;
constexpr TAttributes cReparsePoint = 0x400;
constexpr TAttributes cCompressed = 0x800;
constexpr TAttributes cStreams = 0x8000;
constexpr TAttributes cInvalid = 0xFFFFFFFF;
} // namespace FileAttribute

inline TAttributes FileAttributesFromInteger(quint32 pValue)
{
    return pValue;
}

// Letters in the fixed order R H S D A C P T O L E Z I; a hidden, compressed folder is "HDC".
QString FileAttributesToString(TAttributes pAttributes);

// The attributes of a path as Windows would report them, derived from its mode and name: a file
// without the owner's write permission is read-only, a name starting with "." hidden, a symbolic
// link a reparse point (a directory too when it points to one), anything but files, folders and
// links a system object. pLinkInfo is the lstat of the path, pTargetInfo its stat.
struct stat;
TAttributes AttributesFromStat(const QString& pName, const struct stat& pLinkInfo,
                               const struct stat* pTargetInfo);
