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
    // The files packed into pArchivePath; the sources stay.
    static bool ZipMultipleSEPAFiles(const QStringList& pFiles, const QString& pArchivePath,
                                     const QString& pPassword);
};
