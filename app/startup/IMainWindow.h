#pragma once

#include <functional>
#include <memory>

class TProgramSession;

// The main window as the start-up sees it. The window library registers a factory; without one
// the program has no window to show, and an interactive start ends after its start-up.
class IMainWindow
{
public:
    virtual ~IMainWindow() = default;

    virtual void Show() = 0;
    virtual bool IsVisible() const = 0;
    // The single action of a "JustSendUI" start: the window that sends any SEPA file, modal.
    virtual void JustSendSEPAFile() = 0;
    // The two ways out of the warning about mandates that share a reference.
    virtual void OpenMandateManager() = 0;
    virtual void StartMandateCleaner() = 0;
};

using TMainWindowFactory = std::function<std::unique_ptr<IMainWindow>(TProgramSession&)>;

// The installed factory; an empty one removes it.
void SetMainWindowFactory(TMainWindowFactory pFactory);
// The window the factory makes, or null while none is installed.
std::unique_ptr<IMainWindow> CreateMainWindow(TProgramSession& pSession);
