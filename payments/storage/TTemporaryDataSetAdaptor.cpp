#include "payments/storage/TTemporaryDataSetAdaptor.h"

#include "core/rtl/EConvertError.h"
#include "core/rtl/SameText.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TOpenForWalk.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"

#include <algorithm>
#include <array>

TTemporaryDataSetAdaptor::TTemporaryDataSetAdaptor(TRecordSet& pSource,
                                                   bool pCopyOnlySpecificAmountOfBookings)
    : fSource(pSource)
{
    CopyFrom(pSource, pCopyOnlySpecificAmountOfBookings);
}

void TTemporaryDataSetAdaptor::CopyFrom(TRecordSet& pSource, bool pCopyOnlySpecificAmountOfBookings)
{
    const bool opened = !pSource.Active();
    if (opened)
        pSource.Open();
    try
    {
        QList<TFieldDef> fields = pSource.FieldDefs();
        // The copy is free to rewrite every column; the source's read-only key is copied as is.
        for (TFieldDef& field : fields)
            field.ReadOnly = false;
        SetFieldDefs(fields);
        Open();
        int limit = 0;
        if (pCopyOnlySpecificAmountOfBookings)
            limit = TCurrentAccount::GetInstance()->GetMaximumAmountOfBookingsToExportAtOnce();
        const int count =
            limit > 0 ? std::min(limit, pSource.RecordCount()) : pSource.RecordCount();
        for (int row = 0; row < count; ++row)
        {
            Append();
            for (int field = 0; field < fields.size(); ++field)
                SetValue(fields[field].Name, pSource.RowValue(row, field));
            Post();
        }
        Close();
    }
    catch (...)
    {
        if (opened)
            pSource.Close();
        throw;
    }
    if (opened)
        pSource.Close();
}

void TTemporaryDataSetAdaptor::FillBankNameField(const QString& pFieldName,
                                                 const QString& pBICField)
{
    Open();
    const auto bridge = GetBankingBridge();
    for (First(); !Eof(); Next())
    {
        const QString name = bridge->getBankName(AsString(pBICField));
        if (name == AsString(pFieldName))
            continue;
        Edit();
        SetValue(pFieldName, name);
        Post();
    }
    Close();
}

std::unique_ptr<TTemporaryDataSetAdaptor>
TTemporaryDataSetAdaptor::GetConvertedBankData(TRecordSet& pSource, bool pToSepa,
                                               bool pCopyOnlySpecificAmountOfBookings)
{
    auto adaptor =
        std::make_unique<TTemporaryDataSetAdaptor>(pSource, pCopyOnlySpecificAmountOfBookings);
    adaptor->SetRecipientAccountField(QStringLiteral("RcptKto"));
    adaptor->SetRecipientBankField(QStringLiteral("RcptBLZ"));
    adaptor->SetOwnAccountField(QStringLiteral("SendKto"));
    adaptor->SetOwnBankField(QStringLiteral("SendBLZ"));
    if (pToSepa)
        adaptor->ConvertNational2SEPA();
    else
        adaptor->ConvertSEPA2National();
    return adaptor;
}

namespace
{
// One side of a row as a raw-input account; null when the row has no such columns.
std::shared_ptr<TSmartAccountData> RowAccount(const TRecordSet& pRow, const QString& pAccountField,
                                              const QString& pBankField)
{
    if (pAccountField.isEmpty() || !pRow.HasField(pAccountField) || !pRow.HasField(pBankField))
        return nullptr;
    auto account = std::make_shared<TSmartAccountData>();
    account->FillRawData(pRow.AsString(pAccountField), pRow.AsString(pBankField), QString(), true,
                         false);
    return account;
}

QString OrZero(const QString& pValue)
{
    return pValue.isEmpty() ? QStringLiteral("0") : pValue;
}

// Writes the two values into the row when they differ; true when the row was put into edit.
bool Rewrite(TRecordSet& pRow, const QString& pAccountField, const QString& pBankField,
             const QString& pAccount, const QString& pBank)
{
    if (pRow.AsString(pAccountField) == pAccount && pRow.AsString(pBankField) == pBank)
        return false;
    if (pRow.State() == TRecordSet::dsBrowse)
        pRow.Edit();
    pRow.SetValue(pAccountField, pAccount);
    pRow.SetValue(pBankField, pBank);
    return true;
}

// Opens the set for a walk and closes it again, also after an error.
struct TOpenedForConversion
{
    explicit TOpenedForConversion(TRecordSet& pSet) : Set(pSet) { Set.Open(); }
    ~TOpenedForConversion()
    {
        if (Set.State() != TRecordSet::dsBrowse && Set.Active())
            Set.Cancel();
        Set.Close();
    }
    TRecordSet& Set;
};
} // namespace

void TTemporaryDataSetAdaptor::ConvertNational2SEPA()
{
    TOpenedForConversion open(*this);
    for (First(); !Eof(); Next())
    {
        const auto other = RowAccount(*this, fRecipientAccountField, fRecipientBankField);
        const auto own = RowAccount(*this, fOwnAccountField, fOwnBankField);
        bool changed = false;
        if (other && other->GetIsValidSEPA())
            changed |= Rewrite(*this, fRecipientAccountField, fRecipientBankField,
                               OrZero(other->GetIBAN()), OrZero(other->GetBIC()));
        if (own && own->GetIsValidSEPA())
            changed |= Rewrite(*this, fOwnAccountField, fOwnBankField, OrZero(own->GetIBAN()),
                               OrZero(own->GetBIC()));
        if (changed)
            Post();
    }
}

void TTemporaryDataSetAdaptor::ConvertSEPA2National()
{
    TOpenedForConversion open(*this);
    First();
    while (!Eof())
    {
        const auto other = RowAccount(*this, fRecipientAccountField, fRecipientBankField);
        const auto own = RowAccount(*this, fOwnAccountField, fOwnBankField);
        bool changed = false;
        if (other && other->GetIsValidDTA())
            changed |= Rewrite(*this, fRecipientAccountField, fRecipientBankField,
                               OrZero(other->GetKTO()), OrZero(other->GetBLZ()));
        if (own && own->GetIsValidDTA())
            changed |= Rewrite(*this, fOwnAccountField, fOwnBankField, OrZero(own->GetKTO()),
                               OrZero(own->GetBLZ()));
        if (changed)
            Post();
        if ((other && !other->GetIsValidDTA()) || (own && !own->GetIsValidDTA()))
        {
            fInvalidIDList.append(AsInteger(QStringLiteral("ID")));
            Delete();
            continue;
        }
        Next();
    }
}

TBookingType TTemporaryDataSetAdaptor::BookingTypeOf(const QString& pKey, bool pDebit)
{
    if (pKey == u"51000")
        return btTransfer;
    if (pDebit || pKey.isEmpty() || pKey == u"04000" || pKey == u"05000")
        return btDebit;
    if (pKey == u"53000")
        return btSalary;
    if (pKey.startsWith(QLatin1String("5400")))
        return btCapitalForming;
    throw EConvertError(QStringLiteral("Unknown Transaction Key"));
}

namespace
{
constexpr int cPurposeColumns = 14;

// Where the columns a booking is read from stand in a set's rows; -1 for a column the set lacks.
// An export reads twenty-odd columns of every row, and finding a column by its name costs more
// than reading its value.
struct TBookingColumns
{
    // The definitions the indexes were found in. Holding them keeps their storage from being
    // reused for other definitions, so the same storage means the same columns.
    QList<TRecordSet::TFieldDef> Fields;
    const TRecordSet* Set = nullptr;
    int OtherAccount = -1;
    int OtherBank = -1;
    int OtherName = -1;
    std::array<int, cPurposeColumns> Purpose{};
    int Key = -1;
    int Debit = -1;
    int MandateReference = -1;
    int Amount = -1;
    int EndToEndId = -1;
    int MandateCreditor = -1;
    int MandatesShared = -1;
    int MandateIBAN = -1;
    int MandateRef = -1;
    int Multi = -1;
    int GrantDate = -1;
    int FirstDate = -1;
    int ExpiryDate = -1;
};

const QString& PurposeField(int pLine)
{
    static const std::array<QString, cPurposeColumns> names = [] {
        std::array<QString, cPurposeColumns> result;
        for (int line = 1; line <= cPurposeColumns; ++line)
            result[line - 1] = QStringLiteral("Vwz%1").arg(line);
        return result;
    }();
    return names[pLine - 1];
}

const TBookingColumns& ColumnsOf(const TRecordSet& pSet)
{
    thread_local TBookingColumns columns;
    const QList<TRecordSet::TFieldDef>& fields = pSet.FieldDefs();
    if (columns.Set == &pSet && columns.Fields.constData() == fields.constData() &&
        columns.Fields.size() == fields.size())
        return columns;
    columns.Fields = fields;
    columns.Set = &pSet;
    const auto at = [&](QLatin1String pName) { return pSet.FieldIndex(pName); };
    columns.OtherAccount = at(QLatin1String("EmpfaengerKtoNr"));
    columns.OtherBank = at(QLatin1String("EmpfaengerBLZ"));
    columns.OtherName = at(QLatin1String("EmpfaengerName"));
    for (int line = 1; line <= cPurposeColumns; ++line)
        columns.Purpose[line - 1] = pSet.FieldIndex(PurposeField(line));
    columns.Key = at(QLatin1String("Zahlungsschluessel"));
    columns.Debit = at(QLatin1String("Lastschrift"));
    columns.MandateReference = at(QLatin1String("SEPAMandateReference"));
    columns.Amount = at(QLatin1String("Betrag"));
    columns.EndToEndId = at(QLatin1String("EndToEndId"));
    columns.MandateCreditor = at(QLatin1String("Mandate_Creditor_ID"));
    columns.MandatesShared = at(QLatin1String("Mandates_Shared"));
    columns.MandateIBAN = at(QLatin1String("Mandate_IBAN"));
    columns.MandateRef = at(QLatin1String("Mandate_Ref"));
    columns.Multi = at(QLatin1String("Multi"));
    columns.GrantDate = at(QLatin1String("Grant_Date"));
    columns.FirstDate = at(QLatin1String("Frst_Date"));
    columns.ExpiryDate = at(QLatin1String("Expiry_Date"));
    return columns;
}

// A column the set lacks is asked for by name, which raises the set's own error.
QVariant ValueAt(const TRecordSet& pRow, int pIndex, QLatin1String pName)
{
    return pIndex >= 0 ? pRow.Value(pIndex) : pRow.Value(QString(pName));
}

// The mandate the open-bookings statement joined to the row, when it is surely the one the
// mandate store would find for the reference: one of the current creditor's, whose references
// each name one mandate. Null otherwise, and for a dataset without the joined mandate.
// Reading it from the row spares the store holding every mandate of the creditor while an
// export walks a hundred thousand bookings.
std::shared_ptr<IMandateData> JoinedMandate(const TRecordSet& pRow, const TBookingColumns& pColumns)
{
    if (pColumns.MandateCreditor < 0 || pColumns.MandatesShared < 0)
        return nullptr;
    const QVariant creditorID = pRow.Value(pColumns.MandateCreditor);
    if (creditorID.isNull() || pRow.Value(pColumns.MandatesShared).toInt() != 0 ||
        !SameText(creditorID.toString(), TStorageOptions::Get()->GetCurrentCreditorID()))
        return nullptr;
    return TStorageDB::StoredMandate(
        creditorID, ValueAt(pRow, pColumns.MandateIBAN, QLatin1String("Mandate_IBAN")),
        ValueAt(pRow, pColumns.MandateRef, QLatin1String("Mandate_Ref")),
        ValueAt(pRow, pColumns.Multi, QLatin1String("Multi")),
        ValueAt(pRow, pColumns.GrantDate, QLatin1String("Grant_Date")),
        ValueAt(pRow, pColumns.FirstDate, QLatin1String("Frst_Date")),
        ValueAt(pRow, pColumns.ExpiryDate, QLatin1String("Expiry_Date")));
}
} // namespace

std::shared_ptr<IBookingData>
TTemporaryDataSetAdaptor::GetBookingFromDataset(const TRecordSet& pDataSet, bool pSearchMandate)
{
    const TBookingColumns& columns = ColumnsOf(pDataSet);
    const auto text = [&](int pIndex, QLatin1String pName) {
        return ValueAt(pDataSet, pIndex, pName).toString();
    };
    const std::shared_ptr<ISettingsAccountData> ownAccount = TCurrentAccount::GetInstance();
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(text(columns.OtherAccount, QLatin1String("EmpfaengerKtoNr")),
                       text(columns.OtherBank, QLatin1String("EmpfaengerBLZ")),
                       text(columns.OtherName, QLatin1String("EmpfaengerName")),
                       ownAccount->GetConvertToIBAN(), false);
    QStringList purpose;
    const int lines = TGlobalOptions::GetInstance()->AnzVwz();
    purpose.reserve(std::max(lines, 0));
    for (int line = 1; line <= lines; ++line)
        purpose << (line <= cPurposeColumns && columns.Purpose[line - 1] >= 0
                        ? pDataSet.Value(columns.Purpose[line - 1]).toString()
                        : pDataSet.AsString(line <= cPurposeColumns
                                                ? PurposeField(line)
                                                : QStringLiteral("Vwz%1").arg(line)));
    const TBookingType type =
        BookingTypeOf(text(columns.Key, QLatin1String("Zahlungsschluessel")),
                      ValueAt(pDataSet, columns.Debit, QLatin1String("Lastschrift")).toLongLong() ==
                          1);
    std::shared_ptr<IMandateData> mandate;
    if (pSearchMandate && type == btDebit)
    {
        const QString reference =
            text(columns.MandateReference, QLatin1String("SEPAMandateReference"));
        if (!reference.trimmed().isEmpty())
            mandate = JoinedMandate(pDataSet, columns);
        if (!reference.isEmpty() && !mandate)
            mandate = TMandateManager::GetInstance(ownAccount->GetCreditorID())
                          ->GetMandateByRef(reference);
    }
    auto booking = std::make_shared<TSmartBookingData>();
    booking->FillRawData(
        ownAccount, other,
        Currency::FromRaw(ValueAt(pDataSet, columns.Amount, QLatin1String("Betrag")).toLongLong()),
        QDateTimeToDateTime(pDataSet.AsDateTime(QStringLiteral("Datum"))), purpose, type, mandate,
        text(columns.EndToEndId, QLatin1String("EndToEndId")), false, QString());
    return booking;
}

bool TTemporaryDataSetAdaptor::ContainsTransactionType(TRecordSet& pDataSet,
                                                       const QSet<TBookingType>& pTypes)
{
    const TOpenForWalk open(pDataSet);
    const int key = pDataSet.FieldIndex(QStringLiteral("Zahlungsschluessel"));
    const int debit = pDataSet.FieldIndex(QStringLiteral("Lastschrift"));
    // Walks the rows without moving, so the current row and the controls stay as they are.
    for (int row = 0; row < pDataSet.RecordCount(); ++row)
        if (pTypes.contains(
                BookingTypeOf(key < 0 ? QString() : pDataSet.RowValue(row, key).toString(),
                              debit >= 0 && pDataSet.RowValue(row, debit).toInt() == 1)))
            return true;
    return false;
}
