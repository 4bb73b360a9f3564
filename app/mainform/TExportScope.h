#pragma once

#include <functional>

// Restores the main window after an export in every way out: cursor, open bookings, grid, flag.
class TExportScope
{
public:
    explicit TExportScope(std::function<void()> pRestore) : fRestore(std::move(pRestore)) {}
    ~TExportScope()
    {
        if (fRestore)
            fRestore();
    }
    TExportScope(const TExportScope&) = delete;
    TExportScope& operator=(const TExportScope&) = delete;

private:
    std::function<void()> fRestore;
};
