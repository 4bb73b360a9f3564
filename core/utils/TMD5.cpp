/*
 * Fixes the hash type to MD5 for THashUtils and wraps the results either as hexadecimal text or as
 * TMD5Hash values, mapping each failure to an empty string or TMD5Hash::Invalid().
 */
#include "core/utils/TMD5.h"

#include "core/utils/THashUtils.h"

QString TMD5::Calculate(const QByteArray& pValue)
{
    QByteArray hash;
    if (!THashUtils::Calculate(pValue, ht_md5, hash))
        return {};
    return QString::fromLatin1(hash.toHex());
}

TMD5Hash TMD5::Calculate(QIODevice* pStream, qint64 pReadLength)
{
    QByteArray hash;
    if (!THashUtils::Calculate(pStream, ht_md5, pReadLength, hash, cStreamBufferSize))
        return TMD5Hash::Invalid();
    return TMD5Hash::FromBytes(hash);
}

bool TMD5::Calculate(const QString& pFilePath, bool pKeepLastAccessTime, TMD5Hash& pMD5Hash)
{
    QByteArray hash;
    const bool result = THashUtils::Calculate(pFilePath, ht_md5, pKeepLastAccessTime, hash);
    // Both branches assign, so pMD5Hash is never left as the caller passed it.
    pMD5Hash = result ? TMD5Hash::FromBytes(hash) : TMD5Hash::Invalid();
    return result;
}

QString TMD5::Calculate(const QString& pFilePath, bool pKeepLastAccessTime)
{
    return THashUtils::Calculate(pFilePath, ht_md5, pKeepLastAccessTime);
}
