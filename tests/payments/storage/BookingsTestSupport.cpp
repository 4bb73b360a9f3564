/*
 * Sets up the bookings test fixture. SetUp opens a database, brings it to the current schema and
 * adds the own account "Testkonto" with number 2. InsertBooking, InsertMandate and Count then all
 * work on the shared connection fDb, so SetUp has to run before any of them.
 */
#include "tests/payments/storage/BookingsTestSupport.h"

#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TUpdateDB.h"

void TBookingsDatabaseTest::SetUp()
{
    // The base fixture sets up first, before this fixture opens its own connection.
    TDatabaseTest::SetUp();
    fDb = Open();
    // The schema has to exist before the next insert, which writes into the Kontos table.
    TUpdateDB().Execute(fDb);
    TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (2, :name)"),
                           {{QStringLiteral("name"), QStringLiteral("Testkonto")}});
}

qint64 TBookingsDatabaseTest::InsertBooking(const TBookingRow& pRow)
{
    TQuorSqlQuery query(fDb);
    // Every booking gets the same fixed counterparty account and bank code; only the fields taken
    // from pRow differ between rows.
    query.Exec(QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, Betrag, Datum, "
                              "Offen, Ausfuehrungsart, SEPAMandateReference, Vorlage, "
                              "EmpfaengerKtoNr, EmpfaengerBLZ) VALUES (:konto, :name, :betrag, "
                              ":datum, :offen, :kind, :ref, :vorlage, :kto, :blz)"),
               {{QStringLiteral("konto"), pRow.Account},
                {QStringLiteral("name"), pRow.Name},
                {QStringLiteral("betrag"), pRow.AmountCents * 100},
                {QStringLiteral("datum"), pRow.Date},
                {QStringLiteral("offen"), pRow.Open},
                {QStringLiteral("kind"), pRow.Kind},
                {QStringLiteral("ref"), pRow.MandateReference},
                {QStringLiteral("vorlage"), pRow.Template},
                {QStringLiteral("kto"), QStringLiteral("DE02120300000000202051")},
                {QStringLiteral("blz"), QStringLiteral("BYLADEM1001")}});
    // The ID comes from the insert just run on this same query object.
    return query.LastInsertId().toLongLong();
}

void TBookingsDatabaseTest::InsertMandate(const QString& pReference, const QString& pCreditorID,
                                          const QVariant& pFirstDate)
{
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("INSERT INTO Mandates (mandate_ref, creditor_id, "
                                          "frst_date) VALUES (:ref, :creditor, :first)"),
                           {{QStringLiteral("ref"), pReference},
                            {QStringLiteral("creditor"), pCreditorID},
                            {QStringLiteral("first"), pFirstDate}});
}

int TBookingsDatabaseTest::Count(const QString& pStatement) const
{
    // QVariant::toInt yields 0 when the value returned by Value cannot be converted to a number.
    return Value(fDb, pStatement).toInt();
}
