/*
 * Writes and deletes template rows of table Buchungen and looks up the newest recipient name for
 * some bank data, all on the connection given at construction. InsertTemplate builds its column
 * and placeholder lists for the purpose lines before preparing the statement. DeleteTemplate runs
 * an optional update that clears the flag, then a delete, both under one transaction guard. The
 * guard is committed only after both statements have run.
 */
#include "payments/storage/TTemplateStore.h"

#include "payments/records/TRecordClock.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TransactionExecuteType.h"

#include "core/rtl/DateTime.h"

namespace
{
// The purpose columns Vwz1 to Vwz14, each written by InsertTemplate.
constexpr int cPurposeLines = 14;

} // namespace

TTemplateStore::TTemplateStore(const QSqlDatabase& pDatabase) : fDatabase(pDatabase) {}

qint64 TTemplateStore::InsertTemplate(const TTemplate& pTemplate)
{
    QString columns;
    QString values;
    // Produces ", Vwz1, …, Vwz14" and ", :v1, …, :v14". They are placed after Betrag and :amount,
    // so that columns and values stay paired.
    for (int line = 1; line <= cPurposeLines; ++line)
    {
        columns += QStringLiteral(", Vwz%1").arg(line);
        values += QStringLiteral(", :v%1").arg(line);
    }
    TQuorSqlQuery query(fDatabase);
    query.Prepare(
        QStringLiteral("INSERT INTO Buchungen (EmpfaengerName, EmpfaengerKtoNr, EmpfaengerBLZ, "
                       "Betrag%1, SEPAMandateReference, SEPAMandateDate, EndToEndId, Datum, Offen, "
                       "Vorlage, Abbuchungsauftrag, KontoID, BLZUnknown, Lastschrift, "
                       "PrintOptions, Ausfuehrungsart) VALUES (:name, :accno, :bankid, "
                       ":amount%2, :mandate, :mandate_date, :endtoendid, :now, 0, 1, 0, :accid, "
                       "1, 0, 0, :kind)")
            .arg(columns, values));
    // The amount is bound as its raw integer. An invalid mandate date becomes SQL null, while
    // EndToEndId is an empty text rather than null. Offen, Vorlage, BLZUnknown and the other flags
    // are literals in the statement.
    query.Bind({{QStringLiteral("name"), pTemplate.Name},
                {QStringLiteral("accno"), pTemplate.Account},
                {QStringLiteral("bankid"), pTemplate.Bank},
                {QStringLiteral("amount"), pTemplate.Amount.Raw()},
                {QStringLiteral("mandate"), pTemplate.MandateReference},
                {QStringLiteral("mandate_date"),
                 pTemplate.MandateDate.isValid() ? QVariant(pTemplate.MandateDate) : QVariant()},
                {QStringLiteral("endtoendid"), QString()},
                {QStringLiteral("now"), DateTimeToQDateTime(TRecordClock::Now())},
                {QStringLiteral("accid"), pTemplate.OwnAccount},
                {QStringLiteral("kind"), TemplateExecuteTypeText()}});
    for (int line = 1; line <= cPurposeLines; ++line)
        query.Bind(QStringLiteral("v%1").arg(line), pTemplate.Purposes.value(line - 1));
    query.Exec();
    // The id SQLite assigned to the new row.
    return query.LastInsertId().toLongLong();
}

void TTemplateStore::DeleteTemplate(const QString& pOwnAccount, qint64 pID, const QString& pAccount,
                                    const QString& pBank, const QString& pMandateReference,
                                    const QString& pExecutionType, bool pWithReference)
{
    // A row matches by its id, or by the same recipient account and bank, and with pWithReference
    // also the same mandate reference.
    const QString same =
        pWithReference
            ? QStringLiteral("((ID = :id) OR (EmpfaengerKtoNr = :kto AND EmpfaengerBLZ = :blz "
                             "AND SEPAMandateReference = :ref))")
            : QStringLiteral("((ID = :id) OR (EmpfaengerKtoNr = :kto AND EmpfaengerBLZ = :blz))");
    TTransactionGuard transaction(fDatabase, QStringLiteral("TTemplateStore.DeleteTemplate"));
    // Binds :ref only when the condition contains it, matching the placeholders of the chosen
    // text.
    const auto bind = [&](TQuorSqlQuery& pQuery) {
        pQuery.Bind({{QStringLiteral("konto"), pOwnAccount},
                     {QStringLiteral("id"), pID},
                     {QStringLiteral("kto"), pAccount},
                     {QStringLiteral("blz"), pBank}});
        if (pWithReference)
            pQuery.Bind(QStringLiteral("ref"), pMandateReference);
    };
    // For a booking whose kind is not the template kind, the template flag is cleared on every
    // matching row of the account. The delete that follows removes only rows of the template kind,
    // so such bookings keep their rows.
    if (pExecutionType.compare(TemplateExecuteTypeText(), Qt::CaseInsensitive) != 0)
    {
        TQuorSqlQuery update(fDatabase);
        update.Prepare(QStringLiteral("UPDATE Buchungen SET Vorlage = 0 WHERE (KontoID = :konto) "
                                      "AND ") +
                       same);
        bind(update);
        update.Exec();
    }
    TQuorSqlQuery remove(fDatabase);
    // SQLite's LIKE compares ASCII letters without case, in line with the case-insensitive
    // comparison of the kind above.
    remove.Prepare(QStringLiteral("DELETE FROM Buchungen WHERE (KontoID = :konto) AND "
                                  "(Ausfuehrungsart LIKE :kind) AND ") +
                   same);
    bind(remove);
    remove.Bind(QStringLiteral("kind"), TemplateExecuteTypeText());
    remove.Exec();
    transaction.Commit();
}

QString TTemplateStore::NewestNameForBankData(const QString& pKTO, const QString& pBLZ,
                                              const QString& pIBAN, const QString& pBIC)
{
    // Rows converted to SEPA keep the IBAN in EmpfaengerKtoNr and the BIC in EmpfaengerBLZ, so
    // both pairs are looked up in the same columns. Ordering by Datum descending puts the newest
    // booking first.
    return TQuorSqlQuery::SelectValue(
               fDatabase,
               QStringLiteral("SELECT EmpfaengerName FROM Buchungen WHERE (EmpfaengerKtoNr = :kto "
                              "AND EmpfaengerBLZ = :blz) OR (EmpfaengerKtoNr = :iban AND "
                              "EmpfaengerBLZ = :bic) ORDER BY Datum DESC"),
               {{QStringLiteral("kto"), pKTO},
                {QStringLiteral("blz"), pBLZ},
                {QStringLiteral("iban"), pIBAN},
                {QStringLiteral("bic"), pBIC}})
        .toString();
}
