#pragma once

#include "payments/records/TBookingKind.h"
#include "payments/records/TBookingType.h"
#include "payments/records/TFileType.h"

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One import job: where the payments come from, into which own account they go, how source
// columns map onto booking fields, which rows are read and how the bookings and mandates are
// made. The wizard edits it, the importers read it, and its stored form lets a later import of
// the same source start with the same choices.
//
// The three per-field lists have one entry per booking field (TImportSettings::cFieldCount):
// 0 name, 1 first name, 2 account number or IBAN, 3 bank code or BIC, 4 amount, 5 execution date,
// 6 mandate reference, 7 mandate date of signature, 8 first debit date, 9 end-to-end reference,
// 10 .. 23 purpose lines 1 to 14. A ColumnIndices entry is 0 for a field that is not imported, 1
// for the field's replacement text, n >= 2 for source column n - 2.
class IImportSettings
{
public:
    virtual ~IImportSettings() = default;

    virtual TBookingKind GetBookingKind() const = 0;
    virtual TBookingType GetBookingType() const = 0;
    // The list itself, so that callers can change single entries.
    virtual QList<int>& GetColumnIndices() = 0;
    virtual const QList<int>& GetColumnIndices() const = 0;
    // The stored separator, or the system's list separator when none is stored.
    virtual QChar GetColumnSeparator() const = 0;
    // The stored separator; null when none is stored.
    virtual QChar GetActualColumnSeparator() const = 0;
    virtual QStringList& GetColumnTitles() = 0;
    virtual const QStringList& GetColumnTitles() const = 0;
    // IBAN to creditor identifier for accounts of DTA files; created empty on first access.
    virtual QMap<QString, QString>& GetCreditorIDsForExistingAccountsFromDTAFiles() = 0;
    virtual QMap<QString, QString>& GetCreditorIDsForNewAccountsFromDTAFiles() = 0;
    virtual QString GetDBConnection() const = 0;
    // The stored separator, or the system's decimal separator when none is stored.
    virtual QChar GetDecimalSeparator() const = 0;
    // The stored separator; null when none is stored.
    virtual QChar GetActualDecimalSeparator() const = 0;
    // Several files are one text: the paths joined by ";", a path holding ";" or a double quote
    // enclosed in double quotes with inner quotes doubled.
    virtual QString GetFilePath() const = 0;
    virtual QStringList GetFilePaths() const = 0;
    virtual TFileType GetFileType() const = 0;
    virtual bool GetIgnoreInvalidBookings() const = 0;
    virtual bool GetImportAllDTAPurposeLines() const = 0;
    virtual int GetImportDTAPurposeLinesFrom() const = 0;
    virtual int GetImportDTAPurposeLinesTo() const = 0;
    virtual bool GetUseAccountFromFile() const = 0;
    virtual bool GetMandateMulti() const = 0;
    virtual bool GetMultipleFilesSelected() const = 0;
    // 0: all rows.
    virtual int GetNumberOfLinesToImport() const = 0;
    virtual int GetNumberOfLinesToIngoreFromBeginning() const = 0;
    virtual bool GetOverWriteExistingMandateReference() const = 0;
    virtual bool GetPurposeAsEndToEndID() const = 0;
    virtual int GetPurposeAsEndToEndIDAmountOfChars() const = 0;
    // 1-based, like the start character.
    virtual int GetPurposeAsEndToEndIDLine() const = 0;
    virtual int GetPurposeAsEndToEndIDStart() const = 0;
    virtual bool GetPurposeAsMandateReference() const = 0;
    virtual int GetPurposeAsMandateReferenceAmountOfChars() const = 0;
    virtual int GetPurposeAsMandateReferenceLine() const = 0;
    virtual int GetPurposeAsMandateReferenceStart() const = 0;
    virtual QStringList& GetReplacementTexts() = 0;
    virtual const QStringList& GetReplacementTexts() const = 0;
    virtual QString GetSelectedAccount() const = 0;
    // Empty: the first worksheet or table.
    virtual QString GetTableName() const = 0;
    virtual bool GetTreatAmountErrorAsFatalError() const = 0;

    virtual void SetBookingKind(TBookingKind pBookingKind) = 0;
    virtual void SetBookingType(TBookingType pBookingType) = 0;
    virtual void SetColumnIndices(const QList<int>& pColumnIndices) = 0;
    virtual void SetColumnSeparator(QChar pColumnSeparator) = 0;
    virtual void SetColumnTitles(const QStringList& pColumnTitles) = 0;
    virtual void SetDBConnection(const QString& pDBConnection) = 0;
    virtual void SetDecimalSeparator(QChar pDecimalSeparator) = 0;
    virtual void SetFilePath(const QString& pFilePath) = 0;
    virtual void SetFilePaths(const QStringList& pFilePaths) = 0;
    virtual void SetFileType(TFileType pFileType) = 0;
    virtual void SetIgnoreInvalidBookings(bool pIgnoreInvalidBookings) = 0;
    virtual void SetImportDTAPurposeLinesFrom(int pLine) = 0;
    virtual void SetImportDTAPurposeLinesTo(int pLine) = 0;
    virtual void SetUseAccountFromFile(bool pUseAccountFromFile) = 0;
    virtual void SetMandateMulti(bool pMandateMulti) = 0;
    virtual void SetNumberOfLinesToImport(int pNumber) = 0;
    virtual void SetNumberOfLinesToIngoreFromBeginning(int pNumber) = 0;
    virtual void SetOverWriteExistingMandateReference(bool pOverWrite) = 0;
    virtual void SetPurposeAsEndToEndID(bool pPurposeAsEndToEndID) = 0;
    virtual void SetPurposeAsEndToEndIDAmountOfChars(int pAmountOfChars) = 0;
    virtual void SetPurposeAsEndToEndIDLine(int pLine) = 0;
    virtual void SetPurposeAsEndToEndIDStart(int pStart) = 0;
    virtual void SetPurposeAsMandateReference(bool pPurposeAsMandateReference) = 0;
    virtual void SetPurposeAsMandateReferenceAmountOfChars(int pAmountOfChars) = 0;
    virtual void SetPurposeAsMandateReferenceLine(int pLine) = 0;
    virtual void SetPurposeAsMandateReferenceStart(int pStart) = 0;
    virtual void SetReplacementTexts(const QStringList& pReplacementTexts) = 0;
    virtual void SetSelectedAccount(const QString& pSelectedAccount) = 0;
    virtual void SetTableName(const QString& pTableName) = 0;
    virtual void SetTreatAmountErrorAsFatalError(bool pTreatAsFatal) = 0;

    // The summary shown before an import: "label: value" lines ended by CR LF.
    virtual QString ToString(bool pSEPADebits, bool pPurposeAsEndToEndIDVisible) const = 0;
    // The same items as two texts, labels and values, for a two-column display.
    virtual QStringList ToStringForColumnLayout(bool pSEPADebits,
                                                bool pPurposeAsEndToEndIDVisible) const = 0;
};
