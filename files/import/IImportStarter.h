#pragma once

#include <QString>

// Runs one import job: every source of the settings through its importer into the database.
class IImportStarter
{
public:
    virtual ~IImportStarter() = default;

    // True when every source was imported without an import error.
    virtual bool StartImport() = 0;
    // The text for the user after a failure; empty when the caller shows its general message.
    virtual QString ErrorMessage() const = 0;
    // Set by the wizard when the DTA or SEPA files hold debits.
    virtual bool GetDTAorSEPAFilesContainDebits() const = 0;
    virtual void SetDTAorSEPAFilesContainDebits(bool pValue) = 0;
};
