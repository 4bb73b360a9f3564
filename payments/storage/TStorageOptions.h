#pragma once

#include "payments/storage/IStorageOptions.h"

#include <memory>

// The one place where the database layer finds its options: the program options and the current
// account (TGlobalStorageOptions) unless another set is installed. The class itself is a plain
// in-memory set with the options' defaults (no database folder, account "Konto 1", no creditor,
// IBAN on), which tests install.
class TStorageOptions : public IStorageOptions
{
public:
    static std::shared_ptr<IStorageOptions> Get();
    static void Install(std::shared_ptr<IStorageOptions> pOptions);
    // Drops an installed set.
    static void Reset();

    QString GetDBPath() const override { return fDBPath; }
    void SetDBPath(const QString& pDBPath) override { fDBPath = pDBPath; }
    // The plain set has no file; it counts the writes so that a test sees them.
    void WriteOptions() override { ++fWriteCount; }
    QString GetKontoAktuell() const override { return fKontoAktuell; }
    void SetKontoAktuell(const QString& pName) { fKontoAktuell = pName; }
    bool GetSEPA3Enabled() const override { return fSEPA3Enabled; }
    void SetSEPA3Enabled(bool pEnabled) { fSEPA3Enabled = pEnabled; }
    QString GetCurrentCreditorID() const override { return fCurrentCreditorID; }
    void SetCurrentCreditorID(const QString& pCreditorID) { fCurrentCreditorID = pCreditorID; }
    bool GetCurrentConvertToIBAN() const override { return fCurrentConvertToIBAN; }
    void SetCurrentConvertToIBAN(bool pConvert) { fCurrentConvertToIBAN = pConvert; }
    int WriteCount() const { return fWriteCount; }

private:
    QString fDBPath;
    QString fKontoAktuell = QStringLiteral("Konto 1");
    bool fSEPA3Enabled = false;
    QString fCurrentCreditorID;
    bool fCurrentConvertToIBAN = true;
    int fWriteCount = 0;
};
