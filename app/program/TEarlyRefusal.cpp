#include "app/program/TEarlyRefusal.h"

#include "app/commands/TCommandWords.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <syslog.h>

namespace
{
char AsciiLower(char pCharacter)
{
    return pCharacter >= 'A' && pCharacter <= 'Z' ? char(pCharacter - 'A' + 'a') : pCharacter;
}

bool SameIgnoringCase(const char* pText, const char* pWord)
{
    for (; *pText && *pWord; ++pText, ++pWord)
        if (AsciiLower(*pText) != AsciiLower(*pWord))
            return false;
    return *pText == *pWord;
}

// Printable ASCII only: there the dialect's case-insensitive comparison is plain ASCII, and the
// text reads the same however the program decodes it.
bool IsPlainText(const char* pText)
{
    for (; *pText; ++pText)
        if (*pText < 0x20 || *pText > 0x7e)
            return false;
    return true;
}

// As the switch registry matches a switch: either indicator, any letter case.
bool IsSwitch(const char* pParameter, const char* pName)
{
    return (pParameter[0] == '/' || pParameter[0] == '-') &&
           SameIgnoringCase(pParameter + 1, pName);
}

bool IsCommand(const char* pKind)
{
    for (const char* command : TCommandWords::Commands)
        if (SameIgnoringCase(pKind, command))
            return true;
    return false;
}

template <size_t N> bool IsSwitchIn(const char* pParameter, const char* const (&pNames)[N])
{
    for (const char* name : pNames)
        if (IsSwitch(pParameter, name))
            return true;
    return false;
}

bool StartsWithIgnoringCase(const char* pText, const char* pWord)
{
    for (; *pWord; ++pText, ++pWord)
        if (AsciiLower(*pText) != AsciiLower(*pWord))
            return false;
    return true;
}

bool ContainsIgnoringCase(const char* pText, const char* pWord)
{
    for (; *pText; ++pText)
        if (StartsWithIgnoringCase(pText, pWord))
            return true;
    return false;
}

// What the dialect's parser makes of one argument.
enum TArgumentKind : unsigned char
{
    akNoGui,
    akCommand,
    akChildWithValue,
    akChildAlone,
    // Switches that act while the program starts, before any command is read ("loglevel",
    // "remainopen"), the start-up's and the libraries' own, and options that Qt takes for itself.
    akActsAtStart,
    // Anything the parser does not know: refused as an unknown switch where it is reached.
    akUnknown
};

// Qt reads these from the arguments, with one or two dashes, before the program does; a
// parameter that begins with one of them is left to the full run.
bool MayBeQtOption(const char* pParameter)
{
    static constexpr const char* options[] = {
        "platform", "plugin",  "qwindow", "geometry",       "title",         "icon",
        "reverse",  "session", "display", "name",           "dialogs",       "nograb",
        "dograb",   "sync",    "style",   "widgetcount",    "qmljsdebugger", "fontengine",
        "visual",   "ncols",   "cmap",    "graphicssystem", "testability",   "dpi"};
    if (pParameter[0] != '-')
        return false;
    const char* name = pParameter[1] == '-' ? pParameter + 2 : pParameter + 1;
    for (const char* option : options)
        if (StartsWithIgnoringCase(name, option))
            return true;
    return false;
}

TArgumentKind KindOf(const char* pParameter)
{
    if (IsSwitch(pParameter, "nogui"))
        return akNoGui;
    if (IsSwitch(pParameter, "command"))
        return akCommand;
    if (IsSwitchIn(pParameter, TCommandWords::CommandSwitchesWithValue))
        return akChildWithValue;
    if (IsSwitchIn(pParameter, TCommandWords::CommandSwitchesAlone))
        return akChildAlone;
    if (IsSwitch(pParameter, "loglevel") || IsSwitch(pParameter, "remainopen") ||
        IsSwitchIn(pParameter, TCommandWords::ForeignSwitches) ||
        IsSwitchIn(pParameter, TCommandWords::ForeignSwitchesWithValue) ||
        MayBeQtOption(pParameter))
        return akActsAtStart;
    return akUnknown;
}

// The switches the parser knows where a command's switches are read (the others end the walk
// before).
bool IsParserSwitch(const char* pParameter)
{
    const TArgumentKind kind = KindOf(pParameter);
    return kind == akNoGui || kind == akCommand || kind == akChildWithValue || kind == akChildAlone;
}

// The start-up reads a line that names an action of the older switch dialect, without the word
// "command", in that dialect. Its actions are searched in the line in capitals, program path
// included; no action holds a blank, so each argument is searched on its own.
bool MayBeSwitchDialect(int pArgc, const char* const* pArgv)
{
    static constexpr const char* actions[] = {"/WRITE",    "/IMPORT", "/DTA",
                                              "/SETTINGS", "/KONTO",  "/CLEARHISTORY"};
    for (int i = 1; i < pArgc; ++i)
        if (ContainsIgnoringCase(pArgv[i], "COMMAND"))
            return false;
    // A path in another script may read as an action once in capitals.
    if (!IsPlainText(pArgv[0]))
        return true;
    for (int i = 0; i < pArgc; ++i)
        for (const char* action : actions)
            if (ContainsIgnoringCase(pArgv[i], action))
                return true;
    return false;
}

// The parser takes a value without enclosing quotes; false when it is empty then or too long.
bool Dequote(const char* pValue, char (&pText)[TEarlyRefusal::cMaxValue + 1])
{
    size_t length = std::strlen(pValue);
    if (length > size_t(TEarlyRefusal::cMaxValue))
        return false;
    if (length >= 2 && pValue[0] == '"' && pValue[length - 1] == '"')
    {
        ++pValue;
        length -= 2;
    }
    std::memcpy(pText, pValue, length);
    pText[length] = '\0';
    return length > 0;
}

// A path that the program's canonical form leaves as it is (or only puts below the current
// folder) and that certainly names nothing: no blank at either end, no empty, "." or ".."
// part, no network or wildcard form, and the file system knows no such entry.
bool IsCertainlyMissing(const char* pPath)
{
    const size_t length = std::strlen(pPath);
    if (length == 0 || pPath[0] == ' ' || pPath[length - 1] == ' ' || pPath[length - 1] == '/' ||
        std::strstr(pPath, "//") || std::strchr(pPath, '\\') || std::strchr(pPath, '*'))
        return false;
    for (const char* part = pPath; part; part = std::strchr(part, '/'))
    {
        if (*part == '/')
            ++part;
        if ((part[0] == '.' && (part[1] == '/' || part[1] == '\0')) ||
            (part[0] == '.' && part[1] == '.' && (part[2] == '/' || part[2] == '\0')))
            return false;
    }
    struct stat info = {};
    return ::stat(pPath, &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Appends pText to pBuffer of pSize bytes at pUsed.
void Append(char* pBuffer, size_t pSize, size_t& pUsed, const char* pText, size_t pLength)
{
    const size_t length = pLength < pSize - 1 - pUsed ? pLength : pSize - 1 - pUsed;
    std::memcpy(pBuffer + pUsed, pText, length);
    pUsed += length;
    pBuffer[pUsed] = '\0';
}

// pFormat with "%1" replaced by pFirst and "%2" by pSecond.
void Format(char* pBuffer, size_t pSize, const char* pFormat, const char* pFirst,
            const char* pSecond)
{
    size_t used = 0;
    pBuffer[0] = '\0';
    for (const char* format = pFormat; *format; ++format)
    {
        if (format[0] == '%' && (format[1] == '1' || format[1] == '2'))
        {
            const char* part = format[1] == '1' ? pFirst : pSecond;
            Append(pBuffer, pSize, used, part, std::strlen(part));
            ++format;
        }
        else
        {
            Append(pBuffer, pSize, used, format, 1);
        }
    }
}
} // namespace

bool TEarlyRefusal::Find(int pArgc, const char* const* pArgv, TEarlyRefusal& pRefusal)
{
    // A silent start with "nogui" once; anything that acts while the program starts (a log file,
    // a debug log, another refusal, Qt's options) leaves the answer to the full run, and so does
    // a start with a window, which shows its refusals there.
    if (pArgc < 3)
        return false;
    int silent = 0;
    for (int i = 1; i < pArgc; ++i)
    {
        if (!IsPlainText(pArgv[i]))
            return false;
        const TArgumentKind kind = KindOf(pArgv[i]);
        if (kind == akActsAtStart)
            return false;
        silent += kind == akNoGui;
    }
    if (silent != 1 || MayBeSwitchDialect(pArgc, pArgv))
        return false;

    // The parser walks the arguments in order and stops at the first refusal: before the command,
    // "nogui" is passed over and anything unknown is refused.
    int at = 1;
    while (at < pArgc && KindOf(pArgv[at]) == akNoGui)
        ++at;
    if (at == pArgc)
        return false;
    if (KindOf(pArgv[at]) == akUnknown)
    {
        if (std::strlen(pArgv[at]) > size_t(cMaxValue))
            return false;
        Format(pRefusal.fMessage, sizeof pRefusal.fMessage, TCommandWords::UnknownSwitch, pArgv[at],
               "");
        pRefusal.fExitCode = 105;
        return true;
    }
    if (KindOf(pArgv[at]) != akCommand || at + 1 == pArgc)
        return false;

    // The command's value; a value that looks like a switch may be one, which the parser refuses
    // differently.
    const char* value = pArgv[at + 1];
    char kind[cMaxValue + 1];
    if (value[0] == '/' || value[0] == '-' || !Dequote(value, kind))
        return false;
    // The switches that follow the command are its own as long as the parser knows them, each
    // with its value where it takes one; a missing value is refused differently.
    const int first = at + 2;
    int end = first;
    while (end < pArgc)
    {
        const TArgumentKind child = KindOf(pArgv[end]);
        if (child == akChildAlone)
            ++end;
        else if (child == akChildWithValue && end + 1 < pArgc && !IsParserSwitch(pArgv[end + 1]))
        {
            char text[cMaxValue + 1];
            if (!Dequote(pArgv[end + 1], text))
                return false;
            end += 2;
        }
        else if (child == akChildWithValue)
            return false;
        else
            break;
    }
    // The command is checked once its switches are read.
    if (!IsCommand(kind))
    {
        Format(pRefusal.fMessage, sizeof pRefusal.fMessage, TCommandWords::InvalidValue, kind,
               "command");
        pRefusal.fExitCode = 106;
        return true;
    }
    // An import checks its switches in order, and a sending of a file has exactly one: a first
    // file that is certainly missing is refused before anything else is looked at.
    const bool import = SameIgnoringCase(kind, "import");
    if (!(import || SameIgnoringCase(kind, "justsend")) || end == first)
        return false;
    const char* source = pArgv[first];
    const bool fileSwitch = IsSwitch(source, "sepa") ||
                            (import && (IsSwitch(source, "file") || IsSwitch(source, "dta") ||
                                        IsSwitch(source, "importsettings")));
    if (!fileSwitch || (!import && end != first + 2))
        return false;
    char path[cMaxValue + 1];
    if (!Dequote(pArgv[first + 1], path) || !IsCertainlyMissing(path))
        return false;
    Format(pRefusal.fMessage, sizeof pRefusal.fMessage, TCommandWords::FileNotFound, path, "");
    pRefusal.fExitCode = 201;
    return true;
}

int TEarlyRefusal::Report() const
{
    // The exit code's line and the system log's source are those of the message log of the full
    // run: errors only, under the product's name.
    const int status = int(unsigned(fExitCode) % 256U);
    char exitLine[64];
    std::snprintf(exitLine, sizeof exitLine, "Exit code %d (process status %d)", fExitCode, status);
    std::fprintf(stderr, "%s\n%s\n", fMessage, exitLine);
    std::fflush(stderr);
    ::openlog("Remitra", LOG_PID, LOG_USER);
    ::syslog(LOG_ERR, "%s", fMessage);
    ::syslog(LOG_ERR, "%s", exitLine);
    ::closelog();
    return status;
}
