#include "files/export/TZIPExport.h"

#include "core/files/Files.h"
#include "core/log/TMessageManager.h"
#include "core/utils/ZipUtils.h"

#include <QDir>
#include <QFileInfo>

bool TZIPExport::ZipDTAOrSingleSEPAFile(const QString& pFilePath, const QString& pPassword)
{
    if (!FileExists(pFilePath))
    {
        TMessageManager::Write(QStringLiteral("TZIPExport.ZipDTAOrSingleSEPAFile: Die Datei "
                                              "existiert nicht. (%1)")
                                   .arg(pFilePath),
                               mlError);
        return false;
    }
    const QFileInfo info(pFilePath);
    const QString archive =
        QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".zip"));
    if (FileExists(archive))
        DeleteFile(archive, true);
    const bool zipped = ZipFile(pFilePath, archive, pPassword);
    DeleteFile(pFilePath, true);
    return zipped;
}

bool TZIPExport::ZipMultipleSEPAFiles(const QStringList& pFiles, const QString& pArchivePath,
                                      const QString& pPassword)
{
    if (pPassword.isEmpty())
        return ZipFiles(pFiles, pArchivePath, false, false);
    const bool zipped = ZipFilesEncrypted(pFiles, pArchivePath, pPassword) &&
                        VerifyZipArchive(pArchivePath, pFiles, pPassword);
    if (!zipped)
    {
        TMessageManager::Write(
            QStringLiteral("TZIPExport.ZipMultipleSEPAFiles: Das Archiv %1 konnte nicht "
                           "vollständig geschrieben werden.")
                .arg(pArchivePath),
            mlError);
        if (FileExists(pArchivePath))
            DeleteFile(pArchivePath, true);
    }
    for (const QString& file : pFiles)
        DeleteFile(file, true);
    return zipped;
}
