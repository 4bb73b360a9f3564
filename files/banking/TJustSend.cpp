/*
 * Sends an existing file through the banking component's SendFile and turns the result into at
 * most one dialog: a success note the user can silence, the bank's notice for information and
 * warning, or an error. True means the bank took the file.
 */
#include "files/banking/TJustSend.h"

#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"

bool TJustSend::Execute(const std::shared_ptr<IBACCustomer4>& pContact,
                        const std::shared_ptr<IBACAccount1>& pAccount, const QString& pFilePath)
{
    QString message;
    const TResultOnline result =
        GetBankingOnline()->SendFile(pContact, pAccount, pFilePath, message, false, true, {});
    switch (result)
    {
    case hrSuccess:
        TDialog::ShowDoNotAskAgainDialog(QStringLiteral("Übertragung erfolgreich\r\n") + message,
                                         QStringLiteral("OnlineBankingSuccess"), diInformation);
        return true;
    case hrInformation:
    case hrWarning:
        TDialog::Show(QStringLiteral("Mitteilung Ihrer Bank\r\n") + message, dtWarning,
                      TQuorDialogButtons{dbOk}, drOk);
        return true;
    case hrFailure:
        TDialog::ShowError(QStringLiteral("Übertragung fehlgeschlagen\r\n") + message, dtError,
                           TQuorDialogButtons{dbOk}, drOk);
        return false;
    // A cancel shows no dialog and counts as not sent for the caller.
    case hrUserCancel:
        return false;
    }
    return false;
}
