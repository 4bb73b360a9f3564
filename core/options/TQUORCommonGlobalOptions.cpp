/*
 * Adds shared settings on top of TQuorGlobalOptions: a process-wide silent-mode flag, a thread
 * count and priority, administrator start flags, recent file paths, and printer settings that go
 * straight to IPrinterService. The public constructors run AfterConstruction once the base is
 * built. The TDeferInitialization constructor leaves that call to the code that uses it. The
 * destructor calls BeforeDestruction.
 */
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/cmdline/TProcessParameters.h"

#include "core/paths/TRecentlyUsedPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace
{
// An empty optional means "not yet decided", which is kept apart from false so that SilentMode
// consults the command line only once.
std::optional<bool>& SilentModeFlag()
{
    static std::optional<bool> flag;
    return flag;
}
} // namespace

void InitializeSilentMode()
{
    // Either the NOGUI or the EMBEDDING switch turns silent mode on.
    SilentModeFlag() = FindCmdLineSwitch(QStringLiteral("NOGUI")) ||
                       FindCmdLineSwitch(QStringLiteral("EMBEDDING"));
}

bool SilentMode()
{
    // Taken from the command line on first use unless the start-up initialised it before.
    if (!SilentModeFlag())
        InitializeSilentMode();
    return *SilentModeFlag();
}

// Defaults are the sbdIntelligent save mode, XML format, GlobalOptions.config, no backup files,
// and reading the options right after creation.
TQUORCommonGlobalOptions::TQUORCommonGlobalOptions(QObject* pOwner)
    : TQUORCommonGlobalOptions(pOwner, sbdIntelligent, true, QStringLiteral("GlobalOptions.config"),
                               0, true)
{}

TQUORCommonGlobalOptions::TQUORCommonGlobalOptions(QObject* pOwner,
                                                   TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                                                   bool pDoSaveAsXML, const QString& pFileName,
                                                   quint32 pNumberOfBackupFiles,
                                                   bool pReadOptionsAfterCreation)
    : TQUORCommonGlobalOptions(pOwner, pSaveOptionsBeforeDestroy, pDoSaveAsXML, pFileName,
                               pNumberOfBackupFiles, pReadOptionsAfterCreation,
                               TDeferInitialization())
{
    AfterConstruction();
}

TQUORCommonGlobalOptions::TQUORCommonGlobalOptions(QObject* pOwner,
                                                   TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                                                   bool pDoSaveAsXML, const QString& pFileName,
                                                   quint32 pNumberOfBackupFiles,
                                                   bool pReadOptionsAfterCreation,
                                                   TDeferInitialization pDefer)
    : TQuorGlobalOptions(pOwner, pSaveOptionsBeforeDestroy, pDoSaveAsXML, pFileName,
                         pNumberOfBackupFiles, pReadOptionsAfterCreation, pDefer)
{}

TQUORCommonGlobalOptions::~TQUORCommonGlobalOptions()
{
    BeforeDestruction();
}

void TQUORCommonGlobalOptions::SetSilentMode(bool pValue)
{
    // This writes the same shared flag, so it overrides the command line for every later
    // SilentMode call in the process.
    SilentModeFlag() = pValue;
}

void TQUORCommonGlobalOptions::InitializeValues()
{
    TQuorGlobalOptions::InitializeValues();
    fApplicationPath = QCoreApplication::applicationDirPath() + u'/';
    // The setters are used so their range checks apply. The recently used paths, built with 10,
    // are created only when none exist, so an existing list is kept.
    SetMaximumThreads(8);
    fAlwaysStartAsAdministrator = false;
    fAskForRestartAsAdministrator = true;
    SetThreadPriority(tpNormal);
    if (!fRecentlyUsedFilePaths)
        fRecentlyUsedFilePaths = std::make_shared<TRecentlyUsedPaths>(10);
}

void TQUORCommonGlobalOptions::FinalizeValues()
{
    // The recent paths are released before the base class finalises its own values.
    fRecentlyUsedFilePaths.reset();
    TQuorGlobalOptions::FinalizeValues();
}

void TQUORCommonGlobalOptions::SetMessageLevelOrdinal(int pValue)
{
    // An ordinal outside mlSilent to mlDebug is ignored, and the level stays unchanged.
    if (pValue >= mlSilent && pValue <= mlDebug)
        SetMessageLevel(static_cast<TMessageLevel>(pValue));
}

void TQUORCommonGlobalOptions::SetMaximumThreads(int pValue)
{
    // Example: 0 becomes 1, and 50 becomes 32.
    fMaximumThreads = std::clamp(pValue, 1, 32);
}

void TQUORCommonGlobalOptions::SetThreadPriority(TThreadPriority pValue)
{
    // An out-of-range priority is ignored, and the priority stays unchanged.
    if (pValue >= tpIdle && pValue <= tpTimeCritical)
        fThreadPriority = pValue;
}

QString TQUORCommonGlobalOptions::GetPrinterName() const
{
    try
    {
        const auto service = IPrinterService::Service();
        // With no printer service, or when it throws a std::exception, the name is empty.
        return service ? service->PrinterName() : QString();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

void TQUORCommonGlobalOptions::SetPrinterName(const QString& pValue)
{
    // An empty name is ignored. Only a name the service lists is selected, so an unknown name
    // leaves the current printer in place.
    if (pValue.isEmpty())
        return;
    try
    {
        const auto service = IPrinterService::Service();
        if (service && service->PrinterNames().contains(pValue))
            service->SelectPrinter(pValue);
    }
    catch (const std::exception&)
    {
        // The selection stays as it was.
    }
}

TPrinterOrientation TQUORCommonGlobalOptions::GetPrinterOrientation() const
{
    try
    {
        const auto service = IPrinterService::Service();
        // Portrait is the fallback when there is no service or it throws.
        return service ? service->Orientation() : poPortrait;
    }
    catch (const std::exception&)
    {
        return poPortrait;
    }
}

void TQUORCommonGlobalOptions::SetPrinterOrientation(TPrinterOrientation pValue)
{
    // Qt's printer objects are cheap to change, so the orientation is set at once on every
    // thread.
    try
    {
        if (const auto service = IPrinterService::Service())
            service->SetOrientation(pValue);
    }
    catch (const std::exception&)
    {
        // The orientation stays as it was.
    }
}

// The name counts as stored only when a printer is ready and the current choice differs from the
// default. A default choice is therefore not saved, and a failure gives false.
bool TQUORCommonGlobalOptions::IsPrinterNameStored() const
{
    const auto service = IPrinterService::Service();
    if (!service)
        return false;
    try
    {
        if (!service->IsPrinterReady(false))
            return false;
        const QString defaultName = service->DefaultPrinterName();
        return !defaultName.isEmpty() && defaultName != GetPrinterName();
    }
    catch (const std::exception&)
    {
        return false;
    }
}
