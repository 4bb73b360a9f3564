#pragma once

#include <QString>

#include <memory>

// What the standard command-line options do beyond the parser: the services of other parts of the
// library that they call. The real services (TStandardOptionServices) belong to the system
// library, which installs them as the default (TSystemServices); the program installs them at
// start-up, tests install a recording one. Without the system library the options do nothing.
class IStandardOptionServices
{
public:
    virtual ~IStandardOptionServices() = default;

    // Marks the shortcut file to run as administrator; true on success.
    virtual bool SetShortcutRunAsAdministrator(const QString& pShortcutPath) = 0;
    // The main window is not shown and the application is told to end.
    virtual void EndWithoutMainWindow() = 0;
    // Makes the format the short date format and, when it is not empty, the separator the date
    // separator.
    virtual void SetShortDateFormat(const QString& pFormat, const QString& pDateSeparator) = 0;
    // Logs on as the user and keeps the logon for later use by the program.
    virtual void SupplyUser(const QString& pUserName, const QString& pPassword) = 0;
    // Takes up the mail hand-over of a process that was restarted without elevation.
    virtual void ProcessMailCommandLineOptions() = 0;

    static std::shared_ptr<IStandardOptionServices> Get();
    // Null restores the default.
    static void Install(const std::shared_ptr<IStandardOptionServices>& pServices);
    static void InstallDefault(const std::shared_ptr<IStandardOptionServices>& pServices);
};
