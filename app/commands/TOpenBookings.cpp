/*
 * Reads the open bookings of one own account and one booking type from the Buchungen table and
 * turns each row into export records. Each row gives a counter-party account with a normalised
 * IBAN and BIC, and a booking with amount, purpose, date and end-to-end id; a debit also gets the
 * mandate looked up by its stored reference. Read fills fBookings and fFacts side by side, and
 * fFacts is keyed by booking id. FittingExecutionDate works only on fFacts, so it reflects the
 * last Read. FillMarkingSet is separate from both and opens its own record set by id.
 */
#include "app/commands/TOpenBookings.h"

#include "core/rtl/DateTime.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TAccountData.h"
#include "payments/records/TBookingData.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageDB.h"
#include "platform/bac/bankinfo/TIbanRules.h"

namespace
{
// Width of one stored purpose line. JoinPurpose treats a line of at least this many characters as
// cut mid-text and joins the next line to it without a blank.
constexpr int cPurposeLineWidth = 27;

// Counter-party built from one row. The IBAN is upper-cased with every blank removed, so "de12
// 3456" becomes "DE123456". The BIC is only trimmed and upper-cased.
class TRowAccount : public TAccountData
{
public:
    TRowAccount(const QString& pName, const QString& pIBAN, const QString& pBIC)
    {
        fName = pName;
        fIBAN = pIBAN.toUpper().remove(u' ');
        fBIC = pBIC.trimmed().toUpper();
        // The structural check (country, length, check digits) of the IBAN rules, without the
        // bank directory: the export needs no more, and it stays cheap for large runs.
        fIsValidSEPA = TIbanRules::IsValid(fIBAN);
    }
};

// Every field comes straight from the row except fPurposeSEPA, which JoinPurpose derives from the
// lines; the raw lines stay in fPurposeDTA.
class TRowBooking : public TBookingData
{
public:
    TRowBooking(int pId, bool pDebit, Currency pAmount, std::shared_ptr<IAccountData> pOther,
                std::shared_ptr<ICreditorAccountData> pOwn, std::shared_ptr<IMandateData> pMandate,
                const QStringList& pPurpose, TDateTime pDate, const QString& pEndToEndId)
    {
        fDBID = pId;
        fBookingType = pDebit ? btDebit : btTransfer;
        fAmount = pAmount;
        fOtherAccount = std::move(pOther);
        fOwnAccount = std::move(pOwn);
        fMandate = std::move(pMandate);
        fPurposeDTA = pPurpose;
        fPurposeSEPA = TOpenBookings::JoinPurpose(pPurpose);
        fExecutionDate = pDate;
        fEndToEndId = pEndToEndId;
    }
};

// The driver delivers the column as text. Only its first ten characters are parsed as an ISO date,
// so a trailing time part is ignored. A null value, or text that is not an ISO date, gives an
// invalid QDate.
QDate DateOfColumn(const QVariant& pValue)
{
    if (pValue.isNull())
        return {};
    return QDate::fromString(pValue.toString().left(10), Qt::ISODate);
}
} // namespace

TOpenBookings::TOpenBookings(const QSqlDatabase& pConnection,
                             std::shared_ptr<ISettingsAccountData> pAccount)
    : fConnection(pConnection), fAccount(std::move(pAccount))
{}

// Example: "ABC" and "DEF" give "ABC DEF". A line of 27 characters followed by "GH" gives the two
// joined with no blank. Empty lines are skipped and leave the flag as it was. The final trim
// removes blanks left at either end.
QString TOpenBookings::JoinPurpose(const QStringList& pLines)
{
    QString text;
    bool fullWidthBefore = true;
    for (const QString& line : pLines)
    {
        if (line.isEmpty())
            continue;
        if (!text.isEmpty() && !fullWidthBefore)
            text += u' ';
        text += line;
        fullWidthBefore = line.size() >= cPurposeLineWidth;
    }
    return text.trimmed();
}

void TOpenBookings::Read(bool pDebits)
{
    // Both containers are cleared first, so a second Read replaces the earlier result rather than
    // adding to it.
    fBookings.clear();
    fFacts.clear();
    TQuorSqlQuery query(fConnection);
    // Only the columns the export reads: the driver turns every selected value into a text.
    query.Exec(QStringLiteral("SELECT ID, Betrag, EmpfaengerName, EmpfaengerKtoNr, EmpfaengerBLZ, "
                              "Datum, EndToEndId, SEPAMandateReference, Vwz1, Vwz2, Vwz3, Vwz4, "
                              "Vwz5, Vwz6, Vwz7, Vwz8, Vwz9, Vwz10, Vwz11, Vwz12, Vwz13, Vwz14 "
                              "FROM Buchungen WHERE (KontoID = :konto) AND (Offen = 1) AND "
                              "(Lastschrift = :debit) ORDER BY ID"),
               {{QStringLiteral(":konto"), fAccount->GetAccountName()},
                {QStringLiteral(":debit"), pDebits ? 1 : 0}});
    // Column positions are looked up by name once, so the row loop reads by index.
    const QSqlRecord record = query.Record();
    const int id = record.indexOf(QStringLiteral("ID"));
    const int amount = record.indexOf(QStringLiteral("Betrag"));
    const int name = record.indexOf(QStringLiteral("EmpfaengerName"));
    const int iban = record.indexOf(QStringLiteral("EmpfaengerKtoNr"));
    const int bic = record.indexOf(QStringLiteral("EmpfaengerBLZ"));
    const int date = record.indexOf(QStringLiteral("Datum"));
    const int endToEnd = record.indexOf(QStringLiteral("EndToEndId"));
    const int reference = record.indexOf(QStringLiteral("SEPAMandateReference"));
    QList<int> purpose;
    // Vwz1 to Vwz14, in that order, so the list index matches the line number minus one.
    for (int line = 1; line <= 14; ++line)
        purpose << record.indexOf(QStringLiteral("Vwz%1").arg(line));

    while (query.Next())
    {
        QStringList lines;
        for (int field : purpose)
            lines << query.Value(field).toString();
        // Only trailing empty lines are dropped; empty lines between filled ones stay, and
        // JoinPurpose skips them later.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        // A transfer never gets a mandate, even when the row holds a reference; the reference is
        // still kept in fFacts.
        const QString mandateReference = query.Value(reference).toString().trimmed();
        std::shared_ptr<IMandateData> mandate;
        // A debit without its stored mandate stays without one, which the export refuses.
        if (pDebits && !mandateReference.isEmpty())
            mandate = TStorageDB::GetInstance()->GetMandateByRef(mandateReference);
        // An invalid date becomes NoDateTime on the booking, while fFacts keeps the invalid QDate
        // so that FittingExecutionDate can skip it.
        const QDate bookingDate = DateOfColumn(query.Value(date));
        const int bookingId = query.Value(id).toInt();
        // The amount column is taken as the raw integer of Currency. Every booking shares fAccount
        // as its own account.
        fBookings.append(std::make_shared<TRowBooking>(
            bookingId, pDebits, Currency::FromRaw(query.Value(amount).toLongLong()),
            std::make_shared<TRowAccount>(query.Value(name).toString(),
                                          query.Value(iban).toString(),
                                          query.Value(bic).toString()),
            fAccount, mandate, lines,
            bookingDate.isValid() ? QDateToDateTime(bookingDate) : NoDateTime,
            query.Value(endToEnd).toString()));
        fFacts.insert(bookingId, TRowFacts{bookingDate, mandateReference});
    }
}

// Example with two valid dates, an earlier and a later one: debits pick the later, transfers the
// earlier. The result is today when no date is valid or the pick lies in the past. pDebits should
// match the type passed to the last Read.
QDate TOpenBookings::FittingExecutionDate(bool pDebits) const
{
    QDate fitting;
    for (const TRowFacts& facts : fFacts)
        if (facts.Date.isValid() &&
            (!fitting.isValid() || (pDebits ? facts.Date > fitting : facts.Date < fitting)))
            fitting = facts.Date;
    const QDate today = QDate::currentDate();
    return !fitting.isValid() || fitting < today ? today : fitting;
}

// The ids become a JSON array text, so {3, 7} gives "[3,7]", and json_each unpacks it inside the
// query. An empty pIds gives "[]", which selects no row.
void TOpenBookings::FillMarkingSet(const QList<int>& pIds, TRecordSet& pSet) const
{
    // The ids go in as one bound JSON list; the set is read from the database in one statement,
    // which stays linear in the number of bookings.
    QStringList ids;
    ids.reserve(pIds.size());
    for (int id : pIds)
        ids << QString::number(id);
    pSet.SetCommandText(
        QStringLiteral("SELECT ID, Datum, SEPAMandateReference FROM Buchungen "
                       "WHERE ID IN (SELECT value FROM json_each(:ids)) ORDER BY ID"),
        {{QStringLiteral("ids"), u'[' + ids.join(u',') + u']'}});
    pSet.Open();
}
