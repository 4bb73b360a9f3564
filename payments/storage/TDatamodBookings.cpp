#include "payments/storage/TDatamodBookings.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Files.h"
#include "core/log/TMessageManager.h"
#include "core/utils/TDialog.h"
#include "payments/records/DTAKey.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/ERowDeletedError.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatabaseSchema.h"
#include "payments/storage/TOpenForWalk.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TWriteCache.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <future>
#include <optional>

namespace
{
constexpr int cMarkBatchSize = 100;
// A marking of fewer bookings takes them out of the index of open bookings by name one by one.
constexpr qsizetype cRemakeOpenIndexFrom = 1000;
// Making the index again reads the whole table and puts every booking left open in it again; a
// booking that leaves the index costs about as much as reading 16 rows and a quarter of putting
// one in. With at most 8 rows of the table and a quarter of a booking left open per booking
// marked, the index is made again in half the time or less.
constexpr qint64 cRemakeRowsPerMarked = 8;
constexpr qint64 cRemakeMarkedPerLeftOpen = 4;
// The error code a change of a row that another user deleted carries, as the former database
// reported it, so that callers can tell it from other refusals.
constexpr qint32 cDeletedRowErrorCode = qint32(0x80040E23);

// "?,?,..." for a batch of pCount ids.
QString Placeholders(int pCount)
{
    QString marks = QStringLiteral("?,").repeated(pCount);
    marks.chop(1);
    return marks;
}

void ShowDatabaseError(const QString& pText, const QString& pMessage)
{
    TDialog::ShowError(QString(pText).arg(pMessage), dtError, {dbOk}, drOk);
}

// Takes a set's scroll handlers away for the time of a walk: the main window saves the booking in
// its editor and shows the position whenever the row changes, which a walk over every row must
// not trigger.
class TWithoutScrollHandlers
{
public:
    explicit TWithoutScrollHandlers(TRecordSet& pSet)
        : fSet(pSet), fBefore(std::exchange(pSet.BeforeScroll, {})),
          fAfter(std::exchange(pSet.AfterScroll, {}))
    {}
    ~TWithoutScrollHandlers()
    {
        fSet.BeforeScroll = std::move(fBefore);
        fSet.AfterScroll = std::move(fAfter);
    }
    TWithoutScrollHandlers(const TWithoutScrollHandlers&) = delete;
    TWithoutScrollHandlers& operator=(const TWithoutScrollHandlers&) = delete;

private:
    TRecordSet& fSet;
    TRecordSet::TEvent fBefore;
    TRecordSet::TEvent fAfter;
};
} // namespace

TDatamodBookings::TDatamodBookings() : TDatamodBookings(QSqlDatabase()) {}

TDatamodBookings::TDatamodBookings(const QSqlDatabase& pConnection)
    : fConnection(pConnection), fBuchungen(pConnection), fEinst(pConnection),
      fVorlagen(pConnection), fBLZ(pConnection)
{
    fBuchungen.SetUpdateTable(QStringLiteral("Buchungen"));
    // A hundred thousand open bookings must not all be read before the window shows the first.
    fBuchungen.SetRowsOnDemand(true);
    fEinst.SetCommandText(QStringLiteral("SELECT * FROM Kontos"));
    fEinst.SetUpdateTable(QStringLiteral("Kontos"), QStringLiteral("Nr"));
    fEinst.AfterOpen = [this](TRecordSet&) { EinstAfterOpen(); };
    fBLZ.SetCommandText(QStringLiteral("SELECT * FROM BLZ ORDER BY BLZ"));
    fBLZ.SetUpdateTable(QStringLiteral("BLZ"), QStringLiteral("BLZ"));
    AttachBookingHandlers();
    SetCommandTexts();
}

TDatamodBookings::~TDatamodBookings() = default;

void TDatamodBookings::SetConnection(const QSqlDatabase& pConnection)
{
    CloseDatasets();
    fConnection = pConnection;
    for (TRecordSet* set : {&fBuchungen, &fEinst, &fVorlagen, &fBLZ})
        set->SetDatabase(pConnection);
    if (pConnection.isValid())
        SetCommandTexts();
}

int TDatamodBookings::Connections() const
{
    return ConnectionCount ? ConnectionCount() : 1;
}

QString TDatamodBookings::KontoAktuell()
{
    return TGlobalOptions::GetInstance()->KontoAktuell();
}

void TDatamodBookings::SetCommandTexts()
{
    const QString account = KontoAktuell();
    fBuchungen.SetCommandText(QStringLiteral("SELECT * FROM Buchungen WHERE (KontoID = :konto) "
                                             "AND (Offen = 1) ORDER BY EmpfaengerName ASC, ID ASC"),
                              {{QStringLiteral("konto"), account}});
    const QString groupBy =
        TGlobalOptions::GetInstance()->SaveAndLoadTemplatesWithMandateReference()
            ? QStringLiteral("EmpfaengerKtoNr, EmpfaengerBLZ, SEPAMandateReference")
            : QStringLiteral("EmpfaengerKtoNr, EmpfaengerBLZ");
    fVorlagen.SetCommandText(
        QStringLiteral("SELECT * FROM Buchungen INNER JOIN (SELECT Max(ID) AS MaxID FROM Buchungen "
                       "WHERE ((KontoID = :konto) AND (((Vorlage = 1) AND (Ausfuehrungsart LIKE "
                       ":unknown)) OR (Ausfuehrungsart LIKE :template))) GROUP BY %1) AS "
                       "Buchungen2 ON Buchungen.ID = Buchungen2.MaxID ORDER BY EmpfaengerName ASC")
            .arg(groupBy),
        {{QStringLiteral("konto"), account},
         {QStringLiteral("unknown"), QStringLiteral("Unbekannt")},
         {QStringLiteral("template"), TemplateExecuteTypeText()}});
}

void TDatamodBookings::OpenDatasets()
{
    fEinst.Open();
    if (fOpenTemplatesWithDatasets)
        fVorlagen.Open();
    if (fOpenBookingsWithDatasets)
        fBuchungen.Open();
    fBLZ.Open();
}

void TDatamodBookings::CloseDatasets()
{
    fBLZ.Close();
    fBuchungen.Close();
    fVorlagen.Close();
    fEinst.Close();
}

void TDatamodBookings::AttachBookingHandlers()
{
    fBuchungen.AfterOpen = [this](TRecordSet& pSet) {
        if (!pSet.RowsOnDemand())
        {
            CorrectBLZ(pSet, {});
            RecalculateTransactionsSum();
            return;
        }
        // The set has not read the open bookings: one pass over them in the database gives both
        // what opening needs of them, where asking for each would read every one twice.
        const TOpenBookingsPass pass = PassOverOpenBookings();
        CorrectBLZ(pSet, pass.SpacedBankCodeIds);
        SetTransactionsSum(pass.Sum);
    };
    fBuchungen.AfterInsert = [this](TRecordSet& pSet) {
        const QDateTime today = QDate::currentDate().startOfDay();
        pSet.SetValue(QStringLiteral("Datum"), today);
        pSet.SetValue(QStringLiteral("SEPAMandateDate"), today);
        pSet.SetValue(QStringLiteral("KontoID"), KontoAktuell());
        // A new booking starts as the account's default kind of payment.
        if (fEinst.Active() && !fEinst.IsEmpty())
        {
            const qint64 type = fEinst.AsInteger(QStringLiteral("DefaultType"));
            SetTransactiontype(type >= btTransfer && type <= btCapitalForming ? TBookingType(type)
                                                                              : btTransfer);
        }
        if (fVorlagen.Active())
            fVorlagen.Requery();
        fUpdateTransactionsSum = true;
    };
    fBuchungen.BeforePost = [this](TRecordSet& pSet) {
        pSet.SetValue(QStringLiteral("KontoID"), KontoAktuell());
        pSet.SetValue(QStringLiteral("SEPAMandateReference"),
                      pSet.AsString(QStringLiteral("SEPAMandateReference")).trimmed());
        if (pSet.OldValue(QStringLiteral("Betrag")) != pSet.Value(QStringLiteral("Betrag")))
            fUpdateTransactionsSum = true;
    };
    fBuchungen.AfterPost = [this](TRecordSet&) {
        if (fUpdateTransactionsSum)
            RecalculateTransactionsSum();
        fUpdateTransactionsSum = false;
    };
    fBuchungen.AfterDelete = [this](TRecordSet&) {
        if (fVorlagen.Active())
            fVorlagen.Requery();
        RecalculateTransactionsSum();
    };
    fBuchungen.AfterScroll = [this](TRecordSet& pSet) {
        if (!OnStatusTextChanged)
            return;
        const int count = pSet.RecordCount();
        const int number = pSet.RecNo() < 0 ? count + 1 : pSet.RecNo() + 1;
        const int total = pSet.RecNo() < 0 ? count + 1 : count;
        QString account;
        if (TCurrentAccount::HasInstance())
            account = TCurrentAccount::GetInstance()->GetAccountName();
        OnStatusTextChanged(QStringLiteral("Buchung Nr. %1 von %2").arg(number).arg(total),
                            account + QStringLiteral("      "));
    };
}

void TDatamodBookings::EinstAfterOpen()
{
    if (fEinst.IsEmpty())
    {
        TDialog::ShowError(
            QStringLiteral(
                "Es wurden keine Konten in den Einstellungen gefunden!\r\n\r\nMöglicherweise ist "
                "die Datenbank beschädigt oder wurde verschoben. In diesem\r\nFall sollten Sie "
                "eine Sicherung wiederherstellen.\r\n\r\nAndernfalls müssen Sie ein neues Konto "
                "anlegen über\r\n\"Extras > Konto hinzufügen\"."),
            dtError, {dbOk}, drOk);
        return;
    }
    if (fEinst.Locate(QStringLiteral("Konto"), KontoAktuell()))
        return;
    fEinst.First();
    TGlobalOptions::GetInstance()->SetKontoAktuell(fEinst.AsString(QStringLiteral("Konto")));
    ReopenForCurrentAccount();
}

void TDatamodBookings::ReopenForCurrentAccount()
{
    const bool templatesOpen = fVorlagen.Active();
    const bool bookingsOpen = fBuchungen.Active();
    fVorlagen.Close();
    fBuchungen.Close();
    SetCommandTexts();
    if (templatesOpen)
        fVorlagen.Open();
    if (bookingsOpen)
        fBuchungen.Open();
}

void TDatamodBookings::RefreshCurrentBooking()
{
    if (!fBuchungen.Active() || fBuchungen.State() != TRecordSet::dsBrowse ||
        fBuchungen.RecNo() < 0 || Connections() > 1)
    {
        DoBuchungsRequery();
        return;
    }
    // The statement's order: names as the database's collation compares them, then by id.
    const int nameField = fBuchungen.FieldIndex(QStringLiteral("EmpfaengerName"));
    const int idField = fBuchungen.FieldIndex(QStringLiteral("ID"));
    const int current = fBuchungen.RecNo();
    const QString name = fBuchungen.RowValue(current, nameField).toString();
    const qint64 id = fBuchungen.RowValue(current, idField).toLongLong();
    const auto before = [&](int pRow) {
        const int order = QStringView(fBuchungen.RowValue(pRow, nameField).toString())
                              .compare(QStringView(name), Qt::CaseInsensitive);
        return order < 0 || (order == 0 && fBuchungen.RowValue(pRow, idField).toLongLong() < id);
    };
    // The other rows are in order; the first one not before the current row is its place.
    int low = 0;
    int high = fBuchungen.RecordCount() - 1;
    while (low < high)
    {
        const int middle = (low + high) / 2;
        const int probe = middle < current ? middle : middle + 1;
        if (before(probe))
            low = middle + 1;
        else
            high = middle;
    }
    fBuchungen.MoveCurrentRowTo(low);
}

void TDatamodBookings::DoBuchungsRequery()
{
    if (!fBuchungen.Active())
    {
        fBuchungen.Open();
        RecalculateTransactionsSum();
        return;
    }
    // The record set returns to the row with the remembered ID by itself; with other users on
    // the file the statement is set anew, as the account may have been switched meanwhile.
    if (Connections() < 2)
        fBuchungen.Requery();
    else
    {
        const int idField = fBuchungen.FieldIndex(QStringLiteral("ID"));
        const QVariant id = fBuchungen.RecNo() >= 0 && idField >= 0
                                ? fBuchungen.RowValue(fBuchungen.RecNo(), idField)
                                : QVariant();
        fBuchungen.Close();
        SetCommandTexts();
        fBuchungen.Open();
        if (!id.isNull())
            fBuchungen.Locate(QStringLiteral("ID"), id);
    }
    RecalculateTransactionsSum();
}

void TDatamodBookings::RecoverFromFailedChange()
{
    // The buffer holds what the database refused; reading the rows again must not post it anew.
    fBuchungen.Cancel();
    DoBuchungsRequery();
}

void TDatamodBookings::DoDBStateChange(TDBOperation pOperation)
{
    static const QString source = QStringLiteral("TDatamod.DoDBStateChange");
    const auto refused = [this](const EDatabaseError& pError, const QString& pShown, qint32 pCode) {
        TMessageManager::Write(source, pError);
        if (TDatamodHost::Get()->IsMainFormVisible())
            TDialog::Show(pShown + QStringLiteral("\r\nDie offenen Buchungen werden nun "
                                                  "automatisch aktualisiert."),
                          dtConfirmation, {dbOk}, drOk);
        RecoverFromFailedChange();
        throw EMultiUserDatabaseException(pError.Message(), pCode, source);
    };
    try
    {
        switch (pOperation)
        {
        case dboEdit:
            fBuchungen.Edit();
            break;
        case dboPost:
            fBuchungen.Post();
            if (Connections() > 1)
                DoBuchungsRequery();
            break;
        case dboDelete:
            fBuchungen.Delete();
            break;
        }
    }
    catch (const ERowDeletedError& error)
    {
        refused(error,
                QStringLiteral("Dieser Datensatz wurde bereits durch einen anderen Benutzer "
                               "gelöscht."),
                cDeletedRowErrorCode);
    }
    catch (const EDatabaseError& error)
    {
        refused(error, error.Message(), 0);
    }
    catch (const EInvalidOpException& error)
    {
        // The dataset itself refused (closed, no current row): nothing the user could act on.
        RecoverFromFailedChange();
        throw EMultiUserDatabaseException(error.Message(), 0, source);
    }
}

void TDatamodBookings::EnsureDataSetInEditMode(TRecordSet& pDataSet)
{
    if (!pDataSet.Active())
        pDataSet.Open();
    if (pDataSet.State() != TRecordSet::dsEdit && pDataSet.State() != TRecordSet::dsInsert)
        pDataSet.Edit();
}

void TDatamodBookings::SetTransactiontype(TBookingType pType)
{
    if (fBuchungen.State() != TRecordSet::dsEdit && fBuchungen.State() != TRecordSet::dsInsert)
        fBuchungen.Edit();
    fBuchungen.SetValue(QStringLiteral("Vorlage"), TGlobalOptions::GetInstance()->VorlageRestore());
    const TDebitType debitType = TCurrentAccount::GetInstance()->GetDebitType();
    fBuchungen.SetValue(QStringLiteral("Lastschrift"), pType == btDebit ? 1 : 0);
    fBuchungen.SetValue(QStringLiteral("Zahlungsschluessel"),
                        DTAKeyForBookingType(pType, debitType, QDate::currentDate().year()));
}

void TDatamodBookings::UpdateBetterADODataSetEinst(const QString& pColumn, const QVariant& pValue)
{
    EnsureDataSetInEditMode(fEinst);
    fEinst.SetValue(pColumn, pValue);
    fEinst.Post();
    TCurrentAccount::DestroyInstance();
}

void TDatamodBookings::SetBankSearch(bool pByName, const QString& pText)
{
    bool number = false;
    pText.toInt(&number);
    if (!pByName || number)
    {
        fBLZ.ClearFilter();
        return;
    }
    fBLZ.SetFilter([pText](const TRecordSet& pSet) {
        return pSet.AsString(QStringLiteral("BTX")).contains(pText, Qt::CaseSensitive);
    });
}

void TDatamodBookings::CorrectBLZ(TRecordSet& pDataSet, const QList<qint64>& pSpacedIds)
{
    const int field = pDataSet.FieldIndex(QStringLiteral("EmpfaengerBLZ"));
    if (field < 0)
        return;
    pDataSet.DisableControls();
    try
    {
        TWithoutScrollHandlers quiet(pDataSet);
        const auto correct = [&pDataSet](const QString& pBankCode) {
            pDataSet.Edit();
            pDataSet.SetValue(QStringLiteral("EmpfaengerBLZ"), QString(pBankCode).remove(u' '));
            pDataSet.Post();
        };
        if (&pDataSet == &fBuchungen && fBuchungen.RowsOnDemand())
        {
            // The open bookings read on demand: the database names the rows, so opening does not
            // read every row.
            for (const qint64 id : pSpacedIds)
                if (pDataSet.Locate(QStringLiteral("ID"), id))
                    correct(pDataSet.AsString(QStringLiteral("EmpfaengerBLZ")));
        }
        else
            // Only rows that need the change are visited, so opening a large list stays cheap.
            for (int row = 0; row < pDataSet.RecordCount(); ++row)
            {
                const QString bankCode = pDataSet.RowValue(row, field).toString();
                if (!bankCode.contains(u' '))
                    continue;
                pDataSet.MoveTo(row);
                correct(bankCode);
            }
        pDataSet.First();
    }
    catch (...)
    {
        pDataSet.EnableControls();
        throw;
    }
    pDataSet.EnableControls();
}

TDatamodBookings::TOpenBookingsPass TDatamodBookings::PassOverOpenBookings() const
{
    TQuorSqlQuery query(fConnection);
    // "+Offen" keeps the index of open bookings by name out: through it the rows would be read in
    // the order of their names, one page of the file at a time. Ids are whole numbers, so their
    // list comes back exactly.
    query.Exec(QStringLiteral("SELECT Sum(Betrag), group_concat(ID) FILTER (WHERE "
                              "instr(EmpfaengerBLZ, ' ') > 0) FROM Buchungen WHERE (KontoID = "
                              ":konto) AND (+Offen = 1)"),
               {{QStringLiteral("konto"), KontoAktuell()}});
    TOpenBookingsPass pass;
    if (!query.Next())
        return pass;
    pass.Sum = query.Value(0).toLongLong();
    const QString ids = query.Value(1).toString();
    for (const QStringView id : QStringView(ids).split(u',', Qt::SkipEmptyParts))
        pass.SpacedBankCodeIds << id.toLongLong();
    return pass;
}

void TDatamodBookings::RecalculateTransactionsSum()
{
    // With the file to ourselves the open bookings in memory are the ones the database holds;
    // adding them up there spares a pass over every booking of the file after each saved amount.
    const int amountField = fBuchungen.FieldIndex(QStringLiteral("Betrag"));
    if (fBuchungen.Active() && !fBuchungen.Filtered() && !fBuchungen.RowsOnDemand() &&
        fBuchungen.State() == TRecordSet::dsBrowse && amountField >= 0 && Connections() < 2)
    {
        qint64 sum = 0;
        for (int row = 0; row < fBuchungen.RecordCount(); ++row)
            sum += fBuchungen.RowValue(row, amountField).toLongLong();
        SetTransactionsSum(sum);
        return;
    }
    SetTransactionsSum(PassOverOpenBookings().Sum);
}

void TDatamodBookings::SetTransactionsSum(qint64 pStored)
{
    fTransactionsSum = Currency::FromRaw(pStored).ToDouble();
    if (OnTransactionsSumChanged)
        OnTransactionsSumChanged(fTransactionsSum);
}

QList<qint64> TDatamodBookings::IdsOf(TRecordSet& pDataset, const TDatasetIDList& pLeftOut)
{
    QList<qint64> ids;
    TOpenForWalk open(pDataset);
    if (pDataset.IsEmpty())
        return ids;
    const QString idField = pDataset.HasField(QStringLiteral("ID"))
                                ? QStringLiteral("ID")
                                : QStringLiteral("offeneTemp.ID");
    pDataset.DisableControls();
    try
    {
        for (pDataset.First(); !pDataset.Eof(); pDataset.Next())
        {
            const qint64 id = pDataset.AsInteger(idField);
            if (!pLeftOut.contains(id))
                ids.append(id);
        }
    }
    catch (...)
    {
        pDataset.EnableControls();
        throw;
    }
    pDataset.EnableControls();
    return ids;
}

qsizetype TDatamodBookings::OpenAmong(const QList<qint64>& pIds) const
{
    qsizetype open = 0;
    std::optional<TQuorSqlQuery> query;
    for (qsizetype start = 0; start < pIds.size(); start += cMarkBatchSize)
    {
        const int size = int(std::min<qsizetype>(cMarkBatchSize, pIds.size() - start));
        // Prepared once for the full batches, and once more for the rest.
        if (!query || size < cMarkBatchSize)
        {
            query.emplace(fConnection);
            query->Prepare(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1 AND "
                                          "ID IN (%1)")
                               .arg(Placeholders(size)));
        }
        for (int i = 0; i < size; ++i)
            query->BindAt(i, pIds.at(start + i));
        query->Exec();
        if (query->Next())
            open += query->Value(0).toLongLong();
    }
    return open;
}

bool TDatamodBookings::MarkAsProcessed(TRecordSet& pDataset, TransactionExecuteType pType,
                                       const TDatasetIDList& pInvalidIDs, bool pClearHistory)
{
    const QList<qint64> ids = IdsOf(pDataset, pInvalidIDs);
    if (ids.isEmpty())
    {
        if (OnDeleteMandateCache)
            OnDeleteMandateCache();
        return true;
    }
    return MarkAsProcessed(ids, pType, pClearHistory);
}

// The two statements of a batch of one size, prepared once with the values that are the same
// for every batch, and run for every batch of that size: a statement with a hundred values costs
// more to prepare than to run.
class TDatamodBookings::TMarkStatements
{
public:
    TMarkStatements(const QSqlDatabase& pConnection, int pSize, const TMarkValues& pValues)
        : fBookings(pConnection), fRange(pConnection), fMandates(pConnection), fSize(pSize),
          fFirstUse(pValues.FirstUse), fAnyMandate(pValues.AnyMandate)
    {
        const QString ids = Placeholders(pSize);
        // Only an open booking is claimed: one that another run marked meanwhile is not counted,
        // and the marking then fails as a whole.
        // A statement of many rows that a NOT NULL column could stop halfway makes SQLite copy
        // every page it touches before it changes it, so that the statement alone can be undone:
        // a hundred thousand pages for a hundred thousand bookings, most of them the name index's.
        // The columns set here are never set to NULL, so no row can stop it; "OR IGNORE" tells
        // SQLite so. A row it skipped all the same would go uncounted and fail the marking.
        const QString update =
            QStringLiteral("UPDATE OR IGNORE Buchungen SET Offen = 0, Ausfuehrungsart = ?, "
                           "Abbuchungsauftrag = ?, Erstelldatum = ? WHERE ");
        const QString onlyOpen = pValues.OnlyOpen ? QStringLiteral(" AND Offen = 1") : QString();
        fBookings.Prepare(update + QStringLiteral("ID IN (%1)").arg(ids) + onlyOpen);
        // Ids that follow one another, as a walk in the table's order gives them, are one range
        // of the table, which SQLite reads in one go instead of looking up each id.
        fRange.Prepare(update + QStringLiteral("ID BETWEEN ? AND ?") + onlyOpen);
        for (TQuorSqlQuery* statement : {&fBookings, &fRange})
        {
            statement->BindDirect(0, pValues.Kind);
            statement->BindDirect(1, pValues.DebitOrder);
            statement->BindDirect(2, pValues.Stamp);
        }
        if (!fAnyMandate)
            return;
        // The batch's mandates are those its bookings name. A mandate that was used stays valid
        // for 36 months from now. Only an order that reached the bank uses a mandate for the
        // first time: then a mandate never used gets the date of the batch's last booking (dates
        // are stored as ISO text; the former database's empty date reads as 1899).
        const QString firstUse =
            fFirstUse ? QStringLiteral(", frst_date = CASE WHEN (frst_date IS NULL) OR "
                                       "(substr(frst_date, 1, 4) = '1899') THEN "
                                       "coalesce((SELECT Datum FROM Buchungen WHERE ID = ?), "
                                       "frst_date) ELSE frst_date END")
                      : QString();
        // Each booking's reference is looked up among the creditor's mandates: the same rows as
        // a list of the batch's references would find, by the same comparison, without sorting
        // the references into a list of their own first.
        fMandates.Prepare(QStringLiteral("UPDATE Mandates SET expiry_date = ?%1 WHERE id IN "
                                         "(SELECT used.id FROM Buchungen AS booking JOIN Mandates "
                                         "AS used ON (used.creditor_id = ?) AND (used.mandate_ref "
                                         "= booking.SEPAMandateReference) WHERE booking.ID IN "
                                         "(%2))")
                              .arg(firstUse, ids));
        fMandates.BindDirect(0, pValues.Expiry);
        fMandates.BindDirect(fFirstUse ? 2 : 1, pValues.Creditor);
    }

    // True when Run touches nothing but SQLite's own statements.
    bool Direct() const
    {
        return fBookings.SqliteStatement() && fRange.SqliteStatement() &&
               (!fAnyMandate || fMandates.SqliteStatement());
    }

    // pIds holds the batch's size of ids. Returns how many bookings the batch marked.
    int Run(const qint64* pIds)
    {
        // Ids that rise one by one leave no other id between the first and the last.
        bool consecutive = true;
        for (int i = 1; consecutive && i < fSize; ++i)
            consecutive = pIds[i] == pIds[i - 1] + 1;
        TQuorSqlQuery& bookings = consecutive ? fRange : fBookings;
        if (consecutive)
        {
            fRange.BindDirect(3, pIds[0]);
            fRange.BindDirect(4, pIds[fSize - 1]);
        }
        else
            BindIds(fBookings, 3, pIds);
        bookings.ExecDirect();
        const int marked = bookings.NumRowsAffected();
        if (!fAnyMandate)
            return marked;
        if (fFirstUse)
            fMandates.BindDirect(1, pIds[fSize - 1]);
        BindIds(fMandates, fFirstUse ? 3 : 2, pIds);
        fMandates.ExecDirect();
        return marked;
    }

private:
    void BindIds(TQuorSqlQuery& pQuery, int pFirst, const qint64* pIds) const
    {
        for (int i = 0; i < fSize; ++i)
            pQuery.BindDirect(pFirst + i, pIds[i]);
    }

    TQuorSqlQuery fBookings;
    TQuorSqlQuery fRange;
    TQuorSqlQuery fMandates;
    int fSize;
    bool fFirstUse;
    bool fAnyMandate;
};

namespace
{
// The database file and its journal while bookings are marked, asked every few batches to go to
// the disk already: the syncs of the marking and of its commit then find most pages written. A
// hint only; what is on the disk is decided by those syncs.
class TMarkWriteBack
{
public:
    explicit TMarkWriteBack(const QString& pDatabase)
        : fDatabase(pDatabase), fJournal(pDatabase + QStringLiteral("-journal"))
    {}

    void AfterBatch()
    {
        if (++fBatches % cWriteBackBatches != 0)
            return;
        // The journal is made with the first change, so it is opened when it is first asked.
        for (QFile* file : {&fDatabase, &fJournal})
            if (file->isOpen() || file->open(QIODevice::ReadOnly))
                StartWriteBack(*file, 0, file->size());
    }

private:
    static constexpr int cWriteBackBatches = 20;
    QFile fDatabase;
    QFile fJournal;
    int fBatches = 0;
};

} // namespace

void TDatamodBookings::MarkExported(const QList<qint64>& pIds, TransactionExecuteType pType,
                                    bool pOnlyOpen, const std::function<void()>& pAlso,
                                    const std::function<void()>& pMeanwhile, int pWaitMilliseconds,
                                    TRecordSet* pWalked)
{
    struct TClearCache
    {
        std::function<void()>& Clear;
        ~TClearCache()
        {
            if (Clear)
                Clear();
        }
    } clearCache{OnDeleteMandateCache};

    const auto account = TCurrentAccount::GetInstance();
    TMarkValues values{TransactionExecuteTypeText(pType),
                       account->GetDebitType() == 1,
                       QDateTime::currentDateTime(),
                       QDate::currentDate().addMonths(36),
                       account->GetCreditorID(),
                       pType == teHBCITransmit || pType == teSEPAFile,
                       true,
                       pOnlyOpen};
    const TWriteCache cache(fConnection, QStringLiteral("TDatamod.MarkAsProcessed"));
    TTransactionGuard transaction = TTransactionGuard::ForWrite(
        fConnection, QStringLiteral("TDatamod.MarkAsProcessed"), pWaitMilliseconds);
    // Where the creditor has no stored mandate (an account used for transfers only) the
    // mandates' statement can find no row; asked once, by the same comparison of the
    // creditor, this spares it a lookup of every booking's reference.
    values.AnyMandate =
        TQuorSqlQuery::SelectValue(fConnection,
                                   QStringLiteral("SELECT EXISTS (SELECT 1 FROM Mandates "
                                                  "WHERE creditor_id = :creditor)"),
                                   {{QStringLiteral("creditor"), values.Creditor}})
            .toBool();
    const std::optional<QString> remake = OpenIndexToRemake(pIds.size(), pWalked);
    if (remake)
        TQuorSqlQuery::Execute(fConnection,
                               QStringLiteral("DROP INDEX ") +
                                   TTableSchema::Quote(TDatabaseSchema::OpenBookingsByNameIndex()));
    const qsizetype full = pIds.size() / cMarkBatchSize * cMarkBatchSize;
    std::optional<TMarkStatements> batch;
    std::optional<TMarkStatements> rest;
    if (full > 0)
        batch.emplace(fConnection, cMarkBatchSize, values);
    if (full < pIds.size())
        rest.emplace(fConnection, int(pIds.size() - full), values);
    qsizetype marked = 0;
    TMarkWriteBack writeBack(fConnection.databaseName());
    const auto mark = [&] {
        for (qsizetype start = 0; start < full; start += cMarkBatchSize)
        {
            marked += batch->Run(pIds.constData() + start);
            writeBack.AfterBatch();
        }
        if (rest)
            marked += rest->Run(pIds.constData() + full);
    };
    // The statements are prepared here; running them touches nothing but SQLite, so it may
    // happen on another thread while this one does what uses no database.
    if (pMeanwhile && (!batch || batch->Direct()) && (!rest || rest->Direct()))
    {
        std::future<void> marking = std::async(std::launch::async, mark);
        // Should pMeanwhile raise, the marking is waited for as the future goes.
        pMeanwhile();
        marking.get();
    }
    else
    {
        if (pMeanwhile)
            pMeanwhile();
        mark();
    }
    if (pOnlyOpen && marked != pIds.size())
        throw EDatabaseError(
            QStringLiteral("TDatamod.MarkAsProcessed"), QStringLiteral("UPDATE Buchungen"),
            QStringLiteral("Von %1 Buchungen waren nur %2 noch offen; die übrigen wurden "
                           "inzwischen von einem anderen Vorgang verarbeitet oder gelöscht.")
                .arg(pIds.size())
                .arg(marked));
    if (remake)
        TQuorSqlQuery::Execute(fConnection, *remake);
    if (pAlso)
        pAlso();
    transaction.Commit();
}

std::optional<QString> TDatamodBookings::OpenIndexToRemake(qsizetype pMarked, TRecordSet* pWalked)
{
    // Each booking marked leaves the index of open bookings by name, through a search by the
    // collation of its name: a third of the marking's work. Where most open bookings are
    // marked, the index is dropped and made again from those left open, at a fraction of that.
    // Both happen inside the marking's transaction, so a marking undone leaves the index as it
    // was, and the stored statement stays the same.
    if (pMarked < cRemakeOpenIndexFrom)
        return std::nullopt;
    const QString table = QStringLiteral("Buchungen");
    const QString name = TDatabaseSchema::OpenBookingsByNameIndex();
    const QString statement = TDatabaseSchema::Index(table, name).CreateStatement(table);
    // An index of another layout (a database not yet brought up to date) is left alone.
    if (TIndexSchema::StoredStatement(fConnection, name).toString() != statement)
        return std::nullopt;
    // Each end alone is read off the table's tree.
    const qint64 span =
        TQuorSqlQuery::SelectValue(fConnection,
                                   QStringLiteral("SELECT (SELECT MAX(ID) FROM Buchungen) - "
                                                  "(SELECT MIN(ID) FROM Buchungen) + 1"))
            .toLongLong();
    if (span > cRemakeRowsPerMarked * pMarked)
        return std::nullopt;
    const qint64 open = TQuorSqlQuery::SelectValue(
                            fConnection, QStringLiteral("SELECT COUNT(*) FROM Buchungen INDEXED "
                                                        "BY %1 WHERE Offen = 1")
                                             .arg(TTableSchema::Quote(name)))
                            .toLongLong();
    if ((open - pMarked) * cRemakeMarkedPerLeftOpen > pMarked)
        return std::nullopt;
    // A walk that read the bookings on other connections leaves its set on a row, which would
    // keep this connection from dropping the index. The transaction holds the database now, so
    // letting go of that row lets nobody change it.
    if (pWalked && pWalked->ReadsAsWalked())
        pWalked->SkipToEnd();
    if (TDatabaseConnection::Reading(fConnection))
        return std::nullopt;
    return statement;
}

bool TDatamodBookings::MarkAsProcessed(const QList<qint64>& pIds, TransactionExecuteType pType,
                                       bool pClearHistory)
{
    try
    {
        MarkExported(pIds, pType, true);
    }
    catch (const EDatabaseError& error)
    {
        ShowDatabaseError(QStringLiteral("Es ist ein Fehler beim Markieren der Buchungen als "
                                         "getätigt aufgetreten.\r\n%1"),
                          error.Message());
        return false;
    }
    if (pClearHistory)
        ClearHistory();
    return true;
}

void TDatamodBookings::ClearBookings(const QString& pStatement,
                                     const QList<TRecordSet::TBinding>& pBindings)
{
    // Only what was open is read again: a run without windows keeps the open bookings closed.
    const bool bookingsOpen = fBuchungen.Active();
    const bool templatesOpen = fVorlagen.Active();
    fBuchungen.Close();
    fVorlagen.Close();
    try
    {
        TTransactionGuard transaction(fConnection, QStringLiteral("TDatamod.ClearHistory"));
        TQuorSqlQuery query(fConnection);
        query.Prepare(pStatement);
        for (const auto& binding : pBindings)
            query.Bind(binding.first, binding.second);
        query.Exec();
        transaction.Commit();
    }
    catch (const EDatabaseError& error)
    {
        ShowDatabaseError(
            QStringLiteral(
                "Es ist ein Fehler beim Löschen der Buchungshistorie aufgetreten:\r\n%1"),
            error.Message());
        return;
    }
    if (bookingsOpen)
        fBuchungen.Open();
    if (templatesOpen)
        fVorlagen.Open();
}

void TDatamodBookings::ClearHistory()
{
    ClearBookings(QStringLiteral("DELETE FROM Buchungen WHERE (Offen = 0) AND (KontoID = :konto) "
                                 "AND NOT (Ausfuehrungsart = :template)"),
                  {{QStringLiteral("konto"), KontoAktuell()},
                   {QStringLiteral("template"), TemplateExecuteTypeText()}});
}

void TDatamodBookings::ClearOpen()
{
    ClearBookings(QStringLiteral("DELETE FROM Buchungen WHERE (Offen = 1) AND (KontoID = :konto)"),
                  {{QStringLiteral("konto"), KontoAktuell()}});
}

QDateTime TFittingTransactionDate::Result() const
{
    if (!fAny)
        return QDate::currentDate().startOfDay();
    if (fFitting.date() < QDate::currentDate())
        return QDateTime::currentDateTime();
    return fFitting;
}

QDateTime TDatamodBookings::GetFittingTransactionDate(TRecordSet& pDataset, bool pDebit)
{
    TOpenForWalk open(pDataset);
    TFittingTransactionDate fitting(pDebit);
    pDataset.DisableControls();
    try
    {
        for (pDataset.First(); !pDataset.Eof(); pDataset.Next())
            fitting.Add(pDataset.AsDateTime(QStringLiteral("Datum")));
    }
    catch (...)
    {
        pDataset.EnableControls();
        throw;
    }
    pDataset.EnableControls();
    return fitting.Result();
}

bool TDatamodBookings::HasTransactionDateInFuture(TRecordSet& pDataset)
{
    const QDate today = QDate::currentDate();
    for (int row = 0; row < pDataset.RecordCount(); ++row)
    {
        const QVariant value = pDataset.RowValue(row, pDataset.FieldIndex(QStringLiteral("Datum")));
        if (QDate::fromString(value.toString().left(10), Qt::ISODate) > today)
            return true;
    }
    return false;
}

bool TDatamodBookings::HasDifferentDates(TRecordSet& pDataset, const QString& pDateField)
{
    TOpenForWalk open(pDataset);
    const int field = pDataset.FieldIndex(pDateField);
    if (pDataset.IsEmpty() || field < 0)
        return false;
    const QVariant first = pDataset.RowValue(0, field);
    for (int row = 1; row < pDataset.RecordCount(); ++row)
        if (pDataset.RowValue(row, field) != first)
            return true;
    return false;
}

bool TDatamodBookings::FindBank(const QString& pBLZ, QString& pName)
{
    pName = GetBankingBridge()->getBankName(pBLZ);
    if (!pName.isEmpty())
        return true;
    if (fBLZ.Active())
    {
        const int blzField = fBLZ.FieldIndex(QStringLiteral("BLZ"));
        const int nameField = fBLZ.FieldIndex(QStringLiteral("BTX"));
        for (int row = 0; row < fBLZ.RecordCount(); ++row)
        {
            if (fBLZ.RowValue(row, blzField).toString().compare(pBLZ, Qt::CaseInsensitive) == 0)
            {
                pName = fBLZ.RowValue(row, nameField).toString();
                return true;
            }
        }
    }
    return false;
}

namespace
{
// The open bookings' statement of pSource as pAlias with the flag pShared, and pRange for the
// ids it reads.
QString OpenBookingsStatement(const QString& pSource, const QString& pAlias,
                              const QStringList& pColumns, const QString& pShared,
                              const QString& pRange)
{
    // The names are the program's own, never input.
    QString columns = pAlias + QStringLiteral(".*");
    if (!pColumns.isEmpty())
        columns = pAlias + u'.' + pColumns.join(QStringLiteral(", ") + pAlias + u'.');
    return QStringLiteral(
               "SELECT %3, mand.multi AS Multi, mand.frst_date AS Frst_Date, mand.grant_date AS "
               "Grant_Date, mand.expiry_date AS Expiry_Date, mand.iban AS Mandate_IBAN, "
               "mand.creditor_id AS Mandate_Creditor_ID, mand.mandate_ref AS Mandate_Ref, %4 AS "
               "Mandates_Shared FROM %2 LEFT JOIN Mandates AS mand ON "
               "(%1.SEPAMandateReference = mand.mandate_ref) AND (mand.creditor_id <> '') AND "
               "(mand.creditor_id IN (SELECT SEPACreditorID FROM Kontos WHERE Konto = :konto1)) "
               "AND ((%4 = 0) OR NOT EXISTS (SELECT 1 FROM Mandates "
               "AS same WHERE (same.creditor_id = mand.creditor_id) AND (same.mandate_ref = "
               "mand.mandate_ref) AND (same.id < mand.id) AND (same.grant_date IS "
               "mand.grant_date) AND (same.expiry_date IS mand.expiry_date) AND (same.multi IS "
               "mand.multi) AND (same.frst_date IS mand.frst_date))) WHERE (%1.Offen = 1) AND "
               "(%1.KontoID = :konto2)%5")
        .arg(pAlias, pSource, columns, pShared, pRange);
}
} // namespace

QString TDatamodBookings::OpenBookingsWithMandatesStatement(const QString& pSource,
                                                            const QString& pAlias,
                                                            const QStringList& pColumns)
{
    // A source that begins with the alias is the table itself, perhaps with the index to read it
    // by.
    const QString source = pSource == pAlias || pSource.startsWith(pAlias + u' ')
                               ? pSource
                               : pSource + QStringLiteral(" AS ") + pAlias;
    // Equal mandates count once: of stored rows that agree in every fact but their id, only the
    // first joins (a distinct list of the mandates would have to be built for every reading).
    // The mandate comes whole, so a reader need not ask the mandate store for it, unless some
    // reference of the creditor is stored for more than one mandate: which one the store would
    // take is then its own decision. That is found once for the whole list (a lookup per row
    // would cost as much as the join itself), and it also spares the search for an equal
    // earlier row where no reference is stored twice, as none can exist then: the count groups
    // by the same comparison of creditor and reference as that search.
    return QStringLiteral(
               "WITH MandatesShared (Flag) AS (SELECT EXISTS (SELECT 1 FROM Mandates AS shared "
               "WHERE shared.creditor_id IN (SELECT SEPACreditorID FROM Kontos WHERE Konto = "
               ":konto1) GROUP BY shared.creditor_id, shared.mandate_ref HAVING COUNT(*) > 1)) ") +
           OpenBookingsStatement(source, pAlias, pColumns,
                                 QStringLiteral("(SELECT Flag FROM MandatesShared)"), QString());
}

QString TDatamodBookings::OpenBookingsInIdRangeStatement(const QStringList& pColumns)
{
    // Without the account's index the ids are read as a range of the table's own order; with
    // it, each part would read the account's every booking.
    return OpenBookingsStatement(QStringLiteral("Buchungen NOT INDEXED"),
                                 QStringLiteral("Buchungen"), pColumns,
                                 QStringLiteral(":mandatesShared"),
                                 QStringLiteral(" AND (Buchungen.ID BETWEEN :fromId AND :toId)"));
}

TDatamodBookings::TIdSpan TDatamodBookings::AccountIdSpan(const QSqlDatabase& pConnection,
                                                          const QString& pAccount)
{
    TQuorSqlQuery span(pConnection,
                       QStringLiteral("SELECT (SELECT MIN(ID) FROM Buchungen WHERE KontoID = "
                                      ":konto), (SELECT MAX(ID) FROM Buchungen WHERE KontoID = "
                                      ":konto)"));
    span.Bind(QStringLiteral("konto"), pAccount);
    span.Exec();
    TIdSpan result;
    if (span.Next())
        result = {span.Value(0).toLongLong(), span.Value(1).toLongLong()};
    span.Finish();
    return result;
}

QStringList TDatamodBookings::MandateColumnNames()
{
    return {QStringLiteral("Multi"),        QStringLiteral("Frst_Date"),
            QStringLiteral("Grant_Date"),   QStringLiteral("Expiry_Date"),
            QStringLiteral("Mandate_IBAN"), QStringLiteral("Mandate_Creditor_ID"),
            QStringLiteral("Mandate_Ref"),  QStringLiteral("Mandates_Shared")};
}

QString TDatamodBookings::GetBuchungsFields()
{
    const int lines = TGlobalOptions::GetInstance()->AnzVwz();
    QString fields = QStringLiteral("*");
    for (int i = 1; i <= lines; ++i)
        fields += QStringLiteral(",Vwz%1, Vwz%1 as PrnVerw%1").arg(i);
    for (int j = lines + 1; j <= 14; ++j)
        fields += QStringLiteral(",'' as PrnVerw%1").arg(j);
    return fields;
}
