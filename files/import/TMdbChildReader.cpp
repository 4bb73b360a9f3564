#include "files/import/TMdbChildReader.h"

#include "files/import/EImportException.h"
#include "payments/storage/TMdbFile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
std::atomic<int> gTimeout{5000};

// The processor time in milliseconds the child has used, -1 when it cannot be read (gone).
qint64 ChildProcessorMs(pid_t pChild)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pChild));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold blanks; the fields are counted after its end.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    if (fields.size() < 13)
        return -1;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / qMax(ticks, 1L);
}

// What the child says before it ends; the parent puts it into words.
enum TChildReason : quint32
{
    crNoAccessFile = 1,
    crNoCatalog = 2,
    crNoTable = 3,
    crNoColumns = 4
};

constexpr quint32 cNull = 0xFFFFFFFFu;
// Address space the child may take beyond what it inherited: page buffers, the catalog and the
// bound columns of the widest table (255 columns of the bind size) fit well.
constexpr rlim_t cMemoryBudget = rlim_t(512) << 20;

// Everything below runs in the forked child, which shares the parent's memory image but none of
// its threads: it calls only mdbtools, the C library and its own buffer, never Qt, and leaves
// through _exit so that no destructor of the parent's objects runs twice.
class TChildWriter
{
public:
    explicit TChildWriter(int pFd) : fFd(pFd) { fBuffer.reserve(cChunk); }

    void Tag(char pTag) { fBuffer.push_back(pTag); }
    void Number(quint32 pNumber)
    {
        fBuffer.append(reinterpret_cast<const char*>(&pNumber), sizeof(pNumber));
    }
    void Bytes(const char* pData, size_t pSize)
    {
        Number(quint32(pSize));
        fBuffer.append(pData, pSize);
        if (fBuffer.size() >= cChunk)
            Flush();
    }
    void Flush()
    {
        const char* data = fBuffer.data();
        size_t left = fBuffer.size();
        while (left > 0)
        {
            const ssize_t written = ::write(fFd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            // The parent stopped listening: nothing is left to do.
            if (written <= 0)
                ::_exit(3);
            data += written;
            left -= size_t(written);
        }
        fBuffer.clear();
    }
    [[noreturn]] void Finish(char pTag, quint32 pReason = 0)
    {
        Tag(pTag);
        if (pTag == 'X')
            Number(pReason);
        Flush();
        ::_exit(pTag == 'X' ? 1 : 0);
    }

private:
    static constexpr size_t cChunk = 64 * 1024;
    int fFd;
    std::string fBuffer;
};

// The address space the child inherited, from /proc (no allocation, no stdio).
rlim_t InheritedAddressSpace()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64] = {};
    const ssize_t got = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    rlim_t pages = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + rlim_t(text[i] - '0');
    return pages * rlim_t(::sysconf(_SC_PAGESIZE));
}

void LimitChild(qint64 pFileSize)
{
    // The parent's crash handlers would report a crash of mdbtools as the program's own; here a
    // fault only ends the child, without a core file.
    for (const int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU, SIGPIPE})
        ::signal(number, SIG_DFL);
    std::set_terminate([] { ::_exit(4); });
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlim_t inherited = InheritedAddressSpace();
    if (inherited > 0)
    {
        const rlimit memory{inherited + cMemoryBudget, inherited + cMemoryBudget};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    // Reading a sound file costs far less than a second per MiB; a walk in circles ends here
    // when the parent is still waiting for rows.
    const rlim_t seconds = 20 + rlim_t(pFileSize >> 20);
    const rlimit processor{seconds, seconds + 5};
    ::setrlimit(RLIMIT_CPU, &processor);
}

bool IsUserTable(MdbCatalogEntry* pEntry)
{
    return pEntry->object_type == MDB_TABLE && mdb_is_user_table(pEntry);
}

[[noreturn]] void RunChild(int pFd, const QByteArray& pPath, const QByteArray& pTable,
                           qint64 pFileSize)
{
    LimitChild(pFileSize);
    TChildWriter out(pFd);
    MdbHandle* handle = mdb_open(pPath.constData(), MDB_NOFLAGS);
    if (!handle)
        out.Finish('X', crNoAccessFile);
    mdb_set_bind_size(handle, TMdbFile::BindSize);
    mdb_set_date_fmt(handle, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(handle);
    if (!mdb_read_catalog(handle, MDB_TABLE))
        out.Finish('X', crNoCatalog);
    MdbCatalogEntry* wanted = nullptr;
    for (guint i = 0; i < handle->num_catalog; ++i)
    {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle->catalog, i));
        if (!IsUserTable(entry))
            continue;
        if (pTable.isNull())
        {
            out.Tag('N');
            out.Bytes(entry->object_name, std::strlen(entry->object_name));
        }
        else if (!wanted && pTable == entry->object_name)
            wanted = entry;
    }
    if (pTable.isNull())
        out.Finish('E');
    MdbTableDef* table = wanted ? mdb_read_table(wanted) : nullptr;
    if (!table)
        out.Finish('X', crNoTable);
    if (!mdb_read_columns(table))
        out.Finish('X', crNoColumns);
    const guint count = table->num_cols;
    std::vector<std::vector<char>> bound(count, std::vector<char>(TMdbFile::BindSize + 1, '\0'));
    std::vector<int> lengths(count, 0);
    std::vector<int> types(count, 0);
    out.Tag('H');
    out.Number(count);
    out.Number(table->num_rows);
    for (guint i = 0; i < count; ++i)
    {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        types[i] = column->col_type;
        out.Number(quint32(column->col_type));
        out.Bytes(column->name, std::strlen(column->name));
        mdb_bind_column(table, int(i) + 1, bound[i].data(), &lengths[i]);
    }
    mdb_rewind_table(table);
    // Every row takes at least a few bytes of the file, so a file cannot hold more rows than
    // this; a damaged page chain that leads in a circle stops here.
    const qint64 rowLimit = qMax<qint64>(pFileSize / 4, 1000);
    for (qint64 row = 0; row < rowLimit && mdb_fetch_row(table); ++row)
    {
        out.Tag('R');
        for (guint i = 0; i < count; ++i)
        {
            if (lengths[i] <= 0 && types[i] != MDB_BOOL)
            {
                out.Number(cNull);
                continue;
            }
            out.Bytes(bound[i].data(), ::strnlen(bound[i].data(), size_t(qMax(lengths[i], 0))));
        }
    }
    out.Finish('E');
}

QString ReasonText(quint32 pReason, const QString& pPath, const QString& pTable)
{
    switch (pReason)
    {
    case crNoTable:
    case crNoColumns:
        return QStringLiteral("Die Tabelle \"%1\" kann aus der Access-Datei \"%2\" nicht gelesen "
                              "werden.")
            .arg(pTable, pPath);
    default:
        return QStringLiteral("Die Datei \"%1\" ist keine lesbare Access-Datei oder sie ist "
                              "beschädigt.")
            .arg(pPath);
    }
}
} // namespace

TMdbChildReader::~TMdbChildReader()
{
    Stop();
}

int TMdbChildReader::Timeout()
{
    return gTimeout;
}

void TMdbChildReader::SetTimeout(int pMilliseconds)
{
    gTimeout = pMilliseconds;
}

QStringList TMdbChildReader::TableNames(const QString& pPath)
{
    TMdbChildReader reader;
    reader.Start(pPath, QString());
    QStringList names;
    for (;;)
    {
        const char tag = reader.ReadTag();
        if (tag == 'E')
            break;
        if (tag != 'N')
            reader.Refuse();
        names << QString::fromUtf8(reader.ReadBytes());
    }
    reader.Stop();
    return names;
}

void TMdbChildReader::OpenTable(const QString& pPath, const QString& pTableName)
{
    Start(pPath, pTableName);
    if (ReadTag() != 'H')
        Refuse();
    const quint32 count = ReadNumber();
    fRecordCount = int(qMin<quint32>(ReadNumber(), quint32(INT_MAX)));
    for (quint32 i = 0; i < count; ++i)
    {
        TColumn column;
        column.Type = int(ReadNumber());
        column.Name = QString::fromUtf8(ReadBytes());
        fColumns << column;
    }
}

bool TMdbChildReader::NextRow(QList<QByteArray>& pValues)
{
    pValues.clear();
    if (fAtEnd || fFd < 0)
        return false;
    const char tag = ReadTag();
    if (tag == 'E')
    {
        fAtEnd = true;
        Stop();
        return false;
    }
    if (tag != 'R')
        Refuse();
    for (qsizetype i = 0; i < fColumns.size(); ++i)
        pValues << ReadBytes();
    return true;
}

void TMdbChildReader::Start(const QString& pPath, const QString& pTableName)
{
    Stop();
    fPath = pPath;
    fTableName = pTableName;
    fColumns.clear();
    fRecordCount = 0;
    fAtEnd = false;
    fBuffer.clear();
    fPosition = 0;
    const QByteArray path = QFile::encodeName(pPath);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        Refuse();
    // Null asks for the table names; a table name is never empty.
    const QByteArray table = pTableName.isNull() ? QByteArray() : pTableName.toUtf8();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EImportException(
            QStringLiteral("Die Access-Datei \"%1\" kann nicht gelesen werden: %2")
                .arg(pPath, QString::fromLocal8Bit(std::strerror(errno))));
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(fds[0]);
        RunChild(fds[1], path, table, qint64(info.st_size));
    }
    ::close(fds[1]);
    if (child < 0)
    {
        ::close(fds[0]);
        throw EImportException(
            QStringLiteral("Die Access-Datei \"%1\" kann nicht gelesen werden: %2")
                .arg(pPath, QString::fromLocal8Bit(std::strerror(errno))));
    }
    fChild = child;
    fFd = fds[0];
}

void TMdbChildReader::Stop()
{
    if (fFd >= 0)
        ::close(fFd);
    fFd = -1;
    if (fChild > 0)
    {
        // A child that finished is only reaped; one that still walks the file is ended.
        ::kill(fChild, SIGKILL);
        while (::waitpid(fChild, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    fChild = -1;
}

void TMdbChildReader::Refuse(const QString& pReason)
{
    Stop();
    throw EImportException(pReason.isEmpty() ? ReasonText(crNoAccessFile, fPath, QString())
                                             : pReason);
}

void TMdbChildReader::Need(qsizetype pCount)
{
    if (fPosition > 0 && fPosition >= fBuffer.size() / 2)
    {
        fBuffer.remove(0, fPosition);
        fPosition = 0;
    }
    while (fBuffer.size() - fPosition < pCount)
    {
        if (fFd < 0)
            Refuse();
        pollfd wait{fFd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, gTimeout);
        if (ready < 0 && errno == EINTR)
            continue;
        // The time is the child's own: on a loaded machine it may get no processor for a while,
        // and a readable file must not be refused for that. A child that spent the time
        // computing without an answer, or that waits for many times the time, is stuck.
        if (ready == 0 && ++fWaits < 20 && fChild > 0)
        {
            const qint64 used = ChildProcessorMs(fChild);
            if (used >= 0 && used - fProcessorMs < gTimeout / 2)
            {
                fProcessorMs = used;
                continue;
            }
        }
        if (ready <= 0)
            Refuse();
        fWaits = 0;
        char chunk[64 * 1024];
        const ssize_t got = ::read(fFd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        // The child ended (a limit, a crash of mdbtools) before its answer was complete.
        if (got <= 0)
            Refuse();
        fBuffer.append(chunk, got);
    }
}

char TMdbChildReader::ReadTag()
{
    Need(1);
    const char tag = fBuffer.at(fPosition++);
    if (tag != 'X')
        return tag;
    const quint32 reason = ReadNumber();
    Refuse(ReasonText(reason, fPath, fTableName));
}

quint32 TMdbChildReader::ReadNumber()
{
    Need(sizeof(quint32));
    quint32 number = 0;
    std::memcpy(&number, fBuffer.constData() + fPosition, sizeof(number));
    fPosition += sizeof(number);
    return number;
}

QByteArray TMdbChildReader::ReadBytes()
{
    const quint32 size = ReadNumber();
    if (size == cNull)
        return {};
    // The child never sends more than a bound value holds.
    if (size > TMdbFile::BindSize)
        Refuse();
    Need(qsizetype(size));
    QByteArray bytes(fBuffer.constData() + fPosition, qsizetype(size));
    fPosition += size;
    return bytes;
}
