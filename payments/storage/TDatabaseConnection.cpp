#include "payments/storage/TDatabaseConnection.h"

#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TWriteCoalescingVfs.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringView>

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
// SQLite hands both texts as UTF-16 in the machine's byte order, lengths in bytes.
int CompareUnicodeNoCase(void*, int pLength1, const void* pText1, int pLength2, const void* pText2)
{
    return TDatabaseConnection::CompareText(
        QStringView(static_cast<const QChar*>(pText1), pLength1 / 2),
        QStringView(static_cast<const QChar*>(pText2), pLength2 / 2));
}

// The same order for the UTF-8 texts the file holds, without a conversion per comparison: every
// index lookup and sort on a text column comes here. An identical leading part decides nothing
// (folding works character by character), so it is skipped up to the character where the texts
// part; from there ASCII is folded byte by byte and anything else takes the Unicode road, so the
// order stays the one above. Names that share a prefix with umlauts ("Müller ...") thus sort
// without a conversion.
int CompareUtf8NoCase(void*, int pLength1, const void* pText1, int pLength2, const void* pText2)
{
    auto* text1 = static_cast<const unsigned char*>(pText1);
    auto* text2 = static_cast<const unsigned char*>(pText2);
    int common = pLength1 < pLength2 ? pLength1 : pLength2;
    int same = 0;
    // Keys of one index share long leads (the creditor id before every reference, the account
    // before every name), so the equal part is passed a word at a time, and a differing word
    // tells its first differing byte itself; the bytewise step finds it otherwise.
    const auto differing = [&](auto pWord1, auto pWord2) {
        if constexpr (std::endian::native == std::endian::little)
            same += std::countr_zero(pWord1 ^ pWord2) / 8;
        else
            while (text1[same] == text2[same])
                ++same;
    };
    // Passes one equal word of the given word's type; false where the texts differ within it.
    const auto equalWord = [&]<typename TWord>(TWord) {
        TWord word1 = 0;
        TWord word2 = 0;
        std::memcpy(&word1, text1 + same, sizeof word1);
        std::memcpy(&word2, text2 + same, sizeof word2);
        if (word1 != word2)
        {
            differing(word1, word2);
            return false;
        }
        same += int(sizeof word1);
        return true;
    };
    bool parted = false;
    while (!parted && same + 8 <= common)
        parted = !equalWord(std::uint64_t(0));
    if (!parted && same + 4 <= common)
        parted = !equalWord(std::uint32_t(0));
    while (!parted && same < common && text1[same] == text2[same])
        ++same;
    // Equal bytes are equal texts: most comparisons of a lookup end here (the creditor id).
    if (same == pLength1 && same == pLength2)
        return 0;
    // Two differing ASCII bytes are whole characters; where they differ without case too, they
    // decide, as the loop below would.
    if (same < common && ((text1[same] | text2[same]) & 0x80) == 0)
    {
        const auto folded = [](unsigned char pByte) {
            return pByte >= 'A' && pByte <= 'Z' ? pByte + ('a' - 'A') : int(pByte);
        };
        const int difference = folded(text1[same]) - folded(text2[same]);
        if (difference != 0)
            return difference < 0 ? -1 : 1;
    }
    // Back to the first byte of the character the first differing byte belongs to.
    const auto continues = [](const unsigned char* pText, int pLength, int pAt) {
        return pAt < pLength && (pText[pAt] & 0xC0) == 0x80;
    };
    while (same > 0 && (continues(text1, pLength1, same) || continues(text2, pLength2, same)))
        --same;
    text1 += same;
    text2 += same;
    pLength1 -= same;
    pLength2 -= same;
    common -= same;
    bool ascii = true;
    int difference = 0;
    for (int i = 0; i < common; ++i)
    {
        unsigned char c1 = text1[i];
        unsigned char c2 = text2[i];
        if ((c1 | c2) & 0x80)
        {
            ascii = false;
            break;
        }
        if (c1 >= 'A' && c1 <= 'Z')
            c1 += 'a' - 'A';
        if (c2 >= 'A' && c2 <= 'Z')
            c2 += 'a' - 'A';
        if (c1 != c2)
        {
            difference = c1 < c2 ? -1 : 1;
            break;
        }
    }
    if (ascii)
    {
        if (difference != 0)
            return difference;
        // Folding never changes a length, so an equal prefix makes the shorter text the smaller.
        return pLength1 == pLength2 ? 0 : (pLength1 < pLength2 ? -1 : 1);
    }
    const QString unicode1 = QString::fromUtf8(reinterpret_cast<const char*>(text1), pLength1);
    const QString unicode2 = QString::fromUtf8(reinterpret_cast<const char*>(text2), pLength2);
    return unicode1.compare(unicode2, Qt::CaseInsensitive);
}

void UpperCase(sqlite3_context* pContext, int, sqlite3_value** pArguments)
{
    if (sqlite3_value_type(pArguments[0]) == SQLITE_NULL)
    {
        sqlite3_result_null(pContext);
        return;
    }
    const auto* text = static_cast<const QChar*>(sqlite3_value_text16(pArguments[0]));
    const int bytes = sqlite3_value_bytes16(pArguments[0]);
    const QString upper = QStringView(text, bytes / 2).toString().toUpper();
    sqlite3_result_text16(pContext, upper.utf16(), int(upper.size() * 2), SQLITE_TRANSIENT);
}

sqlite3* Handle(const QSqlDatabase& pDatabase)
{
    const QVariant handle = pDatabase.driver() ? pDatabase.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// SQLite counts every allocation of every connection under one lock of the whole process, for
// statistics nobody here reads; the connections that read a long list on several threads at
// once would wait on it for each row. It can be switched off only before SQLite starts, so the
// first connection does it; should SQLite have started already, the call changes nothing.
void LeaveAllocationsUncounted()
{
    static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(once);
}

// Within a transaction SQLite keeps the pages a statement changes as they were before, so that a
// statement that fails (a foreign key may refuse it) is undone alone. Beyond 64 KB it writes these
// copies to a temporary file, a page at a time: some hundred and fifty thousand writes for an
// import of a hundred thousand bookings, where a statement changes a few hundred kilobytes (the
// marking tells SQLite that none of its rows can fail, and needs no copies; nor does an import,
// whose bookings' account key the storage checks itself, see TStorageDB::TAccountKeyCheck). They
// stay in memory instead, in small pieces, freed when the statement ends: at most the pages the
// statement changes, which the connection's cache holds while the transaction lasts anyway. (A
// limit would make SQLite take a piece of that size for every statement.) The copies are never read
// after a crash (the transaction's journal on the disk undoes it), so nothing changes on the disk.
// Like the counting above it is set before SQLite starts.
void KeepStatementCopiesInMemory()
{
    static const int once = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
    Q_UNUSED(once);
}

QString NewConnectionName()
{
    static QAtomicInteger<quint32> counter;
    return QStringLiteral("remitra-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// SQLite creates a missing file with the process's umask; the file holds account data, so it
// is created here first, readable by its owner only. Journal files take over this mode.
void CreateOwnerOnlyFile(const QString& pFilePath)
{
    const QByteArray path = pFilePath.toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
    {
        ::close(fd);
        return;
    }
    if (errno == EEXIST)
    {
        // An existing file keeps its owner's bits but loses any access of group and others.
        struct stat info
        {
        };
        if (::stat(path.constData(), &info) == 0 && (info.st_mode & 077) != 0)
            ::chmod(path.constData(), info.st_mode & 0700);
        return;
    }
    throw EDatabaseError(QStringLiteral("TDatabaseConnection: create ") + pFilePath, {},
                         QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

TDatabaseConnection::TDatabaseConnection(const QString& pFilePath, TOpenMode pMode,
                                         const QString& pConnectionName)
    : fFilePath(pFilePath),
      fConnectionName(pConnectionName.isEmpty() ? NewConnectionName() : pConnectionName)
{
    const QString context = QStringLiteral("TDatabaseConnection: open ") + pFilePath;
    if (pFilePath.isEmpty())
        throw EDatabaseError(context, {}, QStringLiteral("no file name"));
    if (pMode == omReadWrite)
        CreateOwnerOnlyFile(pFilePath);
    LeaveAllocationsUncounted();
    KeepStatementCopiesInMemory();
    TWriteCoalescingVfs::Install();

    fDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fConnectionName);
    fDatabase.setDatabaseName(pFilePath);
    fDatabase.setConnectOptions(
        pMode == omReadWrite ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")
                             : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!fDatabase.open())
    {
        const QString driverText = fDatabase.lastError().text();
        Close();
        throw EDatabaseError(context, {}, driverText);
    }
    try
    {
        Configure(fDatabase);
        if (pMode == omReadOnce)
            TQuorSqlQuery::Execute(fDatabase, QStringLiteral("PRAGMA cache_size = -256"));
    }
    catch (...)
    {
        Close();
        throw;
    }
}

TDatabaseConnection::~TDatabaseConnection()
{
    Close();
}

TDatabaseConnection::TDatabaseConnection(TDatabaseConnection&& pOther) noexcept
    : fDatabase(std::move(pOther.fDatabase)), fFilePath(std::move(pOther.fFilePath)),
      fConnectionName(std::move(pOther.fConnectionName))
{
    pOther.fDatabase = QSqlDatabase();
    pOther.fConnectionName.clear();
}

TDatabaseConnection& TDatabaseConnection::operator=(TDatabaseConnection&& pOther) noexcept
{
    if (this != &pOther)
    {
        Close();
        fDatabase = std::exchange(pOther.fDatabase, QSqlDatabase());
        fFilePath = std::move(pOther.fFilePath);
        fConnectionName = std::exchange(pOther.fConnectionName, QString());
    }
    return *this;
}

void TDatabaseConnection::Close()
{
    if (fConnectionName.isEmpty())
        return;
    if (fDatabase.isOpen())
        fDatabase.close();
    fDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(fConnectionName);
    fConnectionName.clear();
}

bool TDatabaseConnection::WithoutOwnChanges(const QSqlDatabase& pDatabase)
{
    sqlite3* const handle = Handle(pDatabase);
    return handle && sqlite3_get_autocommit(handle);
}

bool TDatabaseConnection::Reading(const QSqlDatabase& pDatabase)
{
    sqlite3* const handle = Handle(pDatabase);
    if (!handle)
        return false;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement))
        if (sqlite3_stmt_busy(statement))
            return true;
    return false;
}

QString TDatabaseConnection::CollationName()
{
    return QStringLiteral("UNICODE_NOCASE");
}

int TDatabaseConnection::CompareText(QStringView pText1, QStringView pText2)
{
    return pText1.compare(pText2, Qt::CaseInsensitive);
}

void TDatabaseConnection::Configure(QSqlDatabase& pDatabase)
{
    const QString context = QStringLiteral("TDatabaseConnection.Configure");
    sqlite3* handle = Handle(pDatabase);
    if (!handle)
        throw EDatabaseError(context, {}, QStringLiteral("not an open SQLite connection"));
    const QByteArray collation = CollationName().toLatin1();
    // SQLite takes the variant of the file's own text encoding and converts only for the other.
    if (sqlite3_create_collation_v2(handle, collation.constData(), SQLITE_UTF16, nullptr,
                                    &CompareUnicodeNoCase, nullptr) != SQLITE_OK ||
        sqlite3_create_collation_v2(handle, collation.constData(), SQLITE_UTF8, nullptr,
                                    &CompareUtf8NoCase, nullptr) != SQLITE_OK)
        throw EDatabaseError(context, {}, QString::fromUtf8(sqlite3_errmsg(handle)));
    if (sqlite3_create_function_v2(handle, "UCASE", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                   &UpperCase, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(context, {}, QString::fromUtf8(sqlite3_errmsg(handle)));
    TQuorSqlQuery::Execute(pDatabase, QStringLiteral("PRAGMA foreign_keys = ON"));
    // Every committed transaction is on the disk before the call returns; a killed program or a
    // power cut leaves the old or the new state, never a mixture.
    TQuorSqlQuery::Execute(pDatabase, QStringLiteral("PRAGMA synchronous = FULL"));
}
