/*
 * Looks Windows error codes up in a fixed table of English texts. SysErrorMessageText gives an
 * empty string for an unknown code so that a caller can choose its own fallback, and
 * SysErrorMessage uses the "System error <n>." form. The table also holds the internet codes, so
 * EInternetException and EOSError word both kinds of code through the same lookup.
 */
#include "core/errors/SysErrorMessage.h"

#include "core/errors/Exceptions.h"

#include <QHash>

// Our own wording for the Windows error codes the library reports; errno values are mapped onto
// these codes where the file routines meet them.
QString SysErrorMessageText(quint32 pCode)
{
    // As a function-local static, the table is built once, on first use, with thread-safe
    // initialization. Some codes share a text, such as 1231 and 1232, or 1460 and 12002.
    static const QHash<quint32, const char*> texts = {
        {0, "The operation completed successfully."},
        {1, "Invalid function."},
        {2, "The file was not found."},
        {3, "The path was not found."},
        {4, "Too many files are open."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {8, "Not enough memory is available for this operation."},
        {15, "The drive was not found."},
        {17, "The file cannot be moved to a different device."},
        {18, "There are no more files."},
        {19, "The medium is write-protected."},
        {21, "The device is not ready."},
        {32, "The file is being used by another process."},
        {33, "A part of the file is locked by another process."},
        {39, "The disk is full."},
        {50, "The request is not supported."},
        {53, "The network path was not found."},
        {67, "The network name was not found."},
        {80, "The file exists."},
        {87, "The parameter is incorrect."},
        {112, "There is not enough space on the disk."},
        {123, "The file name, folder name or volume label syntax is incorrect."},
        {145, "The folder is not empty."},
        {160, "One or more arguments are not correct."},
        {183, "A file cannot be created when it already exists."},
        {206, "The file name or extension is too long."},
        {267, "The folder name is invalid."},
        {1223, "The operation was cancelled by the user."},
        {1460, "The operation timed out."},
        // Further codes of the file, network and process routines.
        {13, "The data is invalid."},
        {31, "A general failure occurred."},
        {109, "The pipe has been ended."},
        {170, "The requested resource is in use."},
        {193, "The file is not a valid application."},
        {223, "The file is too large."},
        {1117, "The request could not be performed because of an input/output error."},
        {1142, "An attempt was made to create more links on a file than the file system supports."},
        {1113,
         "The text contains a character that has no counterpart in the target character set."},
        {1225, "The remote computer refused the network connection."},
        {1231, "The network location cannot be reached."},
        {1232, "The network location cannot be reached."},
        {1295, "The disk quota has been exceeded."},
        {1326, "The user name or password is incorrect."},
        {1921, "The name of the file cannot be resolved by the system."},
        {59, "An unexpected network error occurred."},
        {64, "The network name is no longer available."},
        {65, "Network access is denied."},
        {86, "The network password is not correct."},
        {161, "The path is invalid."},
        // Internet codes of the HTTP layer.
        {12002, "The operation timed out."},
        {12005, "The web address is invalid."},
        {12007, "The server name or address could not be resolved."},
        {12029, "A connection with the server could not be established."},
        {12030, "The connection with the server was terminated abnormally."},
        {12031, "The connection with the server was reset."},
        {12152, "The server returned an invalid or unrecognized response."},
        {12157, "An error occurred in the secure channel support."},
        {12175, "A security error occurred."},
    };
    const auto found = texts.constFind(pCode);
    if (found != texts.constEnd())
        return QString::fromLatin1(found.value());
    // An empty result marks a missing code; this works because no text in the table is empty.
    return {};
}

QString SysErrorMessage(quint32 pCode)
{
    const QString text = SysErrorMessageText(pCode);
    // Traced: 87 gives "The parameter is incorrect.", while 9999, absent from the table, gives
    // "System error 9999.".
    return text.isEmpty() ? QStringLiteral("System error %1.").arg(pCode) : text;
}
