#pragma once

#include "files/dta/TDTAAccompanyingNote.h"
#include "files/dta/TQuorDTA.h"
#include "files/export/TExportFileManager.h"

#include <memory>

class ICreditorAccountData;
class IQuorProgressControl;
class ISettingsAccountData;
class TRecordSet;
class TSmartAccountData;

// Writes the open bookings of the current own account into one DTAUS file: checks the target
// folder (asking before it empties a small removable medium), sets the DTAUS writer up from the
// own account, turns every row into a payment, reports the rows it cannot use and hands the
// file's sums to its caller. The file is written under a hidden name and put in place only after
// its bookings are marked, so a failed write marks nothing and leaves no partial file.
class TExportDTAManager : public TExportFileManager
{
public:
    // pProgress as for the base: without one nothing is shown and the manager counts as not
    // visible, so the accompanying note goes to the clipboard when none is printed.
    explicit TExportDTAManager(IQuorProgressControl* pProgress = nullptr,
                               const QString& pTitle = QString());
    ~TExportDTAManager() override;

    // A DTAUS file carries one execution date: the date of the bookings due first for transfers,
    // of those due last for debits, among the bookings the file can hold (a readable date within
    // the bank's window, a counter-party valid for DTA, an amount and a name). Call before
    // SaveFile, which writes only the bookings due by that date.
    void DateFromBookings();
    // True when the file was finished. Bookings due after the file's date, or beyond the bank's
    // window of days ahead, are not written: they stay open (HeldIDList) and the user is told.
    // Raises EExportPredictableException for what the user can fix (with the exit code set; 401
    // when every booking waits for a later date), EExportException for a failure of the DTAUS
    // writer.
    bool SaveFile() override;
    // The staged file goes; a file at the target is left as it was.
    void AfterCancel() override;

    // The own account whose debit type and central-bank flag apply; the current account when
    // none is set.
    const std::shared_ptr<ISettingsAccountData>& Account() const { return fAccount; }
    void SetAccount(std::shared_ptr<ISettingsAccountData> pAccount)
    {
        fAccount = std::move(pAccount);
    }
    // The own account's row: fields "Auftraggeber", "BLZ" and "KontoNr".
    TRecordSet* ADOOwnerDataset() const { return fADOOwnerDataset; }
    void SetADOOwnerDataset(TRecordSet* pDataset) { fADOOwnerDataset = pDataset; }
    // Copies of the accompanying note the DTAUS writer prints after the file.
    quint32 AccompanyingNotes() const { return fAccompanyingNotes; }
    void SetAccompanyingNotes(quint32 pValue) { fAccompanyingNotes = pValue; }
    bool CustomAccompanyingNote() const { return fCustomAccompanyingNote; }
    // The caller prints its own note: true also sets AccompanyingNotes to 0.
    void SetCustomAccompanyingNote(bool pValue);
    quint64 AccountNoSum() const { return fAccountNoSum; }
    quint64 BankCodeSum() const { return fBankCodeSum; }
    // The name of the volume that holds Path; empty when it has none or cannot be read.
    QString VolumeLabel() const;
    // The accompanying note of the file written last, for a caller that prints its own.
    TDTAAccompanyingNote AccompanyingNote() const { return fQuorDTA->AccompanyingNote(); }

    // Before a file goes to a removable medium of at most 3,520,000 bytes (a diskette) whose
    // folder is not empty, asks whether the folder's files are to be deleted and deletes them on
    // Yes. Raises EExportPredictableException "Kein gültiger Dateipfad." for a path without a
    // drive part.
    static void CheckDisketteFolder(const QString& pFolder);
    // Points pBookings at the open bookings of the account of one kind, in id order, and
    // pOwner at the account's row.
    static void SelectOpenBookings(TRecordSet& pBookings, TRecordSet& pOwner,
                                   const QString& pAccountName, bool pDebit);

protected:
    // Account when one is set, else the current account.
    std::shared_ptr<ISettingsAccountData> DateRulesAccount() const override;

private:
    void SetUpWriter();
    // The counter-party of the current row.
    static std::shared_ptr<TSmartAccountData> OtherAccount(const TRecordSet& pRow,
                                                           bool pRcptFields);
    // The day the current row is due; invalid when its date cannot be read. Without a date
    // column every row is due at once.
    static QDate DueDay(const TRecordSet& pRow);
    // The row, due on pDue with the counter-party pOther, is one the writer can take.
    static bool Writable(const TRecordSet& pRow, const TSmartAccountData& pOther,
                         const QDate& pDue);
    // Writes one row, due on pDue, as a payment; false when the row is invalid.
    bool WriteRow(TRecordSet& pDataset, const std::shared_ptr<TSmartAccountData>& pOther,
                  const QDate& pDue, int pPurposeLines);
    // What the user is told about the bookings not written since they are due later; empty
    // when there are none.
    QString LaterText() const;
    // Finishes the file and maps the writer's failures onto the export's.
    bool FinishFile();

    std::shared_ptr<ISettingsAccountData> fAccount;
    std::unique_ptr<TQuorDTA> fQuorDTA;
    // The hidden name the file is written under until its commit.
    QString fStaging;
    TRecordSet* fADOOwnerDataset = nullptr;
    quint32 fAccompanyingNotes = 1;
    quint64 fAccountNoSum = 0;
    quint64 fBankCodeSum = 0;
    bool fCustomAccompanyingNote = false;
    // Set by a row valid for SEPA only: the export ends with exit code 404.
    bool fEuropeanTransfers = false;
    // Bookings due after the file's date, and the earliest of their dates.
    int fLaterCount = 0;
    QDate fEarliestLater;
    // The own account as the writer's sender, for every row's booking.
    std::shared_ptr<ICreditorAccountData> fOwnAccount;
};
