/*
 * Gathers standalone platform helpers: monotonic tick counts, and a wait that keeps the main
 * thread's events and synchronize calls running. It also reads process and host facts from /proc,
 * sysconf, gethostname and the group database, and looks up error messages through Windows-style
 * codes. It converts lo-metric measures, splits and joins 64-bit values, and offers lenient
 * variant conversions with defaults. The only shared state is the cached host name.
 */
#include "core/utils/TSystem.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/paths/Nodewalk.h"
#include "core/utils/TThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <grp.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
// Reads the whole file, not just one line; an unreadable file gives an empty text, which the
// callers turn into 0 or -1.
QString ReadProcLine(const char* pPath)
{
    QFile file(QString::fromLatin1(pPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

// Lo-metric units are tenths of a millimetre, so there are 10 per millimetre and 254 per inch: 254
// lo-metric is 25.4 mm or 1 inch. pmDefault picks by the current locale's measurement system, and
// a value outside the enumeration throws.
double UnitFactor(TPageMeasureUnits pUnit)
{
    switch (pUnit)
    {
    case pmMillimeters:
        return 10.0;
    case pmInches:
        return 254.0;
    case pmDefault:
        return QLocale().measurementSystem() == QLocale::MetricSystem ? 10.0 : 254.0;
    }
    throw EUnknownEnumException(QStringLiteral("TPageMeasureUnits"),
                                QStringLiteral("Unknown page measure unit."));
}

// Encodes with the local 8-bit codec and flushes at once, so output to stdout and stderr appears
// in call order.
void WriteTo(FILE* pStream, const QString& pText)
{
    const QByteArray bytes = pText.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), pStream);
    std::fflush(pStream);
}
} // namespace

// Milliseconds from the monotonic clock, unaffected by wall-clock changes; 12 s plus 345678901 ns
// gives 12345.
quint64 TSystem::TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<quint64>(now.tv_sec) * 1000u + static_cast<quint64>(now.tv_nsec) / 1000000u;
}

bool TSystem::IsTimeElapsed(quint64 pStartTickCount, quint64 pTimeSpan)
{
    return TickCount() - pStartTickCount < pTimeSpan;
}

// Sleeps in 5 ms steps, so the wait may overrun by up to one step, and a zero wait returns at
// once. Only the main thread with an application object processes events and synchronize calls;
// other threads just sleep.
void TSystem::Delay(quint32 pMilliseconds, TProcessMessages pProcessMessages)
{
    const quint64 end = TickCount() + pMilliseconds;
    while (TickCount() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!QCoreApplication::instance() || !TThread::IsMainThread())
            continue;
        switch (pProcessMessages)
        {
        case pmNoMessages:
            break;
        case pmPaintMessages:
            TApplicationHelper::ProcessPaintMessages();
            break;
        case pmDialogMessages:
        case pmDefault:
            // Keeps windows painted without letting the user act in the middle of the wait.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            break;
        case pmAllMessages:
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            break;
        }
        TThread::CheckSynchronize(0);
    }
}

QString TSystem::GetExecutingFile()
{
    // /proc/self/exe links to the running binary; canonicalFilePath resolves it and gives an empty
    // path if it cannot.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString TSystem::GetExecutableDir()
{
    return QFileInfo(GetExecutingFile()).path();
}

// The name is cached after the first successful gethostname; a failure leaves the cache empty, so
// the next call retries. The last buffer byte stays zero, so a truncated name is still terminated.
QString TSystem::GetComputerName()
{
    static std::mutex lock;
    static QString name;
    std::lock_guard guard(lock);
    if (name.isEmpty())
    {
        char buffer[256] = {};
        if (::gethostname(buffer, sizeof(buffer) - 1) == 0)
            name = QString::fromLocal8Bit(buffer);
    }
    return name;
}

QString TSystem::GetUserDomainName()
{
    return GetComputerName();
}

QString TSystem::SystemRootDrive()
{
    return QStringLiteral("/");
}

QString TSystem::ExpandEnvironmentStrings(const QString& pString)
{
    return ExpandPathTemplate(pString);
}

bool TSystem::SetEnvironmentVariable(const QString& pVarName, const QString& pVarValue)
{
    // An empty name is rejected before qputenv is called.
    return !pVarName.isEmpty() &&
           qputenv(pVarName.toLocal8Bit().constData(), pVarValue.toLocal8Bit());
}

bool TSystem::Is64BitSystem()
{
    // Matches architecture names such as x86_64 or arm64.
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
}

bool TSystem::IsLocalAdmin()
{
    // Root always counts. Otherwise the user counts only through membership of sudo, wheel or
    // admin among the supplementary groups.
    if (::geteuid() == 0)
        return true;
    // getgroups with zero asks only for the count; a failure or no groups gives false.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(size_t(count), 0);
    if (::getgroups(count, groups.data()) < 0)
        return false;
    for (const char* name : {"sudo", "wheel", "admin"})
    {
        const group* entry = ::getgrnam(name);
        if (entry && std::find(groups.begin(), groups.end(), entry->gr_gid) != groups.end())
            return true;
    }
    return false;
}

qint64 TSystem::GetFreeAvailableMemory()
{
    static const QRegularExpression available(QStringLiteral("MemAvailable:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = available.match(ReadProcLine("/proc/meminfo"));
    // MemAvailable is reported in kB, so it is multiplied by 1024 for bytes; a missing line gives
    // 0.
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : 0;
}

qint64 TSystem::GetWorkingSetSize()
{
    // The second statm field is the resident size in pages, times the page size for bytes; -1 when
    // unreadable or not a number.
    const QStringList fields = ReadProcLine("/proc/self/statm").split(u' ');
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const qint64 pages = fields.at(1).toLongLong(&ok);
    return ok ? pages * ::sysconf(_SC_PAGESIZE) : -1;
}

quint32 TSystem::GetMemoryAllocationGranularity()
{
    return quint32(::sysconf(_SC_PAGESIZE));
}

QString TSystem::GetLastErrorMessage()
{
    // errno is read at once, before any later call can change it; zero gives no message.
    const int error = errno;
    return error == 0 ? QString() : SysErrorMessage(ErrnoToWinError(error));
}

bool TSystem::IsAccessDeniedError(quint32 pErrorCode)
{
    return pErrorCode == 5 || pErrorCode == 53 || pErrorCode == 64 || pErrorCode == 65;
}

QString TSystem::ResolveErrorMessage(const QString& pErrorString)
{
    static const QRegularExpression errorNumber(QStringLiteral("error.*?(\\d+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // The lazy match takes the first digits after "error": "Error 2 reading" gets the message for
    // code 2 appended after a line break and "-->". Text without such a number comes back
    // unchanged.
    const QRegularExpressionMatch match = errorNumber.match(pErrorString);
    if (!match.hasMatch())
        return pErrorString;
    return pErrorString + QStringLiteral("\r\n--> ") + SysErrorMessage(match.captured(1).toUInt());
}

bool TSystem::ContainsOnlyAsciiCharacters(const QString& pText)
{
    for (const QChar c : pText)
    {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

double TSystem::LoMetricToUnit(double pLoMetricValue, TPageMeasureUnits pUnit)
{
    return pLoMetricValue / UnitFactor(pUnit);
}

double TSystem::UnitToLoMetric(double pUnitValue, TPageMeasureUnits pUnit)
{
    return pUnitValue * UnitFactor(pUnit);
}

void TConsole::Write(const QString& pMessage)
{
    WriteTo(stdout, pMessage);
}

void TConsole::WriteError(const QString& pMessage)
{
    // Unlike Write, a line break is appended.
    WriteTo(stderr, pMessage + QStringLiteral("\r\n"));
}

void TConsole::WriteError(quint32 pErrorCode, const QString& pPath)
{
    // Gives text such as: <message>. Path: "/tmp/x"  (Error Code 2).
    WriteError(SysErrorMessage(pErrorCode) + QStringLiteral(". ") +
               QCoreApplication::translate("TConsole", "Path") + QStringLiteral(": \"") + pPath +
               QStringLiteral("\"  (Error Code ") + QString::number(pErrorCode) + u')');
}

qint64 TConvert::DoubleDWORDToInt64(quint32 pLow, quint32 pHigh)
{
    // Reinterprets the bits, so both halves 0xFFFFFFFF give -1.
    return qint64(DoubleDWORDToUInt64(pLow, pHigh));
}

quint64 TConvert::DoubleDWORDToUInt64(quint32 pLow, quint32 pHigh)
{
    // Low 5 and high 1 give 4294967296 + 5 = 4294967301.
    return (quint64(pHigh) << 32) + pLow;
}

void TConvert::Int64ToDoubleDWord(qint64 pValue, quint32& pLowWord, quint32& pHighWord)
{
    // A negative value splits as two's complement: -1 gives 0xFFFFFFFF in both halves.
    UInt64ToDoubleDWord(quint64(pValue), pLowWord, pHighWord);
}

void TConvert::UInt64ToDoubleDWord(quint64 pValue, quint32& pLowWord, quint32& pHighWord)
{
    pLowWord = quint32(pValue & 0xFFFFFFFFu);
    pHighWord = quint32(pValue >> 32);
}

double TConvert::IntToFloat(qint64 pValue)
{
    return double(pValue);
}

int VarToIntDef(const QVariant& pValue, int pDefault)
{
    // Null gives the default, as does any value toInt cannot convert, such as "abc".
    if (pValue.isNull())
        return pDefault;
    bool ok = false;
    const int result = pValue.toInt(&ok);
    return ok ? result : pDefault;
}

qint64 VarToInt64Def(const QVariant& pValue, qint64 pDefault)
{
    if (pValue.isNull())
        return pDefault;
    bool ok = false;
    // Goes through the trimmed text, so " 42 " gives 42, while 4.5 gives the default rather than
    // 4.
    const qint64 result = pValue.toString().trimmed().toLongLong(&ok);
    return ok ? result : pDefault;
}

double VarToFloatDef(const QVariant& pValue, double pDefault)
{
    if (pValue.isNull())
        return pDefault;
    bool ok = false;
    const double result = pValue.toDouble(&ok);
    return ok ? result : pDefault;
}
