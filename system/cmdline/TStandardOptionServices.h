#pragma once

#include "core/cmdline/IStandardOptionServices.h"

// The standard options' real work: the desktop entry is made to start through pkexec, the logon
// goes to the user service and its token cache, the date format to the format settings, the end
// to the application state, and a mail handed over by a restarted process is taken up. The
// program installs it before it handles the standard options; it is also the default.
class TStandardOptionServices : public IStandardOptionServices
{
public:
    bool SetShortcutRunAsAdministrator(const QString& pShortcutPath) override;
    void EndWithoutMainWindow() override;
    void SetShortDateFormat(const QString& pFormat, const QString& pDateSeparator) override;
    // A logon that fails is written to the log with its reason; the password never is.
    void SupplyUser(const QString& pUserName, const QString& pPassword) override;
    void ProcessMailCommandLineOptions() override;
};
