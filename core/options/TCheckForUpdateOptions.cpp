/*
 * Resetting in the constructor applies the same defaults that IsEmpty checks for: no known online
 * version, no automatic check yet, and automatic checking on.
 */
#include "core/options/TCheckForUpdateOptions.h"

TCheckForUpdateOptions::TCheckForUpdateOptions(QObject* pParent) : QObject(pParent)
{
    Reset();
}

void TCheckForUpdateOptions::Reset()
{
    fLatestOnlineVersion = -1;
    fLastAutomaticCheckForUpdate = 0;
    fCheckForUpdatesAutomatically = true;
}

bool TCheckForUpdateOptions::IsEmpty() const
{
    return fLatestOnlineVersion == -1 && fLastAutomaticCheckForUpdate == 0 &&
           fCheckForUpdatesAutomatically;
}
