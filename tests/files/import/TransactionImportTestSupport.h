#pragma once

#include "payments/records/TDullSettingsaccountData.h"
#include "tests/payments/storage/StorageTestSupport.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>

class IImportSettings;
class TRecordingMessageHandler;

// The log while it lives, to read what an import said.
class TLogCapture
{
public:
    TLogCapture();
    ~TLogCapture();
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;
    QString Text() const;

private:
    std::shared_ptr<TRecordingMessageHandler> fHandler;
};

// The world of an import: a new database holding two own accounts, "Verein" (a CORE creditor,
// the current account) and "Ohne Lastschriften" (debits off), the storage layer and the current
// account following the program options as in the program, the real bank directory behind the
// banking bridge, the records' clock fixed and the import running without windows. Everything is
// put back afterwards, the process exit code included.
class TTransactionImportTest : public TStorageTest
{
protected:
    static QString Creditor() { return QStringLiteral("DE98ZZZ09999999999"); }

    void SetUp() override;
    void TearDown() override;

    // New settings of the kind for the file, into the current account.
    static std::shared_ptr<IImportSettings> Settings(int pFileType, const QString& pFilePath);
    static void UseAccount(const QString& pAccountName);

    struct TStoredBooking
    {
        QString fAccount;
        qint64 fAmountCents = 0;
        QString fName;
        QString fIBAN;
        QString fMandate;
        bool fDebit = false;
        QString fEndToEndId;
        QString fPurpose1;
        QString fKey; // Zahlungsschluessel
        QString fDate; // execution date, ISO
    };
    // The stored bookings in the order they were stored.
    static QList<TStoredBooking> Bookings();
    static int Count(const QString& pTable);
    // A file below the test's HOME with the given bytes.
    static QString WriteFile(const QString& pName, const QByteArray& pContent);

    std::shared_ptr<TDullSettingsaccountData> fOwnAccount;
};
