#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Reads an Access file (.mdb, .accdb) through mdbtools in a child process. A damaged file can
// send mdbtools into an endless walk that allocates without bound; in a child that has a memory
// limit, a processor-time limit and a row limit, and whose silence the parent ends after a few
// seconds, such a file becomes a refusal within seconds while the program's own memory stays as
// it was. The child only walks the file and streams the raw values (dates as
// "yyyy-mm-dd hh:nn:ss", Yes/No as 1/0); the caller turns them into the program's text.
//
// One reader serves one request: the table names, or the rows of one table, which arrive as they
// are asked for. Every failure raises EImportException with a German text.
class TMdbChildReader
{
public:
    struct TColumn
    {
        QString Name;
        // The mdbtools column type (MDB_TEXT, MDB_MONEY, ...).
        int Type = 0;
    };

    TMdbChildReader() = default;
    // Ends a child that still runs.
    ~TMdbChildReader();
    TMdbChildReader(const TMdbChildReader&) = delete;
    TMdbChildReader& operator=(const TMdbChildReader&) = delete;

    // The user tables of the file, in catalog order.
    static QStringList TableNames(const QString& pPath);

    // Starts streaming the table; its columns and row count are known on return.
    void OpenTable(const QString& pPath, const QString& pTableName);
    const QList<TColumn>& Columns() const { return fColumns; }
    int RecordCount() const { return fRecordCount; }
    // The next row's values, a null value as a null byte array; false after the last row.
    bool NextRow(QList<QByteArray>& pValues);

    // Longest silence of the child, in milliseconds, before it is stopped and the file refused.
    static int Timeout();
    static void SetTimeout(int pMilliseconds);

private:
    void Start(const QString& pPath, const QString& pTableName);
    void Stop();
    // Raises the refusal for the file, with the child's own reason when it gave one.
    [[noreturn]] void Refuse(const QString& pReason = QString());
    char ReadTag();
    quint32 ReadNumber();
    QByteArray ReadBytes();
    // Waits until pCount bytes are buffered; refuses on silence or an early end.
    void Need(qsizetype pCount);

    QString fPath;
    QString fTableName;
    pid_t fChild = -1;
    // Waits in a row that ended without an answer, and the child's processor time at the last.
    int fWaits = 0;
    qint64 fProcessorMs = 0;
    int fFd = -1;
    QByteArray fBuffer;
    qsizetype fPosition = 0;
    QList<TColumn> fColumns;
    int fRecordCount = 0;
    bool fAtEnd = false;
};
