/*
 * Asks before an export replaces an existing file, and tells the user when the answer keeps the
 * file; Ask falls back on NothingWrittenText for that message.
 */
#include "app/commands/TOverwriteQuestion.h"

#include "core/utils/TDialog.h"

QString TOverwriteQuestion::Text(const QString& pNames, const QString& pFolder)
{
    // pNames and pFolder are inserted as given; the quotes around them come from the template.
    return QStringLiteral("Eine Datei mit dem Namen \"%1\" existiert bereits unter \"%2\".\r\n"
                          "Möchten Sie die Datei überschreiben?")
        .arg(pNames, pFolder);
}

bool TOverwriteQuestion::Ask(const QString& pQuestion)
{
    // Only a drYes result allows the replacement; every other result falls through to the
    // information message and returns false.
    if (TDialog::ShowDoNotAskAgainDialog(pQuestion, QString(), diWarning, {dbYes, dbNo}, drYes,
                                         QStringLiteral("OverwriteFile")) == drYes)
        return true;
    TDialog::Show(NothingWrittenText(), dtInformation, TQuorDialogButtons{dbOk}, drOk);
    return false;
}

QString TOverwriteQuestion::NothingWrittenText()
{
    return QStringLiteral("Die vorhandene Datei wurde nicht überschrieben. Es wurde keine Datei "
                          "geschrieben und keine Buchung als getätigt markiert; die Buchungen "
                          "bleiben offen.\r\n\r\nUm sie zu exportieren, wählen Sie einen anderen "
                          "Dateinamen oder ein anderes Verzeichnis.");
}
