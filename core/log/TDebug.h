#pragma once

#include "core/rtl/FormatArg.h"

#include <QString>

#include <exception>
#include <initializer_list>
#include <memory>

class IFileMessageHandler;

// The debug log: a file handler on the user's desktop that is registered with the message log
// for the whole run and stays silent unless the program was started with "DEBUGLOG" or
// "DEBUGMODE" or the debug mode is switched on. When active it takes every message of any level,
// and Write adds time-stamped, indented trace lines.
class TDebug
{
public:
    // Registers the debug handler and, when a start switch asks for it, activates it and writes
    // the first lines. Later calls do nothing until Finalize.
    static void Initialize();
    // Switches the debug log off and deregisters its handler.
    static void Finalize();

    static bool Active();
    static void SetActive(bool pActive);
    // Indentation changes by pIndentDelta blanks (0 to 20): an opening line indents itself and
    // what follows, a closing line stands at the depth of its opening.
    static void Write(const QString& pText, int pIndentDelta = 0);
    // Write of the text that Format makes of pTemplate and pParameters.
    static void WriteFormat(const QString& pTemplate, std::initializer_list<TFormatArg> pParameters,
                            int pIndentDelta = 0);
    static void WriteException(const QString& pMessage, const std::exception* pException,
                               int pIndentDelta = 0);
    // "<title>-V<version>-DebugLog.txt" on the desktop; computed once.
    static QString GetDebugLogFileName();
    static std::shared_ptr<IFileMessageHandler> Handler();
};
