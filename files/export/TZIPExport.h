#pragma once

#include <QString>
#include <QStringList>

// Packs written payment files into zip archives, AES-256 encrypted when a password is given.
class TZIPExport
{
public:
    // The file packed into "<folder>/<name>.zip" (an existing archive is replaced); the source
    // file is deleted afterwards, also when packing failed. False for a missing file.
    static bool ZipDTAOrSingleSEPAFile(const QString& pFilePath, const QString& pPassword);
    // The files packed into pArchivePath. Without a password the sources stay. With one they are
    // deleted, as the single file is: a password protects nothing while the plain files lie
    // beside the archive. The archive is read back first; one that does not hold every file
    // whole is deleted too, and the result is false.
    static bool ZipMultipleSEPAFiles(const QStringList& pFiles, const QString& pArchivePath,
                                     const QString& pPassword);
};
