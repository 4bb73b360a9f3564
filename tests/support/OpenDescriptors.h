#pragma once

#include <QDir>
#include <QString>

#include <set>

// The file descriptors this process has open: what a step opened for itself and keeps from every
// folder shows as the one that was not there before.
inline std::set<int> OpenDescriptors()
{
    std::set<int> found;
    for (const QString& name :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        found.insert(name.toInt());
    return found;
}

// The one descriptor open now that was not in pBefore; -1 when there is none or more than one.
inline int NewDescriptor(const std::set<int>& pBefore)
{
    int found = -1;
    for (const int fd : OpenDescriptors())
        if (!pBefore.count(fd))
        {
            if (found >= 0)
                return -1;
            found = fd;
        }
    return found;
}
