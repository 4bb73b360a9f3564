#include "payments/storage/TStorageDB.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "payments/records/IAccountData.h"
#include "payments/records/IBookingData.h"
#include "payments/records/ICreditorAccountData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TMandateData.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageOptions.h"

#include <QDate>

namespace
{
constexpr int cMaxPurposeLines = 14;
constexpr int cMinImportSettingsLength = 100;
// The row to update was deleted meanwhile (the code the former database engine reported).
constexpr qint32 cRowDeletedErrorCode = qint32(0x80040E23);

std::unique_ptr<TStorageDB>& Instance()
{
    static std::unique_ptr<TStorageDB> instance;
    return instance;
}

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

TDateTime DateFromColumn(const QVariant& pValue)
{
    if (pValue.isNull())
        return NoDateTime;
    const QDate date = QDate::fromString(pValue.toString().left(10), Qt::ISODate);
    return date.isValid() ? QDateToDateTime(date) : NoDateTime;
}

// The mandate read from a row.
class TStoredMandate : public TMandateData
{
public:
    explicit TStoredMandate(const TQuorSqlQuery& pQuery)
    {
        fCreditorID = pQuery.Value(QStringLiteral("creditor_id")).toString();
        fDebitorIBAN = pQuery.Value(QStringLiteral("iban")).toString();
        fExpiryDate = DateFromColumn(pQuery.Value(QStringLiteral("expiry_date")));
        fFirstDate = DateFromColumn(pQuery.Value(QStringLiteral("frst_date")));
        fGrantDate = DateFromColumn(pQuery.Value(QStringLiteral("grant_date")));
        fReference = pQuery.Value(QStringLiteral("mandate_ref")).toString();
        // The type is not stored: a series mandate that was used has a first date after the
        // zero date, which a null column reads as too.
        if (!pQuery.Value(QStringLiteral("multi")).toBool())
            fMandateType = mtOneOff;
        else if (fFirstDate > 0)
            fMandateType = mtRecurrent;
        else
            fMandateType = mtFirst;
        ClearErrors();
    }
};

// The payment key of the booking's type.
QString PaymentKey(TBookingType pType, TDebitType pOwnDebitType)
{
    switch (pType)
    {
    case btTransfer:
        return QStringLiteral("51000");
    case btDebit:
        return pOwnDebitType == 1 || pOwnDebitType == 3 ? QStringLiteral("04000")
                                                        : QStringLiteral("05000");
    case btSalary:
        return QStringLiteral("53000");
    case btCapitalForming:
        return QStringLiteral("5400") + QString::number(QDate::currentDate().year() % 10);
    }
    return {};
}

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

TStorageDB* TStorageDB::GetInstance()
{
    if (!Instance())
        Instance() = std::make_unique<TStorageDB>();
    return Instance().get();
}

void TStorageDB::DestroyInstance()
{
    Instance().reset();
}

TStorageDB::TStorageDB()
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
    if (!pField)
        pField = std::make_unique<TQuorSqlQuery>(Connection(), pStatement);
    return *pField;
}

void TStorageDB::ReleaseQueries()
{
    for (auto* field :
         {&fDeleteBookingsQuery, &fDeleteImportSettingsQuery,
          &fGetImportSettingsForFilePathOrDBConnectionQuery, &fGetLatestImportSettingsQuery,
          &fGetTOP10LatestImportSettingsQuery, &fGetLatestImportSettingsForFileTypeQuery,
          &fGetTOP10LatestImportSettingsForFileTypeQuery, &fInsertBookingQuery,
          &fInsertImportSettingsQuery, &fTryFindMandateQuery, &fGetMandateByRefQuery,
          &fGetMandateIDForReferenceQuery, &fDeleteMandateQuery, &fInsertMandateQuery,
          &fUpdateMandateQuery, &fNumberOfBookingsPerMandateQuery, &fNumberOfOpenDebitsQuery})
        field->reset();
}

// --- bookings ---

void TStorageDB::SetValuesForBookingQuery(const std::shared_ptr<IBookingData>& pBooking,
                                          TQuorSqlQuery& pQuery)
{
    const auto options = TStorageOptions::Get();
    const auto own = pBooking->GetOwnAccount();
    const auto other = pBooking->GetOtherAccount();
    const TDebitType ownDebitType = own ? own->GetDebitType() : cNoDebitType;
    const TBookingKind kind = pBooking->GetBookingKind();
    const TBookingType type = pBooking->GetBookingType();

    pQuery.Bind(QStringLiteral(":KontoID"), options->GetKontoAktuell());
    pQuery.Bind(QStringLiteral(":Betrag"), pBooking->GetAmount().Raw());
    pQuery.Bind(QStringLiteral(":Erstelldatum"), QDate::currentDate());
    pQuery.Bind(QStringLiteral(":Datum"), DateValue(pBooking->GetExecutionDate()));
    pQuery.Bind(QStringLiteral(":EndToEndId"), pBooking->GetEndToEndId());
    pQuery.Bind(QStringLiteral(":Ausfuehrungsart"), pBooking->GetModality());
    pQuery.Bind(QStringLiteral(":EmpfaengerName"), other ? other->GetName() : QString());
    pQuery.Bind(QStringLiteral(":BLZUnknown"), !other || other->GetBankName().isEmpty());
    pQuery.Bind(QStringLiteral(":Abbuchungsauftrag"), ownDebitType == 1);
    pQuery.Bind(QStringLiteral(":Vorlage"), kind == bkBookingAndTemplate || kind == bkTemplate);
    pQuery.Bind(QStringLiteral(":Offen"), kind == bkBooking || kind == bkBookingAndTemplate);
    pQuery.Bind(QStringLiteral(":Lastschrift"), type == btDebit ? 1 : 0);

    const auto mandate = pBooking->GetMandate();
    if (type == btDebit && mandate)
    {
        pQuery.Bind(QStringLiteral(":SEPAMandateDate"), DateValue(mandate->GetGrantDate()));
        pQuery.Bind(QStringLiteral(":SEPAMandateReference"), mandate->GetReference());
    }
    else
    {
        pQuery.Bind(QStringLiteral(":SEPAMandateDate"), DateValue(0));
        pQuery.Bind(QStringLiteral(":SEPAMandateReference"), QString());
    }

    if (other && options->GetCurrentConvertToIBAN() &&
        (other->GetIsValidSEPA() || !other->GetIsValidDTA()))
    {
        pQuery.Bind(QStringLiteral(":EmpfaengerBLZ"), other->GetBIC());
        pQuery.Bind(QStringLiteral(":EmpfaengerKtoNr"), other->GetIBAN());
    }
    else
    {
        pQuery.Bind(QStringLiteral(":EmpfaengerBLZ"), other ? other->GetBLZ() : QString());
        pQuery.Bind(QStringLiteral(":EmpfaengerKtoNr"), other ? other->GetKTO() : QString());
    }

    const QStringList& purpose = pBooking->GetPurposeDTA();
    for (int line = 0; line < cMaxPurposeLines; ++line)
        pQuery.Bind(QStringLiteral(":Vwz%1").arg(line + 1),
                    line < purpose.size() ? purpose.at(line) : QString());
    pQuery.Bind(QStringLiteral(":Zahlungsschluessel"), PaymentKey(type, ownDebitType));
}

void TStorageDB::InsertBooking(const std::shared_ptr<IBookingData>& pBooking)
{
    if (!pBooking)
        throw EArgumentNilException(QStringLiteral("pBooking"));
    TQuorSqlQuery& query = Query(
        fInsertBookingQuery,
        QStringLiteral(
            "INSERT INTO Buchungen(KontoID, Betrag, BLZUnknown, Erstelldatum, Datum, Lastschrift, "
            "Abbuchungsauftrag, EndToEndId, Ausfuehrungsart, SEPAMandateDate, "
            "SEPAMandateReference, Vwz1, Vwz2, Vwz3, Vwz4, Vwz5, Vwz6, Vwz7, Vwz8, Vwz9, Vwz10, "
            "Vwz11, Vwz12, Vwz13, Vwz14, EmpfaengerBLZ, EmpfaengerKtoNr, EmpfaengerName, "
            "Vorlage, Zahlungsschluessel, Offen) VALUES (:KontoID, :Betrag, :BLZUnknown, "
            ":Erstelldatum, :Datum, :Lastschrift, :Abbuchungsauftrag, :EndToEndId, "
            ":Ausfuehrungsart, :SEPAMandateDate, :SEPAMandateReference, :Vwz1, :Vwz2, :Vwz3, "
            ":Vwz4, :Vwz5, :Vwz6, :Vwz7, :Vwz8, :Vwz9, :Vwz10, :Vwz11, :Vwz12, :Vwz13, :Vwz14, "
            ":EmpfaengerBLZ, :EmpfaengerKtoNr, :EmpfaengerName, :Vorlage, :Zahlungsschluessel, "
            ":Offen)"));
    SetValuesForBookingQuery(pBooking, query);
    query.Exec();
    if (pBooking->GetBookingKind() == bkBookingAndTemplate)
    {
        query.Bind(QStringLiteral(":Ausfuehrungsart"), TemplateModality());
        query.Bind(QStringLiteral(":Vorlage"), true);
        query.Bind(QStringLiteral(":Offen"), false);
        query.Exec();
    }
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
    pQuery.Bind({{QStringLiteral(":creditor_id"), pMandate->GetCreditorID()},
                 {QStringLiteral(":expiry_date"), DateValue(pMandate->GetExpiryDate())},
                 {QStringLiteral(":frst_date"), DateValue(pMandate->GetFirstDate())},
                 {QStringLiteral(":grant_date"), DateValue(pMandate->GetGrantDate())},
                 {QStringLiteral(":iban"), pMandate->GetDebitorIBAN()},
                 {QStringLiteral(":mandate_ref"), pMandate->GetReference()},
                 {QStringLiteral(":multi"), pMandate->GetIsMulti()}});
}

bool TStorageDB::TryFindMandate(const QString& pIBAN, QStringList& pMandateReferencesList)
{
    pMandateReferencesList.clear();
    TQuorSqlQuery& query =
        Query(fTryFindMandateQuery,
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
    TQuorSqlQuery& query = Query(
        fGetMandateByRefQuery,
        QStringLiteral("SELECT * FROM Mandates WHERE creditor_id = :creditor_id AND mandate_ref = "
                       ":mandate_ref ORDER BY iban ASC"));
    query.Bind({{QStringLiteral(":creditor_id"), TStorageOptions::Get()->GetCurrentCreditorID()},
                {QStringLiteral(":mandate_ref"), pMandateRef}});
    query.Exec();
    std::shared_ptr<IMandateData> mandate;
    if (query.Next())
    {
        mandate = std::make_shared<TStoredMandate>(query);
        if (query.Next())
            TMessageManager::Write(
                QStringLiteral("Duplicate mandate references found: ") + pMandateRef, mlDebug);
    }
    query.Finish();
    return mandate;
}

int TStorageDB::GetMandateIDForReference(const QString& pReference)
{
    TQuorSqlQuery& query = Query(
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
        Query(fDeleteMandateQuery, QStringLiteral("DELETE FROM Mandates WHERE id = :id"));
    query.Bind(QStringLiteral(":id"), id);
    query.Exec();
}

bool TStorageDB::InsertMandate(const std::shared_ptr<IMandateData>& pMandate)
{
    if (!pMandate)
        throw EArgumentNilException(QStringLiteral("pMandate"));
    try
    {
        TQuorSqlQuery& query = Query(
            fInsertMandateQuery,
            QStringLiteral("INSERT INTO Mandates(creditor_id, expiry_date, frst_date, grant_date, "
                           "iban, mandate_ref, multi) VALUES (:creditor_id, :expiry_date, "
                           ":frst_date, :grant_date, :iban, :mandate_ref, :multi)"));
        SetValuesForMandateQuery(pMandate, query);
        query.Exec();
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
        TQuorSqlQuery& query = Query(
            fUpdateMandateQuery,
            QStringLiteral("UPDATE Mandates SET creditor_id = :creditor_id, expiry_date = "
                           ":expiry_date, frst_date = :frst_date, grant_date = :grant_date, iban "
                           "= :iban, mandate_ref = :mandate_ref, multi = :multi WHERE id = :id"));
        SetValuesForMandateQuery(pMandate, query);
        query.Bind(QStringLiteral(":id"), id);
        query.Exec();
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
        TQuorSqlQuery& remove =
            Query(fDeleteImportSettingsQuery,
                  QStringLiteral("DELETE FROM Imports WHERE instr(Settings, :Settings) > 0"));
        remove.Bind(QStringLiteral(":Settings"), element);
        remove.Exec();
    }
    TQuorSqlQuery& insert =
        Query(fInsertImportSettingsQuery,
              QStringLiteral("INSERT INTO Imports(Settings) VALUES (:Settings)"));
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
