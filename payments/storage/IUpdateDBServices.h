#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

struct TUpdateDBOptions;

// What the schema updater needs from layers above it: the record rules for account data, the
// storage layer's account insert, the import-settings conversion, the error dialog and the
// progress display. The program installs an implementation; without one the updater takes the
// silent defaults of TUpdateDB: names unchanged, a German IBAN by the standard rule without BIC,
// the sample account written directly, legacy import layouts dropped with a log line, errors
// logged.
class IUpdateDBServices
{
public:
    virtual ~IUpdateDBServices() = default;

    // The holder name normalised by the SEPA (pSEPA) or the DTA name rules.
    virtual QString NormaliseAccountHolderName(const QString& pName, bool pSEPA) = 0;
    // IBAN and BIC for a national account number and bank code; false when none can be derived.
    virtual bool DeriveIBANAndBIC(const QString& pAccountNumber, const QString& pBankCode,
                                  QString& pIBAN, QString& pBIC) = 0;
    // Stores the sample own account in the open transaction of pDatabase.
    virtual void InsertSampleAccount(const QSqlDatabase& pDatabase) = 0;
    // Turns one row of the legacy import-layout table into stored import settings on pDatabase;
    // false when the row's file kind has no import settings (nothing stored).
    virtual bool ConvertImportLayout(const QSqlDatabase& pDatabase, const QSqlRecord& pLayout,
                                     const TUpdateDBOptions& pOptions) = 0;
    // The error dialog with an OK button.
    virtual void ShowError(const QString& pTitle, const QString& pText) = 0;
    // Progress: begin with a caption and a maximum (0 = unknown), step, end.
    virtual void BeginProgress(const QString& pCaption, int pMaximum) = 0;
    virtual void StepProgress() = 0;
    virtual void EndProgress() = 0;
};
