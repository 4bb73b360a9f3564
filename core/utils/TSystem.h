#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

class QIODevice;
class TVersion;

// The unit of page measurements: pmDefault follows the user's locale (metric or imperial).
enum TPageMeasureUnits : quint8
{
    pmDefault,
    pmMillimeters,
    pmInches
};

// How TSystem::Search reads a file: as a stream or through a read-only mapping.
enum TOpenMode : quint8
{
    omStream,
    omMMFile
};

// Questions to the operating system and process-level services, as class operations only: the
// millisecond tick on which every time-out and cache of the library is measured, a wait that keeps
// the user interface alive, memory figures, the program's own path, the computer's name,
// environment variables, error texts and page-unit conversion. Questions about Windows editions
// and features answer false here.
class TSystem
{
public:
    TSystem() = delete;

    enum TProcessMessages : quint8
    {
        pmNoMessages,
        pmPaintMessages,
        pmAllMessages,
        pmDialogMessages,
        pmDefault
    };

    // Milliseconds since an arbitrary fixed point (boot); monotonic, so a change of the wall clock
    // never makes a cache entry or time-out look older or younger than it is.
    static quint64 TickCount();
    // True while the span has not yet passed since pStartTickCount.
    static bool IsTimeElapsed(quint64 pStartTickCount, quint64 pTimeSpan);
    // Waits pMilliseconds in 5 ms steps. On the main thread it processes events by the mode and
    // runs pending hand-overs from other threads meanwhile; elsewhere it only sleeps.
    static void Delay(quint32 pMilliseconds, TProcessMessages pProcessMessages = pmDefault);

    static QString GetExecutingFile();
    // Without trailing delimiter.
    static QString GetExecutableDir();
    // The host name, read once; empty when it cannot be read (then asked again next time).
    static QString GetComputerName();
    // The domain of the account that runs the process: accounts here are local, so it is the
    // computer's name, as for a local account on the other system.
    static QString GetUserDomainName();
    // The root "/", the drive that holds the system.
    static QString SystemRootDrive();
    // Environment placeholders, then %DATE%, %TIME% and %MYDOCUMENTS%.
    static QString ExpandEnvironmentStrings(const QString& pString);
    static bool SetEnvironmentVariable(const QString& pVarName, const QString& pVarValue);
    static bool Is64BitSystem();
    // Editions, user account control, safe mode and the ribbon framework of the other system:
    // none of them exists here, so each answers false.
    static bool IsWindowsServer() { return false; }
    static bool IsWindowsCoreServer() { return false; }
    static bool IsUACActivated() { return false; }
    static bool InSaveMode() { return false; }
    static bool IsWindowsRibbonFrameworkAvailable() { return false; }
    // Root, or a member of the administrators' group (sudo, wheel or admin).
    static bool IsLocalAdmin();
    // Bytes of memory available to new programs; 0 when unknown.
    static qint64 GetFreeAvailableMemory();
    // Resident bytes of this process; -1 when unknown.
    static qint64 GetWorkingSetSize();
    // The page size, to which memory-mapped views align.
    static quint32 GetMemoryAllocationGranularity();
    // Text of the calling thread's last system error; empty when there is none.
    static QString GetLastErrorMessage();
    // 5, 53, 64 and 65: the access to a file or network resource was refused.
    static bool IsAccessDeniedError(quint32 pErrorCode);
    // A text with "error" and a number gets the text of that error code appended on a new line
    // after "--> ".
    static QString ResolveErrorMessage(const QString& pErrorString);
    static bool ContainsOnlyAsciiCharacters(const QString& pText);
    // Position of the first occurrence of pPattern as a byte offset from the start of the data
    // (a byte-order mark counted); 0 for an empty pattern, -1 when there is none or the data
    // cannot be read. The byte-order mark decides how the data is read: UTF-8, UTF-16 little or
    // big endian, else Windows-1252. With pIgnoreCase both sides are upper-cased character by
    // character. The data is read in blocks of pBlockSize bytes (32 MiB unless given) that
    // overlap by the pattern's length. A file that cannot be opened raises EOSError.
    static constexpr qint64 cSearchBlockSize = 32 * 1024 * 1024;
    static qint64 Search(const QString& pPattern, const QString& pFileName,
                         TOpenMode pOpenMode = omStream, bool pIgnoreCase = false,
                         qint64 pBlockSize = cSearchBlockSize);
    // The same for a stream, from its current position.
    static qint64 Search(const QString& pPattern, QIODevice& pStream, bool pIgnoreCase = false,
                         qint64 pBlockSize = cSearchBlockSize);
    // The stream from its current position in one known encoding, without looking for a
    // byte-order mark: Windows-1252, UTF-16 (little endian unless pBigEndian) or UTF-8. The
    // result is a byte offset from the stream's position, -1 for none.
    static qint64 SearchAnsi(const QString& pPattern, QIODevice& pStream, bool pIgnoreCase = false,
                             qint64 pBlockSize = cSearchBlockSize);
    static qint64 SearchUTF16(const QString& pPattern, QIODevice& pStream, bool pBigEndian = false,
                              bool pIgnoreCase = false, qint64 pBlockSize = cSearchBlockSize);
    static qint64 SearchUTF8(const QString& pPattern, QIODevice& pStream, bool pIgnoreCase = false,
                             qint64 pBlockSize = cSearchBlockSize);
    // Whether a program of that name is installed: a desktop entry (its file name without
    // ".desktop", or its Name) in the user's or the system's applications folders, letter case
    // ignored, or a program of that name on the search path.
    static bool CheckIfProgramIsInstalled(const QString& pProgramName);
    // PowerShell's version as "pwsh --version" reports it; an empty version (0.0) when PowerShell
    // is not installed or does not answer.
    static TVersion GetPowerShellVersion();
    // Keeps the system from sleeping while the program runs: a systemd-inhibit lock held by a
    // helper that ends together with this process. False, with a warning in the log, when the
    // system offers no inhibitor.
    static bool DisablePowerSave();

    // Other programs' windows, on an X11 display (EWMH); a window handle is an X window id, 0 is
    // none. A Wayland session lets no program see other programs' windows: there every query
    // finds nothing and says so in the log.
    // The first top-level window without owner that is visible or minimised and belongs to the
    // process; 0 when there is none.
    static quint32 GetWindowFromProcessID(quint32 pProcessId);
    // Asks the first top-level window with that title (or class) to close; true when one was
    // found and asked.
    static bool CloseAppByCaption(const QString& pCaption);
    static bool CloseAppByClassName(const QString& pClassName);
    // Finds the window by class and title (an empty one is not compared) and brings it forward.
    // Both empty, or no such window, raise EInvalidArgumentValue.
    static bool SetForegroundApplication(const QString& pClassName, const QString& pWindowTitle);
    // The window of the process behind the handle (a pidfd, as TProcess gives them); false for
    // the handle 0; a process without a window raises EInvalidArgumentValue.
    static bool SetForegroundApplication(int pProcessHandle);

    // A low-metric unit is 0.1 mm. A unit outside the enumeration raises EUnknownEnumException.
    static double LoMetricToUnit(double pLoMetricValue, TPageMeasureUnits pUnit);
    static double UnitToLoMetric(double pUnitValue, TPageMeasureUnits pUnit);
};

// Writes to the standard output and error of the process (the command-line mode's output).
// Failures are ignored.
class TConsole
{
public:
    TConsole() = delete;

    static void Write(const QString& pMessage);
    // The message and a line break, to standard error.
    static void WriteError(const QString& pMessage);
    // "<system text>. Path: "<path>"  (Error Code <n>)" to standard error.
    static void WriteError(quint32 pErrorCode, const QString& pPath);
};

// 64-bit values as two 32-bit halves.
class TConvert
{
public:
    TConvert() = delete;

    static qint64 DoubleDWORDToInt64(quint32 pLow, quint32 pHigh);
    static quint64 DoubleDWORDToUInt64(quint32 pLow, quint32 pHigh);
    static void Int64ToDoubleDWord(qint64 pValue, quint32& pLowWord, quint32& pHighWord);
    static void UInt64ToDoubleDWord(quint64 pValue, quint32& pLowWord, quint32& pHighWord);
    static double IntToFloat(qint64 pValue);
};

// Database values with defaults: a null value or one that does not convert gives the default.
int VarToIntDef(const QVariant& pValue, int pDefault);
qint64 VarToInt64Def(const QVariant& pValue, qint64 pDefault);
double VarToFloatDef(const QVariant& pValue, double pDefault);

