#pragma once

#include "core/rtl/TSet.h"

#include <QStringList>

// What an enumerator is told. heoFollowLinks lets the file-system enumerator descend into links in
// any folder, heoTrackHardLinksAndADS makes it read hard-link counts; the other flags are carried
// on to child enumerators and written to the debug log only.
enum THierarchicalEnumeratorFlag : quint8
{
    heoFollowLinks,
    heoTrackHardLinksAndADS,
    heoSizeOnStorage,
    heoNoCaching,
    heoIgnoreItemAttributes,
    heoUseBackupPrivilege,
    heoLegacy,
    heoNoRecursive
};
using THierarchicalEnumeratorFlags = TSet<THierarchicalEnumeratorFlag, 8>;

struct THierarchicalEnumeratorOptions
{
    THierarchicalEnumeratorFlags Flags;
    // Bytes per allocation unit for sizes on storage; 0: ask the volume.
    quint32 ClusterSize = 0;

    static THierarchicalEnumeratorOptions Create(THierarchicalEnumeratorFlags pFlags,
                                                 quint32 pClusterSize)
    {
        return {pFlags, pClusterSize};
    }
    static THierarchicalEnumeratorOptions Empty() { return {}; }

    // "heoFollowLinks;heoNoRecursive;" for the log.
    static QString FlagNames(THierarchicalEnumeratorFlags pFlags)
    {
        static const char* const names[] = {
            "heoFollowLinks", "heoTrackHardLinksAndADS", "heoSizeOnStorage",
            "heoNoCaching",   "heoIgnoreItemAttributes", "heoUseBackupPrivilege",
            "heoLegacy",      "heoNoRecursive"};
        QString result;
        for (int flag = heoFollowLinks; flag <= heoNoRecursive; ++flag)
        {
            if (pFlags.Contains(THierarchicalEnumeratorFlag(flag)))
                result += QLatin1String(names[flag]) + u';';
        }
        return result;
    }
};
