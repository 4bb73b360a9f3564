#pragma once

#include <functional>
#include <memory>

class IImportSettings;
class QWidget;

// Where the import wizard starts for the main window's import actions.
enum class TImportWizardStart
{
    // The first page, for the wizard action.
    FirstPage,
    // The page of the source ("Dateipfad", or "DB-Verbindung" for a database), for a typed
    // import action.
    SourcePage,
    // The page "Import starten", with the stored settings already applied, for a recent import.
    LastPage
};

// The seam between the main window's import actions and the import wizard: the wizard's library
// installs how it is shown, modally over pOwner with the given settings, and tells whether it ran
// its import to the end (false when the user cancelled it or the import failed). Without one the
// import actions stay disabled.
class TImportWizardLauncher
{
public:
    using TRunner = std::function<bool(QWidget* pOwner,
                                       const std::shared_ptr<IImportSettings>& pSettings,
                                       TImportWizardStart pStart)>;

    TImportWizardLauncher() = delete;

    static void Install(TRunner pRunner);
    static bool Installed();
    // False as well when no wizard is installed.
    static bool Run(QWidget* pOwner, const std::shared_ptr<IImportSettings>& pSettings,
                    TImportWizardStart pStart);
};
