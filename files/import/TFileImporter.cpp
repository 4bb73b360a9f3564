#include "files/import/TFileImporter.h"

#include "core/errors/Exceptions.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/FormatSettings.h"
#include "core/system/SharedOfThisThread.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportFile.h"
#include "files/import/TImportLib.h"
#include "files/import/TImportValues.h"
#include "files/import/TImportWorkers.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/records/TPurposeLines.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartMandateData.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TBookingProcessor.h"
#include "payments/rules/TConcurrentBuilding.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatabaseFailure.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TWriteCache.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Faults that make a row worthless when only complete, correct bookings are wanted.
TErrors FatalRowErrors(bool pAmountIsFatal)
{
    TErrors errors{deBankUnknown,     deBIC,           deBLZ, deIBAN, deKTO, deName,
                   deIBANBICMismatch, dePurposeMissing};
    if (pAmountIsFatal)
        errors += deAmount;
    return errors;
}

QString Text(const QVariant& pValue)
{
    return pValue.isValid() ? pValue.toString() : QString();
}

// The end-to-end reference of a booking that names none of its own.
bool IsEndToEndIdNotProvided(const QString& pEndToEndId)
{
    return pEndToEndId == QLatin1String("NOTPROVIDED");
}

bool IsText(const QVariant& pValue)
{
    return !pValue.isValid() || pValue.typeId() == QMetaType::QString;
}

// Nothing but blanks as text; a text cell is looked at in place, without a copy.
bool IsBlank(const QVariant& pValue)
{
    if (pValue.typeId() == QMetaType::QString)
        return QStringView(*static_cast<const QString*>(pValue.constData())).trimmed().isEmpty();
    return Text(pValue).trimmed().isEmpty();
}

bool IsWholeNumber(const QString& pText)
{
    if (pText.isEmpty())
        return false;
    return std::all_of(pText.cbegin(), pText.cend(),
                       [](QChar pChar) { return pChar >= u'0' && pChar <= u'9'; });
}

// A typed cell as text in the import's notation, for the fields that are texts.
QString TypedText(const QVariant& pValue)
{
    switch (pValue.typeId())
    {
    case QMetaType::QDate:
        return TImportValues::DateText(pValue.toDate());
    case QMetaType::QDateTime: {
        const QDateTime value = pValue.toDateTime();
        return value.time() == QTime(0, 0)
                   ? TImportValues::DateText(value.date())
                   : TImportValues::DateText(value.date()) + u' ' +
                         value.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(pValue.toDouble(), 'g', 15)
            .replace(u'.', TImportValues::FormatSettings().DecimalSeparator);
    default:
        return Text(pValue);
    }
}

// The amount of a cell; none when it cannot be read, which makes the booking's amount faulty.
std::optional<Currency> CellAmount(const QVariant& pValue, QChar pDecimalSeparator)
{
    Currency amount;
    if (IsText(pValue))
    {
        const QString text = Text(pValue).trimmed();
        if (text.isEmpty() || !TImportValues::ReadAmount(text, pDecimalSeparator, amount))
            return std::nullopt;
        return amount;
    }
    bool number = false;
    const double value = pValue.toDouble(&number);
    if (!number || !std::isfinite(value) || std::fabs(value) >= 1e12)
        return std::nullopt;
    amount = Currency::FromDouble(value);
    // A number with a fraction of a cent is no amount of money.
    if (amount.Rounded(2) != amount)
        return std::nullopt;
    return amount;
}

QString CellText(const QString& pCell)
{
    return pCell;
}

QString CellText(const QVariant& pCell)
{
    return Text(pCell);
}

// The amount of a statement's row signed as its debit/credit mark says: negative for money going
// out, as a statement without such a column shows it. An unknown mark leaves the amount as it is.
void SignAmount(QVariant& pAmount, TStatementLayout::TDirection pDirection)
{
    if (pDirection == TStatementLayout::sdUnknown || !pAmount.isValid())
        return;
    const bool out = pDirection == TStatementLayout::sdOut;
    if (!IsText(pAmount))
    {
        bool number = false;
        const double value = pAmount.toDouble(&number);
        if (number)
            pAmount = out ? -std::fabs(value) : std::fabs(value);
        return;
    }
    QString text = Text(pAmount).trimmed();
    if (text.isEmpty())
        return;
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        text.remove(0, 1);
    pAmount = out ? u'-' + text : text;
}

// The date of a cell in the import's notation. False when a text holds no date the import can
// read; pText is then the cell's text.
bool DateValue(const QVariant& pValue, QString& pText)
{
    switch (pValue.typeId())
    {
    case QMetaType::QDate:
        pText = TImportValues::DateText(pValue.toDate());
        return true;
    case QMetaType::QDateTime:
        pText = TImportValues::DateText(pValue.toDateTime().date());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        // A serial date, as a workbook keeps a date without a date format.
        const QDate date = DateTimeToQDate(std::floor(pValue.toDouble()));
        pText = date.isValid() ? TImportValues::DateText(date) : pValue.toString();
        return date.isValid();
    }
    default:
        break;
    }
    const QString text = Text(pValue).trimmed();
    pText = text;
    QDate date;
    if (TImportValues::ReadDate(text, date))
    {
        pText = TImportValues::DateText(date);
        return true;
    }
    // Nothing given, or a day number as spreadsheets keep dates.
    return text.isEmpty() || IsWholeNumber(text);
}

// The names of the date fields for the message about a date that cannot be read.
QString DateFieldName(int pField)
{
    switch (pField)
    {
    case 5:
        return QStringLiteral("Ausführungsdatum");
    case 7:
        return QStringLiteral("Mandatsdatum");
    default:
        return QStringLiteral("Datum der Erstlastschrift");
    }
}

// A first-debit value that states no date: none at all, an empty text or the number 0.
bool StatesNoDate(const QVariant& pValue)
{
    if (!pValue.isValid() || pValue.isNull())
        return true;
    const QString text = pValue.toString().trimmed();
    if (text.isEmpty())
        return true;
    bool number = false;
    const double value = text.toDouble(&number);
    return number && value == 0.0;
}
} // namespace

TFileImporter::TFileImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : fImportSettings(std::move(pImportSettings)),
      fBookingSettings(std::make_shared<TBookingSettings>())
{
    if (!fImportSettings)
        throw EArgumentNilException(QStringLiteral("pImportSettings"));
    // Faults are recorded per booking; they never stop an import.
    fBookingSettings->SetAbortOnErrors(false);
    fBookingSettings->SetOverwriteBookingKindValue(fImportSettings->GetBookingKind());
    fBookingSettings->SetMultiMandate(fImportSettings->GetMandateMulti());
    fBookingSettings->SetMandateHandling(
        fImportSettings->GetOverWriteExistingMandateReference() ? mhUpdate : mhFindOrInsert);
    const TFileType fileType = fImportSettings->GetFileType();
    if (fileType == ftFile || fileType == ftDBConnection)
        fBookingSettings->SetOverwriteBookingTypeValue(fImportSettings->GetBookingType());
    fRowCount = fImportSettings->GetNumberOfLinesToImport();
}

TFileImporter::~TFileImporter() = default;

void TFileImporter::SetRowCount(int pRowCount)
{
    if (pRowCount >= 0)
        fRowCount = pRowCount;
}

void TFileImporter::Prepare()
{
    // Asking for the directory starts loading the bank list in the background: it is made while
    // the source is read, and the import waits for it only if reading is quicker.
    if (!fDataPreview)
        TBankData::GetInstance();
    if (fImportSettings->GetFileType() != ftDBConnection)
        for (const QString& path : fImportSettings->GetFilePaths())
            TImportFile::RefuseIrregularFile(path);
    if (TImportLib::IsFilePathOrDBConnectionValidForImportSettings(*fImportSettings))
        return;
    if (fImportSettings->GetFileType() == ftDBConnection)
        throw EImportException(QStringLiteral("Keine gültige Datenbankverbindung."));
    throw EImportException(
        QStringLiteral(
            "Die Datei \"%1\" existiert nicht. Möglicherweise wurde sie bereits gelöscht.")
            .arg(fImportSettings->GetFilePath()));
}

namespace
{
// A failure while the rows are stored, as the user is told of it: a full disk or a held database
// in German with what to do, its statement and the driver's words in the log; any other as it
// came.
[[noreturn]] void RethrowForUser(const std::exception_ptr& pFailure, const QString& pSource)
{
    try
    {
        std::rethrow_exception(pFailure);
    }
    catch (const EImportException&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        // A full disk or a held database is said in German with what to do; its statement and
        // the driver's words go to the log.
        const TDatabaseFailure::TKind kind = TDatabaseFailure::KindOf(e);
        if (kind == TDatabaseFailure::dfOther)
            throw;
        TMessageManager::Write(QStringLiteral("TFileImporter.Import: %1 not stored").arg(pSource),
                               e);
        throw EImportException(TDatabaseFailure::UserText(
            kind, QStringLiteral("Aus dieser Datei wurde nichts importiert.")));
    }
}
} // namespace

void TFileImporter::Import()
{
    // Amounts and dates are read and written in the import's own notation, whatever the locale
    // of the process.
    const TFormatSettingsGuard formats(TImportValues::FormatSettings());
    if (fDataPreview)
    {
        StartImport();
        DoImport();
        return;
    }
    // The bookings of a large file fill many more pages than the connection keeps.
    std::optional<TWriteCache> cache;
    // Begun before the transaction and ended after it.
    std::optional<TStorageDB::TAccountKeyCheck> keys;
    std::optional<TTransactionGuard> transaction;
    try
    {
        cache.emplace(TDatamod::GetInstance().Connection(), QStringLiteral("TFileImporter.Import"));
        keys.emplace();
        transaction.emplace(TDatamod::GetInstance().Connection(),
                            QStringLiteral("TFileImporter.Import"));
        StartImport();
        DoImport();
        StoreQueuedBookings();
        try
        {
            keys->Verify();
        }
        catch (const Exception& e)
        {
            // No row is to blame: an account that stored bookings name went meanwhile.
            RaiseStoreFailure(e, 0);
        }
        transaction->Commit();
        if (fUnreadableDatesNamed.Unlisted() > 0)
            TCommonMessageManager::WriteError(
                QStringLiteral(
                    "Datei \"%1\": %2 weitere Zeilen, deren Datum kein Datum ist, werden "
                    "nicht einzeln genannt; ihre Buchungen wurden als fehlerhaft "
                    "übernommen und werden erst exportiert, wenn das Datum korrigiert "
                    "ist.")
                    .arg(SourceCaption())
                    .arg(fUnreadableDatesNamed.Unlisted()));
    }
    catch (...)
    {
        TStorageDB::GetInstance()->DiscardQueuedBookings();
        fQueuedRows.clear();
        if (transaction)
            transaction->Rollback();
        // Caches may hold mandates and account settings of the rolled-back rows.
        if (TMandateManager::HasInstance())
            TMandateManager::GetInstance({})->DeleteCache();
        TCurrentAccount::DestroyInstance();
        RethrowForUser(std::current_exception(), SourceCaption());
    }
}

void TFileImporter::StartImport()
{
    fPurposeLinesInUse = TGlobalOptions::GetInstance()->AnzVwz();
    const int purposeLines = std::clamp(fPurposeLinesInUse, 0, 24 - cPurposeFieldOffset);
    fValues = QList<QVariant>(cPurposeFieldOffset + purposeLines);
    fColumnIndices = std::as_const(*fImportSettings).GetColumnIndices();
    fReplacementTexts = std::as_const(*fImportSettings).GetReplacementTexts();
    fIgnoreInvalidBookings = fImportSettings->GetIgnoreInvalidBookings();
    fAmountIsFatal = fImportSettings->GetTreatAmountErrorAsFatalError();
    fDateColumnMissing =
        !IsTransactionFileImporter() && fImportSettings->GetColumnIndices().value(5) <= 0;
    if (!fDataPreview && !IsTransactionFileImporter())
    {
        ApplyAccountDefaults();
        fStatement = TStatementLayout::OfTitles(SourceTitles());
    }
    if (!fDataPreview)
        TBankData::WaitForBankList();
    if (OnProgressPanelInitialize)
        OnProgressPanelInitialize(fRowCount, SourceCaption());
}

QStringList TFileImporter::SourceTitles()
{
    // A text file's title row is read again from the file's head.
    if (fImportSettings->GetNumberOfLinesToIngoreFromBeginning() < 1)
        return {};
    return TImportLib::ScanFileColumnTitles(fImportSettings);
}

void TFileImporter::RefuseOversizedFile() const
{
    const QString path = fImportSettings->GetFilePath();
    const qint64 size = GetFileSize(path);
    if (size > cMaxFileSize)
        throw EImportException(
            QStringLiteral(
                "Die Datei \"%1\" ist mit %2 MB zu groß für den Import (höchstens %3 MB).")
                .arg(path)
                .arg(size / (1024 * 1024))
                .arg(cMaxFileSize / (1024 * 1024)));
}

QString TFileImporter::SourceCaption() const
{
    if (fImportSettings->GetFileType() == ftDBConnection)
        return TImportLib::GetCaptionForImportSettings(*fImportSettings);
    return fImportSettings->GetFilePath();
}

void TFileImporter::ApplyAccountDefaults()
{
    const std::shared_ptr<ISettingsAccountData> account = TCurrentAccount::GetInstance();
    fBookingSettings->SetExecutionDateAutoCorrection(account->GetExecutionDateAutoCorrection());
    if (account->GetExecutionDateAutoCorrection())
    {
        fBookingSettings->SetExecutionDateDeadline(account->GetExecutionDateDeadline());
        fBookingSettings->SetExecutionDateOffset(account->GetExecutionDateOffset());
    }
    TErrors ignorable = fBookingSettings->GetIgnorableErrors();
    if (account->GetConvertToIBAN())
    {
        ignorable += dePurposeDTAAltered;
        ignorable -= dePurposeSEPAAltered;
    }
    else
    {
        ignorable += dePurposeSEPAAltered;
        ignorable -= dePurposeDTAAltered;
    }
    fBookingSettings->SetIgnorableErrors(ignorable);
}

bool TFileImporter::NextRow()
{
    for (QVariant& value : fValues)
        if (value.isValid())
            value.clear();
    if (OnProgressPanelStep)
        OnProgressPanelStep();
    if (OnImportCancel && OnImportCancel())
        fCancelled = true;
    return fCancelled;
}

namespace
{
// The value row from the cells by the column mapping, for cells of either kind. A statement's
// debit/credit mark (in column pMarkColumn, -1 for none) goes into the sign of the amount.
template <typename TCells>
void FillFromCells(QList<QVariant>& pValues, const QList<int>& pIndices,
                   const QStringList& pReplacements, const TCells& pCells, int pMarkColumn)
{
    for (qsizetype i = 0; i < pValues.size() && i < pIndices.size(); ++i)
    {
        const int index = pIndices.at(i);
        if (index == 1)
            pValues[i] = pReplacements.value(i);
        else if (index >= 2)
            pValues[i] =
                index - 2 < pCells.size() ? QVariant(pCells.at(index - 2)) : QVariant(QString());
        else
            pValues[i] = QVariant();
    }
    if (pMarkColumn >= 0 && pMarkColumn < pCells.size() && pValues.size() > 4)
        SignAmount(pValues[4], TStatementLayout::DirectionOfMark(CellText(pCells.at(pMarkColumn))));
}
} // namespace

void TFileImporter::FillValues(const QList<QVariant>& pCells)
{
    FillFromCells(fValues, fColumnIndices, fReplacementTexts, pCells, fStatement.MarkColumn());
}

void TFileImporter::FillValues(const QStringList& pCells)
{
    FillFromCells(fValues, fColumnIndices, fReplacementTexts, pCells, fStatement.MarkColumn());
}

void TFileImporter::FillRowValues(QList<QVariant>& pValues, const QStringList& pCells) const
{
    FillFromCells(pValues, fColumnIndices, fReplacementTexts, pCells, fStatement.MarkColumn());
}

void TFileImporter::NoteAmount(TAmountColumn& pColumn, const QList<QVariant>& pCells,
                               int pRow) const
{
    const int index = fImportSettings->GetColumnIndices().value(4);
    QVariant value;
    if (index == 1)
        value = fImportSettings->GetReplacementTexts().value(4);
    else if (index >= 2)
        value = pCells.value(index - 2);
    if (value.isValid() && IsText(value))
        pColumn.Add(value.toString().trimmed(), pRow);
}

void TFileImporter::NoteAmount(TAmountColumn& pColumn,
                               const std::function<QStringView(int)>& pCell, int pRow) const
{
    const int index = fImportSettings->GetColumnIndices().value(4);
    if (index == 1)
        pColumn.Add(fImportSettings->GetReplacementTexts().value(4).trimmed(), pRow);
    else if (index >= 2)
        pColumn.Add(pCell(index - 2).trimmed(), pRow);
}

void TFileImporter::DecideAmounts(const TAmountColumn& pColumn)
{
    if (!pColumn.Decided())
        throw EImportException(pColumn.Conflict(SourceCaption()));
    fDecimalSeparator = pColumn.DecimalSeparator();
    // The stored settings show the separator the amounts were read with.
    if (!fDataPreview)
        fImportSettings->SetDecimalSeparator(fDecimalSeparator);
}

struct TFileImporter::TPreparedRow
{
    enum TKind : quint8
    {
        // No record (an empty line) or not read yet.
        rkNone,
        // Without payee, account and amount.
        rkSkipped,
        // Money coming in, in a bank's statement.
        rkIncoming,
        // With a date that cannot be read: stored as a faulty booking.
        rkUnreadableDate,
        rkBooking
    };
    // 1-based; 0 for no record.
    int Row = 0;
    TKind Kind = rkNone;
    QList<QVariant> Values;
    // The value of the first debit's date, which storing the booking reads.
    QVariant FirstDebit;
    // Dated today for want of a date column.
    bool Undated = false;
    // The date fields that cannot be read.
    QList<int> Unreadable;
    std::shared_ptr<TSmartBookingData> Booking;
    // The booking names an end-to-end reference of its own, which needs the account setting.
    // Told here, on the thread that made the booking: the thread that stores the rows reads the
    // reference only where there is one, instead of copying it for every row.
    bool EndToEndIdGiven = false;
    // Raised while the row was read or its values prepared.
    std::exception_ptr ReadFailure;
    // Raised while the booking was made.
    std::exception_ptr BookingFailure;
    bool Processed = false;
    TProcessedBooking Processing;
    // The processed booking's row, made beside the thread that stores it.
    TBookingRowAhead StoreRow;
    // Set where the bookings went once the row was made ahead (FreeBookings): what storing the
    // row reads of them.
    bool BookingsFreed = false;
    bool AsTemplate = false;
    // The booking goes out later than the row asked for.
    bool DateMoved = false;
    // What making and processing the booking wrote to the log, written when the row is imported.
    std::vector<TMessageManager::TCapturedMessage> BuildMessages;
    std::vector<TMessageManager::TCapturedMessage> ProcessMessages;
};

void TFileImporter::PrepareRow(TPreparedRow& pRow, bool pProcess) const
{
    QList<QVariant>& values = pRow.Values;
    const auto blank = [&values](int pIndex) {
        return pIndex >= values.size() || IsBlank(values.at(pIndex));
    };
    if (blank(0) && blank(1) && blank(2) && blank(4))
    {
        // A row of separators only, as spreadsheets write below their data, is no record; a row
        // with other values is one that is not stored, and is named as such.
        const bool empty = std::all_of(values.cbegin(), values.cend(), IsBlank);
        pRow.Kind = empty ? TPreparedRow::rkNone : TPreparedRow::rkSkipped;
        return;
    }
    if (values.size() > 4 && values.at(4).isValid())
    {
        const std::optional<Currency> amount = CellAmount(values.at(4), fDecimalSeparator);
        // A statement shows money going out as a negative amount: that is the amount to pay. Money
        // coming in is never paid back to whoever paid it.
        if (fStatement.IsStatement() && amount && *amount > Currency())
        {
            pRow.Kind = TPreparedRow::rkIncoming;
            return;
        }
        values[4] = !amount                    ? QString()
                    : fStatement.IsStatement() ? TImportValues::AmountText(amount->Abs())
                                               : TImportValues::AmountText(*amount);
    }
    // Without a date column every booking is due today; that is no fault of the row.
    if (fDateColumnMissing && values.size() > 5)
    {
        values[5] = TImportValues::DateText(DateTimeToQDate(TRecordClock::Today()));
        pRow.Undated = true;
    }
    for (const int field : {5, 7, 8})
    {
        if (field >= values.size() || !values.at(field).isValid())
            continue;
        QString text;
        if (!DateValue(values.at(field), text))
            pRow.Unreadable << field;
        values[field] = text;
    }
    for (QVariant& value : values)
        if (value.isValid() && !IsText(value))
            value = TypedText(value);
    // A date nobody can read is not replaced by today: the booking would go out at once. It is
    // stored as a faulty booking (ImportPrepared).
    pRow.Kind =
        pRow.Unreadable.isEmpty() ? TPreparedRow::rkBooking : TPreparedRow::rkUnreadableDate;
    pRow.FirstDebit = values.value(8);
    {
        TMessageManager::TCapture capture;
        try
        {
            struct TOwnAccountTag;
            pRow.Booking = BuildBooking(values, SharedOfThisThread<TOwnAccountTag>(fOwnAccount));
            pRow.EndToEndIdGiven = !IsEndToEndIdNotProvided(pRow.Booking->GetEndToEndId());
        }
        catch (...)
        {
            pRow.BookingFailure = std::current_exception();
        }
        pRow.BuildMessages = std::move(capture.Messages);
    }
    if (pProcess && !pRow.BookingFailure)
    {
        TMessageManager::TCapture capture;
        pRow.Processing = ProcessBooking(pRow.Booking, true);
        pRow.ProcessMessages = std::move(capture.Messages);
        pRow.Processed = true;
        if (pRow.Processing.Output && !pRow.Processing.Dropped && !pRow.Processing.Failure)
            TStorageDB::TakeRowAhead(*pRow.Processing.Output, fStoreAccountID,
                                     fStoreConvertToIBAN, pRow.StoreRow);
    }
}

namespace
{
// A booking processed to go out after the day its source asked for; an undated source asks for
// none.
bool GoesLater(const IBookingData& pAsked, const IBookingData& pGoes)
{
    return pAsked.GetExecutionDate() > 0 &&
           DateOf(pGoes.GetExecutionDate()) > DateOf(pAsked.GetExecutionDate());
}
} // namespace

void TFileImporter::FreeBookings(TPreparedRow& pRow) const
{
    // Every other row reads its bookings when it is stored: a fault, a mandate, an end-to-end
    // reference of its own, a list that keeps every booking, a row to make anew.
    const TProcessedBooking& processed = pRow.Processing;
    if (pRow.Kind != TPreparedRow::rkBooking || !pRow.Processed || pRow.BookingFailure ||
        pRow.EndToEndIdGiven || fErrors.KeepsFaultless() || !processed.Output ||
        processed.Dropped || processed.Failure || !processed.Errors.IsEmpty() ||
        processed.Output->GetMandate() || !pRow.StoreRow.IsMadeOf(*processed.Output))
        return;
    pRow.AsTemplate = processed.Output->GetBookingKind() == bkBookingAndTemplate;
    pRow.DateMoved = GoesLater(*pRow.Booking, *processed.Output);
    pRow.StoreRow.LetBookingGo();
    pRow.Booking.reset();
    pRow.Processing.Output.reset();
    pRow.BookingsFreed = true;
}

void TFileImporter::ReadAndPrepareRow(const TRowReader& pReadRow, int pIndex, TPreparedRow& pRow,
                                      bool pProcess, bool pMayFree) const
{
    // The memory of the row made ahead is kept for the next.
    TBookingRowAhead storeRow = std::move(pRow.StoreRow);
    storeRow.Clear();
    pRow = TPreparedRow();
    pRow.StoreRow = std::move(storeRow);
    pRow.Values = QList<QVariant>(fValues.size());
    try
    {
        pRow.Row = pReadRow(pIndex, pRow.Values);
        if (pRow.Row != 0)
            PrepareRow(pRow, pProcess);
        // The booking holds what it needs of the values; only an unreadable date is named from
        // them later. They go here, on the thread that made them, while they are in its cache,
        // rather than when the row's place is taken again, maybe by another thread.
        if (pRow.Kind == TPreparedRow::rkBooking)
            pRow.Values = QList<QVariant>();
        // So are the bookings where the row needs them no more: the thread that stores the row
        // then reads only the row, and the memory of the bookings is taken again by this one.
        if (pMayFree)
            FreeBookings(pRow);
    }
    catch (...)
    {
        pRow.ReadFailure = std::current_exception();
    }
}

void TFileImporter::ImportPrepared(TPreparedRow& pRow)
{
    if (pRow.ReadFailure)
        std::rethrow_exception(pRow.ReadFailure);
    switch (pRow.Kind)
    {
    case TPreparedRow::rkNone:
        return;
    case TPreparedRow::rkSkipped:
        fSkippedRows << pRow.Row;
        return;
    case TPreparedRow::rkIncoming:
        fIncomingRows << pRow.Row;
        return;
    case TPreparedRow::rkUnreadableDate:
    case TPreparedRow::rkBooking:
        break;
    }
    if (pRow.Undated)
        ++fUndatedRows;
    TMessageManager::WriteCaptured(pRow.BuildMessages);
    if (pRow.BookingsFreed)
    {
        StoreWithoutBookings(pRow);
        return;
    }

    // Not copied: a copy would count on the booking's count, which the thread that made the
    // booking counts on as well.
    const std::shared_ptr<TSmartBookingData>* taken = nullptr;
    try
    {
        taken = &TakeBooking(pRow);
    }
    catch (const EImportException&)
    {
        throw;
    }
    catch (const Exception& e)
    {
        throw EImportException(QStringLiteral("Datei \"%1\", Zeile %2: %3")
                                   .arg(SourceCaption())
                                   .arg(FailedRow(pRow.Row))
                                   .arg(e.Message()));
    }
    const std::shared_ptr<TSmartBookingData>& booking = *taken;
    if (pRow.Processed)
        TMessageManager::WriteCaptured(pRow.ProcessMessages);
    else
        pRow.Processing = ProcessBooking(booking, true);
    if (pRow.Processing.Dropped)
    {
        fDroppedRows << pRow.Row;
        return;
    }
    // A date nobody can read is never replaced by one the booking could go out with: the row is
    // stored as a faulty booking, which stays open until the date is corrected.
    TErrors extraErrors;
    if (pRow.Kind == TPreparedRow::rkUnreadableDate)
    {
        extraErrors += deExecutionDateNotRecognized;
        if (pRow.Unreadable.contains(7) || pRow.Unreadable.contains(8))
            extraErrors += deMandateDateCorrected;
        ++fUnreadableDateRows;
        // The first rows are named, the rest counted once the import is stored.
        if (fUnreadableDatesNamed.Name())
            for (const int field : std::as_const(pRow.Unreadable))
                TCommonMessageManager::WriteError(
                    QStringLiteral("Datei \"%1\", Zeile %2: %3 \"%4\" ist kein Datum (erwartet "
                                   "TT.MM.JJJJ, JJJJ-MM-TT oder z.B. 17. Februar 2027); die "
                                   "Buchung wurde als fehlerhaft übernommen und wird erst "
                                   "exportiert, wenn das Datum korrigiert ist.")
                        .arg(SourceCaption())
                        .arg(pRow.Row)
                        .arg(DateFieldName(field), Text(pRow.Values.value(field))));
    }
    StoreProcessed(booking, pRow.Processing, pRow.Row, true, extraErrors, pRow.FirstDebit,
                   &pRow.StoreRow);
}

const std::shared_ptr<TSmartBookingData>& TFileImporter::TakeBooking(const TPreparedRow& pRow)
{
    if (pRow.BookingFailure)
        std::rethrow_exception(pRow.BookingFailure);
    if (pRow.EndToEndIdGiven)
        AllowEditableEndToEndId(TCurrentAccount::GetInstance(), pRow.Booking->GetEndToEndId());
    return pRow.Booking;
}

std::shared_ptr<TSmartBookingData>
TFileImporter::BuildBooking(const QList<QVariant>& pValues,
                            const std::shared_ptr<ISettingsAccountData>& pOwn) const
{
    if (IsTransactionFileImporter())
        throw Exception(QStringLiteral("CreateBooking must not be used for DTA and SEPA files"));
    // Read in place: every field of every row passes here, and a copy of the variant costs more
    // than the text.
    const auto value = [&pValues](int pIndex) {
        return pIndex < pValues.size() ? Text(pValues.at(pIndex)) : QString();
    };

    const QString lastName = value(0);
    const QString firstName = value(1);
    QString name = lastName;
    if (!lastName.isEmpty() && !firstName.isEmpty())
        name = lastName + QStringLiteral(", ") + firstName;
    else if (!firstName.isEmpty())
        name = firstName;
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(value(2), value(3), name, pOwn->GetConvertToIBAN(), false);

    QStringList purpose;
    purpose.reserve(std::max<qsizetype>(pValues.size() - cPurposeFieldOffset, 0));
    for (qsizetype i = cPurposeFieldOffset; i < pValues.size(); ++i)
        purpose << value(int(i));

    std::shared_ptr<TSmartMandateData> mandate;
    const TBookingType bookingType = fBookingSettings->GetOverwriteBookingTypeValue();
    if (bookingType == btDebit && !pOwn->GetErrors().Contains(deCreditorID) && !value(6).isEmpty())
    {
        TMandateType mandateType = mtOneOff;
        if (fBookingSettings->GetMultiMandate())
            mandateType = pOwn->GetPAINVersion() < 3 ? mtFirst : mtRecurrent;
        mandate = std::make_shared<TSmartMandateData>();
        mandate->FillRawData(pOwn->GetCreditorID(), other->GetIBAN(), value(6), mandateType,
                             value(7), value(8), QString());
    }

    auto booking = std::make_shared<TSmartBookingData>();
    booking->FillRawData(pOwn, other, value(4), value(5), purpose, bookingType, mandate, value(9),
                         false, QString());
    return booking;
}

void TFileImporter::AllowEditableEndToEndId(
    const std::shared_ptr<ISettingsAccountData>& pOwnAccount, const QString& pEndToEndId)
{
    if (pOwnAccount->GetEndToEndIdEditable() || IsEndToEndIdNotProvided(pEndToEndId))
        return;
    auto changed = std::make_shared<TDullSettingsaccountData>();
    changed->AssignWithDBInfo(pOwnAccount);
    changed->SetEndToEndIdEditable(true);
    TStorageDB::GetInstance()->UpdateAccount(changed);
    // The workers read the current account: it changes only while none runs. The bookings they
    // made with the account before differ from those of the changed one in nothing they hold.
    if (fWorkers)
        fWorkers->Pause();
    // The next request reads the account with the setting.
    TCurrentAccount::DestroyInstance();
    fOwnAccount = TCurrentAccount::GetInstance();
    TakeStoreAccount();
    if (fWorkers)
        fWorkers->Resume();
}

void TFileImporter::ImportRow(int pRow)
{
    TPreparedRow row;
    row.Row = pRow;
    // The value row is lent to the prepared row and given back for the next row.
    row.Values.swap(fValues);
    struct TGiveBack
    {
        QList<QVariant>& Lent;
        QList<QVariant>& Values;
        ~TGiveBack() { Lent.swap(Values); }
    } giveBack{row.Values, fValues};
    fOwnAccount = TCurrentAccount::GetInstance();
    PrepareRow(row, false);
    ImportPrepared(row);
}

void TFileImporter::ImportRows(int pCount, const TRowReader& pReadRow)
{
    if (pCount <= 0)
        return;
    const int workers = fWorkerCount >= 0 ? fWorkerCount : TImportWorkers::DefaultCount();
    // Without a current account the workers would load it from the database: the rows are then
    // made here, and the first one raises as it would.
    if (workers == 0 || fDataPreview || !TConcurrentBuilding::Prepare())
    {
        TPreparedRow row;
        for (int i = 0; i < pCount; ++i)
        {
            if (NextRow())
                return;
            fOwnAccount = TCurrentAccount::GetInstance();
            ReadAndPrepareRow(pReadRow, i, row, false);
            ImportPrepared(row);
        }
        return;
    }

    // Rows the workers may be ahead: enough that a slow row or a thread put aside for a moment
    // keeps nobody waiting (the calling thread then makes the next rows itself), few enough that
    // the held bookings stay in the processors' caches. A place is used again this many rows
    // later, and a row's booking freed from memory that has left the caches costs as much as
    // making it: a thousand rows ahead, two threads took nearly twice the processor time of
    // one for the same import.
    constexpr int cAhead = 128;
    std::vector<TPreparedRow> rows(std::size_t(std::min(cAhead, pCount)));
    fOwnAccount = TCurrentAccount::GetInstance();
    TakeStoreAccount();
    // A debit's processing looks up and stores mandates: it stays on this thread, in the order
    // of the rows.
    const bool process = fBookingSettings->GetOverwriteBookingTypeValue() != btDebit;
    // Declared after the rows, so that on any way out it stops its threads before the rows they
    // write go.
    TImportWorkers pool(workers);
    fWorkers = &pool;
    struct TDetach
    {
        TImportWorkers*& Field;
        ~TDetach() { Field = nullptr; }
    } detach{fWorkers};
    const int ahead = int(rows.size());
    pool.Start(pCount, ahead, [this, &rows, &pReadRow, process, ahead](int pIndex) {
        ReadAndPrepareRow(pReadRow, pIndex, rows[std::size_t(pIndex % ahead)], process);
    });
    for (int i = 0; i < pCount; ++i)
    {
        if (NextRow())
            return;
        pool.WaitFor(i);
        // Bookings the row still holds are freed by the worker that takes its place next, not
        // here: freed here, their pieces would go back to the allocator from another thread than
        // the one taking them again.
        TPreparedRow& row = rows[std::size_t(i % ahead)];
        // A row whose bookings went with a day that has ended since (or a setting changed since)
        // is made once more, here, with its bookings kept: it is made with the account and
        // setting this import took at its start, so it may not hold either, and storing it then
        // makes its row from the booking as things are now.
        if (row.BookingsFreed && !TStorageDB::GetInstance()->RowAheadHolds(row.StoreRow))
            ReadAndPrepareRow(pReadRow, i, row, process, false);
        ImportPrepared(row);
        pool.Release(i);
    }
}

TFileImporter::TProcessedBooking
TFileImporter::ProcessBooking(const std::shared_ptr<TSmartBookingData>& pBooking,
                              bool pTableRow) const
{
    TProcessedBooking result;
    try
    {
        TBookingProcessor processor;
        struct TSettingsTag;
        processor.FillRawData(pBooking, SharedOfThisThread<TSettingsTag>(fBookingSettings));
        processor.Process();
        result.Errors = processor.GetErrors();
        if (pTableRow && fIgnoreInvalidBookings &&
            !(result.Errors * FatalRowErrors(fAmountIsFatal)).IsEmpty())
        {
            result.Dropped = true;
            return result;
        }
        result.Output = processor.GetOutput();
        // Lines past those in use are stored but never exported: say that the purpose is cut.
        if (TPurposeLines::CountUsed(result.Output->GetPurposeDTA()) > fPurposeLinesInUse)
            result.Errors += TErrors{dePurposeDTAAltered, dePurposeSEPAAltered};
    }
    catch (...)
    {
        result.Failure = std::current_exception();
    }
    return result;
}

void TFileImporter::TakeStoreAccount()
{
    const auto options = TStorageOptions::Get();
    // A copy of its own: the rows made ahead compare with it on other threads, while this one
    // counts on the setting's text for every row it stores.
    const QString account = options->GetKontoAktuell();
    fStoreAccountID = QString(account.constData(), account.size());
    fStoreConvertToIBAN = options->GetCurrentConvertToIBAN();
}

bool TFileImporter::StoreBooking(const std::shared_ptr<TSmartBookingData>& pBooking, int pRow,
                                 bool pTableRow, const TErrors& pExtraErrors)
{
    return StoreProcessed(pBooking, ProcessBooking(pBooking, pTableRow), pRow, pTableRow,
                          pExtraErrors, fValues.value(8));
}

template <typename TQueue>
void TFileImporter::QueueRow(int pRow, const TQueue& pQueue)
{
    // The rows of the bookings still queued, so that a booking the database refuses later is
    // named by its own row.
    TStorageDB* storage = TStorageDB::GetInstance();
    fQueuedRows.append(pRow);
    pQueue(*storage);
    fQueuedRows.remove(
        0, std::max<qsizetype>(0, fQueuedRows.size() - storage->QueuedBookingCount()));
}

bool TFileImporter::StoreProcessed(const std::shared_ptr<TSmartBookingData>& pBooking,
                                   const TProcessedBooking& pProcessed, int pRow, bool pTableRow,
                                   const TErrors& pExtraErrors, const QVariant& pFirstDebit,
                                   TBookingRowAhead* pStoreRow)
{
    try
    {
        if (pProcessed.Failure)
            std::rethrow_exception(pProcessed.Failure);
        if (pProcessed.Dropped)
            return false;
        TErrors errors = pProcessed.Errors;
        const std::shared_ptr<IBookingData>& output = pProcessed.Output;
        // Stored with the next rows, in the import's transaction. A booking whose date was not
        // recognised keeps that fault in the database, so that no export sends it with the date
        // the processor put in its place.
        QueueRow(pRow, [&](TStorageDB& pStorage) {
            pStorage.QueueBooking(
                output, (errors + pExtraErrors).Contains(deExecutionDateNotRecognized), pStoreRow);
        });
        // A series mandate needs the date of its first debit; a row that names none leaves the
        // mandate unusable for the next debit.
        const auto mandate = output->GetMandate();
        if (pTableRow && mandate && mandate->GetIsMulti() && mandate->GetFirstDate() <= 0 &&
            StatesNoDate(pFirstDebit))
            errors += deMandateNotRecurring;
        fErrors.Add(pBooking, errors + pExtraErrors, pRow);
        // Said once for the import, row by row: a payment must not go out later than asked
        // without the user knowing.
        if (!fDateColumnMissing &&
            !(errors + pExtraErrors).Contains(deExecutionDateNotRecognized) &&
            GoesLater(*pBooking, *output))
            fMovedDateRows << pRow;
        return true;
    }
    catch (const Exception& e)
    {
        RaiseStoreFailure(e, FailedRow(pRow));
    }
}

void TFileImporter::StoreWithoutBookings(TPreparedRow& pRow)
{
    TMessageManager::WriteCaptured(pRow.ProcessMessages);
    try
    {
        QueueRow(pRow.Row, [&pRow](TStorageDB& pStorage) {
            pStorage.QueueRowAhead(pRow.StoreRow, pRow.AsTemplate);
        });
        if (!fDateColumnMissing && pRow.DateMoved)
            fMovedDateRows << pRow.Row;
    }
    catch (const Exception& e)
    {
        RaiseStoreFailure(e, FailedRow(pRow.Row));
    }
}

void TFileImporter::StoreQueuedBookings()
{
    try
    {
        TStorageDB::GetInstance()->FlushQueuedBookings();
        fQueuedRows.clear();
    }
    catch (const Exception& e)
    {
        RaiseStoreFailure(e, FailedRow(fQueuedRows.isEmpty() ? 0 : fQueuedRows.constLast()));
    }
}

void TFileImporter::RaiseStoreFailure(const Exception& pError, int pRow) const
{
    TMessageManager::Write(
        QStringLiteral("TFileImporter.StoreBooking: row %1 of %2").arg(pRow).arg(SourceCaption()),
        pError);
    const TDatabaseFailure::TKind kind = TDatabaseFailure::KindOf(pError);
    if (kind != TDatabaseFailure::dfOther)
        throw EImportException(TDatabaseFailure::UserText(
            kind, QStringLiteral("Aus dieser Datei wurde nichts importiert.")));
    // The statement and the class are in the log; the user learns which row failed and the
    // database's reason (a rule of the database names the row's fault there).
    const auto* database = dynamic_cast<const EDatabaseError*>(&pError);
    // A failure of no row (an account that stored bookings name went meanwhile) names the file.
    if (pRow <= 0 && database)
        throw EImportException(
            QStringLiteral("Datei \"%1\": Die Buchungen konnten nicht in der Datenbank gespeichert "
                           "werden (%2). Aus dieser Datei wurde nichts importiert; Einzelheiten "
                           "stehen im Protokoll.")
                .arg(SourceCaption(), database->DriverText().trimmed()));
    throw EImportException(
        QStringLiteral("Datei \"%1\", Zeile %2: %3")
            .arg(SourceCaption())
            .arg(pRow)
            .arg(database ? QStringLiteral("Die Buchung konnte nicht in der Datenbank "
                                           "gespeichert werden (%1). Aus dieser Datei wurde "
                                           "nichts importiert; Einzelheiten stehen im Protokoll.")
                                .arg(database->DriverText().trimmed())
                          : pError.Message()));
}

int TFileImporter::FailedRow(int pRow) const
{
    const int refused = TStorageDB::GetInstance()->RefusedQueuedBooking();
    return refused >= 0 && refused < fQueuedRows.size() ? fQueuedRows.at(refused) : pRow;
}
