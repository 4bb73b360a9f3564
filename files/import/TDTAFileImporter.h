#pragma once

#include "files/import/TTransactionFileImporter.h"

#include <memory>

class TQuorDTA;

// Reads DTAUS files through the DTA reader: Prepare checks the whole file and reads its header,
// Import makes every C record a booking. Mandate and end-to-end references may be cut out of
// purpose lines, as the import settings say.
class TDTAFileImporter : public TTransactionFileImporter
{
public:
    explicit TDTAFileImporter(std::shared_ptr<IImportSettings> pImportSettings);
    ~TDTAFileImporter() override;

    void Prepare() override;

protected:
    void DetermineInitiatorAccount() override;
    // Takes count, sum and date of the file as it states them.
    void StartImport() override;
    void DoImport() override;

private:
    void ImportBooking(const QString& pName, const QStringList& pPurposes,
                       const QString& pCustomerNumber, const QString& pKey, Currency pAmount,
                       qint64 pBLZ, qint64 pKontoNr);
    // The characters of a purpose line, 1-based; empty when the line or the start is missing.
    static QString CutPurpose(const QStringList& pPurposes, int pLine, int pStart, int pCount);

    std::unique_ptr<TQuorDTA> fDTA;
    // The number of the C record being imported, from 1.
    int fOrder = 0;
};
