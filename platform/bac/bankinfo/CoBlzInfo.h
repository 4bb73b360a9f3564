#pragma once

#include <QString>

#include <memory>

class IBACBankInfo;
class TBankDirectory;

// Creates the banking component's bank-information object. The bank directory is read once per
// process from the bank-data file of the installation and shared by every object.
class CoBlzInfo
{
public:
    // Raises EOleSysError (class not registered) when the bank-data file is missing or broken,
    // the failure of a component that is not properly installed.
    static std::shared_ptr<IBACBankInfo> Create();
    // Forgets the shared directory, so that the next Create reads the bank-data file again (after
    // an update was installed). Objects made before keep the directory they were made with.
    static void Reload();
    // An object over a given directory.
    static std::shared_ptr<IBACBankInfo> Create(std::shared_ptr<const TBankDirectory> pDirectory);
};
