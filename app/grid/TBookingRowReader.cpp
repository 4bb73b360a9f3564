/*
 * Builds a booking from one row of a record set, reading each field by name so that a field the
 * set lacks reads as empty or zero. The payee's account comes from the recipient fields, read as
 * SEPA when the given account converts to IBAN. The type comes from the debit flag, with the
 * payment key refining transfers only. Amount, execution date, purpose lines and end-to-end ID go
 * into the booking. A mandate is looked up only for debits and only when asked, and the row's ID
 * becomes the booking's database ID.
 */
#include "app/grid/TBookingRowReader.h"

#include "core/rtl/DateTime.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageDB.h"

namespace
{
constexpr int cPurposeLines = 14;

// A subclass only to set fDBID, so the booking carries the ID of the row it came from.
class TRowBookingData : public TSmartBookingData
{
public:
    void SetDBID(int pDBID) { fDBID = pDBID; }
};

// One row of the set, read by field name; a field the set lacks reads as null.
class TRowValues
{
public:
    TRowValues(const TRecordSet& pDataSet, int pRecNo) : fDataSet(pDataSet), fRecNo(pRecNo) {}

    QVariant Value(const QString& pField) const
    {
        const int index = fDataSet.FieldIndex(pField);
        // A missing field gives a null value: Text then returns an empty string and toLongLong
        // returns 0.
        return index < 0 ? QVariant() : fDataSet.RowValue(fRecNo, index);
    }
    QString Text(const QString& pField) const
    {
        const QVariant value = Value(pField);
        return value.isNull() ? QString() : value.toString();
    }

private:
    const TRecordSet& fDataSet;
    int fRecNo;
};

// Trailing empty lines are no purpose; inner empty lines keep their place.
QStringList PurposeLines(const TRowValues& pRow)
{
    QStringList lines;
    for (int line = 1; line <= cPurposeLines; ++line)
        lines << pRow.Text(QStringLiteral("Vwz%1").arg(line));
    // The lines "A", "", "B" followed by eleven empty ones give "A", "", "B".
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

TBookingType BookingType(const TRowValues& pRow)
{
    // Only a debit flag of exactly 1 makes a debit; any other value, null included, goes on to the
    // payment key.
    if (pRow.Value(QStringLiteral("Lastschrift")).toLongLong() == 1)
        return btDebit;
    // A transfer row whose key the rules do not know stays a transfer: the key only refines the
    // kind of transfer, and an unknown one must not stop a whole grid from painting.
    try
    {
        const TBookingType type = TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(
            pRow.Text(QStringLiteral("Zahlungsschluessel")));
        // A key that names a debit on a row without the debit flag reads as a transfer, so the
        // flag alone decides debits.
        return type == btDebit ? btTransfer : type;
    }
    catch (const std::exception&)
    {
        return btTransfer;
    }
}

TDateTime ExecutionDate(const TRowValues& pRow)
{
    const QVariant value = pRow.Value(QStringLiteral("Datum"));
    QDate date;
    // The date may come typed or as text; from text only the first ten characters are parsed as an
    // ISO date, so a time after them is ignored. A null, empty or unparsable date gives 0.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        date = value.toDate();
    else if (!value.isNull())
        date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    return date.isValid() ? QDateToDateTime(date) : 0;
}
} // namespace

std::shared_ptr<IBookingData>
TBookingRowReader::GetBookingFromDataset(const TRecordSet& pDataSet,
                                         const std::shared_ptr<ISettingsAccountData>& pAccount,
                                         bool pSearchMandate)
{
    // Reads whatever record is current in the set.
    return GetBookingFromRow(pDataSet, pDataSet.RecNo(), pAccount, pSearchMandate);
}

std::shared_ptr<IBookingData>
TBookingRowReader::GetBookingFromRow(const TRecordSet& pDataSet, int pRecNo,
                                     const std::shared_ptr<ISettingsAccountData>& pAccount,
                                     bool pSearchMandate)
{
    const TRowValues row(pDataSet, pRecNo);
    // Without an account the recipient's data is read as non-SEPA.
    const bool sepa = pAccount && pAccount->GetConvertToIBAN();
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(row.Text(QStringLiteral("EmpfaengerKtoNr")),
                       row.Text(QStringLiteral("EmpfaengerBLZ")),
                       row.Text(QStringLiteral("EmpfaengerName")), sepa, false);

    const TBookingType type = BookingType(row);
    std::shared_ptr<IMandateData> mandate;
    const QString reference = row.Text(QStringLiteral("SEPAMandateReference"));
    // The mandate store is queried only when the caller asks, the row is a debit and it names a
    // reference, so rows read for other uses cost no lookup.
    if (pSearchMandate && type == btDebit && !reference.isEmpty())
        mandate = TStorageDB::GetInstance()->GetMandateByRef(reference);

    auto booking = std::make_shared<TRowBookingData>();
    booking->FillRawData(pAccount, other,
                         Currency::FromRaw(row.Value(QStringLiteral("Betrag")).toLongLong()),
                         ExecutionDate(row), PurposeLines(row), type, mandate,
                         row.Text(QStringLiteral("EndToEndId")), false, QString());
    const QVariant id = row.Value(QStringLiteral("ID"));
    // A row without an ID leaves the booking's database ID as the booking type sets it.
    if (!id.isNull())
        booking->SetDBID(id.toInt());
    return booking;
}
