#pragma once

#include <QString>

// What the database layer reads of the program options and of the current own account: the
// database folder, the current account's name, creditor identifier and IBAN setting, and the
// pain-version rule. Reached through TStorageOptions::Get, which answers from the program options
// and the current account unless tests installed a plain set.
class IStorageOptions
{
public:
    virtual ~IStorageOptions() = default;

    // The folder of the application database; empty when none is configured.
    virtual QString GetDBPath() const = 0;
    virtual void SetDBPath(const QString& pDBPath) = 0;
    // Makes the options written so far persistent.
    virtual void WriteOptions() = 0;
    // The name of the current own account (column Konto).
    virtual QString GetKontoAktuell() const = 0;
    virtual bool GetSEPA3Enabled() const = 0;
    // Creditor identifier of the current own account; mandates are looked up under it.
    virtual QString GetCurrentCreditorID() const = 0;
    // The current own account works with IBAN and BIC.
    virtual bool GetCurrentConvertToIBAN() const = 0;
};
