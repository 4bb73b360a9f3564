#include "core/errors/Exceptions.h"

#include <QHash>

// Our own wording for the Windows error codes the library reports; errno values are mapped onto
// these codes where the file routines meet them.
QString SysErrorMessage(quint32 pCode)
{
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
    };
    const auto found = texts.constFind(pCode);
    if (found != texts.constEnd())
        return QString::fromLatin1(found.value());
    return QStringLiteral("System error %1.").arg(pCode);
}
