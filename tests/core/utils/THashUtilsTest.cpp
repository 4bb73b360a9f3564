/*
 * Tests THashUtils and TMD5, which compute MD5 and SHA-256 digests from a byte array, a raw block,
 * a stream read in blocks, or a file. A digest made wholly of 0xFF bytes is the invalid marker: it
 * prints as an empty string and is what failed file reads return. The tests also cover the unknown
 * type, the stream read limit, keeping a file's access time, hex parsing, the halves of an MD5
 * hash, and FNV-1a over UTF-16 text.
 */
#include "core/utils/THashUtils.h"
#include "core/rtl/EConvertError.h"
#include "core/utils/TMD5.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
struct DigestCase
{
    const char* name;
    THashType type;
    const char* input;
    const char* digest;
};

class HashVectors : public ::testing::TestWithParam<DigestCase>
{
};

// All four inputs must give the same bytes. The stream is read in 3-byte blocks with limit 0, and
// the whole stream is hashed.
TEST_P(HashVectors, TextBlockStreamAndFileAgree)
{
    const DigestCase& tc = GetParam();
    const QByteArray input(tc.input);

    QByteArray fromText;
    ASSERT_TRUE(THashUtils::Calculate(input, tc.type, fromText));
    EXPECT_EQ(THashUtils::ToString(fromText).toStdString(), tc.digest);

    QByteArray fromBlock;
    ASSERT_TRUE(THashUtils::Calculate(input.constData(), input.size(), tc.type, fromBlock));
    EXPECT_EQ(fromBlock, fromText);

    QBuffer stream;
    stream.setData(input);
    stream.open(QIODevice::ReadOnly);
    QByteArray fromStream;
    ASSERT_TRUE(THashUtils::Calculate(&stream, tc.type, 0, fromStream, 3));
    EXPECT_EQ(fromStream, fromText);

    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input);
    file.close();
    EXPECT_EQ(THashUtils::Calculate(path, tc.type, true).toStdString(), tc.digest);
}

INSTANTIATE_TEST_SUITE_P(
    Standard, HashVectors,
    ::testing::Values(
        DigestCase{"Md5Empty", ht_md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        DigestCase{"Md5Abc", ht_md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        DigestCase{"Sha256Empty", ht_sha256, "",
                   "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"Sha256Abc", ht_sha256, "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HashUtils, Md5TextOfAbc)
{
    EXPECT_EQ(TMD5::Calculate(QByteArray("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(HashUtils, InvalidDigestPrintsEmpty)
{
    // Sixteen 0xFF bytes are the invalid MD5 digest and print as empty. Changing just the last
    // byte prints normally.
    EXPECT_TRUE(THashUtils::ToString(QByteArray(16, char(0xFF))).isEmpty());
    EXPECT_TRUE(TMD5Hash::Invalid().ToString().isEmpty());
    QByteArray almost(16, char(0xFF));
    almost[15] = char(0xFE);
    EXPECT_EQ(THashUtils::ToString(almost), "fffffffffffffffffffffffffffffffe");
}

TEST(HashUtils, UnknownTypeFailsAndHasNoEmptyDigest)
{
    QByteArray hash;
    // The unknown type fails softly in Calculate, giving false or an empty string. The
    // empty-digest lookups throw instead.
    EXPECT_FALSE(THashUtils::Calculate(QByteArray("abc"), ht_unknown, hash));
    EXPECT_TRUE(
        THashUtils::Calculate(QStringLiteral("/etc/hostname"), ht_unknown, false).isEmpty());
    EXPECT_THROW(THashUtils::GetEmptyHashString(ht_unknown), EUnknownEnumException);
    try
    {
        THashUtils::GetEmptyHash(ht_unknown, hash);
        FAIL() << "no exception";
    }
    catch (const EUnknownEnumException& e)
    {
        EXPECT_EQ(e.Message(), "Unexpected flag found for enum type THashType: ht_unknown");
    }
}

TEST(HashUtils, StreamReadLimitIsCheckedBetweenBlocks)
{
    // 10 MiB, 4 MiB blocks, limit 5 MiB: two blocks, 8 MiB, are hashed.
    const qint64 mib = 1024 * 1024;
    QByteArray data(10 * mib, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 % 251);
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    QByteArray limited;
    ASSERT_TRUE(THashUtils::Calculate(&stream, ht_md5, 5 * mib, limited, 4 * mib));
    QByteArray expected;
    THashUtils::Calculate(data.left(8 * mib), ht_md5, expected);
    EXPECT_EQ(limited, expected);
    // Reading stops at 8 MiB: after the first block 4 MiB is below the limit, and after the second
    // 8 MiB has passed it.
    EXPECT_EQ(stream.pos(), 8 * mib);
}

TEST(HashUtils, ZeroBufferHashesNothing)
{
    QBuffer stream;
    stream.setData("abc");
    stream.open(QIODevice::ReadOnly);
    QByteArray hash;
    // A block size of 0 reads nothing, so even "abc" gives the digest of empty input and the call
    // still succeeds.
    ASSERT_TRUE(THashUtils::Calculate(&stream, ht_md5, 0, hash, 0));
    EXPECT_EQ(THashUtils::ToString(hash), THashUtils::GetEmptyHashString(ht_md5));
}

TEST(HashUtils, FileFailuresGiveTheInvalidDigest)
{
    QTemporaryDir dir;
    QByteArray hash;
    // Failure still writes the invalid marker at the type's digest size: 32 bytes for SHA-256 and
    // 16 for MD5.
    EXPECT_FALSE(THashUtils::Calculate(QString(), ht_sha256, false, hash));
    EXPECT_TRUE(THashUtils::InvalidHash(hash));
    EXPECT_EQ(hash.size(), 32);
    EXPECT_FALSE(THashUtils::Calculate(dir.filePath("missing"), ht_md5, false, hash));
    EXPECT_EQ(hash, QByteArray(16, char(0xFF)));

    TMD5Hash md5;
    EXPECT_FALSE(TMD5::Calculate(dir.filePath("missing"), false, md5));
    EXPECT_TRUE(md5.IsInvalid());
    EXPECT_TRUE(TMD5::Calculate(nullptr, 0).IsInvalid());
}

TEST(HashUtils, EmptyFileGivesTheEmptyDigest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty");
    QFile(path).open(QIODevice::WriteOnly);
    QByteArray hash;
    ASSERT_TRUE(THashUtils::Calculate(path, ht_md5, false, hash));
    QByteArray empty;
    THashUtils::GetEmptyHash(ht_md5, empty);
    EXPECT_EQ(hash, empty);
}

TEST(HashUtils, FileHashKeepsTheLastAccessTimeWhenAsked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    // An access time older than the last write: a read moves it on under relatime too.
    const QByteArray name = QFile::encodeName(path);
    // Sets only the access time, to a fixed old second. UTIME_OMIT leaves the modification time as
    // it is.
    const timespec old[2] = {{946684800, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.constData(), old, 0), 0);
    EXPECT_EQ(TMD5::Calculate(path, true), "900150983cd24fb0d6963f7d28e17f72");
    struct stat info
    {
    };
    ASSERT_EQ(stat(name.constData(), &info), 0);
    // The access time is still the old value after hashing, so passing true restored it.
    EXPECT_EQ(info.st_atim.tv_sec, 946684800);
}

struct StrToHashCase
{
    const char* name;
    const char* text;
    bool valid;
};

class StrToHash : public ::testing::TestWithParam<StrToHashCase>
{
};

TEST_P(StrToHash, RoundTripsOrRaises)
{
    const StrToHashCase& tc = GetParam();
    QByteArray hash;
    if (!tc.valid)
    {
        EXPECT_THROW(THashUtils::StrToHash(tc.text, hash), EConvertError);
        return;
    }
    THashUtils::StrToHash(tc.text, hash);
    // Valid input parses in either case and prints back in lower case. Input of odd length, with
    // non-hex characters or with a leading space throws EConvertError.
    EXPECT_EQ(THashUtils::ToString(hash), QString(tc.text).toLower());
}

INSTANTIATE_TEST_SUITE_P(Cases, StrToHash,
                         ::testing::Values(StrToHashCase{"EmptyMd5",
                                                         "d41d8cd98f00b204e9800998ecf8427e", true},
                                           StrToHashCase{"UpperCase", "D41D8CD9", true},
                                           StrToHashCase{"OddLength", "d41", false},
                                           StrToHashCase{"NotHex", "d4zz", false},
                                           StrToHashCase{"Blank", " d41", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HashUtils, Md5HashHalvesAndComparison)
{
    QByteArray bytes;
    // The first 8 bytes form the high half, read as 1, and the last 8 bytes form the low half,
    // which is -1 as a signed value.
    THashUtils::StrToHash("0100000000000000ffffffffffffffff", bytes);
    const TMD5Hash hash = TMD5Hash::FromBytes(bytes);
    EXPECT_EQ(hash.HashValueHigh(), 1u);
    EXPECT_EQ(hash.HashValueLowInt64(), -1);
    THashUtils::StrToHash("01000000000000000000000000000000", bytes);
    const TMD5Hash other = TMD5Hash::FromBytes(bytes);
    // The high halves are equal at 1, so the low halves decide: -1 against 0 gives -1.
    EXPECT_EQ(hash.Compare(other), -1); // low halves compare signed: -1 < 0
    EXPECT_EQ(other.Compare(hash), 1);
    EXPECT_EQ(hash.Compare(hash), 0);
    EXPECT_FALSE(hash.Equals(other));
}

struct FnvCase
{
    const char* name;
    QString text;
    quint64 hash;
};

class Fnv1a : public ::testing::TestWithParam<FnvCase>
{
};

TEST_P(Fnv1a, Value)
{
    EXPECT_EQ(THashUtils::FNV1a(GetParam().text), GetParam().hash);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fnv1a,
    ::testing::Values(FnvCase{"Empty", QString(), 0xCBF29CE484222325ULL},
                      FnvCase{"Abc", QStringLiteral("abc"), 0xE71FA2190541574BULL},
                      // One 16-bit unit, mixed in whole: differs from hashing its two bytes.
                      FnvCase{"WideUnit", QString(QChar(0x20AC)),
                              (0xCBF29CE484222325ULL ^ 0x20AC) * 0x100000001B3ULL}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
