#pragma once

#include "core/utils/TMD5Hash.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// MD5 shortcuts over THashUtils; the program keys exported payment files by the MD5 text of a
// string.
class TMD5
{
public:
    TMD5() = delete;

    static constexpr qint64 cStreamBufferSize = 4194304; // 4 MiB

    // 32 lower-case hexadecimal digits; empty on failure.
    static QString Calculate(const QByteArray& pValue);
    // Digest of a stream read in blocks of 4 MiB; the invalid digest on failure.
    static TMD5Hash Calculate(QIODevice* pStream, qint64 pReadLength);
    static bool Calculate(const QString& pFilePath, bool pKeepLastAccessTime, TMD5Hash& pMD5Hash);
    static QString Calculate(const QString& pFilePath, bool pKeepLastAccessTime);
    static QString ToString(const TMD5Hash& pHash) { return pHash.ToString(); }
};
