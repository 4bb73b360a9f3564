#pragma once

#include <QString>

#include <sys/stat.h>

// Keeps a file's last-access time across a read: remembers it on construction and sets it back on
// destruction when the read changed it. A time that cannot be read is not kept.
class TLastAccessTimeGuard
{
public:
    TLastAccessTimeGuard(const QString& pPath, bool pKeep);
    ~TLastAccessTimeGuard();
    TLastAccessTimeGuard(const TLastAccessTimeGuard&) = delete;
    TLastAccessTimeGuard& operator=(const TLastAccessTimeGuard&) = delete;

private:
    QByteArray fPath;
    bool fKept = false;
    struct timespec fAccessTime
    {
    };
};
