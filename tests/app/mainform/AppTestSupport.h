#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class TAssetsUI;
class TDatamodBookings;
class TScriptedDialogService;

// A connected application database in the test's HOME with two own accounts, "Hauptkonto"
// (current, SEPA debits, export folder set) and "Vereinskonto", the data module's datasets and
// the image assets, and a scripted dialog service that answers every question. The accounts'
// banks take orders for the same day.
class TAppDatabaseTest : public ::testing::Test
{
public:
    struct TBooking
    {
        explicit TBooking(const QString& pName = {}, qint64 pCents = 10000)
            : Name(pName), Cents(pCents)
        {}
        QString Name;
        qint64 Cents;
        QString IBAN = QStringLiteral("DE48100205002345678901");
        QString BIC = QStringLiteral("BFSWDE33BER");
        bool Debit = false;
        QString MandateReference;
        // A Monday: debits need the banks' lead time, and a weekend day would be moved.
        int DaysAhead = 12;
        QString Account = QStringLiteral("Hauptkonto");
        QString Key = QStringLiteral("51000");
        bool Open = true;
        QString Purpose = QStringLiteral("Rechnung 4711");
    };

    TAppDatabaseTest();
    ~TAppDatabaseTest() override;

protected:
    void SetUp() override;
    void TearDown() override;

    // Returns the new booking's id.
    qint64 InsertBooking(const TBooking& pBooking);
    // Two transfers and a debit with its mandate for the current account, one transfer for the
    // other: 1.123,45 € of transfers and 50,00 € of debits open in "Hauptkonto".
    void InsertOpenBookings();
    // A recurring mandate of the current creditor, signed a month ago and not used yet.
    void InsertMandate(const QString& pReference, const QString& pIBAN);
    int Count(const QString& pStatement, const QString& pAccount = QStringLiteral("Hauptkonto"));
    // The first column of the rows pStatement selects (a booking id), with ":konto" pAccount.
    QList<qint64> Ids(const QString& pStatement,
                      const QString& pAccount = QStringLiteral("Hauptkonto"));
    QSqlDatabase Connection() const;
    QString Folder() const { return fFolder; }
    QString ExportFolder() const { return fFolder + QStringLiteral("/export/"); }
    static QString Creditor() { return QStringLiteral("DE98ZZZ09999999999"); }
    // The records' clock stands on a Wednesday morning, so the booking rules give the same
    // answer on every day the tests run; booking dates count from it.
    static QDate Today() { return QDate(2030, 1, 9); }
    void SetAccountValue(const QString& pAccount, const QString& pColumn, const QVariant& pValue);

    std::shared_ptr<TScriptedDialogService> fDialogs;
    std::unique_ptr<TDatamodBookings> fDatamod;
    std::unique_ptr<TAssetsUI> fAssets;

private:
    QString fFolder;
};
