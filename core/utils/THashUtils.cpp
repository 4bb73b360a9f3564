/*
 * Maps each THashType to a Qt hash algorithm and runs it over a byte array, a memory block, a
 * stream or a file, then turns digests to and from lower-case hexadecimal text. The stream and
 * file overloads report failure by returning false and filling pHash with 0xFF bytes through
 * SetInvalid, which InvalidHash and ToString recognise; the two in-memory overloads leave pHash
 * untouched on failure. The file overload wraps its read in a TLastAccessTimeGuard so the access
 * time can be set back. Fixed empty-input digests, stored algorithm identifiers and a 64-bit
 * FNV-1a string hash complete the set.
 */
#include "core/utils/THashUtils.h"

#include "core/files/FileApiPath.h"
#include "core/rtl/EConvertError.h"
#include "core/utils/TLastAccessTimeGuard.h"

#include <QCryptographicHash>
#include <QFile>
#include <QIODevice>

#include <optional>

namespace
{
constexpr qint64 cFileBufferSize = 1048576; // 1 MiB per read() of a file

// Values outside the enum, as well as ht_unknown, give no algorithm, which every Calculate
// overload treats as failure.
std::optional<QCryptographicHash::Algorithm> AlgorithmOf(THashType pHashType)
{
    switch (pHashType)
    {
    case ht_unknown:
        return std::nullopt;
    case ht_md5:
        return QCryptographicHash::Md5;
    case ht_sha256:
        return QCryptographicHash::Sha256;
    }
    return std::nullopt;
}

void SetInvalid(THashType pHashType, QByteArray& pHash)
{
    const int length = THashUtils::DigestLength(pHashType);
    // For ht_unknown the length is 0, so the existing size is kept: a 16-byte array becomes 16
    // bytes of 0xFF, and an empty one stays empty.
    pHash = QByteArray(length > 0 ? length : pHash.size(), char(0xFF));
}

QString HashTypeName(THashType pHashType)
{
    switch (pHashType)
    {
    case ht_unknown:
        return QStringLiteral("ht_unknown");
    case ht_md5:
        return QStringLiteral("ht_md5");
    case ht_sha256:
        return QStringLiteral("ht_sha256");
    }
    return QString::number(int(pHashType));
}

// Reads the stream into the hash as the stream form describes; false on a read error.
bool HashStream(QIODevice& pStream, QCryptographicHash& pHash, qint64 pReadLength,
                qint64 pMaxBufferSize)
{
    // With no buffer nothing is read, and the caller gets the digest of empty input.
    if (pMaxBufferSize <= 0)
        return true;
    QByteArray buffer(pMaxBufferSize, Qt::Uninitialized);
    qint64 hashed = 0;
    // The limit is tested only before each read: with 4 MiB blocks and a pReadLength of 5 MiB, a
    // 10 MiB stream contributes 8 MiB.
    while (pReadLength == 0 || hashed < pReadLength)
    {
        const qint64 read = pStream.read(buffer.data(), pMaxBufferSize);
        if (read < 0)
            return false;
        pHash.addData(QByteArrayView(buffer.constData(), read));
        hashed += read;
        // A short block is taken as the end of the stream.
        if (read < pMaxBufferSize)
            break;
    }
    return true;
}
} // namespace

int THashUtils::DigestLength(THashType pHashType)
{
    switch (pHashType)
    {
    case ht_unknown:
        return 0;
    case ht_md5:
        return 16;
    case ht_sha256:
        return 32;
    }
    return 0;
}

bool THashUtils::Calculate(const QByteArray& pValue, THashType pHashType, QByteArray& pHash)
{
    const auto algorithm = AlgorithmOf(pHashType);
    if (!algorithm)
        return false;
    pHash = QCryptographicHash::hash(pValue, *algorithm);
    return true;
}

bool THashUtils::Calculate(const char* pValue, quint32 pLength, THashType pHashType,
                           QByteArray& pHash)
{
    const auto algorithm = AlgorithmOf(pHashType);
    // A null pointer is accepted only with length 0, which gives the empty-input digest.
    if (!algorithm || (pValue == nullptr && pLength > 0))
        return false;
    pHash = QCryptographicHash::hash(QByteArrayView(pValue, pLength), *algorithm);
    return true;
}

bool THashUtils::Calculate(QIODevice* pStream, THashType pHashType, qint64 pReadLength,
                           QByteArray& pHash, qint64 pMaxBufferSize)
{
    const auto algorithm = AlgorithmOf(pHashType);
    if (!algorithm || pStream == nullptr || !pStream->isReadable())
    {
        SetInvalid(pHashType, pHash);
        return false;
    }
    QCryptographicHash hash(*algorithm);
    if (!HashStream(*pStream, hash, pReadLength, pMaxBufferSize))
    {
        SetInvalid(pHashType, pHash);
        return false;
    }
    pHash = hash.result();
    return true;
}

bool THashUtils::Calculate(const QString& pFilePath, THashType pHashType, bool pKeepLastAccessTime,
                           QByteArray& pHash)
{
    const auto algorithm = AlgorithmOf(pHashType);
    if (!algorithm || pFilePath.isEmpty())
    {
        SetInvalid(pHashType, pHash);
        return false;
    }
    // Declared before the file so that it is destroyed after it, setting the access time back once
    // the file is closed.
    TLastAccessTimeGuard accessTime(pFilePath, pKeepLastAccessTime);
    QFile file(ApiPath(pFilePath));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    {
        SetInvalid(pHashType, pHash);
        return false;
    }
    QCryptographicHash hash(*algorithm);
    // Read to the end, not to the size seen at opening: a file that shrinks meanwhile just ends
    // early, one that grows is read as far as it goes.
    QByteArray buffer(cFileBufferSize, Qt::Uninitialized);
    for (;;)
    {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
        {
            SetInvalid(pHashType, pHash);
            return false;
        }
        if (read == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), read));
    }
    pHash = hash.result();
    return true;
}

QString THashUtils::Calculate(const QString& pFilePath, THashType pHashType,
                              bool pKeepLastAccessTime)
{
    // Only the two known types get text; for them ToString turns the digest into 32 or 64
    // hexadecimal digits.
    if (pHashType != ht_md5 && pHashType != ht_sha256)
        return {};
    QByteArray hash;
    if (!Calculate(pFilePath, pHashType, pKeepLastAccessTime, hash))
        return {};
    return ToString(hash);
}

void THashUtils::InitializeHash(QByteArray& pHash)
{
    // fill keeps the current size, so the caller sizes the array first; an empty array stays
    // empty.
    pHash.fill(char(0xFF));
}

bool THashUtils::InvalidHash(const QByteArray& pHash)
{
    for (char byte : pHash)
        if (static_cast<quint8>(byte) != 0xFF)
            return false;
    return true;
}

QString THashUtils::ToString(const QByteArray& pHash)
{
    if (InvalidHash(pHash))
        return {};
    return QString::fromLatin1(pHash.toHex());
}

void THashUtils::StrToHash(const QString& pString, QByteArray& pHash)
{
    auto digit = [](QChar pChar) {
        const char16_t c = pChar.unicode();
        if (c >= u'0' && c <= u'9')
            return int(c - u'0');
        if (c >= u'a' && c <= u'f')
            return int(c - u'a' + 10);
        if (c >= u'A' && c <= u'F')
            return int(c - u'A' + 10);
        return -1;
    };
    QByteArray result;
    result.reserve(pString.size() / 2);
    for (qsizetype i = 0; i < pString.size(); i += 2)
    {
        const int high = digit(pString.at(i));
        // An odd length leaves the last digit without a partner and throws: in abc the pair ab
        // gives 0xAB, then c alone raises EConvertError.
        const int low = i + 1 < pString.size() ? digit(pString.at(i + 1)) : -1;
        if (high < 0 || low < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal byte in '%2'")
                                    .arg(pString.mid(i, 2), pString));
        // The first digit is the high nibble: 7F gives 7 * 16 + 15 = 127.
        result.append(char(high * 16 + low));
    }
    pHash = result;
}

void THashUtils::GetEmptyHash(THashType pHashType, QByteArray& pHash)
{
    // For ht_unknown, GetEmptyHashString throws before the assignment, so pHash is left unchanged.
    pHash = QByteArray::fromHex(GetEmptyHashString(pHashType).toLatin1());
}

QString THashUtils::GetEmptyHashString(THashType pHashType)
{
    switch (pHashType)
    {
    case ht_md5:
        return QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    case ht_sha256:
        return QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    case ht_unknown:
        break;
    }
    throw EUnknownEnumException(QStringLiteral("THashType"), HashTypeName(pHashType));
}

quint32 THashUtils::HashTypeToAlgorithmID(THashType pHashType)
{
    switch (pHashType)
    {
    case ht_unknown:
        return 0;
    case ht_md5:
        return 0x8003;
    case ht_sha256:
        return 0x800C;
    }
    return 0;
}

quint64 THashUtils::FNV1a(const QString& pString)
{
    // These are the standard 64-bit FNV offset basis and prime. Each whole 16-bit unit is XORed
    // in, so text whose units are all below 256 hashes the same as byte-wise FNV-1a over its
    // Latin-1 bytes.
    quint64 hash = 0xCBF29CE484222325ULL;
    for (QChar unit : pString)
    {
        hash ^= unit.unicode();
        hash *= 0x100000001B3ULL;
    }
    return hash;
}
