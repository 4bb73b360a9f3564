// The log workbook of an export, apart from the other booking operations of the data module.

#include "payments/storage/TDatamodBookings.h"

#include "core/log/TMessageManager.h"
#include "core/paths/TPath.h"
#include "core/utils/TSystem.h"
#include "payments/records/IBookingData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TResolveVariables.h"
#include "payments/storage/TOpenForWalk.h"
#include "payments/storage/TQuorXLSReadWrite.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"

namespace
{
// Joined export datasets carry these; a plain bookings query may lack some, which then stay
// empty rather than failing the whole log.
QString TextOf(const TRecordSet& pRow, const QString& pField)
{
    return pRow.HasField(pField) ? pRow.AsString(pField) : QString();
}

// Leaves the cell blank when the field is missing, null or holds an invalid date, so a plain
// bookings query without mandate dates still writes its row.
void SetDate(TWorksheet& pSheet, int pColumn, int pRow, const TRecordSet& pData,
             const QString& pField)
{
    if (!pData.HasField(pField) || pData.IsNull(pField))
        return;
    const QDateTime date = pData.AsDateTime(pField);
    if (date.isValid())
        pSheet.SetDateTime(pColumn, pRow, QDateTimeToDateTime(date));
}

// A missing, null or invalid first date counts as never used, and so does a first date in the year
// 1899.
bool NeverUsed(const TRecordSet& pRow)
{
    if (!pRow.HasField(QStringLiteral("frst_date")) || pRow.IsNull(QStringLiteral("frst_date")))
        return true;
    const QDateTime first = pRow.AsDateTime(QStringLiteral("frst_date"));
    return !first.isValid() || first.date().year() == 1899;
}

// The purpose lines, each with its variables resolved for the row's booking and followed by a
// blank.
QString PurposeOf(const TRecordSet& pRow)
{
    // Reads the fields Vwz1 to VwzN, where N is AnzVwz; with N = 0 the result is empty, and
    // otherwise it ends in a blank.
    const int lines = TGlobalOptions::GetInstance()->AnzVwz();
    std::shared_ptr<IBookingData> booking;
    QString purpose;
    for (int line = 1; line <= lines; ++line)
    {
        const QString text = TextOf(pRow, QStringLiteral("Vwz%1").arg(line));
        // The booking is built only when a line first contains '%'. Every later line then goes
        // through ForBooking as well. If GetBookingFromDataset gives no booking, the line stays
        // raw and the next line with '%' tries again.
        if (text.contains(u'%') && !booking)
            booking = TTemporaryDataSetAdaptor::GetBookingFromDataset(pRow, true);
        purpose += (booking ? TResolveVariables::ForBooking(text, *booking) : text) + u' ';
    }
    return purpose;
}
} // namespace

void TDatamodBookings::SaveToExcel(TRecordSet& pDataSet, const QString& pSavePath,
                                   QString& pWrittenPath, const TDatasetIDList& pInvalidIDList)
{
    // Cleared first, so any early return or failed write leaves the caller an empty path.
    pWrittenPath.clear();
    if (pSavePath.isEmpty())
        return;
    const QString path = TPath::GetValidFilePath(TSystem::ExpandEnvironmentStrings(pSavePath));
    std::unique_ptr<TQuorXLSReadWrite> workbook;
    try
    {
        // A failure to create the workbook is logged and ends the export without throwing;
        // pWrittenPath stays empty.
        workbook = TQuorXLSReadWrite::CreateForFile(path);
    }
    catch (const std::exception& e)
    {
        TMessageManager::Write(QStringLiteral("TDatamod.SaveToExcel: %1").arg(path), e);
        return;
    }
    // Only a ".xlsx" suffix, in any letter case, selects the Excel 2007 format.
    workbook->SetUseExcel2007(path.endsWith(QLatin1String(".XLSX"), Qt::CaseInsensitive));
    // The log lists names, IBANs and amounts of a payment run: the owner's alone.
    workbook->SetAccess(faPrivate);
    TWorksheet& sheet = workbook->AddSheetWithUniqueName(QString());
    // Seventeen titles for columns 0 to 16; the SetText and SetNumber column indices below must
    // keep this order.
    workbook->WriteColumnTitles(
        sheet, {QStringLiteral("Art"), QStringLiteral("Kontoname"), QStringLiteral("IBAN"),
                QStringLiteral("BIC"), QStringLiteral("Institut"), QStringLiteral("Empfänger Name"),
                QStringLiteral("Empfänger IBAN"), QStringLiteral("Empfänger BIC"),
                QStringLiteral("Betrag"), QStringLiteral("Ausführungsdatum"),
                QStringLiteral("Mandatsreferenz"), QStringLiteral("Mandats-Austellungsdatum"),
                QStringLiteral("Mandats-Gültigkeitsdatum"), QStringLiteral("Art des Mandates"),
                QStringLiteral("Art der Lastschrift"), QStringLiteral("Verwendungszweck"),
                QStringLiteral("Ende-zu-Ende-Referenz")});

    const TOpenForWalk open(pDataSet);
    const auto account = TCurrentAccount::GetInstance();
    // With this PAIN version, column 14 never reads "Erstlastschrift".
    const bool noFirstDebits = account->GetPAINVersion() == ss00100103;
    // The own account's columns come from the account itself: a joined row's "SendKto" and
    // "SendBLZ" hold its account number and bank code, and the plain bookings of the command
    // line have none.
    const QString ownIBAN = account->GetIBAN();
    const QString ownBIC = account->GetBIC();
    const QString ownBank = account->GetBankName();
    const QDate today = QDate::currentDate();
    // A joined dataset names its key "offeneTemp.ID" instead of "ID".
    const QString idField = pDataSet.HasField(QStringLiteral("ID"))
                                ? QStringLiteral("ID")
                                : QStringLiteral("offeneTemp.ID");
    // Every path out of the loop re-enables controls: the catch block before it rethrows, and the
    // line after the loop.
    pDataSet.DisableControls();
    try
    {
        pDataSet.First();
        // The kind of run is read from the first row alone and labels every row. An empty dataset
        // counts as transfers.
        const bool debits =
            !pDataSet.Eof() && pDataSet.AsInteger(QStringLiteral("Lastschrift")) == 1;
        // Row 0 holds the titles.
        int row = 1;
        for (; !pDataSet.Eof(); pDataSet.Next())
        {
            // Skipped bookings do not advance row, so the sheet has no gaps.
            if (pInvalidIDList.contains(pDataSet.AsInteger(idField)))
                continue;
            sheet.SetText(0, row,
                          debits ? QStringLiteral("Lastschrift") : QStringLiteral("Überweisung"));
            sheet.SetText(1, row, account->GetAccountName());
            sheet.SetText(2, row, ownIBAN);
            sheet.SetText(3, row, ownBIC);
            const QString institute = TextOf(pDataSet, QStringLiteral("SendInstitut"));
            sheet.SetText(4, row, institute.isEmpty() ? ownBank : institute);
            sheet.SetText(5, row, TextOf(pDataSet, QStringLiteral("EmpfaengerName")));
            sheet.SetText(6, row, TextOf(pDataSet, QStringLiteral("EmpfaengerKtoNr")));
            sheet.SetText(7, row, TextOf(pDataSet, QStringLiteral("EmpfaengerBLZ")));
            // A number a spreadsheet sums, shown with its two decimals.
            sheet.SetNumber(8, row, pDataSet.AsCurrency(QStringLiteral("Betrag")).ToDouble());
            sheet.ChangeCellFormat(8, row, [](TCellFormat& pFormat) {
                pFormat.NumberFormat = QStringLiteral("#,##0.00");
            });
            // The date the bank gets: a transfer due already goes at once, today.
            if (pDataSet.HasField(QStringLiteral("Datum")) &&
                !pDataSet.IsNull(QStringLiteral("Datum")))
            {
                QDate date = pDataSet.AsDateTime(QStringLiteral("Datum")).date();
                // If today is the 10th, a transfer dated the 8th shows the 10th; a debit keeps its
                // own date.
                if (!debits && date.isValid() && date < today)
                    date = today;
                if (date.isValid())
                    sheet.SetDateTime(9, row, QDateToDateTime(date));
            }
            if (debits)
            {
                sheet.SetText(10, row, TextOf(pDataSet, QStringLiteral("SEPAMandateReference")));
                SetDate(sheet, 11, row, pDataSet, QStringLiteral("grant_date"));
                SetDate(sheet, 12, row, pDataSet, QStringLiteral("expiry_date"));
                // A dataset without a "multi" field gives single mandates.
                const bool multi = pDataSet.HasField(QStringLiteral("multi")) &&
                                   pDataSet.AsInteger(QStringLiteral("multi")) != 0;
                sheet.SetText(13, row,
                              multi ? QStringLiteral("Mehrfachmandat")
                                    : QStringLiteral("Einfachmandat"));
                // Single mandate gives "Einzellastschrift". A multiple mandate gives
                // "Erstlastschrift" only when it was never used and the PAIN version allows first
                // debits; otherwise it gives "Folgelastschrift".
                sheet.SetText(14, row,
                              !multi ? QStringLiteral("Einzellastschrift")
                              : NeverUsed(pDataSet) && !noFirstDebits
                                  ? QStringLiteral("Erstlastschrift")
                                  : QStringLiteral("Folgelastschrift"));
            }
            sheet.SetText(15, row, PurposeOf(pDataSet));
            sheet.SetText(16, row, TextOf(pDataSet, QStringLiteral("EndToEndId")));
            ++row;
        }
    }
    catch (...)
    {
        pDataSet.EnableControls();
        throw;
    }
    pDataSet.EnableControls();
    // The path is handed back only when WriteSecure reports success.
    if (workbook->WriteSecure(false))
        pWrittenPath = path;
}
