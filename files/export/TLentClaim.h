#pragma once

#include "files/export/TExportClaim.h"
#include "files/export/TExportFileManager.h"

#include <QSqlDatabase>

// A claim a road takes for an export manager and holds beyond its SaveFile: from before the
// bookings are read until the road has marked them, also where the road hands the files on
// (to the bank, to the mail program) before it marks. No other export takes those bookings
// meanwhile: it waits for the claim, and finds them marked once it has it. Takes the claim back
// from the manager however the road ends, so the manager never points at a released claim.
class TLentClaim
{
public:
    // Raises EExportPredictableException, as TExportClaim does, when another export keeps the
    // lock beyond the wait.
    TLentClaim(const QSqlDatabase& pConnection, TExportFileManager& pManager)
        : fClaim(pConnection), fManager(pManager)
    {
        fManager.SetClaim(&fClaim);
    }
    ~TLentClaim() { fManager.SetClaim(nullptr); }
    TLentClaim(const TLentClaim&) = delete;
    TLentClaim& operator=(const TLentClaim&) = delete;

private:
    TExportClaim fClaim;
    TExportFileManager& fManager;
};
