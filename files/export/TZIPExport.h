#pragma once

#include <QString>
#include <QStringList>

// Packs written payment files into zip archives, AES-256 encrypted when a password is given.
class TZIPExport
{
public:
    // Every archive is written under a hidden name beside its target, read back, and renamed over
    // the target only when it holds every file whole; a failure is shown and removes only the
    // hidden file, never an archive that was there before. The callers mark the bookings only
    // after a true result, so the written payment files may go also then.

    // The file packed into "<folder>/<name>.zip" (an existing archive is replaced); the source
    // file is deleted afterwards, also when packing failed. False for a missing file.
    static bool ZipDTAOrSingleSEPAFile(const QString& pFilePath, const QString& pPassword);
    // The files packed into pArchivePath. Without a password the sources stay. With one they are
    // deleted, as the single file is: a password protects nothing while the plain files lie
    // beside the archive.
    static bool ZipMultipleSEPAFiles(const QStringList& pFiles, const QString& pArchivePath,
                                     const QString& pPassword);
};
