/*
 * Shows the payments program's fixed German messages through TDialog. Most methods only show text
 * and return nothing. SuggestAutocorrectAfterEnablingSEPADebits returns the Yes/No answer to its
 * caller. The two task dialogs pass their answers to ApplyDDBACReinstallAnswer and
 * ApplyOpenCreatedFileAnswer. Those apply methods take a plain int, so each one's action is kept
 * separate from showing the dialog.
 */
#include "payments/dialogs/TRemitraDialog.h"

#include "core/log/TApplicationHelper.h"
#include "core/log/TMessageManager.h"
#include "payments/dialogs/TFileManager.h"
#include "ui/forms/THelp.h"
#include "ui/product/QuorProduct.h"

void TRemitraDialog::ShowError(const QString& pMessage)
{
    // Every error here gets one OK button, which is also the default result.
    TDialog::ShowError(pMessage, dtError, TQuorDialogButtons{dbOk}, drOk);
}

void TRemitraDialog::ShowDDBACOutdatedWarning()
{
    TDialog::Show(
        QStringLiteral("\"Homebanking Kontakte\"-Komponente nicht aktuell"),
        QStringLiteral(
            "Die installierte Version der von Remitra verwendeten \"Homebanking "
            "Kontakte\"-Komponente DDBAC ist älter als die Version, die bei der Installation "
            "von Remitra installiert wurde.\r\n\r\nDie wahrscheinlichste Ursache hierfür ist, "
            "dass ein anderes Homebanking-Programm, das ebenfalls diese \"Homebanking "
            "Kontakte\"-Komponente verwendet, diese ältere Version installiert hat.\r\n\r\nDies "
            "kann zu Fehlfunktionen oder Abstürzen von Remitra führen, wenn der älteren "
            "\"Homebanking Kontakte\"-Komponente Funktionen fehlen, die von Remitra benötigt "
            "werden.\r\n\r\nWir empfehlen daher Remitra erneut zu installieren.\r\nDabei wird "
            "automatisch die von Remitra benötigte neuere Version der \"Homebanking "
            "Kontakte\"-Komponente installiert. Die aktuell installierte Version von Remitra "
            "muss dazu nicht deinstalliert werden. Remitra sollte vor der Installation "
            "allerdings geschlossen werden."),
        dtWarning, TQuorDialogButtons{dbOk}, drOk);
}

TQuorDialogResult TRemitraDialog::SuggestAutocorrectAfterEnablingSEPADebits()
{
    // Returns the user's answer to the caller, with Yes as the default.
    return TDialog::Show(
        QString(),
        QStringLiteral(
            "Sie haben Lastschriften in einem SEPA-Konto aktiviert. Wenn Lastschriften zuvor "
            "nicht aktiviert waren, sollten Sie alle Buchungen automatisch korrigieren lassen, "
            "um fehlende SEPA-Lastschriftmandate zu erzeugen. \r\nDie benötigten "
            "Mandatsreferenzen werden dabei automatisch generiert. \r\n\r\nÄndern Sie "
            "anschließend ggf. noch die Mandatsart. \r\nMit den Funktionen \"Alle auswählen\" "
            "und \"Mandatsart ändern\" im Reiter \"Aktuelle Buchungen\" können Sie die "
            "Mandatsart für alle Buchungen auf einmal ändern."),
        dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drYes);
}

void TRemitraDialog::ShowRestoredDatabaseTooNew()
{
    ShowError(QStringLiteral(
        "Die Datenbank wurde mit einer neueren Version von Remitra verwendet und ist mit "
        "dieser Version nicht mehr kompatibel. Bitte verwenden Sie eine neuere Version "
        "von Remitra."));
}

void TRemitraDialog::ShowRestoreFailed()
{
    ShowError(QStringLiteral("Die Anwendungsdatenbank konnte nicht auf den Stand der "
                             "Sicherungskopie zurückgesetzt werden. \r\nPrüfen Sie ihre "
                             "Berechtigungen auf die Datei und ob diese existiert. Womöglich ist "
                             "die Sicherungsdatei beschädigt.\r\nWenden Sie sich im "
                             "Zweifelsfalle an ihren Systemadministrator."));
}

void TRemitraDialog::ShowDDBACReinstallErrorMessage()
{
    // Without a default button a run where nobody can be asked only closes the message.
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Bitte öffnen Sie in der Hilfe (Reiter \"Hilfe\", Menüpunkt \"Hilfe "
                       "anzeigen\") die Seite \"Online-Banking\" -> \"Homebanking Kontakte "
                       "Fehlerbehebung\" für Instruktionen zur Behebung des Fehlers."),
        QStringLiteral("Fehler in der externen \"Homebanking Kontakte\"-Komponente"),
        TApplicationHelper::Title(), diWarning, TQuorDialogButtons{},
        {QStringLiteral("Schließen"), QStringLiteral("Hilfe öffnen")}, {}, 0);
    // The answer is compared with cOpenHelp, which must match the position of "Hilfe öffnen" among
    // the custom buttons.
    ApplyDDBACReinstallAnswer(answer);
}

void TRemitraDialog::ShowOpenCreatedFileDialog(const QString& pFilePath)
{
    // Starts from the do-not-show-again preset and then sets caption, title, text and buttons.
    TTaskDialogProperties properties = TTaskDialogProperties::DoNotShowAgain();
    properties.DialogCaption = QStringLiteral("Remitra");
    properties.MessageTitle = QStringLiteral("Datei-Export");
    properties.MessageText =
        QStringLiteral("Der Export wurde erfolgreich abgeschlossen. Wie möchten Sie fortfahren?");
    properties.CommonButtons = TQuorDialogButtons{dbCancel};
    // Sets two custom buttons with a hint text each. Their answers are compared with cOpenFile and
    // cOpenFolder.
    properties.CustomButtons()->Assign(
        {QStringLiteral("Datei öffnen"), QStringLiteral("Ordner öffnen")},
        {QStringLiteral("Öffnet die exportierte Datei mit dem Standard-Programm des Systems. Bei "
                        "mehreren exportierten Dateien wird die erste Datei geöffnet."),
         QStringLiteral("Öffnet den Ordner, in den die Datei(en) exportiert wurde(n).")});
    // The key ties the do-not-show-again choice to this dialog.
    ApplyOpenCreatedFileAnswer(
        TDialog::ShowDoNotAskAgainDialog(properties, QString::fromLatin1(cOpenCreatedFileKey)),
        pFilePath);
}

void TRemitraDialog::ApplyDDBACReinstallAnswer(int pAnswer)
{
    // Any other answer, such as Close, does nothing.
    if (pAnswer != cOpenHelp)
        return;
    try
    {
        // If the help cannot open, the error is logged and the online troubleshooting page opens
        // instead, so the user still gets the instructions.
        THelp::ShowHelpContext(cBankingComponentHelpContext);
    }
    catch (const std::exception& pException)
    {
        TMessageManager::Write(QStringLiteral("TRemitraDialog.ShowDDBACReinstallErrorMessage"),
                               pException);
        THelp::OpenUrl(OnlineTroubleshootingUrl());
    }
}

void TRemitraDialog::ApplyOpenCreatedFileAnswer(int pAnswer, const QString& pFilePath)
{
    // Cancel and any unknown answer do nothing. ShowInFolder's result is ignored because it
    // already falls back to opening the folder.
    if (pAnswer == cOpenFile)
        TFileManager::OpenFile(pFilePath);
    else if (pAnswer == cOpenFolder)
        TFileManager::ShowInFolder(pFilePath);
}

QString TRemitraDialog::OnlineTroubleshootingUrl()
{
    // The page address is built on MakerWebSite, like the bank-data update address.
    return MakerWebSite() +
           QStringLiteral("/remitra/online_manual/DE/homebanking_kontakte_fehlerbeh.html");
}
