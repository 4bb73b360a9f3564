#pragma once

#include "core/errors/Exceptions.h"

#include <QByteArray>
#include <QString>

class QIODevice;

enum THashType : quint8
{
    ht_unknown,
    ht_md5,
    ht_sha256
};

// Raised when the data to be hashed cannot be read.
class EQuorCryptHashException : public Exception
{
public:
    using Exception::Exception;
};

// MD5 and SHA-256 digests of texts, memory blocks, streams and files, their lower-case hexadecimal
// text, and the 64-bit FNV-1a hash of a string. A digest whose bytes are all 0xFF is the invalid
// digest, the result of every failed computation; failures are reported by results, not raised.
class THashUtils
{
public:
    THashUtils() = delete;

    // Digest length in bytes: 16 for MD5, 32 for SHA-256, 0 for ht_unknown.
    static int DigestLength(THashType pHashType);

    // An empty value gives the empty-input digest. ht_unknown fails.
    static bool Calculate(const QByteArray& pValue, THashType pHashType, QByteArray& pHash);
    // Hashes pLength bytes at pValue; on failure pHash stays as it was.
    static bool Calculate(const char* pValue, quint32 pLength, THashType pHashType,
                          QByteArray& pHash);
    // Reads the stream in blocks of pMaxBufferSize bytes until it ends or delivers fewer bytes than
    // asked for, or, when pReadLength is not 0, until at least pReadLength bytes were hashed (the
    // limit is checked between blocks, so the last block counts whole). A read error fails; on
    // failure pHash is the invalid digest.
    static bool Calculate(QIODevice* pStream, THashType pHashType, qint64 pReadLength,
                          QByteArray& pHash, qint64 pMaxBufferSize);
    // Digest of a file's content, read with read() so that a file shortened meanwhile only ends
    // the input early. On failure pHash is the invalid digest.
    static bool Calculate(const QString& pFilePath, THashType pHashType, bool pKeepLastAccessTime,
                          QByteArray& pHash);
    // The file's digest as text; empty for ht_unknown or on failure.
    static QString Calculate(const QString& pFilePath, THashType pHashType,
                             bool pKeepLastAccessTime);

    static void InitializeHash(QByteArray& pHash);
    // True when every byte is 0xFF.
    static bool InvalidHash(const QByteArray& pHash);
    // Two lower-case hexadecimal digits per byte; empty for the invalid digest.
    static QString ToString(const QByteArray& pHash);
    // Reads consecutive pairs of hexadecimal digits; raises EConvertError on a bad pair.
    static void StrToHash(const QString& pString, QByteArray& pHash);

    // The digests of empty input; other types raise EUnknownEnumException.
    static void GetEmptyHash(THashType pHashType, QByteArray& pHash);
    static QString GetEmptyHashString(THashType pHashType);
    // The CryptoAPI algorithm identifiers, kept because stored data refers to them.
    static quint32 HashTypeToAlgorithmID(THashType pHashType);

    // 64-bit FNV-1a over the UTF-16 code units of the string, one unit at a time.
    static quint64 FNV1a(const QString& pString);
};
