#include "files/export/TZIPExport.h"

#include "core/errors/Exceptions.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/log/TMessageManager.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "core/utils/ZipUtils.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace
{
// Packs pFiles into pArchive and reads the archive back before anything else happens. It is
// written under a hidden name beside its target and renamed over it only when it holds every file
// whole: a failure removes only that hidden file, so an archive the user had stays as it was and
// no half archive is ever left for the mail. The sources are deleted only with a password, and
// then only once the archive is in place: a password protects nothing while the plain files lie
// beside the archive.
bool PackAndCheck(const QStringList& pFiles, const QString& pArchive, const QString& pPassword)
{
    // By text: a network path "//server/share/..." keeps its two leading slashes.
    const qsizetype slash = pArchive.lastIndexOf(u'/');
    const QString staging =
        pArchive.left(slash + 1) + QLatin1Char('.') + pArchive.mid(slash + 1) + QLatin1Char('.') +
        QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
        QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
    bool packed = false;
    QString reason;
    try
    {
        packed = (pPassword.isEmpty() ? ZipFiles(pFiles, staging, false, false)
                                      : ZipFilesEncrypted(pFiles, staging, pPassword)) &&
                 VerifyZipArchive(staging, pFiles, pPassword);
        if (packed)
        {
            int removed = 0;
            MoveFileWithOptions(staging, pArchive, 1, false, false, ltNone, false, removed, false,
                                false);
        }
    }
    catch (const Exception& e)
    {
        packed = false;
        reason = e.Message();
    }
    if (!packed)
    {
        if (FileExists(staging))
            DeleteFile(staging, true);
        TMessageManager::Write(QStringLiteral("TZIPExport.PackAndCheck: the archive %1 could not "
                                              "be written completely. %2")
                                   .arg(pArchive, reason),
                               mlError);
        TDialog::ShowError(QStringLiteral("Das Zip-Archiv \"%1\" konnte nicht vollständig "
                                          "geschrieben werden. Die Buchungen bleiben offen.")
                               .arg(pArchive),
                           dtError, {dbClose}, drClose);
    }
    if (!pPassword.isEmpty())
        for (const QString& file : pFiles)
            if (FileExists(file))
                DeleteFile(file, true);
    return packed;
}
} // namespace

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
    const QString archive = TPath::ReplaceFileExtension(pFilePath, QStringLiteral(".zip"));
    // The single file goes also without a password: the archive takes its place.
    const bool packed = PackAndCheck({pFilePath}, archive, pPassword);
    if (FileExists(pFilePath))
        DeleteFile(pFilePath, true);
    return packed;
}

bool TZIPExport::ZipMultipleSEPAFiles(const QStringList& pFiles, const QString& pArchivePath,
                                      const QString& pPassword)
{
    return PackAndCheck(pFiles, pArchivePath, pPassword);
}
