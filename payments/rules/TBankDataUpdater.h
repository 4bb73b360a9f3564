#pragma once

#include <QString>

// Brings the bank directory's data up to date from an update archive (downloaded or chosen by the
// user) or from the central bank's bank-code file. The new data is checked completely and must be
// newer than the data in use; then it replaces the user's bank-data file in one rename and the
// directory answers from it at once, without a restart. Every outcome is told to the user through
// the dialog service.
class TBankDataUpdater
{
public:
    TBankDataUpdater() = delete;

    // The entry the update archive carries.
    static constexpr const char* cArchiveEntry = "bankdata.tsv";

    // pExtractFolder receives the archive's bank-data file (the temporary folder for a chosen
    // file, the archive's folder for a download); it is deleted again unless installed. True when
    // the new data is in use.
    static bool UpdateFromArchive(const QString& pZipFile, const QString& pExtractFolder);
    // The central bank's fixed-width bank-code file, converted with the directory in use.
    static bool UpdateFromCentralBankFile(const QString& pPath);

    // Checks pCandidate and, when newer, installs it and reloads the directory.
    static bool CheckAndInstall(const QString& pCandidate);
};
