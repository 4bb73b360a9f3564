// The hand-over of written payment files to the user's mail program.
#include "app/mainform/TMainForm.h"

#include "core/files/Files.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "files/export/TZIPExport.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/storage/TDatamodBookings.h"
#include "system/mail/EMailException.h"
#include "system/mail/TMapiMessage.h"

// Gives false when zipping fails or when SendFileByMail does; the caller WriteDTAFile then leaves
// the bookings open and unmarked.
bool TMainForm::ZipAndMail(const QStringList& pFiles, const QString& pZipPath, bool pIsSEPA)
{
    // The current account's e-mail password is passed to both zip calls, whichever road is taken.
    const QString password = TCurrentAccount::GetInstance()->GetEMailPassword();
    // With a single file, pZipPath is not used: the archive name comes from the file itself, so a
    // file "out/dta.txt" is zipped and mailed as "out/dta.zip".
    if (pFiles.size() == 1)
    {
        // The single file's archive lies beside it under its name.
        const QString archive = TPath::ReplaceFileExtension(pFiles.first(), QStringLiteral(".zip"));
        // The && means the mail program is only reached once the archive was made.
        return TZIPExport::ZipDTAOrSingleSEPAFile(pFiles.first(), password) &&
               SendFileByMail(archive, pIsSEPA);
    }
    // Several SEPA files go into one archive at pZipPath, which is then the path mailed.
    return TZIPExport::ZipMultipleSEPAFiles(pFiles, pZipPath, password) &&
           SendFileByMail(pZipPath, pIsSEPA);
}

bool TMainForm::SendFileByMail(const QString& pFilePath, bool pIsSEPA)
{
    // A missing archive is the only case that returns false.
    if (!FileExists(pFilePath))
    {
        TRemitraDialog::ShowError(QStringLiteral("Das Zip-Archiv existiert nicht."));
        return false;
    }
    // A missing mail program only brings a notice, which the user can turn off; the send is still
    // tried below.
    if (!TMapiMessage::IsMailProgramAvailable())
        TDialog::ShowDoNotAskAgainDialog(
            QStringLiteral("Remitra konnte kein E-Mail Programm finden. Es wird versucht das "
                           "Standard E-Mail Programm zu verwenden. Falls gleich kein E-Mail "
                           "Programm geöffnet werden sollte, versenden Sie die exportieren "
                           "Buchungen bitte manuell. Die exportierten Buchungen befinden sich in "
                           "der Datei %1")
                .arg(pFilePath),
            QString(), diInformation, {dbOk}, drOk, QStringLiteral("ErrorSendMailNotConfigured"));
    const QString kind = pIsSEPA ? QStringLiteral("SEPA-XML") : QStringLiteral("DTA");
    TMapiMessage message;
    message.GetAttachments() << pFilePath;
    message.SetSubject(QStringLiteral("%1-Datei im Anhang").arg(kind));
    message.SetBody(
        QStringLiteral("Im Anhang befindet sich eine gepackte %1-Datei des Programms Remitra.")
            .arg(kind));
    // The mail client's window is shown, so the user sends the message from there.
    message.SetShowMapiClientWindow(true);
    // Only EMailException is caught here; any other exception goes on to the caller.
    try
    {
        message.Send();
    }
    catch (const EMailException&)
    {
        // The archive is complete: the user sends it by hand, and the bookings count as exported.
        TDialog::Show(QStringLiteral("Der E-Mail Versand ist fehlgeschlagen, da kein E-Mail "
                                     "Programm gefunden wurde. Bitte versenden Sie die ZIP-Datei "
                                     "manuell.\r\nDie exportierten Buchungen befinden sich in der "
                                     "Datei %1")
                          .arg(pFilePath),
                      dtInformation, {dbOk}, drOk);
    }
    // True also after a failed send, so the caller marks the bookings as executed.
    return true;
}

bool TMainForm::MarkMailed(TRecordSet& pBookings, TransactionExecuteType pType,
                           const TDatasetIDList& pLeftOut)
{
    // The bookings in pLeftOut are excluded from marking, since they were not written into the
    // file.
    if (fDatamod.MarkAsProcessed(pBookings, pType, pLeftOut, false))
        return true;
    // The file is made and on its way: bookings that stay open would go into the next file as
    // well. The user is told so, after the marking's own message.
    TDialog::Show(QStringLiteral("Die Datei für den Versand per E-Mail ist erstellt, ihre "
                                 "Buchungen konnten aber nicht als getätigt markiert werden und "
                                 "sind weiter offen.\r\n\r\nSchreiben Sie diese Buchungen nicht "
                                 "noch einmal in eine Datei, sonst werden sie doppelt ausgeführt."),
                  dtWarning, {dbOk}, drOk);
    // False makes WriteDTAFile return false, and its status line then says the file was not
    // written.
    return false;
}
