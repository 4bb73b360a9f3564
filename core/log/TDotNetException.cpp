/*
 * Turns the text of a .NET failure into a record, keeps the latest record of each thread in a
 * process-wide table, and maps a record to a program exception. A producer builds a
 * TDotNetException from the failure text and stores it with AddException under CurrentThreadKey.
 * When the component error then surfaces on that thread, DoSafeCall or the crash handler reads it
 * back with GetLastException. RaiseDotNetException picks the program exception by the .NET type
 * name and falls back to EDotNetException with all six texts.
 */
#include "core/log/TDotNetException.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TDebug.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <unistd.h>

#include <memory>

namespace
{
// The hash is created by the first AddException, so lookups before that find no records.
struct TExceptionTable
{
    QMutex lock;
    std::unique_ptr<QHash<qint32, TDotNetException>> records;
};

TExceptionTable& Table()
{
    static TExceptionTable table;
    return table;
}

// Removes leading whitespace only; trailing blanks stay.
QString TrimmedLeft(const QString& pText)
{
    qsizetype at = 0;
    while (at < pText.size() && pText.at(at).isSpace())
        ++at;
    return pText.mid(at);
}
} // namespace

TDotNetException::TDotNetException(const QString& pMsg, const QString& pSourceDLL,
                                   const QString& pHelpLink)
    : FCallStack(pMsg), FDelphiCallStack(GetCallStackText(0, -1)), FSourceDLL(pSourceDLL),
      FHelpLink(pHelpLink)
{
    // For "System.IO.FileNotFoundException: Could not find file\r\n at ..." capture 2 is the name
    // after the last dot before the colon, "FileNotFoundException", and capture 3 is the text
    // after the colon. Without a CRLF-ended line nothing matches and FType and FMessage stay
    // empty, while FCallStack still holds all of pMsg.
    static const QRegularExpression firstLine(QStringLiteral("(.*?\\.(\\w+)):(.*)\\r\\n"));
    const QRegularExpressionMatch match = firstLine.match(pMsg);
    if (match.hasMatch())
    {
        FType = TrimmedLeft(match.captured(2));
        FMessage = TrimmedLeft(match.captured(3));
    }
}

EDotNetException TDotNetException::CreateEDotNetException() const
{
    return EDotNetException(FMessage, FType, FCallStack, FDelphiCallStack, FSourceDLL, FHelpLink);
}

void TDotNetException::RaiseDotNetException() const
{
    const auto is = [this](const char* pType) {
        return FType.compare(QLatin1String(pType), Qt::CaseInsensitive) == 0;
    };
    // Mapped types are written to the debug log before they are thrown; the fallback at the end is
    // not.
    const auto raise = [this](auto pException) {
        TDebug::Write(ToString());
        throw pException;
    };
    const QString text = ToString();
    // Type names compare case-insensitively, and the first match wins.
    if (is("UnauthorizedAccessException"))
        raise(EOSError(text, 5));
    if (is("ArgumentException"))
        raise(EArgumentException(text));
    if (is("ArgumentOutOfRangeException"))
        raise(EArgumentOutOfRangeException(text));
    if (is("FileNotFoundException"))
        raise(EFileNotFoundException(text));
    if (is("DirectoryNotFoundException"))
        raise(EDirectoryNotFoundException(text));
    if (is("NullReferenceException"))
        raise(EAccessViolation(text));
    if (is("InvalidCastException"))
        raise(EInvalidCast(text));
    if (is("InvalidOperationException"))
        raise(EInvalidOpException(text));
    throw CreateEDotNetException();
}

QString TDotNetException::ToString() const
{
    return QStringLiteral("%1 : %2\r\n%3\r\nSourceDLL: %4\r\n%5")
        .arg(FType, FMessage, FCallStack, FSourceDLL, FDelphiCallStack);
}

qint32 TDotNetException::CurrentThreadKey()
{
    return qint32(::gettid());
}

void TDotNetException::AddException(const TDotNetException& pDotNetException, qint32 pThreadID)
{
    TExceptionTable& table = Table();
    QMutexLocker locker(&table.lock);
    if (!table.records)
        table.records = std::make_unique<QHash<qint32, TDotNetException>>();
    // A later record of the same thread replaces the earlier one.
    table.records->insert(pThreadID, pDotNetException);
}

bool TDotNetException::GetLastException(TDotNetException& pException, bool pRemoveIfExists)
{
    pException = TDotNetException(QString(), QString(), QString());
    TExceptionTable& table = Table();
    QMutexLocker locker(&table.lock);
    if (!table.records)
        return false;
    const auto found = table.records->constFind(CurrentThreadKey());
    if (found == table.records->constEnd())
        return false;
    pException = *found;
    // DoSafeCall passes false and so leaves the record in the table; the crash handler passes true
    // and removes it.
    if (pRemoveIfExists)
        table.records->remove(CurrentThreadKey());
    return true;
}

void TDotNetException::DoSafeCall(const std::function<void()>& pDelegate)
{
    try
    {
        pDelegate();
    }
    catch (const EOleException&)
    {
        TDotNetException record{QString(), QString(), QString()};
        if (GetLastException(record, false))
            record.RaiseDotNetException();
        // With no stored record, the original component error goes on unchanged.
        throw;
    }
}
