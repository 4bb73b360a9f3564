#include "payments/storage/TTemporaryDataSetAdaptor.h"

#include "core/rtl/EConvertError.h"
#include "core/rtl/SameText.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TConcurrentBuilding.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TOpenForWalk.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"

#include <algorithm>
#include <array>
#include <cstring>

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

namespace
{
// pKey a text or the bytes of a plain ASCII one, which read the same.
template <typename TKey> TBookingType TypeOfKey(TKey pKey, bool pDebit)
{
    if (pKey == QLatin1String("51000"))
        return btTransfer;
    if (pDebit || pKey.isEmpty() || pKey == QLatin1String("04000") ||
        pKey == QLatin1String("05000"))
        return btDebit;
    if (pKey == QLatin1String("53000"))
        return btSalary;
    if (pKey.startsWith(QLatin1String("5400")))
        return btCapitalForming;
    throw EConvertError(QStringLiteral("Unknown Transaction Key"));
}
} // namespace

TBookingType TTemporaryDataSetAdaptor::BookingTypeOf(const QString& pKey, bool pDebit)
{
    return TypeOfKey(QStringView(pKey), pDebit);
}

namespace
{
// The columns a booking is read from; the purpose lines Vwz1 to Vwz14 come last.
enum TBookingColumn : int
{
    bcOtherAccount,
    bcOtherBank,
    bcOtherName,
    bcKey,
    bcDebit,
    bcMandateReference,
    bcAmount,
    bcEndToEndId,
    bcMandateCreditor,
    bcMandatesShared,
    bcMandateIBAN,
    bcMandateRef,
    bcMulti,
    bcGrantDate,
    bcFirstDate,
    bcExpiryDate,
    bcPurpose
};
constexpr int cPurposeColumns = 14;
constexpr int cBookingColumns = bcPurpose + cPurposeColumns;
static_assert(cBookingColumns == TTemporaryDataSetAdaptor::TBookingRow::cColumns);

const QString& ColumnName(int pColumn)
{
    static const std::array<QString, cBookingColumns> names = [] {
        std::array<QString, cBookingColumns> result{QStringLiteral("EmpfaengerKtoNr"),
                                                    QStringLiteral("EmpfaengerBLZ"),
                                                    QStringLiteral("EmpfaengerName"),
                                                    QStringLiteral("Zahlungsschluessel"),
                                                    QStringLiteral("Lastschrift"),
                                                    QStringLiteral("SEPAMandateReference"),
                                                    QStringLiteral("Betrag"),
                                                    QStringLiteral("EndToEndId"),
                                                    QStringLiteral("Mandate_Creditor_ID"),
                                                    QStringLiteral("Mandates_Shared"),
                                                    QStringLiteral("Mandate_IBAN"),
                                                    QStringLiteral("Mandate_Ref"),
                                                    QStringLiteral("Multi"),
                                                    QStringLiteral("Grant_Date"),
                                                    QStringLiteral("Frst_Date"),
                                                    QStringLiteral("Expiry_Date")};
        for (int line = 1; line <= cPurposeColumns; ++line)
            result[bcPurpose + line - 1] = QStringLiteral("Vwz%1").arg(line);
        return result;
    }();
    return names[pColumn];
}

// Where the columns a booking is read from stand in a set's rows; -1 for a column the set lacks.
// An export reads twenty-odd columns of every row, and finding a column by its name costs more
// than reading its value.
class TBookingColumns
{
public:
    // The columns of pSet, found again only when its definitions have changed.
    static const TBookingColumns& Of(const TRecordSet& pSet)
    {
        thread_local TBookingColumns columns;
        const QList<TRecordSet::TFieldDef>& fields = pSet.FieldDefs();
        if (columns.fSet != &pSet || columns.fFields.constData() != fields.constData() ||
            columns.fFields.size() != fields.size())
        {
            columns.fFields = fields;
            columns.fSet = &pSet;
            for (int column = 0; column < cBookingColumns; ++column)
                columns.fIndexes[column] = pSet.FieldIndex(ColumnName(column));
            columns.fDate = pSet.FieldIndex(QStringLiteral("Datum"));
        }
        return columns;
    }

    bool Has(int pColumn) const { return fIndexes[pColumn] >= 0; }
    int Index(int pColumn) const { return fIndexes[pColumn]; }
    // Datum; -1 when the set lacks it.
    int DateIndex() const { return fDate; }
    // A column the set lacks is asked for by name, which raises the set's own error.
    QVariant Value(const TRecordSet& pRow, int pColumn) const
    {
        const int index = fIndexes[pColumn];
        return index >= 0 ? pRow.Value(index) : pRow.Value(ColumnName(pColumn));
    }
    qint64 Integer(const TRecordSet& pRow, int pColumn) const
    {
        const int index = fIndexes[pColumn];
        return index >= 0 ? pRow.Integer(index) : pRow.Value(ColumnName(pColumn)).toLongLong();
    }
    QString Text(const TRecordSet& pRow, int pColumn) const
    {
        const int index = fIndexes[pColumn];
        return index >= 0 ? pRow.Text(index) : pRow.Value(ColumnName(pColumn)).toString();
    }

private:
    // The definitions the indexes were found in. Holding them keeps their storage from being
    // reused for other definitions, so the same storage means the same columns.
    QList<TRecordSet::TFieldDef> fFields;
    const TRecordSet* fSet = nullptr;
    std::array<int, cBookingColumns> fIndexes{};
    int fDate = -1;
};

// A row of a set, read through its columns' positions.
class TSetRow
{
public:
    TSetRow(const TRecordSet& pSet, const QDateTime* pDate)
        : fSet(pSet), fColumns(TBookingColumns::Of(pSet)), fDate(pDate)
    {}

    bool Has(int pColumn) const { return fColumns.Has(pColumn); }
    QString Text(int pColumn) const { return fColumns.Text(fSet, pColumn); }
    qint64 Integer(int pColumn) const { return fColumns.Integer(fSet, pColumn); }
    QVariant Value(int pColumn) const { return fColumns.Value(fSet, pColumn); }
    static int PurposeLines() { return TGlobalOptions::GetInstance()->AnzVwz(); }
    QString Purpose(int pLine) const
    {
        return pLine <= cPurposeColumns ? Text(bcPurpose + pLine - 1)
                                        : fSet.AsString(QStringLiteral("Vwz%1").arg(pLine));
    }
    QDateTime Date() const { return fDate ? *fDate : fSet.AsDateTime(QStringLiteral("Datum")); }
    TBookingType Type(bool pDebit) const
    {
        return TTemporaryDataSetAdaptor::BookingTypeOf(Text(bcKey), pDebit);
    }

private:
    const TRecordSet& fSet;
    const TBookingColumns& fColumns;
    const QDateTime* fDate;
};

// A row taken earlier; it has every column its set had (CanTakeBookingRows).
class TTakenRow
{
public:
    explicit TTakenRow(const TTemporaryDataSetAdaptor::TBookingRow& pRow) : fRow(pRow) {}

    bool Has(int pColumn) const
    {
        return pColumn < bcMandateCreditor || pColumn > bcExpiryDate || fRow.JoinsMandate;
    }
    QString Text(int pColumn) const { return fRow.Text(pColumn); }
    qint64 Integer(int pColumn) const
    {
        switch (pColumn)
        {
        case bcDebit:
            return fRow.Debit;
        case bcAmount:
            return fRow.Amount;
        case bcMandatesShared:
            return fRow.MandatesShared;
        }
        Q_ASSERT(false);
        return 0;
    }
    const QVariant& Value(int pColumn) const
    {
        Q_ASSERT(pColumn == bcMulti);
        return fRow.Multi;
    }
    int PurposeLines() const { return fRow.PurposeLines; }
    QString Purpose(int pLine) const { return fRow.Text(bcPurpose + pLine - 1); }
    QDateTime Date() const { return fRow.DateTime(); }
    // The key is compared where its bytes stand, without a text made of them.
    TBookingType Type(bool pDebit) const
    {
        const qsizetype size = fRow.Sizes[bcKey];
        if (size >= 0)
        {
            const char* const bytes = fRow.Bytes.constData() + fRow.Starts[bcKey];
            if (std::none_of(bytes, bytes + size, [](char pByte) { return pByte & 0x80; }))
                return TypeOfKey(QLatin1String(bytes, size), pDebit);
        }
        return TTemporaryDataSetAdaptor::BookingTypeOf(Text(bcKey), pDebit);
    }

private:
    const TTemporaryDataSetAdaptor::TBookingRow& fRow;
};

// The mandate the open-bookings statement joined to the row, when it is surely the one the
// mandate store would find for the reference: one of the current creditor's, whose references
// each name one mandate. Null otherwise, and for a dataset without the joined mandate.
// Reading it from the row spares the store holding every mandate of the creditor while an
// export walks a hundred thousand bookings.
template <typename TRow> std::shared_ptr<IMandateData> JoinedMandate(const TRow& pRow)
{
    if (!pRow.Has(bcMandateCreditor) || !pRow.Has(bcMandatesShared))
        return nullptr;
    // The texts are read typed: making a variant of a column costs twice as much. A null column
    // stays a null value, which the mandate tells from an empty text.
    const auto text = [&](int pColumn) {
        const QString value = pRow.Text(pColumn);
        return value.isNull() ? QVariant() : QVariant(value);
    };
    const QVariant creditorID = text(bcMandateCreditor);
    if (creditorID.isNull() || int(pRow.Integer(bcMandatesShared)) != 0 ||
        !SameText(creditorID.toString(), TStorageOptions::Get()->GetCurrentCreditorID()))
        return nullptr;
    return TStorageDB::StoredMandate(creditorID, text(bcMandateIBAN), text(bcMandateRef),
                                     pRow.Value(bcMulti), text(bcGrantDate), text(bcFirstDate),
                                     text(bcExpiryDate));
}

// The booking of a row; null when it needs the mandate store and pMayAskStore is false.
template <typename TRow>
std::shared_ptr<IBookingData> BookingOf(const TRow& pRow, bool pSearchMandate, bool pMayAskStore)
{
    const std::shared_ptr<ISettingsAccountData>& ownAccount =
        TCurrentAccount::GetInstanceOfThread();
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(pRow.Text(bcOtherAccount), pRow.Text(bcOtherBank), pRow.Text(bcOtherName),
                       ownAccount->GetConvertToIBAN(), false);
    QStringList purpose;
    const int lines = pRow.PurposeLines();
    purpose.reserve(std::max(lines, 0));
    for (int line = 1; line <= lines; ++line)
        purpose << pRow.Purpose(line);
    const TBookingType type = pRow.Type(pRow.Integer(bcDebit) == 1);
    std::shared_ptr<IMandateData> mandate;
    if (pSearchMandate && type == btDebit)
    {
        const QString reference = pRow.Text(bcMandateReference);
        if (!reference.trimmed().isEmpty())
            mandate = JoinedMandate(pRow);
        if (!reference.isEmpty() && !mandate)
        {
            if (!pMayAskStore)
                return nullptr;
            mandate = TMandateManager::GetInstance(ownAccount->GetCreditorID())
                          ->GetMandateByRef(reference);
        }
    }
    auto booking = std::make_shared<TSmartBookingData>();
    const QDateTime date = pRow.Date();
    booking->FillRawData(ownAccount, other, Currency::FromRaw(pRow.Integer(bcAmount)),
                         QDateTimeToDateTime(date), purpose, type, mandate, pRow.Text(bcEndToEndId),
                         false, QString());
    return booking;
}
} // namespace

QStringList TTemporaryDataSetAdaptor::BookingColumns()
{
    QStringList columns;
    for (int column = bcOtherAccount; column <= bcEndToEndId; ++column)
        columns << ColumnName(column);
    columns << QStringLiteral("Datum");
    // A line beyond the table's last is asked for by its name and raises the set's own error,
    // with these columns as without.
    const int lines = std::min(TGlobalOptions::GetInstance()->AnzVwz(), cPurposeColumns);
    for (int line = 1; line <= lines; ++line)
        columns << ColumnName(bcPurpose + line - 1);
    return columns;
}

std::shared_ptr<IBookingData>
TTemporaryDataSetAdaptor::GetBookingFromDataset(const TRecordSet& pDataSet, bool pSearchMandate,
                                                const QDateTime* pDate)
{
    return BookingOf(TSetRow(pDataSet, pDate), pSearchMandate, true);
}

bool TTemporaryDataSetAdaptor::CanTakeBookingRows(const TRecordSet& pSet)
{
    const TBookingColumns& columns = TBookingColumns::Of(pSet);
    const int lines = TGlobalOptions::GetInstance()->AnzVwz();
    if (lines > cPurposeColumns || pSet.FieldIndex(QStringLiteral("Datum")) < 0)
        return false;
    for (int column = bcOtherAccount; column <= bcEndToEndId; ++column)
        if (!columns.Has(column))
            return false;
    for (int line = 1; line <= lines; ++line)
        if (!columns.Has(bcPurpose + line - 1))
            return false;
    // A row with the creditor and the sharing count has the rest of its mandate read too.
    if (!columns.Has(bcMandateCreditor) || !columns.Has(bcMandatesShared))
        return true;
    for (int column = bcMandateCreditor; column <= bcExpiryDate; ++column)
        if (!columns.Has(column))
            return false;
    return true;
}

QDateTime TTemporaryDataSetAdaptor::RowDateTime(const TRecordSet& pSet)
{
    struct TKnown
    {
        QByteArray Bytes;
        QDateTime Value;
    };
    // One thread-local object, found once per row.
    thread_local struct
    {
        // Its storage is kept from row to row.
        QByteArray Bytes;
        std::array<TKnown, 8> Known;
        std::size_t Used = 0;
        std::size_t Next = 0;
        QHash<QString, QDateTime> Texts;
    } tDates;
    QByteArray& bytes = tDates.Bytes;
    bytes.resize(0);
    // A value that is no stored text (null, a set that holds its rows) is read as the set reads
    // it.
    if (!pSet.AppendText(TBookingColumns::Of(pSet).DateIndex(), bytes))
        return pSet.AsDateTime(QStringLiteral("Datum"));
    for (std::size_t i = 0; i < tDates.Used; ++i)
    {
        const QByteArray& known = tDates.Known[i].Bytes;
        if (known.size() == bytes.size() &&
            std::memcmp(known.constData(), bytes.constData(), std::size_t(bytes.size())) == 0)
            return tDates.Known[i].Value;
    }
    TKnown& slot = tDates.Known[tDates.Next];
    slot.Bytes = QByteArray(bytes.constData(), bytes.size());
    slot.Value = TRecordSet::DateTimeOfText(TRecordSet::DecodeText(bytes), tDates.Texts);
    tDates.Next = (tDates.Next + 1) % tDates.Known.size();
    tDates.Used = std::min(tDates.Used + 1, tDates.Known.size());
    return slot.Value;
}

QDateTime TTemporaryDataSetAdaptor::TBookingRow::DateTime() const
{
    if (DateRead)
        return Date;
    thread_local QHash<QString, QDateTime> known;
    return TRecordSet::DateTimeOfText(
        TRecordSet::DecodeText(QByteArrayView(Bytes.constData() + DateStart, DateSize)), known);
}

QString TTemporaryDataSetAdaptor::TBookingRow::Text(int pColumn) const
{
    return Sizes[pColumn] < 0 ? Texts[pColumn]
                              : TRecordSet::DecodeText(QByteArrayView(
                                    Bytes.constData() + Starts[pColumn], Sizes[pColumn]));
}

void TTemporaryDataSetAdaptor::TakeBookingRow(const TRecordSet& pSet, TBookingRow& pRow,
                                              const QDateTime* pDate, int pPurposeLines)
{
    const TBookingColumns& columns = TBookingColumns::Of(pSet);
    // The storage of the row read before is kept for this one.
    pRow.Bytes.resize(0);
    const auto take = [&](int pColumn) {
        const qsizetype start = pRow.Bytes.size();
        if (pSet.AppendText(columns.Index(pColumn), pRow.Bytes))
        {
            pRow.Starts[pColumn] = start;
            pRow.Sizes[pColumn] = pRow.Bytes.size() - start;
        }
        else
        {
            pRow.Sizes[pColumn] = -1;
            pRow.Texts[pColumn] = columns.Text(pSet, pColumn);
        }
    };
    for (int column :
         {bcOtherAccount, bcOtherBank, bcOtherName, bcKey, bcMandateReference, bcEndToEndId})
        take(column);
    pRow.Debit = columns.Integer(pSet, bcDebit);
    pRow.Amount = columns.Integer(pSet, bcAmount);
    pRow.PurposeLines =
        pPurposeLines >= 0 ? pPurposeLines : TGlobalOptions::GetInstance()->AnzVwz();
    for (int line = 1; line <= pRow.PurposeLines; ++line)
        take(bcPurpose + line - 1);
    pRow.JoinsMandate = columns.Has(bcMandateCreditor) && columns.Has(bcMandatesShared);
    // Only a row with a reference looks at its mandate.
    if (pRow.JoinsMandate && !pRow.Text(bcMandateReference).trimmed().isEmpty())
    {
        for (int column : {bcMandateCreditor, bcMandateIBAN, bcMandateRef, bcGrantDate, bcFirstDate,
                           bcExpiryDate})
            take(column);
        pRow.MandatesShared = columns.Integer(pSet, bcMandatesShared);
        pRow.Multi = columns.Value(pSet, bcMulti);
    }
    // A stored date text is made into a date where the booking is made; any other value is read
    // here, as the set reads it.
    pRow.DateRead = true;
    if (pDate)
        pRow.Date = *pDate;
    else
    {
        const qsizetype start = pRow.Bytes.size();
        if (pSet.AppendText(pSet.FieldIndex(QStringLiteral("Datum")), pRow.Bytes))
        {
            pRow.DateRead = false;
            pRow.DateStart = start;
            pRow.DateSize = pRow.Bytes.size() - start;
        }
        else
            pRow.Date = pSet.AsDateTime(QStringLiteral("Datum"));
    }
}

std::shared_ptr<IBookingData> TTemporaryDataSetAdaptor::GetBookingFromRow(const TBookingRow& pRow,
                                                                          bool pSearchMandate,
                                                                          bool pMayAskStore)
{
    return BookingOf(TTakenRow(pRow), pSearchMandate, pMayAskStore);
}

bool TTemporaryDataSetAdaptor::PrepareBuildingOnWorkers()
{
    TStorageOptions::Get();
    return TConcurrentBuilding::Prepare();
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
