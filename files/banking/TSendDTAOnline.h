#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

class ISettingsAccountData;
class TDatamodBookings;
class TRecordSet;

// The road on which the open bookings of an account that works with DTA go to the bank: they
// are written as one temporary DTAUS file, sent as a transfer or debit order (a future transfer
// only when the bank takes scheduled ones, else dated today), and marked as sent when the bank
// accepted them; the export claim is held from the read of the bookings until then. The
// temporary file is deleted at the end whatever happened.
class TSendDTAOnline
{
public:
    TSendDTAOnline(const QSqlDatabase& pConnection, TDatamodBookings& pDatamod,
                   std::shared_ptr<ISettingsAccountData> pAccount);

    // False when nothing was sent, or what the bank took could not be marked; the exit code
    // tells why (404 SEPA debits on this road, 802 the contact, 303 DTA debits off, 401 to 404
    // and 1 from the export, 1 a failed send or marking).
    // pBookings, when given, are sent instead of all open bookings of the kind: the main
    // window's choice in its export dialog.
    bool Run(bool pDebit, bool pDeleteHistory, const QString& pPassphrase = QString(),
             TRecordSet* pBookings = nullptr);

private:
    QSqlDatabase fConnection;
    TDatamodBookings& fDatamod;
    std::shared_ptr<ISettingsAccountData> fAccount;
};
