#pragma once

#include <memory>

class ICreditorAccountData;

// Makes the own account that a DTA or SEPA file names the current one: an own account with the
// file's IBAN (else its account number and bank code) is taken, preferring one that collects the
// file's kind of debits; its debits are switched on when they were off; when no own account
// matches, one is stored from the file. The window-free part of the main window's import-account
// switch, shared by the program's window and the command line.
class TImportAccountSwitch
{
public:
    TImportAccountSwitch() = delete;

    // Raises EImportOfDTADebitsIntoSEPAAccountWithDebitsDisabledException for DTA debits into an
    // IBAN account whose debits are off; nothing is changed then.
    static void SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount);

    // Makes the stored own account of that name the current one, so that the next request of the
    // current account, its mandates and the storage layer all follow it.
    static void SwitchAccount(const QString& pAccountName);
};
