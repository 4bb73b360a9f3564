#pragma once

#include "core/utils/TVersion.h"

#include <QString>

// What one version query found, handed from the thread that asked to the user-interface thread,
// which alone reports it and writes the options.
struct TUpdateCheckResult
{
    enum TOutcome : quint8
    {
        ucNoReply,        // no connection, or an error status
        ucParseError,     // the reply is not XML
        ucInvalidVersion, // XML without a readable version
        ucVersionRead
    };

    TOutcome Outcome = ucNoReply;
    QString Reply;
    QString ErrorText;      // the parser's text for ucParseError
    TVersion OnlineVersion; // for ucVersionRead
    bool IsNewer = false;   // the online version is higher than the running one
    QString NewVersion;     // the online version as text when newer, else empty
    int MinOSBuildNumber = -1;
};
