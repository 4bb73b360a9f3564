/*
 * Decides what kind of import source a file is, mainly by its extension: a text-type file is
 * checked for the DTA header and otherwise taken as CSV. It also refuses any source that is not a
 * regular file, before it is opened.
 */
#include "files/import/TImportFile.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/EStreamError.h"
#include "core/files/Files.h"
#include "core/files/RegularFile.h"
#include "files/import/EImportException.h"

namespace
{
// Only the first bytes are read, so a huge or binary file costs nothing here.
bool StartsWithDTAHeader(const QString& pFilePath)
{
    return FileStartsWith(pFilePath, QStringLiteral("0128A"), false);
}
} // namespace

TFileFilter TImportFile::GetFileType(const QString& pFilePath)
{
    if (!FileExists(pFilePath) || !IrregularFileKind(pFilePath, true).isEmpty())
        return ffUndefined;
    const TFileFilter byExtension = TFileFilterUtils::GetFileType(pFilePath);
    if (byExtension == ffText)
    {
        try
        {
            // A text file that cannot be read is reported as undefined rather than guessed to be
            // CSV.
            return StartsWithDTAHeader(pFilePath) ? ffText : ffCsv;
        }
        catch (const EStreamError&)
        {
            return ffUndefined;
        }
    }
    if (byExtension == ffMdb)
        return ffAccess;
    // A file with an unknown extension still counts as DTA when its first bytes say so.
    if (byExtension == ffUndefined)
    {
        try
        {
            if (StartsWithDTAHeader(pFilePath))
                return ffText;
        }
        catch (const EStreamError&)
        {
            // An unreadable file of unknown kind stays unknown.
        }
    }
    return byExtension;
}

void TImportFile::RefuseIrregularFile(const QString& pFilePath)
{
    const QString reason = NoRegularFileReason(pFilePath);
    if (reason.isEmpty())
        return;
    TExitCode::Set(201);
    throw EImportPredictableException(reason);
}
