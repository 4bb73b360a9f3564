#pragma once

#include "files/banking/TResultOnline.h"
#include "payments/records/TBookingType.h"
#include "payments/storage/TDatasetIDList.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class IBACCustomer4;
class ISettingsAccountData;
class TDatamodBookings;
class TExportSEPAManager;
class TRecordSet;

// The road on which the open SEPA bookings of the current account go to the bank: they are
// written as temporary SEPA files (debits one file per sequence), the files go in one FinTS
// dialogue with the balance query behind them, and exactly the bookings of the files the bank
// accepted are marked as sent ("HBCI-Übertragung"). A file the bank did not confirm keeps its
// bookings open, and every file is handed over once. The export claim is held from the read of
// the bookings until that marking (the PIN and TAN questions included), so no other export or
// send takes them meanwhile. The temporary files are deleted at the end whatever happened.
class TSendSEPAOnline
{
public:
    TSendSEPAOnline(const QSqlDatabase& pConnection, TDatamodBookings& pDatamod,
                    std::shared_ptr<ISettingsAccountData> pAccount);

    // False when nothing was sent, or what the bank took could not be marked; the exit code
    // tells why (802 online banking not set up or the contact not synchronised, 401 to 404 and 1
    // from the export, 1 a failed send or marking).
    bool Run(bool pDebit, bool pWriteLogFile, const QString& pPmtInfId = QString());

    // Reports a send result and marks the sent bookings of pDataset (all but pInvalidIDs);
    // false for a failure or a cancel, when nothing is marked, and, with exit code 1, when the
    // bank took the orders but their bookings could not be marked. pMarked, when given, runs
    // right after the marking, before the message that follows it: a road lets its claim go
    // there.
    static bool HBCIResultHandling(TResultOnline pSendResult, const QString& pMessage,
                                   bool pDeleteHistory, const TDatasetIDList& pInvalidIDs,
                                   TRecordSet& pDataset, TDatamodBookings& pDatamod,
                                   const std::function<void()>& pMarked = {});

    // The account's contact when it is synchronised and can be used (the user is asked to
    // synchronise it when needed); none, with exit code 802, otherwise. A command line so never
    // reports a send that did not happen as done.
    static std::shared_ptr<IBACCustomer4> UsableContact(const ISettingsAccountData& pAccount);
    // What every failed step of a send adds to its reason.
    static QString NothingSentText();
    // The refusal of a send from an account without online banking.
    static QString NotSetUpText();

    // The send log for a log setting: a workbook path is used as it is; a folder gets the SEPA
    // file name's base and "_log.xls".
    static QString LogPathFor(const QString& pLogPath, const QString& pSEPAFileName);

    TResultOnline Result() const { return fResult; }
    const QString& ResultMessage() const { return fResultMessage; }
    // The send log written, if any: only when the bank took at least one file.
    const QString& LogFile() const { return fLogFile; }

    // Prints one overview sheet of the files sent; called once per sheet the options ask for,
    // only when the bank took every file (a warning included), before the files are deleted.
    std::function<void(const TExportSEPAManager& pManager)> OnPrintOverview;

    // The bookings to send, as the export dialog chose them (open, not owned); without them every
    // open booking of the kind goes.
    void SetBookings(TRecordSet* pBookings) { fBookings = pBookings; }
    // The batch-booking choice of the export dialog instead of the account's.
    void SetBatchBooking(bool pBatchBooking) { fBatchBooking = pBatchBooking; }

    // Answers the PIN question when set (tests, a stored passphrase of a later version);
    // otherwise the component asks the user.
    QString fPassphrase;

private:
    QSqlDatabase fConnection;
    TDatamodBookings& fDatamod;
    std::shared_ptr<ISettingsAccountData> fAccount;
    TRecordSet* fBookings = nullptr;
    std::optional<bool> fBatchBooking;
    TResultOnline fResult = hrFailure;
    QString fResultMessage;
    QString fLogFile;
};
