/*
 * Declares the settings object of one import job as plain getters and setters over private fields
 * that start at their defaults. Only file paths, separators, the creditor ID maps, the
 * all-purpose-lines test, the whole-list setters and the summary texts are implemented out of
 * line. Column indices, column titles and replacement texts are three parallel per-field lists,
 * and the non-const getters let the import helpers edit them in place. An unset separator is a
 * null QChar: the Get...Separator methods fall back to the format settings, while the GetActual...
 * methods return the null value.
 */
#pragma once

#include "files/import/IImportSettings.h"

#include <memory>

// The import job as the wizard, the importers and the stored layouts see it. Only the published
// values (those of the stored form) survive storing; the column indices are rebuilt from the
// titles and replacement texts after loading.
class TImportSettings : public IImportSettings
{
public:
    // Booking fields per row: name, first name, account, bank, amount, date, three mandate
    // fields, end-to-end reference and 14 purpose lines.
    static constexpr int cFieldCount = 24;
    // The last line of the default purpose-line range; GetImportAllDTAPurposeLines compares
    // fImportDTAPurposeLinesTo against it.
    static constexpr int cDTAPurposeLines = 14;
    // Default character count for both the mandate reference cut and the end-to-end reference cut.
    static constexpr int cDefaultCutLength = 27;

    // Every default; the selected account is the current own account.
    TImportSettings();

    TBookingKind GetBookingKind() const override { return fBookingKind; }
    TBookingType GetBookingType() const override { return fBookingType; }
    // The non-const reference lets callers change single entries without calling SetColumnIndices.
    QList<int>& GetColumnIndices() override { return fColumnIndices; }
    const QList<int>& GetColumnIndices() const override { return fColumnIndices; }
    // Falls back to the format settings while unset; see GetActualColumnSeparator for the raw
    // value.
    QChar GetColumnSeparator() const override;
    QChar GetActualColumnSeparator() const override { return fColumnSeparator; }
    QStringList& GetColumnTitles() override { return fColumnTitles; }
    const QStringList& GetColumnTitles() const override { return fColumnTitles; }
    // These maps are created on first access; see the .cpp.
    QMap<QString, QString>& GetCreditorIDsForExistingAccountsFromDTAFiles() override;
    QMap<QString, QString>& GetCreditorIDsForNewAccountsFromDTAFiles() override;
    QString GetDBConnection() const override { return fDBConnection; }
    QChar GetDecimalSeparator() const override;
    QChar GetActualDecimalSeparator() const override { return fDecimalSeparator; }
    // Returns the raw stored string, which holds several joined paths when more than one file is
    // set; GetFilePaths splits it.
    QString GetFilePath() const override { return fFilePath; }
    QStringList GetFilePaths() const override;
    TFileType GetFileType() const override { return fFileType; }
    bool GetIgnoreInvalidBookings() const override { return fIgnoreInvalidBookings; }
    bool GetImportAllDTAPurposeLines() const override;
    int GetImportDTAPurposeLinesFrom() const override { return fImportDTAPurposeLinesFrom; }
    int GetImportDTAPurposeLinesTo() const override { return fImportDTAPurposeLinesTo; }
    bool GetUseAccountFromFile() const override { return fUseAccountFromFile; }
    bool GetMandateMulti() const override { return fMandateMulti; }
    // Parses the path string on every call, so a single path containing ';' that exists on disk
    // still counts as one file.
    bool GetMultipleFilesSelected() const override { return GetFilePaths().size() > 1; }
    // Values below 1 mean all lines, as shown in the summary.
    int GetNumberOfLinesToImport() const override { return fNumberOfLinesToImport; }
    int GetNumberOfLinesToIngoreFromBeginning() const override
    {
        return fNumberOfLinesToIngoreFromBeginning;
    }
    bool GetOverWriteExistingMandateReference() const override
    {
        return fOverWriteExistingMandateReference;
    }
    bool GetPurposeAsEndToEndID() const override { return fPurposeAsEndToEndID; }
    int GetPurposeAsEndToEndIDAmountOfChars() const override
    {
        return fPurposeAsEndToEndIDAmountOfChars;
    }
    int GetPurposeAsEndToEndIDLine() const override { return fPurposeAsEndToEndIDLine; }
    int GetPurposeAsEndToEndIDStart() const override { return fPurposeAsEndToEndIDStart; }
    bool GetPurposeAsMandateReference() const override { return fPurposeAsMandateReference; }
    int GetPurposeAsMandateReferenceAmountOfChars() const override
    {
        return fPurposeAsMandateReferenceAmountOfChars;
    }
    int GetPurposeAsMandateReferenceLine() const override { return fPurposeAsMandateReferenceLine; }
    int GetPurposeAsMandateReferenceStart() const override
    {
        return fPurposeAsMandateReferenceStart;
    }
    QStringList& GetReplacementTexts() override { return fReplacementTexts; }
    const QStringList& GetReplacementTexts() const override { return fReplacementTexts; }
    QString GetSelectedAccount() const override { return fSelectedAccount; }
    QString GetTableName() const override { return fTableName; }
    bool GetTreatAmountErrorAsFatalError() const override { return fTreatAmountErrorAsFatalError; }

    void SetBookingKind(TBookingKind pBookingKind) override { fBookingKind = pBookingKind; }
    void SetBookingType(TBookingType pBookingType) override { fBookingType = pBookingType; }
    void SetColumnIndices(const QList<int>& pColumnIndices) override;
    void SetColumnSeparator(QChar pColumnSeparator) override
    {
        fColumnSeparator = pColumnSeparator;
    }
    void SetColumnTitles(const QStringList& pColumnTitles) override;
    void SetDBConnection(const QString& pDBConnection) override { fDBConnection = pDBConnection; }
    void SetDecimalSeparator(QChar pDecimalSeparator) override
    {
        fDecimalSeparator = pDecimalSeparator;
    }
    void SetFilePath(const QString& pFilePath) override { fFilePath = pFilePath; }
    // A single path is stored as is, an empty list clears the path, and more paths are joined.
    void SetFilePaths(const QStringList& pFilePaths) override;
    void SetFileType(TFileType pFileType) override { fFileType = pFileType; }
    void SetIgnoreInvalidBookings(bool pIgnoreInvalidBookings) override
    {
        fIgnoreInvalidBookings = pIgnoreInvalidBookings;
    }
    void SetImportDTAPurposeLinesFrom(int pLine) override { fImportDTAPurposeLinesFrom = pLine; }
    void SetImportDTAPurposeLinesTo(int pLine) override { fImportDTAPurposeLinesTo = pLine; }
    void SetUseAccountFromFile(bool pUseAccountFromFile) override
    {
        fUseAccountFromFile = pUseAccountFromFile;
    }
    void SetMandateMulti(bool pMandateMulti) override { fMandateMulti = pMandateMulti; }
    void SetNumberOfLinesToImport(int pNumber) override { fNumberOfLinesToImport = pNumber; }
    void SetNumberOfLinesToIngoreFromBeginning(int pNumber) override
    {
        fNumberOfLinesToIngoreFromBeginning = pNumber;
    }
    void SetOverWriteExistingMandateReference(bool pOverWrite) override
    {
        fOverWriteExistingMandateReference = pOverWrite;
    }
    void SetPurposeAsEndToEndID(bool pValue) override { fPurposeAsEndToEndID = pValue; }
    void SetPurposeAsEndToEndIDAmountOfChars(int pValue) override
    {
        fPurposeAsEndToEndIDAmountOfChars = pValue;
    }
    void SetPurposeAsEndToEndIDLine(int pLine) override { fPurposeAsEndToEndIDLine = pLine; }
    void SetPurposeAsEndToEndIDStart(int pStart) override { fPurposeAsEndToEndIDStart = pStart; }
    void SetPurposeAsMandateReference(bool pValue) override { fPurposeAsMandateReference = pValue; }
    void SetPurposeAsMandateReferenceAmountOfChars(int pValue) override
    {
        fPurposeAsMandateReferenceAmountOfChars = pValue;
    }
    void SetPurposeAsMandateReferenceLine(int pLine) override
    {
        fPurposeAsMandateReferenceLine = pLine;
    }
    void SetPurposeAsMandateReferenceStart(int pStart) override
    {
        fPurposeAsMandateReferenceStart = pStart;
    }
    void SetReplacementTexts(const QStringList& pReplacementTexts) override;
    void SetSelectedAccount(const QString& pSelectedAccount) override
    {
        fSelectedAccount = pSelectedAccount;
    }
    void SetTableName(const QString& pTableName) override { fTableName = pTableName; }
    void SetTreatAmountErrorAsFatalError(bool pTreatAsFatal) override
    {
        fTreatAmountErrorAsFatalError = pTreatAsFatal;
    }

    // The summary as CRLF-terminated "label: value" lines.
    QString ToString(bool pSEPADebits, bool pPurposeAsEndToEndIDVisible) const override;
    // The same summary as two parallel texts, labels and values.
    QStringList ToStringForColumnLayout(bool pSEPADebits,
                                        bool pPurposeAsEndToEndIDVisible) const override;

    // The name of the own account the user works with now.
    static QString CurrentAccountName();

private:
    // One summary line; an empty Label with ValueOnly set stands for a continuation line.
    struct TSummaryItem
    {
        QString Label;
        QString Value;
        // A line of the summary text without "label: " in front.
        bool ValueOnly = false;
    };
    // pColumnLayout changes the indent and the line structure; see the .cpp.
    QList<TSummaryItem> SummaryItems(bool pSEPADebits, bool pPurposeAsEndToEndIDVisible,
                                     bool pColumnLayout) const;

    // Decides which importer runs and which summary lines appear.
    TFileType fFileType = ftFile;
    QString fFilePath;
    QString fDBConnection;
    // Set by the constructor to the current own account.
    QString fSelectedAccount;
    // When true, the summary shows the account-from-file text instead of the selected account, and
    // TImportStarter does not switch accounts for DTA or SEPA files.
    bool fUseAccountFromFile = false;
    // On by default; shown only with SEPA debits for non-SEPA files.
    bool fMandateMulti = true;
    bool fPurposeAsMandateReference = false;
    int fPurposeAsMandateReferenceLine = 1;
    int fPurposeAsMandateReferenceStart = 1;
    int fPurposeAsMandateReferenceAmountOfChars = cDefaultCutLength;
    bool fPurposeAsEndToEndID = false;
    int fPurposeAsEndToEndIDLine = 1;
    int fPurposeAsEndToEndIDStart = 1;
    int fPurposeAsEndToEndIDAmountOfChars = cDefaultCutLength;
    // Together with fImportDTAPurposeLinesTo, the range 1 to 14 means all purpose lines.
    int fImportDTAPurposeLinesFrom = 1;
    int fImportDTAPurposeLinesTo = cDTAPurposeLines;
    // One skipped line by default; TImportStarter looks for a deeper title row only while this is
    // 1.
    int fNumberOfLinesToIngoreFromBeginning = 1;
    // 0 (or any value below 1) imports all lines.
    int fNumberOfLinesToImport = 0;
    bool fIgnoreInvalidBookings = false;
    // Shown in the summary only while fIgnoreInvalidBookings is true.
    bool fTreatAmountErrorAsFatalError = true;
    QString fTableName;
    // Null until set; getters then use the format settings.
    QChar fDecimalSeparator;
    QChar fColumnSeparator;
    TBookingType fBookingType = btTransfer;
    TBookingKind fBookingKind = bkBooking;
    bool fOverWriteExistingMandateReference = false;
    // The three per-field lists are parallel, one entry per booking field, and are filled to
    // cFieldCount entries by the constructor.
    QList<int> fColumnIndices;
    QStringList fColumnTitles;
    QStringList fReplacementTexts;
    // The unique_ptr members make the class non-copyable; both maps are created lazily by their
    // getters.
    std::unique_ptr<QMap<QString, QString>> fCreditorIDsForExistingAccountsFromDTAFiles;
    std::unique_ptr<QMap<QString, QString>> fCreditorIDsForNewAccountsFromDTAFiles;
};
