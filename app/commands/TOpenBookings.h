#pragma once

#include "files/export/TExportSEPAManager.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class ISettingsAccountData;
class TRecordSet;

// The open bookings of one own account and one type, read from the database as records for the
// SEPA export of the command line: counter-party, amount, purpose, date, end-to-end id and, for
// debits, the stored mandate. A counter-party whose IBAN fails the check is kept, marked invalid,
// so that the export lists it instead of writing it.
class TOpenBookings
{
public:
    TOpenBookings(const QSqlDatabase& pConnection, std::shared_ptr<ISettingsAccountData> pAccount);

    // Reads the account's open bookings of that type (debits or transfers), in booking order.
    void Read(bool pDebits);

    const TExportSEPAManager::TBookingList& Bookings() const { return fBookings; }
    // The execution date the export uses: the latest booking date for debits, the earliest for
    // transfers, never before today.
    QDate FittingExecutionDate(bool pDebits) const;
    // Opens pSet, a record set on the connection, with ID, Datum and SEPAMandateReference of the
    // bookings pIds, as the data module's marking reads them.
    void FillMarkingSet(const QList<int>& pIds, TRecordSet& pSet) const;

    // The text of a booking's SEPA purpose: the stored lines in order, joined by a blank unless a
    // line filled its whole width (a longer purpose was split there).
    static QString JoinPurpose(const QStringList& pLines);

private:
    struct TRowFacts
    {
        QDate Date;
        QString Reference;
    };

    QSqlDatabase fConnection;
    std::shared_ptr<ISettingsAccountData> fAccount;
    TExportSEPAManager::TBookingList fBookings;
    QHash<int, TRowFacts> fFacts;
};
