#pragma once

#include "files/export/TExportDTAManager.h"
#include "payments/storage/TRecordSet.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class ISettingsAccountData;
class TDatamodBookings;

// A DTA export manager set up on the open bookings of one kind of an own account (or on a
// batch given instead) with the account's row: what every road that writes a DTAUS file, to a
// folder or for sending, starts from. The road adds its own settings to Manager().
class TDTAExportRun
{
public:
    // pBookings, when given, is written instead of the open bookings and must outlive the run.
    // pForwardOnly reads the open bookings as the export reaches them, not all at once.
    TDTAExportRun(const QSqlDatabase& pConnection, TDatamodBookings& pDatamod,
                  const std::shared_ptr<ISettingsAccountData>& pAccount, bool pDebit,
                  const QString& pPath, const QString& pTitle, TRecordSet* pBookings = nullptr,
                  bool pForwardOnly = false);
    TDTAExportRun(const TDTAExportRun&) = delete;
    TDTAExportRun& operator=(const TDTAExportRun&) = delete;

    TExportDTAManager& Manager() { return fManager; }
    TRecordSet& Bookings() { return *fBookings; }
    // Opens the bookings unless open and dates the file by the bookings it can hold.
    void OpenAndDate();

private:
    TRecordSet fOpenBookings;
    TRecordSet fOwner;
    TRecordSet* fBookings;
    TExportDTAManager fManager;
};
