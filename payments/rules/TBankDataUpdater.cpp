/*
 * Installs a newer bank data file, taken either from a zip archive or converted from the central
 * bank's file, after checking it against the file in use. Both routes make a temporary candidate,
 * hand it to CheckAndInstall and delete it afterwards, whatever the result. CheckAndInstall tells
 * the user the outcome of the check. After an install it shuts TBankData down, so the next use
 * rebuilds the directory from the new file. Every failure returns false and installs nothing.
 */
#include "payments/rules/TBankDataUpdater.h"

#include "core/errors/Exceptions.h"
#include "core/files/TTemporaryFiles.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "core/utils/ZipUtils.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/bankinfo/TBankDataUpdate.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
void Inform(const QString& pText)
{
    TDialog::Show(pText, dtInformation, TQuorDialogButtons{dbOk}, drOk);
}

void ShowUpdateError()
{
    TDialog::ShowError(QStringLiteral("Es ist ein Fehler beim Update der Bank-Informationen "
                                      "aufgetreten. Bitte schließen Sie Remitra und versuchen Sie "
                                      "das Update erneut auszuführen."),
                       dtError, TQuorDialogButtons{dbOk}, drOk);
}
// The candidate is a file of our own making; it goes whatever the outcome.
bool InstallAndRemove(const QString& pCandidate)
{
    // The remover's destructor deletes the candidate even when CheckAndInstall throws, so no
    // temporary file is left behind. Path refers to pCandidate, which outlives the remover.
    struct TRemover
    {
        const QString& Path;
        ~TRemover() { QFile::remove(Path); }
    } remover{pCandidate};
    return TBankDataUpdater::CheckAndInstall(pCandidate);
}
} // namespace

// Returns true only when the candidate was installed. Each outcome of the check shows the user one
// dialog, whether information or error.
bool TBankDataUpdater::CheckAndInstall(const QString& pCandidate)
{
    QString detail;
    // Check compares the candidate with the data file currently in use. The reason it writes to
    // detail goes only to the debug log; the user sees a fixed message for each outcome.
    switch (TBankDataUpdate::Check(pCandidate, TBankDirectory::FindDataFile(), detail))
    {
    case bdcNotNewer:
        TCommonMessageManager::WriteDebug(detail);
        Inform(QStringLiteral("Die Bank-Informationen sind bereits auf dem neusten Stand."));
        return false;
    case bdcIncompatible:
        TCommonMessageManager::WriteDebug(detail);
        Inform(QStringLiteral("Die neue Version der Bankdaten-Datei ist nicht mit Ihrer Version "
                              "von Remitra kompatibel, da sich das Format der Bankdaten-Datei "
                              "geändert hat.\r\nUm die neuen Bankdaten nutzen zu können, ist eine "
                              "aktuelle Version von Remitra erforderlich."));
        return false;
    case bdcDamaged:
        TCommonMessageManager::WriteDebug(detail);
        TDialog::ShowError(QStringLiteral("Die Bank-Informationsdatei ist beschädigt oder "
                                          "unvollständig. Die bisherigen Bank-Informationen "
                                          "bleiben in Gebrauch."),
                           dtError, TQuorDialogButtons{dbOk}, drOk);
        return false;
    case bdcNewer:
        break;
    }
    // Only a candidate judged newer reaches this point. The shutdown that follows drops the old
    // list and the component's object.
    TBankDataUpdate::Install(pCandidate);
    // The directory and its bank list are made again from the new file on their next use.
    TBankData::Shutdown();
    Inform(QStringLiteral("Es wurden neue Bankinformationen übernommen. Sie sind ab sofort "
                          "wirksam."));
    return true;
}

bool TBankDataUpdater::UpdateFromArchive(const QString& pZipFile, const QString& pExtractFolder)
{
    const QString target = QDir(pExtractFolder).filePath(QLatin1String(cArchiveEntry));
    if (QFileInfo::exists(target))
        QFile::remove(target);
    QString extracted;
    try
    {
        // An exception is only logged and leaves extracted empty. The empty result then gets the
        // same error dialog as any other failed extraction.
        extracted = UnzipFile(pZipFile, pExtractFolder, QLatin1String(cArchiveEntry), false);
    }
    catch (const Exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TBankDataUpdater.UpdateFromArchive"), e);
    }
    if (extracted.isEmpty())
    {
        ShowUpdateError();
        return false;
    }
    return InstallAndRemove(extracted);
}

bool TBankDataUpdater::UpdateFromCentralBankFile(const QString& pPath)
{
    const QString converted = TTemporaryFiles::Get(QStringLiteral(".tsv"));
    try
    {
        TBankDataUpdate::ConvertCentralBankFile(pPath, TBankDirectory::FindDataFile(), converted);
    }
    catch (const Exception& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TBankDataUpdater.UpdateFromCentralBankFile"), e);
        // The temporary file is removed here because InstallAndRemove, which would otherwise
        // remove it, is never reached.
        QFile::remove(converted);
        TDialog::ShowError(QStringLiteral("Die Datei %1 ist keine vollständige "
                                          "Bankleitzahlendatei der Deutschen Bundesbank. Die "
                                          "bisherigen Bank-Informationen bleiben in Gebrauch.")
                               .arg(QDir::toNativeSeparators(pPath)),
                           dtError, TQuorDialogButtons{dbOk}, drOk);
        return false;
    }
    return InstallAndRemove(converted);
}
