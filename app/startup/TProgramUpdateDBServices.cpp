/*
 * Supplies the schema updater's service hooks for the interactive program on top of the silent
 * base class. Holder names go through a sample account's raw data. The IBAN comes from the base
 * class and the BIC from the bank directory. Each former import layout record becomes an XML
 * import setting stored in the database. Errors get a dialog after the base class has handled
 * them. Progress windows form a stack, so nested Begin, Step and End calls drive the innermost
 * window, and each BeginProgress needs a matching EndProgress.
 */
#include "app/startup/TProgramUpdateDBServices.h"

#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "files/import/TImportFile.h"
#include "files/import/TImportLib.h"
#include "files/import/TImportSettings.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TUpdateDBOptions.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"
#include "ui/progress/TProgressDialog.h"

#include <QVariant>

namespace
{
// The legacy layout's column number for target column pIndex: the first six in place, legacy
// columns 21 to 24 next, then legacy columns 7 to 20.
int LegacyColumn(int pIndex)
{
    // Example: index 0 gives column 1, 5 gives 6, 6 gives 21, 9 gives 24, 10 gives 7 and 23 gives
    // 20.
    if (pIndex <= 5)
        return pIndex + 1;
    if (pIndex <= 9)
        return pIndex + 15;
    return pIndex - 3;
}

bool IsBlank(const QVariant& pValue)
{
    // Null, empty and whitespace-only values all count as blank.
    return pValue.isNull() || pValue.toString().trimmed().isEmpty();
}
} // namespace

TProgramUpdateDBServices::TProgramUpdateDBServices() = default;

TProgramUpdateDBServices::~TProgramUpdateDBServices() = default;

QString TProgramUpdateDBServices::NormaliseAccountHolderName(const QString& pName, bool pSEPA)
{
    // Only the name and the SEPA flag are filled in; the result is whatever name the account keeps
    // after taking its raw data.
    TSmartAccountData account;
    account.FillRawData(QString(), QString(), pName, pSEPA, false);
    return account.GetName();
}

bool TProgramUpdateDBServices::DeriveIBANAndBIC(const QString& pAccountNumber,
                                                const QString& pBankCode, QString& pIBAN,
                                                QString& pBIC)
{
    // Fails only when the base class cannot derive an IBAN. If the bank directory lookup throws,
    // pBIC keeps the value the base class wrote.
    if (!TSilentUpdateDBServices::DeriveIBANAndBIC(pAccountNumber, pBankCode, pIBAN, pBIC))
        return false;
    try
    {
        pBIC = CoBlzInfo::Create()->GetBIC(pIBAN);
    }
    catch (const std::exception& e)
    {
        // Without the bank directory the account keeps its IBAN; the BIC can be added later.
        TCommonMessageManager::WriteDebug(QStringLiteral("TProgramUpdateDBServices.DeriveIBANAndBIC"),
                                          e);
    }
    return true;
}

bool TProgramUpdateDBServices::ConvertImportLayout(const QSqlDatabase& pDatabase,
                                                   const QSqlRecord& pLayout,
                                                   const TUpdateDBOptions& pOptions)
{
    // A path starting with Provider= is a connection string, not a file. A file is classified by
    // its type, and an unknown kind returns false before anything is stored.
    const QString path = pLayout.value(QStringLiteral("dateipfad")).toString();
    TImportSettings settings;
    TFileFilter kind = ffUndefined;
    if (path.startsWith(QStringLiteral("Provider=")))
    {
        settings.SetDBConnection(path);
        settings.SetFileType(ftDBConnection);
    }
    else
    {
        settings.SetFilePath(path);
        kind = TImportFile::GetFileType(path);
        switch (kind)
        {
        case ffText:
            settings.SetFileType(ftDTA);
            break;
        case ffCsv:
        case ffExcelOpen:
        case ffExcelSave:
        case ffAccess:
            settings.SetFileType(ftFile);
            break;
        case ffXml:
            settings.SetFileType(ftSEPA);
            break;
        default:
            return false;
        }
    }
    const TFileType type = settings.GetFileType();
    // Table layouts map columns by title: csv, spreadsheet and Access files, and database
    // connections.
    const bool table = type == ftFile || type == ftDBConnection;
    if (type == ftDTA || type == ftSEPA)
    {
        // DTA and SEPA files take the account from the file unless the former option imported into
        // the current account; in that case the selected account is cleared.
        settings.SetUseAccountFromFile(!pOptions.DTAImportIntoCurrentAccount);
        if (settings.GetUseAccountFromFile())
            settings.SetSelectedAccount(QString());
    }
    settings.SetBookingKind(TBookingKind(pOptions.ImportAsTemplateType));
    if (table)
    {
        settings.SetIgnoreInvalidBookings(pOptions.ImportIgnoreErrors);
        // One former option drives both flags.
        settings.SetTreatAmountErrorAsFatalError(pOptions.ImportIgnoreErrors);
    }
    if (table || type == ftDTA)
        settings.SetMandateMulti(pOptions.MultiMandate);
    if (type == ftDTA && pOptions.UsePurposeAsMandateRef)
    {
        settings.SetPurposeAsMandateReference(true);
        settings.SetPurposeAsMandateReferenceLine(pOptions.PurposeAsMandateRefLine);
        settings.SetPurposeAsMandateReferenceStart(pOptions.PurposeAsMandateRefFrom);
        settings.SetPurposeAsMandateReferenceAmountOfChars(pOptions.PurposeAsMandateRefLength);
    }
    const QVariant tableName = pLayout.value(QStringLiteral("tabelle"));
    // A table name starting with a dot is not carried over.
    if (!tableName.isNull() && !tableName.toString().startsWith(u'.'))
        settings.SetTableName(tableName.toString());
    const QVariant ignoreLines = pLayout.value(QStringLiteral("ignorelines"));
    // Skipping leading lines applies only to non-Access files.
    if (type == ftFile && kind != ffAccess && !ignoreLines.isNull())
        settings.SetNumberOfLinesToIngoreFromBeginning(ignoreLines.toInt());
    const QVariant bookingType = pLayout.value(QStringLiteral("transaction_type"));
    if (table && !bookingType.isNull())
        settings.SetBookingType(TBookingType(bookingType.toInt()));
    const QVariant updateMandates = pLayout.value(QStringLiteral("update_mandates"));
    if (!updateMandates.isNull())
        settings.SetOverWriteExistingMandateReference(updateMandates.toBool());
    if (table)
    {
        QStringList titles = settings.GetColumnTitles();
        QList<int> indices = settings.GetColumnIndices();
        QStringList replacements = settings.GetReplacementTexts();
        // Each target column reads its title and replacement text from the legacy column given by
        // LegacyColumn; for example, i 6 reads Spalte21 and Ersatztext21. A non-blank title sets
        // index 2. A replacement then overrides it, clears the title and sets index 1, and unlike
        // the title, a whitespace-only replacement still counts.
        for (int i = 0; i < titles.size(); ++i)
        {
            const int legacy = LegacyColumn(i);
            const QVariant title = pLayout.value(QStringLiteral("Spalte%1").arg(legacy));
            if (!IsBlank(title))
            {
                titles[i] = title.toString();
                indices[i] = 2;
            }
            const QVariant replacement = pLayout.value(QStringLiteral("Ersatztext%1").arg(legacy));
            if (!replacement.isNull() && !replacement.toString().isEmpty())
            {
                replacements[i] = replacement.toString();
                titles[i].clear();
                indices[i] = 1;
            }
        }
        settings.SetColumnTitles(titles);
        settings.SetColumnIndices(indices);
        settings.SetReplacementTexts(replacements);
    }
    // The setting is stored under its type, together with the connection string for a database
    // connection or the file path otherwise.
    TStorageDB::InsertOrUpdateImportSettingsOn(
        pDatabase, TImportLib::GetXMLStringForImportSettings(settings), type,
        type == ftDBConnection ? settings.GetDBConnection() : settings.GetFilePath());
    return true;
}

void TProgramUpdateDBServices::ShowError(const QString& pTitle, const QString& pText)
{
    // The base class handles the error first, then the dialog is shown.
    TSilentUpdateDBServices::ShowError(pTitle, pText);
    TDialog::ShowError(pTitle, pText, dtError, TQuorDialogButtons{dbOk}, drOk);
}

void TProgramUpdateDBServices::BeginProgress(const QString& pCaption, int pMaximum)
{
    // A short update shows nothing: the window appears only after its delay.
    auto progress = std::make_unique<TProgressDialog>(
        nullptr, pCaption, QStringLiteral("Verbleibend:"), QStringLiteral("Abgeschlossen:"), 500);
    progress->SetCaptionFrame(QStringLiteral("Fortschritt"));
    progress->SetMax(pMaximum);
    progress->Show();
    // Each call pushes a new window, so a nested progress gets its own window inside the outer
    // one.
    fProgress.push_back(std::move(progress));
}

void TProgramUpdateDBServices::StepProgress()
{
    // Steps and ends with no open progress do nothing; both act only on the most recent window.
    if (!fProgress.empty())
        fProgress.back()->StepIt();
}

void TProgramUpdateDBServices::EndProgress()
{
    if (fProgress.empty())
        return;
    fProgress.back()->Close();
    fProgress.pop_back();
}
