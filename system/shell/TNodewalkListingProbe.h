#pragma once

#include <QString>

#include <functional>

// A hook the folder cursor calls with a file-system folder just before it lists it, on whatever
// thread lists it. Tests put in a stand-in for a file system whose listing hangs.
class TNodewalkListingProbe
{
public:
    TNodewalkListingProbe() = delete;

    // Null removes it.
    static void Set(std::function<void(const QString& pLocalFolder)> pProbe);
};
