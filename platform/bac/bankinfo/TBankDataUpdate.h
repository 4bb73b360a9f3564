#pragma once

#include <QString>

// The outcome of checking a new bank-data file against the one in use.
enum TBankDataCheck : quint8
{
    bdcNewer,        // complete, readable and newer: may be installed
    bdcNotNewer,     // the same or older data
    bdcIncompatible, // a later format of the file that this program cannot read
    bdcDamaged       // not a bank-data file, cut short, or far fewer banks than the file in use
};

// Installing newer bank data: a bank-data file from an update archive, or one converted from the
// central bank's bank-code file. A file is checked completely before it replaces the one in use,
// and it replaces it by a rename, so lookups never see a damaged or half-written file.
class TBankDataUpdate
{
public:
    TBankDataUpdate() = delete;

    // Reads pCandidate completely and compares it with pInstalled (which may be empty or missing:
    // then any readable file is newer). pDetail receives the reason of a refusal for the log.
    static TBankDataCheck Check(const QString& pCandidate, const QString& pInstalled,
                                QString& pDetail);
    // Copies a checked file over the user's bank data (TBankDirectory::UpdatedDataFile) through a
    // temporary file and a rename, and makes the component read it on its next use. Raises
    // Exception when the folder cannot be written; the file in use then stays as it was.
    static void Install(const QString& pCandidate);
    // Writes into pTarget a bank-data file made from the central bank's bank-code file and the
    // directory in pInstalled (whose FinTS addresses are kept). Raises Exception for a file that
    // is not a complete bank-code file.
    static void ConvertCentralBankFile(const QString& pCentralFile, const QString& pInstalled,
                                       const QString& pTarget);
};
