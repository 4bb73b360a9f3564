/*
 * Keeps one process-wide wizard runner in a function-local static. Install replaces it, Installed
 * tests whether one is set, and Run calls it, answering false while none is installed.
 */
#include "app/actions/TImportWizardLauncher.h"

namespace
{
TImportWizardLauncher::TRunner& Runner()
{
    static TImportWizardLauncher::TRunner runner;
    return runner;
}
} // namespace

void TImportWizardLauncher::Install(TRunner pRunner)
{
    Runner() = std::move(pRunner);
}

bool TImportWizardLauncher::Installed()
{
    return bool(Runner());
}

bool TImportWizardLauncher::Run(QWidget* pOwner, const std::shared_ptr<IImportSettings>& pSettings,
                                TImportWizardStart pStart)
{
    return Runner() && Runner()(pOwner, pSettings, pStart);
}
