/*
 * Holds the single installed main-window factory in a function-local static, so CreateMainWindow
 * yields null until one is set.
 */
#include "app/startup/IMainWindow.h"

namespace
{
TMainWindowFactory& Factory()
{
    static TMainWindowFactory factory;
    return factory;
}
} // namespace

void SetMainWindowFactory(TMainWindowFactory pFactory)
{
    Factory() = std::move(pFactory);
}

std::unique_ptr<IMainWindow> CreateMainWindow(TProgramSession& pSession)
{
    return Factory() ? Factory()(pSession) : nullptr;
}
