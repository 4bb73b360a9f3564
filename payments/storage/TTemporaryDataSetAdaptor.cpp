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
// The mandate the open-bookings statement joined to the row, when it is surely the one the
// mandate store would find for the reference: one of the current creditor's, whose references
// each name one mandate. Null otherwise, and for a dataset without the joined mandate.
// Reading it from the row spares the store holding every mandate of the creditor while an
// export walks a hundred thousand bookings.
std::shared_ptr<IMandateData> JoinedMandate(const TRecordSet& pRow)
{
    const int creditor = pRow.FieldIndex(QStringLiteral("Mandate_Creditor_ID"));
    const int shared = pRow.FieldIndex(QStringLiteral("Mandates_Shared"));
    if (creditor < 0 || shared < 0)
        return nullptr;
    const QVariant creditorID = pRow.Value(creditor);
    if (creditorID.isNull() || pRow.Value(shared).toInt() != 0 ||
        !SameText(creditorID.toString(), TStorageOptions::Get()->GetCurrentCreditorID()))
        return nullptr;
    return TStorageDB::StoredMandate(
        creditorID, pRow.Value(QStringLiteral("Mandate_IBAN")),
        pRow.Value(QStringLiteral("Mandate_Ref")), pRow.Value(QStringLiteral("Multi")),
        pRow.Value(QStringLiteral("Grant_Date")), pRow.Value(QStringLiteral("Frst_Date")),
        pRow.Value(QStringLiteral("Expiry_Date")));
}
} // namespace

std::shared_ptr<IBookingData>
TTemporaryDataSetAdaptor::GetBookingFromDataset(const TRecordSet& pDataSet, bool pSearchMandate)
{
    const std::shared_ptr<ISettingsAccountData> ownAccount = TCurrentAccount::GetInstance();
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(pDataSet.AsString(QStringLiteral("EmpfaengerKtoNr")),
                       pDataSet.AsString(QStringLiteral("EmpfaengerBLZ")),
                       pDataSet.AsString(QStringLiteral("EmpfaengerName")),
                       ownAccount->GetConvertToIBAN(), false);
    // Made once: an export asks for them for every booking.
    static const QStringList purposeFields = [] {
        QStringList names;
        for (int line = 1; line <= 14; ++line)
            names << QStringLiteral("Vwz%1").arg(line);
        return names;
    }();
    QStringList purpose;
    const int lines = TGlobalOptions::GetInstance()->AnzVwz();
    for (int line = 1; line <= lines; ++line)
        purpose << pDataSet.AsString(line <= purposeFields.size()
                                         ? purposeFields[line - 1]
                                         : QStringLiteral("Vwz%1").arg(line));
    const TBookingType type = BookingTypeOf(pDataSet.AsString(QStringLiteral("Zahlungsschluessel")),
                                            pDataSet.AsInteger(QStringLiteral("Lastschrift")) == 1);
    std::shared_ptr<IMandateData> mandate;
    if (pSearchMandate && type == btDebit)
    {
        const QString reference = pDataSet.AsString(QStringLiteral("SEPAMandateReference"));
        if (!reference.trimmed().isEmpty())
            mandate = JoinedMandate(pDataSet);
        if (!reference.isEmpty() && !mandate)
            mandate = TMandateManager::GetInstance(ownAccount->GetCreditorID())
                          ->GetMandateByRef(reference);
    }
    auto booking = std::make_shared<TSmartBookingData>();
    booking->FillRawData(ownAccount, other, pDataSet.AsCurrency(QStringLiteral("Betrag")),
                         QDateTimeToDateTime(pDataSet.AsDateTime(QStringLiteral("Datum"))), purpose,
                         type, mandate, pDataSet.AsString(QStringLiteral("EndToEndId")), false,
                         QString());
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
