#pragma once

#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

// Reading the central bank's bank-code file and writing our bank-data file. The build-time
// generator and the update from a central-bank file the user chose both go through here, so the
// fixed-width layout is parsed in one place only.
class TBankDataFile
{
public:
    TBankDataFile() = delete;

    // The central bank's fixed-width file, ISO 8859-1: only the main record of each bank code
    // (feature "1"); branch records repeat the bank under other places. Raises Exception naming
    // the file and line when a record is shorter than 168 characters or has no 8-digit bank code,
    // so a truncated or foreign file never passes as bank data.
    static QMap<QString, TBankRecord> ReadCentralBankFile(const QString& pPath);

    // Writes the bank-data file through a temporary file and a rename: the old file stays intact
    // until the new one is complete. Raises Exception when it cannot be written.
    static void Write(const QString& pPath, const QList<TBankDataSource>& pSources,
                      const QList<TBankRecord>& pBanks);

    // Tabs and line breaks become blanks, the ends are trimmed: values never break the layout.
    static QString Clean(const QString& pValue);
    // Takes pOther where pTarget is empty, or where both have values and pOther is newer.
    static void Merge(QString& pTarget, const QString& pOther, bool pOtherIsNewer);
    // The date in a file name such as "blz_20200420.txt"; else the file's modification date.
    static QDate DateFromFileName(const QString& pPath);

    // A new directory from a newer central-bank file and the directory in use. The file gives
    // the banks and their central-bank values; the FinTS addresses of the directory in use stay
    // with their bank codes, and so do banks that only the aqbanking list knows (those with a
    // FinTS address). Name, city and BIC follow the generator's rule: the newer source wins a
    // disagreement. The central-bank source line is replaced by pCentralSource.
    static void MergeCentralBankFile(const TBankDirectory& pCurrent,
                                     const QMap<QString, TBankRecord>& pCentralBanks,
                                     const TBankDataSource& pCentralSource,
                                     QList<TBankDataSource>& pSources, QList<TBankRecord>& pBanks);

    static constexpr const char* CentralBankKind = "central-bank";
    static constexpr const char* AqBankingKind = "aqbanking";
};
