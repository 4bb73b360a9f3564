#include "app/program/TEarlyRefusal.h"

#include "app/commands/TCommandWords.h"

#include <cstdio>
#include <cstring>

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

// Appends pText to pBuffer of pSize bytes at pUsed.
void Append(char* pBuffer, size_t pSize, size_t& pUsed, const char* pText, size_t pLength)
{
    const size_t length = pLength < pSize - 1 - pUsed ? pLength : pSize - 1 - pUsed;
    std::memcpy(pBuffer + pUsed, pText, length);
    pUsed += length;
    pBuffer[pUsed] = '\0';
}
} // namespace

bool TEarlyRefusal::Find(int pArgc, const char* const* pArgv, TEarlyRefusal& pRefusal)
{
    // Only "nogui" once and "command" with its value, in either order. Any other switch may act
    // before the command is checked (a log file, a debug log, another refusal), and a start with a
    // window shows its refusals there.
    if (pArgc != 4)
        return false;
    for (int i = 1; i < pArgc; ++i)
        if (!IsPlainText(pArgv[i]))
            return false;
    int commandAt = 0;
    if (IsSwitch(pArgv[1], "nogui") && IsSwitch(pArgv[2], "command"))
        commandAt = 2;
    else if (IsSwitch(pArgv[1], "command") && IsSwitch(pArgv[3], "nogui"))
        commandAt = 1;
    else
        return false;
    // A value that looks like a switch may be one, which the parser refuses differently.
    const char* value = pArgv[commandAt + 1];
    size_t length = std::strlen(value);
    if (value[0] == '/' || value[0] == '-' || length > size_t(cMaxValue))
        return false;
    // The parser takes the value without enclosing quotes.
    char kind[cMaxValue + 1];
    if (length >= 2 && value[0] == '"' && value[length - 1] == '"')
    {
        ++value;
        length -= 2;
    }
    std::memcpy(kind, value, length);
    kind[length] = '\0';
    if (length == 0 || IsCommand(kind))
        return false;

    size_t used = 0;
    pRefusal.fMessage[0] = '\0';
    for (const char* format = TCommandWords::InvalidValue; *format; ++format)
    {
        if (format[0] == '%' && (format[1] == '1' || format[1] == '2'))
        {
            const char* part = format[1] == '1' ? kind : "command";
            Append(pRefusal.fMessage, sizeof pRefusal.fMessage, used, part, std::strlen(part));
            ++format;
        }
        else
        {
            Append(pRefusal.fMessage, sizeof pRefusal.fMessage, used, format, 1);
        }
    }
    pRefusal.fExitCode = 106;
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
