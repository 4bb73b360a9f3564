#include "payments/storage/TStorageDB.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "payments/records/DTAKey.h"
#include "payments/records/ESelectAccountDBException.h"
#include "payments/records/IAccountData.h"
#include "payments/records/IBookingData.h"
#include "payments/records/ICreditorAccountData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TBaseData.h"
#include "payments/records/TMandateData.h"
#include "payments/records/TPurposeLines.h"
#include "payments/records/TSettingsAccountData.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageOptions.h"

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <initializer_list>

namespace
{
constexpr int cMaxPurposeLines = 14;
constexpr int cMinImportSettingsLength = 100;
// The row to update was deleted meanwhile (the code the former database engine reported).
constexpr qint32 cRowDeletedErrorCode = qint32(0x80040E23);

QString TemplateModality()
{
    return QStringLiteral("Vorlage");
}

// A date as the file keeps it; a date that is not set is stored as null.
QVariant DateValue(TDateTime pDate)
{
    if (pDate == NoDateTime)
        return QVariant(QMetaType::fromType<QDate>());
    return DateTimeToQDate(pDate);
}

// The same as a day to bind directly: a date that is not set is invalid and stored as null.
QDate StoredDay(TDateTime pDate)
{
    return pDate == NoDateTime ? QDate() : DateTimeToQDate(pDate);
}

TDateTime DateFromColumn(const QVariant& pValue)
{
    if (pValue.isNull())
        return NoDateTime;
    const QString text = pValue.toString();
    // The stored form "yyyy-mm-dd..." is read directly: every mandate read passes here.
    const auto digit = [&text](int pAt) { return text.at(pAt).unicode() - u'0'; };
    const auto digits = [&text](std::initializer_list<int> pAt) {
        for (int at : pAt)
            if (text.at(at).unicode() < u'0' || text.at(at).unicode() > u'9')
                return false;
        return true;
    };
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' &&
        digits({0, 1, 2, 3, 5, 6, 8, 9}))
    {
        const QDate date(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3),
                         digit(5) * 10 + digit(6), digit(8) * 10 + digit(9));
        return date.isValid() ? QDateToDateTime(date) : NoDateTime;
    }
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? QDateToDateTime(date) : NoDateTime;
}

// Where the columns of a mandate row are in a result; looked up once per result, as a lookup by
// name goes through the whole record each time.
struct TMandateColumns
{
    explicit TMandateColumns(const TQuorSqlQuery& pQuery)
    {
        const QSqlRecord record = pQuery.Record();
        CreditorID = record.indexOf(QStringLiteral("creditor_id"));
        IBAN = record.indexOf(QStringLiteral("iban"));
        ExpiryDate = record.indexOf(QStringLiteral("expiry_date"));
        FirstDate = record.indexOf(QStringLiteral("frst_date"));
        GrantDate = record.indexOf(QStringLiteral("grant_date"));
        Reference = record.indexOf(QStringLiteral("mandate_ref"));
        Multi = record.indexOf(QStringLiteral("multi"));
    }

    int CreditorID;
    int IBAN;
    int ExpiryDate;
    int FirstDate;
    int GrantDate;
    int Reference;
    int Multi;
};

// The mandate read from a row.
class TStoredMandate : public TMandateData
{
public:
    TStoredMandate(const TQuorSqlQuery& pQuery, const TMandateColumns& pColumns)
        : TStoredMandate(pQuery.Value(pColumns.CreditorID), pQuery.Value(pColumns.IBAN),
                         pQuery.Value(pColumns.Reference), pQuery.Value(pColumns.Multi),
                         pQuery.Value(pColumns.GrantDate), pQuery.Value(pColumns.FirstDate),
                         pQuery.Value(pColumns.ExpiryDate))
    {}

    TStoredMandate(const QVariant& pCreditorID, const QVariant& pIBAN, const QVariant& pReference,
                   const QVariant& pMulti, const QVariant& pGrantDate, const QVariant& pFirstDate,
                   const QVariant& pExpiryDate)
    {
        fCreditorID = pCreditorID.toString();
        fDebitorIBAN = pIBAN.toString();
        fExpiryDate = DateFromColumn(pExpiryDate);
        fFirstDate = DateFromColumn(pFirstDate);
        fGrantDate = DateFromColumn(pGrantDate);
        fReference = pReference.toString();
        // The type is not stored: a series mandate that was used has a first date after the
        // zero date, which a null column reads as too.
        if (!pMulti.toBool())
            fMandateType = mtOneOff;
        else if (fFirstDate > 0)
            fMandateType = mtRecurrent;
        else
            fMandateType = mtFirst;
        ClearErrors();
    }
};

// Today's date, read again at most once a second: the local date needs the time-zone rules,
// which the C library looks up anew on every call, and a large import stores many bookings a
// second.
QDate Today()
{
    // Per thread: a booking's row may be made beside the thread that stores it.
    thread_local qint64 validUntil = 0;
    thread_local QDate today;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now >= validUntil || now < validUntil - 1000)
    {
        today = QDate::currentDate();
        validUntil = now + 1000;
    }
    return today;
}

// The stored code of a pain version; versions without a code of their own take the one the
// program writes by default.
int PAINVersionCode(TSEPAStandard pVersion)
{
    switch (pVersion)
    {
    case ss001X02:
        return 2;
    case ss001X03:
        return 3;
    case ss00100303:
        return 33;
    case ss00100103:
        return 13;
    case ss008X01:
    case ss008X02:
    case ss00800302:
    case ss00800102:
        break;
    }
    return TStorageOptions::Get()->GetSEPA3Enabled() ? 13 : 33;
}

TSEPAStandard PAINVersionOfCode(int pCode)
{
    switch (pCode)
    {
    case 2:
        return ss001X02;
    case 3:
        return ss001X03;
    case 13:
        return ss00100103;
    case 33:
        return ss00100303;
    default:
        return TStorageOptions::Get()->GetSEPA3Enabled() ? ss00100103 : ss00100303;
    }
}

// A time of day as the file keeps it ("HH:mm:ss", or a full date and time).
TDateTime TimeFromColumn(const QVariant& pValue)
{
    const QString text = pValue.toString();
    QTime time = QTime::fromString(text.right(8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
    return time.isValid() ? double(time.msecsSinceStartOfDay()) / MSecsPerDay : 0.0;
}

// The own account read from a row; a null column reads as empty text, false or 0. It is a
// settable account, so that a caller may change a loaded account and store it again.
class TStoredAccount : public TDullSettingsaccountData
{
public:
    explicit TStoredAccount(const TQuorSqlQuery& pQuery)
    {
        const auto text = [&](const char* pColumn) {
            return pQuery.Value(QString::fromLatin1(pColumn)).toString();
        };
        const auto flag = [&](const char* pColumn) {
            return pQuery.Value(QString::fromLatin1(pColumn)).toInt() != 0;
        };
        const auto number = [&](const char* pColumn) {
            return pQuery.Value(QString::fromLatin1(pColumn)).toInt();
        };
        fAccountName = text("Konto");
        fBankName = text("Kreditinstitut");
        fBatchBooking = flag("BatchBooking");
        fBIC = text("BIC");
        fBLZ = text("BLZ");
        fCentralBank = flag("ZentralBank");
        fConvertToIBAN = flag("ConvertToIBAN");
        fCreditorAddress = text("Address");
        fCreditorID = text("SEPACreditorID");
        fDBID = number("Nr");
        const QVariant debitType = pQuery.Value(QStringLiteral("DebitType"));
        fDebitType = debitType.isNull() ? cNoDebitType : TDebitType(qint8(debitType.toInt()));
        fDefaultBookingType = TBookingType(number("DefaultType"));
        fEMailSend = flag("EMailSend");
        fEMailPassword = text("EMailPassword").toLatin1();
        fEndToEndIdEditable = flag("EndToEndIdEditable");
        fExecutionDateAutoCorrection = flag("ExecutionDateAutoCorrection");
        fExecutionDateDeadline =
            TimeFromColumn(pQuery.Value(QStringLiteral("ExecutionDateDeadline")));
        fExecutionDateOffset = number("ExecutionDateOffset");
        fExportFileName = text("ExportFileName");
        fExportFileNameDTA = text("ExportFileNameDTA");
        fExportPath = text("ExportPath");
        fHBCIType = number("HBCITyp");
        fHBCIUserID = text("Benutzerkennung");
        fIBAN = text("IBAN");
        fKTO = text("KontoNr");
        fLogPath = text("LogPath");
        fMaximumAmountOfBookingsToExportAtOnce = number("MaximumAmountOfBookingsToExportAtOnce");
        fMaximumExecutionDateMeasuredInDays = number("MaximumExecutionDateMeasuredInDays");
        fName = text("Auftraggeber");
        fTransferExecutionDateNOT1999 = flag("TransferExecutionDateNOT1999");
        fPAINVersion = PAINVersionOfCode(number("PAINVersionTransaction"));
        ClearErrors();
    }
};

// The text an import-settings document carries for a value: the XML writer escapes these.
QString XmlText(const QString& pValue)
{
    QString text = pValue;
    text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
    return text;
}

QString Element(const QString& pTag, const QString& pValue)
{
    return u'<' + pTag + u'>' + XmlText(pValue) + QStringLiteral("</") + pTag + u'>';
}
} // namespace

TStorageDB::TStorageDB(TInternalCreate pKey) : TSingleton<TStorageDB>(pKey)
{
    fDisconnectHandle =
        TDatamod::GetInstance().OnBeforeDisconnect.Add([this]() { ReleaseQueries(); });
}

TStorageDB::~TStorageDB()
{
    ReleaseQueries();
    if (TDatamod::HasInstance())
        TDatamod::GetInstance().OnBeforeDisconnect.Remove(fDisconnectHandle);
}

QSqlDatabase TStorageDB::Connection() const
{
    return TDatamod::GetInstance().Connection();
}

TQuorSqlQuery& TStorageDB::Query(std::unique_ptr<TQuorSqlQuery>& pField, const QString& pStatement)
{
    FlushQueuedBookings();
    return PreparedQuery(pField, pStatement);
}

TQuorSqlQuery& TStorageDB::MandateQuery(std::unique_ptr<TQuorSqlQuery>& pField,
                                        const QString& pStatement)
{
    return PreparedQuery(pField, pStatement);
}

TQuorSqlQuery& TStorageDB::PreparedQuery(std::unique_ptr<TQuorSqlQuery>& pField,
                                         const QString& pStatement)
{
    if (!pField)
        pField = std::make_unique<TQuorSqlQuery>(Connection(), pStatement);
    return *pField;
}

void TStorageDB::ReleaseQueries()
{
    for (auto* field : {&fDeleteAccountQuery,
                        &fGetNextAccountIDQuery,
                        &fInsertAccountQuery,
                        &fSelectAccountByIDQuery,
                        &fSelectAccountByNameQuery,
                        &fSelectAccountsQuery,
                        &fUpdateAccountQuery,
                        &fDeleteBookingsQuery,
                        &fGetImportSettingsForFilePathOrDBConnectionQuery,
                        &fGetLatestImportSettingsQuery,
                        &fGetTOP10LatestImportSettingsQuery,
                        &fGetLatestImportSettingsForFileTypeQuery,
                        &fGetTOP10LatestImportSettingsForFileTypeQuery,
                        &fInsertBookingQuery,
                        &fTryFindMandateQuery,
                        &fGetMandateByRefQuery,
                        &fCountMandatesQuery,
                        &fSelectMandatesQuery,
                        &fGetMandateIDForReferenceQuery,
                        &fDeleteMandateQuery,
                        &fInsertMandateQuery,
                        &fUpdateMandateQuery,
                        &fNumberOfBookingsPerMandateQuery,
                        &fNumberOfOpenDebitsQuery,
                        &fAccountExistsQuery})
        field->reset();
    fQueuedBookings.clear();
    fQueuedCount = 0;
    fInsertBookingsQueries.clear();
}

// --- own accounts ---

void TStorageDB::SetValuesForAccountQuery(const std::shared_ptr<ISettingsAccountData>& pAccount,
                                          TQuorSqlQuery& pQuery)
{
    TMessageManager::Write(
        QStringLiteral("TStorageDB.SetValuesForAccountQuery pAccount.HBCIType: ") +
            QString::number(pAccount->GetHBCIType()),
        mlDebug);
    TMessageManager::Write(
        QStringLiteral("TStorageDB.SetValuesForAccountQuery pAccount.HBCIUserID: ") +
            pAccount->GetHBCIUserID(),
        mlDebug);
    const int deadline = qRound(TimeOf(pAccount->GetExecutionDateDeadline()) * MSecsPerDay);
    pQuery.Bind(
        {{QStringLiteral(":Konto"), pAccount->GetAccountName()},
         {QStringLiteral(":KontoNr"), pAccount->GetKTO()},
         {QStringLiteral(":Address"), pAccount->GetCreditorAddress()},
         {QStringLiteral(":Kreditinstitut"), pAccount->GetBankName()},
         {QStringLiteral(":BLZ"), pAccount->GetBLZ()},
         {QStringLiteral(":BatchBooking"), pAccount->GetBatchBooking()},
         {QStringLiteral(":BIC"), pAccount->GetBIC()},
         {QStringLiteral(":ZentralBank"), pAccount->GetCentralBank()},
         {QStringLiteral(":ConvertToIBAN"), pAccount->GetConvertToIBAN()},
         {QStringLiteral(":SEPACreditorID"), pAccount->GetCreditorID()},
         // The byte 255 for "none" is stored as -1, the column's own value for it.
         {QStringLiteral(":DebitType"), int(qint8(pAccount->GetDebitType()))},
         {QStringLiteral(":DefaultType"), int(pAccount->GetDefaultBookingType())},
         // The scrambled bytes one character each, so that they come back unchanged.
         {QStringLiteral(":EMailPassword"),
          QString::fromLatin1(pAccount->GetEMailPasswordEncrypted())},
         {QStringLiteral(":EMailSend"), pAccount->GetEMailSend()},
         {QStringLiteral(":EndToEndIdEditable"), pAccount->GetEndToEndIdEditable()},
         {QStringLiteral(":ExecutionDateAutoCorrection"),
          pAccount->GetExecutionDateAutoCorrection()},
         {QStringLiteral(":ExecutionDateDeadline"), QTime::fromMSecsSinceStartOfDay(deadline)},
         {QStringLiteral(":ExecutionDateOffset"), pAccount->GetExecutionDateOffset()},
         {QStringLiteral(":ExportFileName"), pAccount->GetExportFileName()},
         {QStringLiteral(":ExportFileNameDTA"), pAccount->GetExportFileNameDTA()},
         {QStringLiteral(":ExportPath"), pAccount->GetExportPath()},
         {QStringLiteral(":HBCITyp"), pAccount->GetHBCIType()},
         {QStringLiteral(":IBAN"), pAccount->GetIBAN()},
         {QStringLiteral(":LogPath"), pAccount->GetLogPath()},
         {QStringLiteral(":MaximumAmountOfBookingsToExportAtOnce"),
          pAccount->GetMaximumAmountOfBookingsToExportAtOnce()},
         {QStringLiteral(":MaximumExecutionDateMeasuredInDays"),
          pAccount->GetMaximumExecutionDateMeasuredInDays()},
         {QStringLiteral(":Auftraggeber"), pAccount->GetName()},
         {QStringLiteral(":Benutzerkennung"), pAccount->GetHBCIUserID()},
         {QStringLiteral(":TransferExecutionDateNOT1999"),
          pAccount->GetTransferExecutionDateNOT1999()},
         {QStringLiteral(":PAINVersionTransaction"), PAINVersionCode(pAccount->GetPAINVersion())}});
}

std::shared_ptr<ISettingsAccountData> TStorageDB::ReadAccount(const TQuorSqlQuery& pQuery)
{
    auto account = std::make_shared<TStoredAccount>(pQuery);
    TMessageManager::Write(
        QStringLiteral("TStorageDB.SelectAccountCommon lDSAD.HBCIType before Revalidate: ") +
            QString::number(account->GetHBCIType()),
        mlDebug);
    TMessageManager::Write(
        QStringLiteral("TStorageDB.SelectAccountCommon lDSAD.HBCIUserID before Revalidate: ") +
            account->GetHBCIUserID(),
        mlDebug);
    return account;
}

std::shared_ptr<ISettingsAccountData> TStorageDB::SelectAccountCommon(TQuorSqlQuery& pQuery)
{
    pQuery.Exec();
    std::shared_ptr<ISettingsAccountData> account;
    int count = 0;
    while (pQuery.Next())
    {
        if (++count == 1)
            account = ReadAccount(pQuery);
    }
    pQuery.Finish();
    if (count != 1)
        throw ESelectAccountDBException(QStringLiteral("No or too many accounts exist: ") +
                                        QString::number(count));
    return account;
}

QList<std::shared_ptr<ISettingsAccountData>> TStorageDB::SelectAccounts()
{
    TQuorSqlQuery& query =
        Query(fSelectAccountsQuery, QStringLiteral("SELECT * FROM Kontos ORDER BY Konto ASC"));
    query.Exec();
    QList<std::shared_ptr<ISettingsAccountData>> accounts;
    while (query.Next())
        accounts.append(ReadAccount(query));
    query.Finish();
    return accounts;
}

std::shared_ptr<ISettingsAccountData> TStorageDB::SelectAccountByID(int pDBID)
{
    TQuorSqlQuery& query =
        Query(fSelectAccountByIDQuery, QStringLiteral("SELECT * FROM Kontos WHERE Nr = :Nr"));
    query.Bind(QStringLiteral(":Nr"), pDBID);
    return SelectAccountCommon(query);
}

std::shared_ptr<ISettingsAccountData> TStorageDB::SelectAccountByName(const QString& pAccountName)
{
    TQuorSqlQuery& query = Query(fSelectAccountByNameQuery,
                                 QStringLiteral("SELECT * FROM Kontos WHERE Konto = :Konto"));
    query.Bind(QStringLiteral(":Konto"), pAccountName);
    return SelectAccountCommon(query);
}

int TStorageDB::GetNextAccountID()
{
    TQuorSqlQuery& query =
        Query(fGetNextAccountIDQuery, QStringLiteral("SELECT Max(Nr) AS NrNr FROM Kontos"));
    query.Exec();
    const int next = (query.Next() ? query.Value(0).toInt() : 0) + 1;
    query.Finish();
    return next;
}

QString TStorageDB::InsertAccountStatement()
{
    return QStringLiteral(
            "INSERT INTO Kontos(Konto, KontoNr, Address, Kreditinstitut, BLZ, BatchBooking, BIC, "
            "ZentralBank, ConvertToIBAN, SEPACreditorID, DebitType, DefaultType, EMailPassword, "
            "EMailSend, EndToEndIdEditable, ExecutionDateAutoCorrection, ExecutionDateDeadline, "
            "ExecutionDateOffset, ExportFileName, ExportFileNameDTA, ExportPath, HBCITyp, IBAN, "
            "LogPath, MaximumAmountOfBookingsToExportAtOnce, MaximumExecutionDateMeasuredInDays, "
            "Auftraggeber, Nr, PAINVersionTransaction, Benutzerkennung, "
            "TransferExecutionDateNOT1999) VALUES (:Konto, :KontoNr, :Address, :Kreditinstitut, "
            ":BLZ, :BatchBooking, :BIC, :ZentralBank, :ConvertToIBAN, :SEPACreditorID, "
            ":DebitType, :DefaultType, :EMailPassword, :EMailSend, :EndToEndIdEditable, "
            ":ExecutionDateAutoCorrection, :ExecutionDateDeadline, :ExecutionDateOffset, "
            ":ExportFileName, :ExportFileNameDTA, :ExportPath, :HBCITyp, :IBAN, :LogPath, "
            ":MaximumAmountOfBookingsToExportAtOnce, :MaximumExecutionDateMeasuredInDays, "
            ":Auftraggeber, :Nr, :PAINVersionTransaction, :Benutzerkennung, "
            ":TransferExecutionDateNOT1999)");
}

void TStorageDB::InsertAccountOn(const QSqlDatabase& pDatabase,
                                 const std::shared_ptr<ISettingsAccountData>& pAccount, int pID)
{
    if (!pAccount)
        throw EArgumentNilException(QStringLiteral("pAccount"));
    TQuorSqlQuery query(pDatabase);
    query.Prepare(InsertAccountStatement());
    SetValuesForAccountQuery(pAccount, query);
    query.Bind(QStringLiteral(":Nr"), pID);
    query.Exec();
}

void TStorageDB::InsertAccount(const std::shared_ptr<ISettingsAccountData>& pAccount)
{
    if (!pAccount)
        throw EArgumentNilException(QStringLiteral("pAccount"));
    const int id = pAccount->GetDBID() == -1 ? GetNextAccountID() : pAccount->GetDBID();
    TQuorSqlQuery& query = Query(fInsertAccountQuery, InsertAccountStatement());
    SetValuesForAccountQuery(pAccount, query);
    query.Bind(QStringLiteral(":Nr"), id);
    query.Exec();
}

void TStorageDB::UpdateAccount(const std::shared_ptr<ISettingsAccountData>& pAccount)
{
    if (!pAccount)
        throw EArgumentNilException(QStringLiteral("pAccount"));
    TQuorSqlQuery& query = Query(
        fUpdateAccountQuery,
        QStringLiteral(
            "UPDATE Kontos SET Konto = :Konto, KontoNr = :KontoNr, Address = :Address, "
            "Kreditinstitut = :Kreditinstitut, BLZ = :BLZ, BatchBooking = :BatchBooking, BIC = "
            ":BIC, ZentralBank = :ZentralBank, ConvertToIBAN = :ConvertToIBAN, SEPACreditorID = "
            ":SEPACreditorID, DebitType = :DebitType, DefaultType = :DefaultType, EMailPassword = "
            ":EMailPassword, EMailSend = :EMailSend, EndToEndIdEditable = :EndToEndIdEditable, "
            "ExecutionDateAutoCorrection = :ExecutionDateAutoCorrection, ExecutionDateDeadline = "
            ":ExecutionDateDeadline, ExecutionDateOffset = :ExecutionDateOffset, ExportFileName = "
            ":ExportFileName, ExportFileNameDTA = :ExportFileNameDTA, ExportPath = :ExportPath, "
            "HBCITyp = :HBCITyp, IBAN = :IBAN, LogPath = :LogPath, "
            "MaximumAmountOfBookingsToExportAtOnce = :MaximumAmountOfBookingsToExportAtOnce, "
            "MaximumExecutionDateMeasuredInDays = :MaximumExecutionDateMeasuredInDays, "
            "Auftraggeber = :Auftraggeber, PAINVersionTransaction = :PAINVersionTransaction, "
            "Benutzerkennung = :Benutzerkennung, TransferExecutionDateNOT1999 = "
            ":TransferExecutionDateNOT1999 WHERE Nr = :Nr"));
    SetValuesForAccountQuery(pAccount, query);
    query.Bind(QStringLiteral(":Nr"), pAccount->GetDBID());
    query.Exec();
    const int updated = query.NumRowsAffected();
    if (updated != 1)
        throw ESelectAccountDBException(QStringLiteral("Not exactly one account was updated: ") +
                                        QString::number(updated));
}

void TStorageDB::DeleteAccount(int pDBID)
{
    TQuorSqlQuery& query =
        Query(fDeleteAccountQuery, QStringLiteral("DELETE FROM Kontos WHERE Nr = :Nr"));
    query.Bind(QStringLiteral(":Nr"), pDBID);
    query.Exec();
}

void TStorageDB::DeleteAccountsWithBLZ(const QString& pBLZ)
{
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("DELETE FROM Kontos WHERE BLZ = :blz"),
                           {{QStringLiteral("blz"), pBLZ}});
}

// --- bookings ---

namespace
{
// The places of the booking insert's values, in the order the statement names them.
enum TBookingInsertPlace
{
    bipKontoID,
    bipBetrag,
    bipBLZUnknown,
    bipErstelldatum,
    bipDatum,
    bipLastschrift,
    bipAbbuchungsauftrag,
    bipEndToEndId,
    bipAusfuehrungsart,
    bipSEPAMandateDate,
    bipSEPAMandateReference,
    bipVwz1,
    bipEmpfaengerBLZ = bipVwz1 + cMaxPurposeLines,
    bipEmpfaengerKtoNr,
    bipEmpfaengerName,
    bipVorlage,
    bipZahlungsschluessel,
    bipOffen
};
} // namespace

// Bookings bound by place on the driver's statement: an import inserts every row with this, and
// binding by name costs more than the insert itself.
struct TStorageDB::TBookingRow
{
    struct TValue
    {
        enum TKind : quint8
        {
            bvInteger,
            bvText,
            // What a place of a statement holds before it is bound or after a binding failed.
            bvUnknown
        };
        TKind Kind = bvInteger;
        // A null text (NULL).
        bool Null = true;
        // A text's bytes as the file stores them: Length bytes of the row's Bytes from Offset.
        quint32 Offset = 0;
        quint32 Length = 0;
        qint64 Integer = 0;
    };
    // A place of the row, set as a value is assigned.
    class TPlace
    {
    public:
        TPlace(TBookingRow& pRow, std::size_t pPlace) : fRow(pRow), fPlace(pPlace) {}
        void operator=(qint64 pValue)
        {
            TValue& value = fRow.Values[fPlace];
            value.Kind = TValue::bvInteger;
            value.Integer = pValue;
        }
        void operator=(const QString& pValue) { fRow.SetText(fPlace, pValue); }

    private:
        TBookingRow& fRow;
        std::size_t fPlace;
    };

    // Every text of the row, in one piece of the row's own memory. A row is made on the thread
    // that makes the booking and bound on the one that stores it, and made again over the
    // bound one: each cache line of it moves between the processors twice a row. Texts in
    // memory of their own each spread a row over some sixty lines; side by side with the
    // values, it takes about twenty. A text shared with the row made before (a day, a bank's
    // name) would also have both threads count its users on one cache line.
    std::array<TValue, bipOffen + 1> Values;
    std::string Bytes;
    // False for the second row of a booking that is also a template.
    bool StartsBooking = true;
    // The purpose lines the row has a value for, empty or not; the later ones are null.
    int PurposeLines = 0;

    TPlace operator[](TBookingInsertPlace pPlace) { return {*this, std::size_t(pPlace)}; }
    // The bytes of a text place; empty for a null text.
    std::string_view Text(std::size_t pPlace) const
    {
        const TValue& value = Values[pPlace];
        return {Bytes.data() + value.Offset, value.Length};
    }
    // Starts the row anew; the memory of its texts is kept for the next.
    void Clear() { Bytes.clear(); }
    // The text's bytes go after those of the row; a place set again leaves its former bytes
    // unused until the row is made anew.
    void SetText(std::size_t pPlace, const QString& pValue)
    {
        TValue& value = Values[pPlace];
        value.Kind = TValue::bvText;
        value.Null = pValue.isNull();
        value.Offset = quint32(Bytes.size());
        TQuorSqlQuery::AppendUtf8(pValue, Bytes);
        value.Length = quint32(Bytes.size() - value.Offset);
    }
};

// What a statement's place holds, with the bytes SQLite reads from it in memory of its own: they
// stay where they are until the place is bound again.
struct TStorageDB::TBoundRow
{
    struct TValue
    {
        TBookingRow::TValue::TKind Kind = TBookingRow::TValue::bvUnknown;
        bool Null = true;
        qint64 Integer = 0;
        std::string Utf8;

        // Whether the place holds the row's value at pPlace.
        bool Holds(const TBookingRow& pRow, std::size_t pPlace) const
        {
            const TBookingRow::TValue& value = pRow.Values[pPlace];
            if (Kind != value.Kind)
                return false;
            return Kind == TBookingRow::TValue::bvInteger
                       ? Integer == value.Integer
                       : Null == value.Null && std::string_view(Utf8) == pRow.Text(pPlace);
        }
    };
    std::array<TValue, bipOffen + 1> Values;
};

struct TStorageDB::TBookingsStatement
{
    // What the statement's places hold; their texts are the bytes the statement reads, so they
    // are declared first and go after the statement.
    std::vector<TBoundRow> Bound;
    std::unique_ptr<TQuorSqlQuery> Query;
};

namespace
{
// The day as the file stores it, "yyyy-MM-dd" as a bound date is stored, or a null text for no
// day. The last few days are remembered per date column (pColumn 0 to 2): the rows of an import
// mostly share a few days, in any order, and making the text costs more than binding it; the
// same text also spares binding it again.
const QString& DayText(QDate pDay, int pColumn)
{
    struct TDay
    {
        QDate Day;
        QString Text;
    };
    struct TColumnDays
    {
        std::array<TDay, 8> Days;
        std::size_t Used = 0;
        std::size_t Next = 0;
    };
    // Per thread, as Today.
    thread_local std::array<TColumnDays, 3> columns;
    TColumnDays& column = columns.at(std::size_t(pColumn));
    for (std::size_t i = 0; i < column.Used; ++i)
        if (column.Days[i].Day == pDay)
            return column.Days[i].Text;
    // The oldest day made gives way.
    TDay& entry = column.Days[column.Next];
    column.Next = (column.Next + 1) % column.Days.size();
    column.Used = std::max(column.Used, column.Next == 0 ? column.Days.size() : column.Next);
    entry.Day = pDay;
    entry.Text = pDay.isValid() ? pDay.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    return entry.Text;
}

// Reads a text as QString::simplified() makes it, character by character, as long as the text is
// ASCII: whitespace at the ends dropped, every run of it inside one blank.
class TSimplifiedAscii
{
public:
    static constexpr int cEnd = -1;
    static constexpr int cBeyondAscii = -2;

    explicit TSimplifiedAscii(QStringView pText) : fText(pText) { SkipSpaces(); }

    // The next character; cEnd after the last, cBeyondAscii at a character beyond ASCII.
    int Next()
    {
        if (fAt >= fText.size())
            return cEnd;
        const char16_t c = fText[fAt].unicode();
        if (c >= 128)
            return cBeyondAscii;
        if (IsSpace(c))
        {
            SkipSpaces();
            return fAt >= fText.size() ? cEnd : int(u' ');
        }
        ++fAt;
        return c;
    }

private:
    // QChar::isSpace() of an ASCII character.
    static bool IsSpace(char16_t pChar)
    {
        return pChar == u' ' || (pChar >= u'\t' && pChar <= u'\r');
    }
    void SkipSpaces()
    {
        while (fAt < fText.size() && IsSpace(fText[fAt].unicode()))
            ++fAt;
    }

    QStringView fText;
    qsizetype fAt = 0;
};

// Whether pLines.simplified() is certainly pSepa.toUpper().simplified(): found without making
// either text where both are ASCII, whose capitals and blanks are the plain ones. False says
// nothing for certain: the texts differ, or one holds a character beyond ASCII.
bool SaysSameInCapitals(QStringView pLines, QStringView pSepa)
{
    TSimplifiedAscii lines(pLines);
    TSimplifiedAscii sepa(pSepa);
    while (true)
    {
        const int line = lines.Next();
        int capital = sepa.Next();
        if (line == TSimplifiedAscii::cBeyondAscii || capital == TSimplifiedAscii::cBeyondAscii)
            return false;
        if (capital >= 'a' && capital <= 'z')
            capital -= 'a' - 'A';
        if (line != capital)
            return false;
        if (line == TSimplifiedAscii::cEnd)
            return true;
    }
}

// Rows per statement of a queued import. A statement costs, beyond its rows, its start and end
// and, where SQLite checks the account key itself, the copies of the pages it changes first (the
// ends of the table and of the account's index, which all its rows change): thirty-two rows share
// that where sixteen left each twice as much, some 1,300 instructions a row. Its preparation is
// paid once per import and takes longer the more rows it names (twice the rows, about four times
// as long: 8 million instructions more than for sixteen); 32 rows of at most 31 values keep within
// 999 bound values, SQLite's smallest limit.
constexpr int cQueuedRowsPerStatement = 32;

// The number of purpose lines a statement of a full queue names: the rows of an import mostly
// have few, and each line a statement names costs every row its value, null or not. A few
// choices, as each statement is prepared once.
constexpr std::array<int, 3> cPurposeColumnChoices{2, 4, cMaxPurposeLines};

// SQLite's words for a row its foreign key refuses.
QString ForeignKeyRefusal()
{
    return QStringLiteral("FOREIGN KEY constraint failed");
}

QString BookingInsertStatement(int pRows, int pPurposeColumns)
{
    if (pRows == 1)
        return QStringLiteral(
            "INSERT INTO Buchungen(KontoID, Betrag, BLZUnknown, Erstelldatum, Datum, Lastschrift, "
            "Abbuchungsauftrag, EndToEndId, Ausfuehrungsart, SEPAMandateDate, "
            "SEPAMandateReference, Vwz1, Vwz2, Vwz3, Vwz4, Vwz5, Vwz6, Vwz7, Vwz8, Vwz9, Vwz10, "
            "Vwz11, Vwz12, Vwz13, Vwz14, EmpfaengerBLZ, EmpfaengerKtoNr, EmpfaengerName, "
            "Vorlage, Zahlungsschluessel, Offen) VALUES (:KontoID, :Betrag, :BLZUnknown, "
            ":Erstelldatum, :Datum, :Lastschrift, :Abbuchungsauftrag, :EndToEndId, "
            ":Ausfuehrungsart, :SEPAMandateDate, :SEPAMandateReference, :Vwz1, :Vwz2, :Vwz3, "
            ":Vwz4, :Vwz5, :Vwz6, :Vwz7, :Vwz8, :Vwz9, :Vwz10, :Vwz11, :Vwz12, :Vwz13, :Vwz14, "
            ":EmpfaengerBLZ, :EmpfaengerKtoNr, :EmpfaengerName, :Vorlage, :Zahlungsschluessel, "
            ":Offen)");
    // A row a constraint refuses ends the statement and keeps the rows before it (the default
    // undoes the statement, for which SQLite copies every page it changes first; see
    // TAccountKeyCheck).
    QString statement = QStringLiteral(
        "INSERT OR FAIL INTO Buchungen(KontoID, Betrag, BLZUnknown, Erstelldatum, Datum, "
        "Lastschrift, Abbuchungsauftrag, EndToEndId, Ausfuehrungsart, SEPAMandateDate, "
        "SEPAMandateReference");
    for (int line = 1; line <= pPurposeColumns; ++line)
        statement += QStringLiteral(", Vwz%1").arg(line);
    statement += QStringLiteral(", EmpfaengerBLZ, EmpfaengerKtoNr, EmpfaengerName, Vorlage, "
                                "Zahlungsschluessel, Offen) VALUES ");
    QString row = QStringLiteral("(?");
    for (int place = 1; place <= bipOffen - (cMaxPurposeLines - pPurposeColumns); ++place)
        row += QStringLiteral(", ?");
    row += u')';
    for (int i = 0; i < pRows; ++i)
    {
        if (i > 0)
            statement += QStringLiteral(", ");
        statement += row;
    }
    return statement;
}
} // namespace

void TStorageDB::FillBookingRow(const IBookingData& pBooking, TBookingRow& pRow)
{
    const auto options = TStorageOptions::Get();
    FillBookingRow(pBooking, options->GetKontoAktuell(), options->GetCurrentConvertToIBAN(), Today(),
                   pRow);
}

void TStorageDB::FillBookingRow(const IBookingData& pBooking, const QString& pAccountID,
                                bool pConvertToIBAN, QDate pToday, TBookingRow& pRow)
{
    const auto own = pBooking.GetOwnAccount();
    const auto other = pBooking.GetOtherAccount();
    const TDebitType ownDebitType = own ? own->GetDebitType() : cNoDebitType;
    const TBookingKind kind = pBooking.GetBookingKind();
    const TBookingType type = pBooking.GetBookingType();

    pRow.Clear();
    pRow.StartsBooking = true;
    pRow[bipKontoID] = pAccountID;
    pRow[bipBetrag] = pBooking.GetAmount().Raw();
    pRow[bipErstelldatum] = DayText(pToday, 0);
    pRow[bipDatum] = DayText(StoredDay(pBooking.GetExecutionDate()), 1);
    pRow[bipEndToEndId] = pBooking.GetEndToEndId();
    pRow[bipAusfuehrungsart] = pBooking.GetModality();
    pRow[bipEmpfaengerName] = other ? other->GetName() : QString();
    pRow[bipBLZUnknown] = qint64(!other || other->GetBankName().isEmpty());
    pRow[bipAbbuchungsauftrag] = qint64(ownDebitType == 1);
    pRow[bipVorlage] = qint64(kind == bkBookingAndTemplate || kind == bkTemplate);
    pRow[bipOffen] = qint64(kind == bkBooking || kind == bkBookingAndTemplate);
    pRow[bipLastschrift] = qint64(type == btDebit ? 1 : 0);

    const auto mandate = pBooking.GetMandate();
    if (type == btDebit && mandate)
    {
        pRow[bipSEPAMandateDate] = DayText(StoredDay(mandate->GetGrantDate()), 2);
        pRow[bipSEPAMandateReference] = mandate->GetReference();
    }
    else
    {
        pRow[bipSEPAMandateDate] = DayText(StoredDay(0), 2);
        pRow[bipSEPAMandateReference] = QString();
    }

    if (other && pConvertToIBAN &&
        (other->GetIsValidSEPA() || !other->GetIsValidDTA()))
    {
        pRow[bipEmpfaengerBLZ] = other->GetBIC();
        pRow[bipEmpfaengerKtoNr] = other->GetIBAN();
    }
    else
    {
        pRow[bipEmpfaengerBLZ] = other ? other->GetBLZ() : QString();
        pRow[bipEmpfaengerKtoNr] = other ? other->GetKTO() : QString();
    }

    // A SEPA account's booking keeps what its SEPA text kept: where the DTA lines had to drop
    // signs of the SEPA set (parentheses, "?", ":") or could not spell one ("§" as "Par."), the
    // stored lines are the SEPA text's, in the capitals the DTA lines have. Lines that only keep
    // umlauts the SEPA text spells out stay as they are.
    QStringList sepaLines;
    // A text the SEPA purpose had to cut keeps its lines: they hold more than the cut text.
    if (pConvertToIBAN && !pBooking.GetPurposeSEPA().isEmpty() &&
        !pBooking.GetErrors().Contains(dePurposeSEPAAltered))
    {
        const QString given = pBooking.GetPurposeSEPA();
        const QString lines = pBooking.GetPurposeDTA().join(u' ');
        // Most lines say what the SEPA text says, mostly in ASCII, which is compared as it
        // stands; only the others are normalised to compare.
        const QString sepa = SaysSameInCapitals(lines, given) ? QString() : given.toUpper();
        const QString said = sepa.simplified();
        if (!sepa.isEmpty() && lines.simplified() != said &&
            TBaseData::NormalizedText(lines, int(sepa.size()) * 4).toUpper().simplified() != said)
        {
            sepaLines = TPurposeLines::Split(sepa);
            while (!sepaLines.isEmpty() && sepaLines.last().isEmpty())
                sepaLines.removeLast();
        }
    }
    const QStringList& purpose = sepaLines.isEmpty() ? pBooking.GetPurposeDTA() : sepaLines;
    pRow.PurposeLines = int(std::min<qsizetype>(purpose.size(), cMaxPurposeLines));
    // Read in place: a copy of each line would count on its count.
    const QString none;
    for (int line = 0; line < cMaxPurposeLines; ++line)
        pRow[TBookingInsertPlace(bipVwz1 + line)] = line < purpose.size() ? purpose.at(line) : none;
    pRow[bipZahlungsschluessel] = DTAKeyForBookingType(type, ownDebitType, pToday.year());
}

void TStorageDB::MakeTemplateRow(TBookingRow& pRow)
{
    pRow.StartsBooking = false;
    pRow[bipAusfuehrungsart] = TemplateModality();
    pRow[bipVorlage] = qint64(true);
    pRow[bipOffen] = qint64(false);
}

void TStorageDB::BindBookingRow(const TBookingRow& pRow, int pIndex, TQuorSqlQuery& pQuery,
                                int pPurposeColumns, TBoundRow* pBound)
{
    // The purpose lines the statement does not name are left out of its places.
    const std::size_t leftOut = std::size_t(cMaxPurposeLines - pPurposeColumns);
    const std::size_t firstLeftOut = std::size_t(bipVwz1 + pPurposeColumns);
    const int first = pIndex * int(pRow.Values.size() - leftOut);
    std::string scratch;
    for (std::size_t place = 0; place < pRow.Values.size(); ++place)
    {
        if (place >= firstLeftOut && place < firstLeftOut + leftOut)
            continue;
        const int statementPlace = first + int(place >= firstLeftOut ? place - leftOut : place);
        const TBookingRow::TValue& value = pRow.Values[place];
        if (!pBound)
        {
            if (value.Kind == TBookingRow::TValue::bvInteger)
            {
                pQuery.BindDirect(statementPlace, value.Integer);
                continue;
            }
            scratch.assign(pRow.Text(place));
            pQuery.BindDirectBytes(statementPlace, value.Null ? nullptr : &scratch);
            continue;
        }
        // Most values of an import are the same as the row before (the account, the days, the
        // empty purpose lines), which stay bound.
        TBoundRow::TValue& bound = pBound->Values[place];
        if (bound.Holds(pRow, place))
            continue;
        bound.Kind = TBookingRow::TValue::bvUnknown;
        if (value.Kind == TBookingRow::TValue::bvInteger)
        {
            pQuery.BindDirect(statementPlace, value.Integer);
            bound.Integer = value.Integer;
        }
        else
        {
            // The statement reads the bound row's bytes, which stay until the place is bound
            // again: the queued row is made anew meanwhile.
            bound.Utf8.assign(pRow.Text(place));
            bound.Null = value.Null;
            pQuery.BindDirectKept(statementPlace, bound.Null ? nullptr : &bound.Utf8);
        }
        bound.Kind = value.Kind;
    }
}

void TStorageDB::InsertBookingRow(const TBookingRow& pRow)
{
    // The statement's text is made only for its preparation: it costs about as much as a row.
    if (!fInsertBookingQuery)
        PreparedQuery(fInsertBookingQuery, BookingInsertStatement(1, cMaxPurposeLines));
    TQuorSqlQuery& query = *fInsertBookingQuery;
    if (!AccountKeyHolds(pRow))
        throw EDatabaseError(QStringLiteral("TQuorSqlQuery.Exec"), query.Statement(),
                             ForeignKeyRefusal());
    BindBookingRow(pRow, 0, query, cMaxPurposeLines);
    query.ExecDirect();
}

void TStorageDB::InsertBooking(const std::shared_ptr<IBookingData>& pBooking)
{
    if (!pBooking)
        throw EArgumentNilException(QStringLiteral("pBooking"));
    FlushQueuedBookings();
    TBookingRow row;
    FillBookingRow(*pBooking, row);
    InsertBookingRow(row);
    if (pBooking->GetBookingKind() == bkBookingAndTemplate)
    {
        MakeTemplateRow(row);
        InsertBookingRow(row);
    }
}

QDate TStorageDB::UnreadExecutionDay()
{
    return {1800, 1, 1};
}

TBookingRowAhead::TBookingRowAhead() = default;
TBookingRowAhead::~TBookingRowAhead() = default;
TBookingRowAhead::TBookingRowAhead(TBookingRowAhead&& pOther) noexcept = default;
TBookingRowAhead& TBookingRowAhead::operator=(TBookingRowAhead&& pOther) noexcept = default;

void TStorageDB::TakeRowAhead(const IBookingData& pBooking, const QString& pAccountID,
                              bool pConvertToIBAN, TBookingRowAhead& pAhead)
{
    if (!pAhead.fRow)
        pAhead.fRow = std::make_unique<TBookingRow>();
    pAhead.Clear();
    pAhead.fToday = Today();
    FillBookingRow(pBooking, pAccountID, pConvertToIBAN, pAhead.fToday, *pAhead.fRow);
    pAhead.fBooking = &pBooking;
    pAhead.fMade = true;
    // The row's own copy, made only when the account changes: a copy that shares the caller's
    // text would count on its count for every row, on this thread and the storing one.
    if (pAhead.fAccountID != pAccountID)
        pAhead.fAccountID = QString(pAccountID.constData(), pAccountID.size());
    pAhead.fConvertToIBAN = pConvertToIBAN;
}

bool TStorageDB::RowAheadHolds(const TBookingRowAhead& pAhead)
{
    if (!pAhead.fMade)
        return false;
    const auto options = TStorageOptions::Get();
    return pAhead.fToday == Today() &&
           pAhead.fConvertToIBAN == options->GetCurrentConvertToIBAN() &&
           pAhead.fAccountID == options->GetKontoAktuell();
}

void TStorageDB::MakeRoomFor(bool pAsTemplate)
{
    // The rows' places are kept from one statement to the next: overwriting a value costs less
    // than making and freeing a row for every booking.
    if (fQueuedBookings.empty())
        for (int i = 0; i < cQueuedRowsPerStatement; ++i)
            fQueuedBookings.push_back(std::make_unique<TBookingRow>());
    // Both rows of a booking that is also a template go in one statement.
    if (fQueuedCount + (pAsTemplate ? 2 : 1) > cQueuedRowsPerStatement)
        StoreQueuedBookings();
}

void TStorageDB::Queued(int pPlace, bool pAsTemplate)
{
    ++fQueuedCount;
    if (pAsTemplate)
    {
        TBookingRow& second = *fQueuedBookings[std::size_t(fQueuedCount)];
        second = *fQueuedBookings[std::size_t(pPlace)];
        MakeTemplateRow(second);
        ++fQueuedCount;
    }
    if (fQueuedCount == cQueuedRowsPerStatement)
        StoreQueuedBookings();
}

void TStorageDB::QueueBooking(const std::shared_ptr<IBookingData>& pBooking, bool pDateUnread,
                              TBookingRowAhead* pAhead)
{
    if (!pBooking)
        throw EArgumentNilException(QStringLiteral("pBooking"));
    const bool asTemplate = pBooking->GetBookingKind() == bkBookingAndTemplate;
    MakeRoomFor(asTemplate);
    // The row made ahead is the one made here when the account and the day are the same. Reading
    // them may run a statement of this class, which stores the rows queued before.
    const bool madeAhead = pAhead && pAhead->IsMadeOf(*pBooking) && RowAheadHolds(*pAhead);
    int place = fQueuedCount;
    if (madeAhead)
        std::swap(fQueuedBookings[std::size_t(place)], pAhead->fRow);
    else
        FillBookingRow(*pBooking, *fQueuedBookings[std::size_t(place)]);
    if (pAhead)
        pAhead->Clear();
    if (pDateUnread)
        (*fQueuedBookings[std::size_t(place)])[bipDatum] =
            UnreadExecutionDay().toString(QStringLiteral("yyyy-MM-dd"));
    // Reading the booking's values may have run a statement of this class, which stored the
    // rows queued before: the row moves up to the first free place.
    if (place != fQueuedCount)
    {
        std::swap(fQueuedBookings[std::size_t(place)], fQueuedBookings[std::size_t(fQueuedCount)]);
        place = fQueuedCount;
    }
    Queued(place, asTemplate);
}

void TStorageDB::QueueRowAhead(TBookingRowAhead& pAhead, bool pAsTemplate)
{
    MakeRoomFor(pAsTemplate);
    // Asked before the place is taken: reading the settings may store the rows queued before.
    if (!RowAheadHolds(pAhead))
        throw EInvalidOpException(
            QStringLiteral("TStorageDB.QueueRowAhead: the row was made for another day, account "
                           "or setting, and its booking is gone"));
    const int place = fQueuedCount;
    std::swap(fQueuedBookings[std::size_t(place)], pAhead.fRow);
    pAhead.Clear();
    Queued(place, pAsTemplate);
}

void TStorageDB::FlushQueuedBookings()
{
    if (fQueuedCount > 0)
        StoreQueuedBookings();
}

void TStorageDB::DiscardQueuedBookings()
{
    fQueuedCount = 0;
    fRefusedQueuedBooking = -1;
}

int TStorageDB::QueuedBookingCount() const
{
    return int(std::count_if(fQueuedBookings.cbegin(), fQueuedBookings.cbegin() + fQueuedCount,
                             [](const auto& pRow) { return pRow->StartsBooking; }));
}

void TStorageDB::StoreQueuedBookings()
{
    fRefusedQueuedBooking = -1;
    // Taken on every way out: a row that failed is not tried again by the next statement.
    const int count = std::exchange(fQueuedCount, 0);
    const auto rows = fQueuedBookings.cbegin();
    // The booking of the row at pPlace, counted from 0 as RefusedQueuedBooking counts.
    const auto bookingAt = [rows](int pPlace) {
        return int(std::count_if(rows, rows + pPlace + 1,
                                 [](const auto& pRow) { return pRow->StartsBooking; })) -
               1;
    };
    // The rows the file holds already, from the first.
    int stored = 0;
    // A row whose account key fails is stored on its own, which refuses it.
    if (count == cQueuedRowsPerStatement &&
        std::all_of(rows, rows + count,
                    [this](const auto& pRow) { return AccountKeyHolds(*pRow); }))
    {
        int lines = 0;
        for (int i = 0; i < count; ++i)
            lines = std::max(lines, fQueuedBookings[std::size_t(i)]->PurposeLines);
        std::size_t choice = 0;
        while (cPurposeColumnChoices.at(choice) < lines)
            ++choice;
        const int purposeColumns = cPurposeColumnChoices.at(choice);
        if (fInsertBookingsQueries.empty())
            fInsertBookingsQueries.resize(cPurposeColumnChoices.size());
        TBookingsStatement& statement = fInsertBookingsQueries[choice];
        if (!statement.Query)
        {
            PreparedQuery(statement.Query,
                          BookingInsertStatement(cQueuedRowsPerStatement, purposeColumns));
            statement.Bound.assign(std::size_t(cQueuedRowsPerStatement), TBoundRow());
        }
        TQuorSqlQuery& query = *statement.Query;
        for (int i = 0; i < cQueuedRowsPerStatement; ++i)
            BindBookingRow(*fQueuedBookings[std::size_t(i)], i, query, purposeColumns,
                           &statement.Bound[std::size_t(i)]);
        bool refused = false;
        try
        {
            query.ExecDirect();
        }
        catch (const EDatabaseError&)
        {
            sqlite3_stmt* const handle = query.SqliteStatement();
            if (!handle)
                throw;
            sqlite3* const database = sqlite3_db_handle(handle);
            // A transaction SQLite rolled back (a full disk) leaves nothing to go on with.
            if (sqlite3_get_autocommit(database) != 0)
                throw;
            // A row that a constraint refuses ends the statement and keeps the rows before it,
            // which SQLite counts; a statement that SQLite undoes (a refusal its copies of the
            // pages undo, a database held by another program) keeps none and counts none. The rows
            // after those kept are stored one by one, while the transaction lasts, so that the
            // error is the one of the row that causes it. Any other failure may end the statement
            // with rows kept that SQLite does not count: nothing is tried again.
            stored = sqlite3_changes(database);
            const int code = sqlite3_extended_errcode(database) & 0xff;
            if (code != SQLITE_CONSTRAINT && code != SQLITE_BUSY && code != SQLITE_LOCKED)
            {
                fRefusedQueuedBooking = bookingAt(std::min(stored, count - 1));
                throw;
            }
            refused = true;
        }
        if (!refused)
        {
            // Every row is stored or the statement fails: none is left out without a word.
            const int inserted = query.NumRowsAffected();
            if (inserted == count)
                return;
            throw EDatabaseError(QStringLiteral("TStorageDB.StoreQueuedBookings"),
                                 query.Statement(),
                                 QStringLiteral("%1 of %2 rows stored").arg(inserted).arg(count));
        }
    }
    for (int i = stored; i < count; ++i)
    {
        const TBookingRow& row = *fQueuedBookings[std::size_t(i)];
        try
        {
            InsertBookingRow(row);
        }
        catch (const EDatabaseError&)
        {
            fRefusedQueuedBooking = bookingAt(i);
            throw;
        }
    }
}

// --- the bookings' account key ---

namespace
{
// The statement that finds an account by name, comparing as the key does: by the unique index of
// the name, in its collation.
QString AccountExistsStatement()
{
    return QStringLiteral("SELECT 1 FROM Kontos WHERE Konto = ?");
}
} // namespace

TStorageDB::TAccountKeyCheck::TAccountKeyCheck()
{
    TStorageDB& storage = *GetInstance();
    const QSqlDatabase connection = storage.Connection();
    const QString state = QStringLiteral("PRAGMA foreign_keys");
    if (TQuorSqlQuery::SelectValue(connection, state).toInt() == 0)
        return;
    // Set only outside a transaction; inside one SQLite keeps checking.
    TQuorSqlQuery::Execute(connection, QStringLiteral("PRAGMA foreign_keys = OFF"));
    if (TQuorSqlQuery::SelectValue(connection, state).toInt() != 0)
        return;
    fOwnCheck = true;
    storage.fCheckingAccountKeys = true;
    try
    {
        TQuorSqlQuery accounts(connection, QStringLiteral("SELECT Konto FROM Kontos"));
        accounts.Exec();
        while (accounts.Next())
            storage.fAccountsAtStart << accounts.Value(0).toString();
        accounts.Finish();
    }
    catch (...)
    {
        End();
        throw;
    }
}

TStorageDB::TAccountKeyCheck::~TAccountKeyCheck()
{
    End();
}

void TStorageDB::TAccountKeyCheck::End()
{
    if (!std::exchange(fOwnCheck, false))
        return;
    TStorageDB& storage = *GetInstance();
    storage.fCheckingAccountKeys = false;
    storage.fAccountsAtStart.clear();
    storage.fAccountsNamed.clear();
    try
    {
        TQuorSqlQuery::Execute(storage.Connection(), QStringLiteral("PRAGMA foreign_keys = ON"));
        if (TQuorSqlQuery::SelectValue(storage.Connection(), QStringLiteral("PRAGMA foreign_keys"))
                .toInt() == 0)
            TMessageManager::Write(QStringLiteral("TStorageDB.TAccountKeyCheck: a transaction is "
                                                  "still open, foreign keys stay unchecked"),
                                   mlError);
    }
    catch (const std::exception& e)
    {
        TMessageManager::Write(QStringLiteral("TStorageDB.TAccountKeyCheck: foreign_keys"), e);
    }
}

void TStorageDB::TAccountKeyCheck::Verify()
{
    if (!fOwnCheck)
        return;
    TStorageDB& storage = *GetInstance();
    storage.FlushQueuedBookings();
    for (const QStringList* accounts : {&storage.fAccountsAtStart, &storage.fAccountsNamed})
        for (const QString& account : *accounts)
            // A row without an account needs none.
            if (!account.isNull() && !storage.AccountExists(account))
                throw EDatabaseError(QStringLiteral("TStorageDB.TAccountKeyCheck"),
                                     AccountExistsStatement(), ForeignKeyRefusal());
}

bool TStorageDB::AccountKeyHolds(const TBookingRow& pRow)
{
    if (!fCheckingAccountKeys)
        return true;
    const TBookingRow::TValue& value = pRow.Values[bipKontoID];
    // A row without an account passes the key.
    if (value.Kind == TBookingRow::TValue::bvText && value.Null)
        return true;
    // Compared in place: every stored row comes here, and mostly names an account named before.
    QString number;
    QAnyStringView account;
    if (value.Kind == TBookingRow::TValue::bvInteger)
        account = number = QString::number(value.Integer);
    else
    {
        const std::string_view bytes = pRow.Text(bipKontoID);
        account = QUtf8StringView(bytes.data(), qsizetype(bytes.size()));
    }
    for (const QString& named : fAccountsNamed)
        if (QAnyStringView::equal(named, account))
            return true;
    const QString text = account.toString();
    if (!AccountExists(text))
        return false;
    fAccountsNamed << text;
    return true;
}

bool TStorageDB::AccountExists(const QString& pAccount)
{
    TQuorSqlQuery& query = PreparedQuery(fAccountExistsQuery, AccountExistsStatement());
    query.BindDirect(0, pAccount);
    const bool found = query.StepDirect();
    if (found)
        query.FinishDirect();
    return found;
}

void TStorageDB::DeleteBookings(const QString& pDBIDs)
{
    // The ids travel as one bound list, so no text of the caller becomes part of the statement.
    QStringList ids;
    for (const QString& entry : pDBIDs.split(u',', Qt::SkipEmptyParts))
    {
        bool ok = false;
        const qint64 id = entry.trimmed().toLongLong(&ok);
        if (!ok)
            throw EInvalidArgumentValue(QStringLiteral("pDBIDs"), pDBIDs,
                                        QStringLiteral("not a list of booking ids"));
        ids.append(QString::number(id));
    }
    if (ids.isEmpty())
        return;
    TQuorSqlQuery& query = Query(
        fDeleteBookingsQuery,
        QStringLiteral("DELETE FROM Buchungen WHERE ID IN (SELECT value FROM json_each(:ID))"));
    query.Bind(QStringLiteral(":ID"), u'[' + ids.join(u',') + u']');
    query.Exec();
}

int TStorageDB::NumberOfOpenDebits(const QString& pAccountID)
{
    TQuorSqlQuery& query = Query(fNumberOfOpenDebitsQuery,
                                 QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = "
                                                ":Offen AND Lastschrift = :Lastschrift AND "
                                                "KontoID = :KontoID"));
    query.Bind({{QStringLiteral(":Offen"), true},
                {QStringLiteral(":Lastschrift"), 1},
                {QStringLiteral(":KontoID"), pAccountID}});
    query.Exec();
    const int count = query.Next() ? query.Value(0).toInt() : 0;
    query.Finish();
    return count;
}

int TStorageDB::NumberOfBookingsPerMandate(const QString& pMandateReference)
{
    TQuorSqlQuery& query = Query(
        fNumberOfBookingsPerMandateQuery,
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Buchungen WHERE (Offen = :Offen OR "
                       "Ausfuehrungsart <> :Ausfuehrungsart) AND KontoID = :KontoID AND "
                       "SEPAMandateReference = :SEPAMandateReference LIMIT 2)"));
    query.Bind({{QStringLiteral(":Offen"), true},
                {QStringLiteral(":Ausfuehrungsart"), TemplateModality()},
                {QStringLiteral(":KontoID"), TStorageOptions::Get()->GetKontoAktuell()},
                {QStringLiteral(":SEPAMandateReference"), pMandateReference}});
    query.Exec();
    const int count = query.Next() ? query.Value(0).toInt() : 0;
    query.Finish();
    return count;
}

// --- mandates ---

void TStorageDB::SetValuesForMandateQuery(const std::shared_ptr<IMandateData>& pMandate,
                                          TQuorSqlQuery& pQuery)
{
    pQuery.BindDirect(0, pMandate->GetCreditorID());
    pQuery.BindDirect(1, DateValue(pMandate->GetExpiryDate()));
    pQuery.BindDirect(2, DateValue(pMandate->GetFirstDate()));
    pQuery.BindDirect(3, DateValue(pMandate->GetGrantDate()));
    pQuery.BindDirect(4, pMandate->GetDebitorIBAN());
    pQuery.BindDirect(5, pMandate->GetReference());
    pQuery.BindDirect(6, QVariant(pMandate->GetIsMulti()));
}

bool TStorageDB::TryFindMandate(const QString& pIBAN, QStringList& pMandateReferencesList)
{
    pMandateReferencesList.clear();
    TQuorSqlQuery& query = MandateQuery(
        fTryFindMandateQuery,
        QStringLiteral("SELECT mandate_ref FROM Mandates WHERE creditor_id = :creditor_id "
                       "AND iban = :iban ORDER BY iban ASC"));
    query.Bind({{QStringLiteral(":creditor_id"), TStorageOptions::Get()->GetCurrentCreditorID()},
                {QStringLiteral(":iban"), pIBAN}});
    query.Exec();
    while (query.Next())
        pMandateReferencesList.append(query.Value(0).toString());
    query.Finish();
    return !pMandateReferencesList.isEmpty();
}

std::shared_ptr<IMandateData> TStorageDB::GetMandateByRef(const QString& pMandateRef)
{
    // An import asks once or twice for every debit's reference, so the lookup runs on the
    // driver's own statement: the driver's work per run (the columns' fields and types made
    // anew, the values bound by name) took three times as long as SQLite's.
    TQuorSqlQuery& query =
        MandateQuery(fGetMandateByRefQuery,
                     QStringLiteral("SELECT creditor_id, iban, mandate_ref, multi, grant_date, "
                                    "frst_date, expiry_date FROM Mandates WHERE creditor_id = ? "
                                    "AND mandate_ref = ? ORDER BY iban ASC"));
    query.BindDirect(0, TStorageOptions::Get()->GetCurrentCreditorID());
    query.BindDirect(1, pMandateRef);
    std::shared_ptr<IMandateData> mandate;
    if (query.StepDirect())
    {
        mandate = std::make_shared<TStoredMandate>(
            query.DirectValue(0), query.DirectValue(1), query.DirectValue(2), query.DirectValue(3),
            query.DirectValue(4), query.DirectValue(5), query.DirectValue(6));
        if (query.StepDirect())
        {
            query.FinishDirect();
            TMessageManager::Write(
                QStringLiteral("Duplicate mandate references found: ") + pMandateRef, mlDebug);
        }
    }
    return mandate;
}

QList<std::shared_ptr<IMandateData>> TStorageDB::SelectMandates(qsizetype pAtMost)
{
    TQuorSqlQuery& count = MandateQuery(
        fCountMandatesQuery,
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Mandates WHERE creditor_id = "
                       ":creditor_id LIMIT :limit)"));
    count.Bind({{QStringLiteral(":creditor_id"), TStorageOptions::Get()->GetCurrentCreditorID()},
                {QStringLiteral(":limit"), pAtMost + 1}});
    count.Exec();
    const qsizetype stored = count.Next() ? count.Value(0).toLongLong() : 0;
    count.Finish();
    QList<std::shared_ptr<IMandateData>> mandates;
    if (stored > pAtMost)
        return mandates;
    TQuorSqlQuery& query = MandateQuery(fSelectMandatesQuery,
                                        QStringLiteral("SELECT * FROM Mandates WHERE creditor_id = "
                                                       ":creditor_id ORDER BY iban ASC, id ASC"));
    query.Bind(QStringLiteral(":creditor_id"), TStorageOptions::Get()->GetCurrentCreditorID());
    query.Exec();
    mandates.reserve(stored);
    if (query.Next())
    {
        const TMandateColumns columns(query);
        do
            mandates.append(std::make_shared<TStoredMandate>(query, columns));
        while (query.Next());
    }
    query.Finish();
    return mandates;
}

std::shared_ptr<IMandateData>
TStorageDB::StoredMandate(const QVariant& pCreditorID, const QVariant& pIBAN,
                          const QVariant& pReference, const QVariant& pMulti,
                          const QVariant& pGrantDate, const QVariant& pFirstDate,
                          const QVariant& pExpiryDate)
{
    return std::make_shared<TStoredMandate>(pCreditorID, pIBAN, pReference, pMulti, pGrantDate,
                                            pFirstDate, pExpiryDate);
}

int TStorageDB::GetMandateIDForReference(const QString& pReference)
{
    TQuorSqlQuery& query = MandateQuery(
        fGetMandateIDForReferenceQuery,
        QStringLiteral("SELECT id, mandate_ref FROM Mandates WHERE creditor_id = :creditor_id AND "
                       "mandate_ref = :mandate_ref ORDER BY id ASC"));
    query.Bind({{QStringLiteral(":creditor_id"), TStorageOptions::Get()->GetCurrentCreditorID()},
                {QStringLiteral(":mandate_ref"), pReference}});
    query.Exec();
    int id = -1;
    if (query.Next())
    {
        id = query.Value(0).toInt();
        if (query.Next())
            TMessageManager::Write(
                QStringLiteral("Duplicate mandate references found: ") + pReference, mlDebug);
    }
    query.Finish();
    return id;
}

void TStorageDB::DeleteMandate(const QString& pReference)
{
    const int id = GetMandateIDForReference(pReference);
    if (id == -1)
        return;
    TQuorSqlQuery& query =
        MandateQuery(fDeleteMandateQuery, QStringLiteral("DELETE FROM Mandates WHERE id = :id"));
    query.Bind(QStringLiteral(":id"), id);
    query.Exec();
}

bool TStorageDB::InsertMandate(const std::shared_ptr<IMandateData>& pMandate)
{
    if (!pMandate)
        throw EArgumentNilException(QStringLiteral("pMandate"));
    try
    {
        TQuorSqlQuery& query = MandateQuery(
            fInsertMandateQuery,
            QStringLiteral("INSERT INTO Mandates(creditor_id, expiry_date, frst_date, grant_date, "
                           "iban, mandate_ref, multi) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        SetValuesForMandateQuery(pMandate, query);
        query.ExecDirect();
        return true;
    }
    catch (const EDatabaseError& e)
    {
        TMessageManager::Write(QStringLiteral("EDatabaseError in InsertMandate: ") + e.Message(),
                               mlDebug);
        return false;
    }
}

void TStorageDB::UpdateMandate(const std::shared_ptr<IMandateData>& pMandate)
{
    if (!pMandate)
        throw EArgumentNilException(QStringLiteral("pMandate"));
    const int id = GetMandateIDForReference(pMandate->GetReference());
    if (id == -1)
        return;
    int updated = 0;
    try
    {
        TQuorSqlQuery& query = MandateQuery(
            fUpdateMandateQuery,
            QStringLiteral("UPDATE Mandates SET creditor_id = ?, expiry_date = ?, frst_date = ?, "
                           "grant_date = ?, iban = ?, mandate_ref = ?, multi = ? WHERE id = ?"));
        SetValuesForMandateQuery(pMandate, query);
        query.BindDirect(7, qint64(id));
        query.ExecDirect();
        updated = query.NumRowsAffected();
    }
    catch (const EDatabaseError& e)
    {
        throw EMultiUserDatabaseException(e.Message(), 0, QStringLiteral("Error updating mandate"));
    }
    // Another program deleted the row between the lookup and the update.
    if (updated == 0)
        throw EMultiUserDatabaseException(
            QStringLiteral("Dieser Datensatz wurde bereits durch einen anderen Benutzer gelöscht."),
            cRowDeletedErrorCode, QStringLiteral("Exception updating mandate"));
}

// --- import settings ---

void TStorageDB::InsertOrUpdateImportSettings(const QString& pXML, TFileType pFileType,
                                              const QString& pFilePathOrDBConnection)
{
    InsertOrUpdateImportSettingsOn(Connection(), pXML, pFileType, pFilePathOrDBConnection);
}

void TStorageDB::InsertOrUpdateImportSettingsOn(const QSqlDatabase& pDatabase, const QString& pXML,
                                                TFileType pFileType,
                                                const QString& pFilePathOrDBConnection)
{
    if (pXML.size() < cMinImportSettingsLength)
        return;
    // The stored text is searched for the element exactly as written, with neither wildcards nor
    // letter case: a path with "_" or "%" in it, or one differing only in case, must never
    // replace the settings of another file.
    if (!pFilePathOrDBConnection.isEmpty())
    {
        const QString element = Element(pFileType == ftDBConnection ? QStringLiteral("DBConnection")
                                                                    : QStringLiteral("FilePath"),
                                        pFilePathOrDBConnection);
        TQuorSqlQuery remove(pDatabase);
        remove.Prepare(QStringLiteral("DELETE FROM Imports WHERE instr(Settings, :Settings) > 0"));
        remove.Bind(QStringLiteral(":Settings"), element);
        remove.Exec();
    }
    TQuorSqlQuery insert(pDatabase);
    insert.Prepare(QStringLiteral("INSERT INTO Imports(Settings) VALUES (:Settings)"));
    insert.Bind(QStringLiteral(":Settings"), pXML);
    insert.Exec();
}

QStringList TStorageDB::SelectImportSettings(TQuorSqlQuery& pQuery)
{
    pQuery.Exec();
    QStringList settings;
    while (pQuery.Next())
        settings.append(pQuery.Value(QStringLiteral("Settings")).toString());
    pQuery.Finish();
    return settings;
}

QString
TStorageDB::GetImportSettingsForFilePathOrDBConnection(const QString& pFilePathOrDBConnection)
{
    TQuorSqlQuery& query =
        Query(fGetImportSettingsForFilePathOrDBConnectionQuery,
              QStringLiteral("SELECT ID, Settings FROM Imports WHERE instr(Settings, :FilePath) > "
                             "0 OR instr(Settings, :DBConnection) > 0 ORDER BY ID DESC LIMIT 1"));
    query.Bind({{QStringLiteral(":FilePath"),
                 Element(QStringLiteral("FilePath"), pFilePathOrDBConnection)},
                {QStringLiteral(":DBConnection"),
                 Element(QStringLiteral("DBConnection"), pFilePathOrDBConnection)}});
    return SelectImportSettings(query).value(0);
}

QString TStorageDB::GetLatestImportSettings()
{
    return SelectImportSettings(
               Query(fGetLatestImportSettingsQuery,
                     QStringLiteral("SELECT ID, Settings FROM Imports ORDER BY ID DESC LIMIT 1")))
        .value(0);
}

QString TStorageDB::GetLatestImportSettingsForFileType(TFileType pFileType)
{
    TQuorSqlQuery& query = Query(fGetLatestImportSettingsForFileTypeQuery,
                                 QStringLiteral("SELECT ID, Settings FROM Imports WHERE "
                                                "instr(Settings, :Settings) > 0 ORDER BY ID DESC "
                                                "LIMIT 1"));
    query.Bind(QStringLiteral(":Settings"),
               Element(QStringLiteral("FileType"), QString::number(int(pFileType))));
    return SelectImportSettings(query).value(0);
}

QStringList TStorageDB::GetTOP10LatestImportSettings()
{
    return SelectImportSettings(
        Query(fGetTOP10LatestImportSettingsQuery,
              QStringLiteral("SELECT ID, Settings FROM Imports ORDER BY ID DESC LIMIT 10")));
}

QStringList TStorageDB::GetTOP10LatestImportSettingsForFileType(TFileType pFileType)
{
    TQuorSqlQuery& query = Query(fGetTOP10LatestImportSettingsForFileTypeQuery,
                                 QStringLiteral("SELECT ID, Settings FROM Imports WHERE "
                                                "instr(Settings, :Settings) > 0 ORDER BY ID DESC "
                                                "LIMIT 10"));
    query.Bind(QStringLiteral(":Settings"),
               Element(QStringLiteral("FileType"), QString::number(int(pFileType))));
    return SelectImportSettings(query);
}
