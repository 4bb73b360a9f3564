#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class TVersion;

// One bank of the directory: a bank code with its name, BIC, card number (PAN) and the FinTS
// access data. Empty texts stand for values the sources do not know.
struct TBankRecord
{
    QString BLZ;
    QString BIC;
    QString Name;
    QString City;
    QString PAN;         // five-digit short bank number on girocards
    QString CheckMethod; // account-number check method of the central bank
    QString Successor;   // bank code that replaces a bank code being deleted
    QString HBCI_IP;
    QString HBCI_Ver; // FinTS protocol version, "300" for 3.0
    QString PTAN_URL;
    QString PTAN_Ver;
};

// Where the directory's data came from, as recorded in the bank-data file.
struct TBankDataSource
{
    QString Kind;
    QString FileName;
    QDate Date;
    QString Version;
};

// The bank directory loaded from our bank-data file: every German bank code once, in bank-code
// order, with hash indexes by bank code, BIC, the BIC's first eight characters and card number.
// Immutable once loaded, so one instance can be shared by every user and thread. The indexes are
// made at the first lookup, once for all threads: a run that takes its banks from the list made
// of Banks() never pays for them.
class TBankDirectory
{
public:
    // Reads a bank-data file. Raises EFileNotFoundException when it is missing and Exception when
    // it is not a bank-data file of our format (the message names the file and line).
    static std::shared_ptr<const TBankDirectory> LoadFromFile(const QString& pPath);
    // Reads only the file's head: its source lines. Raises as LoadFromFile for a file that is not
    // ours; a damaged body is not noticed.
    static QList<TBankDataSource> ReadSources(const QString& pPath);
    // The bank-data file to use: the installation's (beside the executable, else in
    // ../share/remitra) or the user's updated one, whichever holds the newer data; empty when none
    // exists.
    static QString FindDataFile();
    // Where an update of the bank data is installed for the user: "bankdata.tsv" in the
    // program's application-data folder.
    static QString UpdatedDataFile();
    // The data's version: the date of its newest source as year.month.day, so that data of a
    // later date counts as newer. Invalid without a dated source.
    static TVersion DataVersion(const QList<TBankDataSource>& pSources);

    const QList<TBankRecord>& Banks() const { return fBanks; }
    const QList<TBankDataSource>& Sources() const { return fSources; }

    // Null when the directory does not know the bank code.
    const TBankRecord* FindByBLZ(const QString& pBLZ) const;
    // Indexes into Banks(), in bank-code order; empty when none matches. Comparison is exact.
    QList<int> IndexesByBIC(const QString& pBIC) const { return Indexes().byBIC.value(pBIC); }
    QList<int> IndexesByBICPrefix8(const QString& pPrefix) const
    {
        return Indexes().byBIC8.value(pPrefix);
    }
    QList<int> IndexesByPAN(const QString& pPAN) const { return Indexes().byPAN.value(pPAN); }

private:
    struct TIndexes
    {
        QHash<QString, int> byBLZ;
        QHash<QString, QList<int>> byBIC;
        QHash<QString, QList<int>> byBIC8;
        QHash<QString, QList<int>> byPAN;
    };

    TBankDirectory() = default;
    static std::shared_ptr<TBankDirectory> Read(const QString& pPath, bool pHeadOnly);
    const TIndexes& Indexes() const;

    QList<TBankRecord> fBanks;
    QList<TBankDataSource> fSources;
    mutable std::once_flag fIndexesMade;
    mutable TIndexes fIndexes;
};
