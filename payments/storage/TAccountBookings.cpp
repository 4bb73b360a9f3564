#include "payments/storage/TAccountBookings.h"

#include "core/system/TOrderedWorkers.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatabaseSchema.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTableSchema.h"
#include "payments/storage/TTransactionGuard.h"

#include <QStringList>

#include <algorithm>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace
{
// The purpose columns Vwz1 to Vwz14 of the bookings table.
constexpr int cPurposeColumnCount = 14;

// The ids a part of the warning counts reads at least, and the most parts read at once.
constexpr qint64 cWarningCountPartIds = 20000;
constexpr int cMostWarningCountParts = 4;
// Open bookings fewer than one in this many ids of the account's span are few among them.
constexpr qint64 cIdsPerOpen = 4;

// A debit counts as a debit whatever its key says, and a row without the flag as no debit.
QString SalaryCondition()
{
    return QStringLiteral("(COALESCE(Lastschrift, 0) <> 1) AND ((Zahlungsschluessel = :salary) OR "
                          "(Zahlungsschluessel LIKE :capitalForming))");
}

QList<TRecordSet::TBinding> SalaryBindings()
{
    return {{QStringLiteral("salary"), QStringLiteral("53000")},
            {QStringLiteral("capitalForming"), QStringLiteral("5400%")}};
}

// The number of the last purpose line with text, 0 without any; compared by bytes as in
// OpenWithPurposeBeyondCount.
QString PurposeLinesUsedColumn()
{
    QString cases;
    for (int line = cPurposeColumnCount; line >= 1; --line)
        cases += QStringLiteral(" WHEN (Vwz%1 <> '' COLLATE BINARY) THEN %1").arg(line);
    return QStringLiteral("CASE%1 ELSE 0 END AS PurposeLinesUsed").arg(cases);
}

// The kinds are fixed texts of the program, never input.
QString KindCondition(bool pWriteAgain)
{
    return pWriteAgain ? QStringLiteral("Ausfuehrungsart IN ('DTA-Datei')")
                       : QStringLiteral("Ausfuehrungsart NOT IN ('Benutzer', 'Vorlage')");
}
QString OwnAccountCondition()
{
    return QStringLiteral("(EmpfaengerKtoNr = :number) AND (EmpfaengerBLZ = :bank)");
}

QList<TRecordSet::TBinding> OwnAccountBindings(const QString& pAccountNumber,
                                               const QString& pBankCode)
{
    return {{QStringLiteral("number"), pAccountNumber}, {QStringLiteral("bank"), pBankCode}};
}

// The column names are the program's own, never input. Only the empty text equals the empty text
// in the columns' case-insensitive order too, so the bytes are compared, without a call of the
// order per column and row; a null line is no used line either way. Empty when no line lies
// beyond pLines.
QString PurposeBeyondCondition(int pLines)
{
    QStringList used;
    for (int line = std::max(pLines, 0) + 1; line <= cPurposeColumnCount; ++line)
        used << QStringLiteral("(Vwz%1 <> '' COLLATE BINARY)").arg(line);
    return used.join(QStringLiteral(" OR "));
}
} // namespace

TAccountBookings::TAccountBookings(const QSqlDatabase& pConnection, const QString& pAccountName)
    : fConnection(pConnection), fAccountName(pAccountName)
{}

int TAccountBookings::Count(const QString& pCondition,
                            const QList<TRecordSet::TBinding>& pBindings) const
{
    TQuorSqlQuery query(fConnection, QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE "
                                                    "(KontoID = :konto) AND ") +
                                         pCondition);
    query.Bind(QStringLiteral("konto"), fAccountName);
    for (const auto& [name, value] : pBindings)
        query.Bind(name, value);
    query.Exec();
    const int count = query.Next() ? query.Value(0).toInt() : 0;
    query.Finish();
    return count;
}

int TAccountBookings::OpenCount() const
{
    return Count(QStringLiteral("(Offen = 1)"), {});
}

bool TAccountBookings::OpenAtLeast(qint64 pCount) const
{
    if (pCount <= 0)
        return true;
    TQuorSqlQuery open(fConnection, QStringLiteral("SELECT 1 FROM Buchungen WHERE (KontoID = "
                                                   ":konto) AND (Offen = 1) LIMIT 1 OFFSET :skipped"));
    open.Bind(QStringLiteral("konto"), fAccountName);
    open.Bind(QStringLiteral("skipped"), pCount - 1);
    open.Exec();
    const bool reached = open.Next();
    open.Finish();
    return reached;
}

bool TAccountBookings::OpenAreManyAmongIds(qint64 pCount) const
{
    const auto [first, last] = TDatamodBookings::AccountIdSpan(fConnection, fAccountName);
    return OpenAtLeast(std::max(pCount, (last - first + 1) / cIdsPerOpen));
}

QString TAccountBookings::OpenBookingsSource() const
{
    // Below this many ids of the account, reading them all costs too little to choose.
    constexpr qint64 cChoiceFrom = 1000;
    const QString table = QStringLiteral("Buchungen");
    const QString index = TDatabaseSchema::OpenBookingsByNameIndex();
    const auto [first, last] = TDatamodBookings::AccountIdSpan(fConnection, fAccountName);
    const qint64 span = last - first + 1;
    if (span < cChoiceFrom || OpenAtLeast(span / cIdsPerOpen) ||
        TIndexSchema::StoredStatement(fConnection, index).isNull())
        return table;
    return table + QStringLiteral(" INDEXED BY ") + TTableSchema::Quote(index);
}

int TAccountBookings::OpenCount(bool pDebit) const
{
    return Count(QStringLiteral("(Offen = 1) AND (Lastschrift = :debit)"),
                 {{QStringLiteral("debit"), pDebit ? 1 : 0}});
}

int TAccountBookings::OpenToOwnAccountCount(const QString& pAccountNumber,
                                            const QString& pBankCode) const
{
    return Count(QStringLiteral("(Offen = 1) AND ") + OwnAccountCondition(),
                 OwnAccountBindings(pAccountNumber, pBankCode));
}

int TAccountBookings::OpenWithPurposeBeyondCount(bool pDebit, int pLines) const
{
    const QString beyond = PurposeBeyondCondition(pLines);
    if (beyond.isEmpty())
        return 0;
    return Count(QStringLiteral("(Offen = 1) AND (Lastschrift = :debit) AND (%1)").arg(beyond),
                 {{QStringLiteral("debit"), pDebit ? 1 : 0}});
}

TAccountBookings::TWriteWarningCounts
TAccountBookings::WriteWarningCounts(const QString& pAccountNumber, const QString& pBankCode,
                                     bool pDebit, int pLines) const
{
    // A condition that is not true (false or null) counts nothing, as in the single counts. %3 is
    // the table as read: through an index or in the table's own order.
    const QString beyond = PurposeBeyondCondition(pLines);
    const QString statement =
        QStringLiteral("SELECT COUNT(*) FILTER (WHERE %1), COUNT(*) FILTER (WHERE (Lastschrift = "
                       ":debit) AND (%2)) FROM %3 WHERE (Offen = 1) AND (KontoID = :konto)")
            .arg(OwnAccountCondition(), beyond.isEmpty() ? QStringLiteral("0") : beyond);
    const auto count = [&](const QSqlDatabase& pConnection, const QString& pSource,
                           const std::optional<std::pair<qint64, qint64>>& pIds) {
        TQuorSqlQuery query(
            pConnection,
            statement.arg(pSource) +
                (pIds ? QStringLiteral(" AND (ID BETWEEN :first AND :last)") : QString()));
        query.Bind(QStringLiteral("konto"), fAccountName);
        query.Bind(QStringLiteral("debit"), pDebit ? 1 : 0);
        for (const auto& [name, value] : OwnAccountBindings(pAccountNumber, pBankCode))
            query.Bind(name, value);
        if (pIds)
        {
            query.Bind(QStringLiteral("first"), pIds->first);
            query.Bind(QStringLiteral("last"), pIds->second);
        }
        query.Exec();
        TWriteWarningCounts counts;
        if (query.Next())
        {
            counts.ToOwnAccount = query.Value(0).toInt();
            counts.PurposeBeyond = query.Value(1).toInt();
        }
        query.Finish();
        return counts;
    };

    // Each end alone is read off the tree of the table or of the account's index; asked for
    // together, they would be counted out of every row. The number of rows is read off the pages.
    TQuorSqlQuery bounds(fConnection,
                         QStringLiteral("SELECT (SELECT MIN(ID) FROM Buchungen), (SELECT MAX(ID) "
                                        "FROM Buchungen), (SELECT COUNT(*) FROM Buchungen), "
                                        "(SELECT MIN(ID) FROM Buchungen WHERE KontoID = :konto), "
                                        "(SELECT MAX(ID) FROM Buchungen WHERE KontoID = :konto)"));
    bounds.Bind(QStringLiteral("konto"), fAccountName);
    bounds.Exec();
    const bool any = bounds.Next() && !bounds.Value(0).isNull();
    const qint64 first = any ? bounds.Value(0).toLongLong() : 0;
    const qint64 last = any ? bounds.Value(1).toLongLong() : 0;
    const qint64 rows = any ? bounds.Value(2).toLongLong() : 0;
    const bool anyOfAccount = any && !bounds.Value(3).isNull();
    const qint64 accountIds =
        anyOfAccount ? bounds.Value(4).toLongLong() - bounds.Value(3).toLongLong() + 1 : 0;
    bounds.Finish();
    // Through the index of the open bookings, each costs a lookup of its row, in the order of the
    // names; in the table's own order, every row is read, open or not, whoever's it is. So the
    // table's order is taken where most rows are open bookings of the account, the index
    // elsewhere (a long history, another account's bookings): whole for a few, in parts for
    // many, where each part looks up the account's bookings within its ids. The index tells
    // whether there are so many, reading no more of them; where the account's ids are fewer than
    // half of the rows, they cannot be.
    const qint64 most = rows / 2 + 1;
    const bool inTableOrder = accountIds >= most && OpenAtLeast(most);
    if (!inTableOrder && !OpenAtLeast(cWarningCountPartIds))
        return count(fConnection, QStringLiteral("Buchungen"), std::nullopt);

    // A large table is read in parts of its ids at once, each on a connection of its own; a small
    // one is read whole, as starting the parts would cost more.
    const QString source =
        inTableOrder ? QStringLiteral("Buchungen NOT INDEXED") : QStringLiteral("Buchungen");
    const QString file = fConnection.databaseName();
    const int partCount =
        int(std::clamp<qint64>((last - first) / cWarningCountPartIds, 1,
                               WorkersBesideCaller(cMostWarningCountParts - 1) + 1));
    if (partCount <= 1 || file.isEmpty() || file == QLatin1String(":memory:"))
        return count(fConnection, source, std::nullopt);
    const qint64 span = (last - first) / partCount + 1;
    const auto range = [&](int pPart) {
        const qint64 from = first + pPart * span;
        return std::pair(from, pPart == partCount - 1 ? last : from + span - 1);
    };
    std::vector<std::future<TWriteWarningCounts>> parts;
    for (int part = 0; part < partCount; ++part)
        parts.push_back(std::async(std::launch::async, [&count, &file, &source, ids = range(part)] {
            const TDatabaseConnection reader(file, TDatabaseConnection::omReadOnce);
            return count(reader.Database(), source, ids);
        }));
    // Should a part fail, the futures wait for the others as they go.
    TWriteWarningCounts counts;
    for (std::future<TWriteWarningCounts>& part : parts)
    {
        const TWriteWarningCounts counted = part.get();
        counts.ToOwnAccount += counted.ToOwnAccount;
        counts.PurposeBeyond += counted.PurposeBeyond;
    }
    return counts;
}

int TAccountBookings::OpenSalaryCount() const
{
    return Count(QStringLiteral("(Offen = 1) AND ") + SalaryCondition(), SalaryBindings());
}

int TAccountBookings::ConvertSalaryToTransfers()
{
    TTransactionGuard transaction(fConnection,
                                  QStringLiteral("TAccountBookings.ConvertSalaryToTransfers"));
    TQuorSqlQuery update(fConnection,
                         QStringLiteral("UPDATE Buchungen SET Zahlungsschluessel = :transfer "
                                        "WHERE (KontoID = :konto) AND (Offen = 1) AND ") +
                             SalaryCondition());
    update.Bind(QStringLiteral("transfer"), QStringLiteral("51000"));
    update.Bind(QStringLiteral("konto"), fAccountName);
    for (const auto& [name, value] : SalaryBindings())
        update.Bind(name, value);
    update.Exec();
    const int converted = update.NumRowsAffected();
    transaction.Commit();
    return converted;
}

int TAccountBookings::DTAFileCount() const
{
    return Count(QStringLiteral("(%1)").arg(KindCondition(true)), {});
}

int TAccountBookings::ListableCount(bool pWriteAgain) const
{
    return Count(
        QStringLiteral("((%1) OR Ausfuehrungsart IS NULL)").arg(KindCondition(pWriteAgain)), {});
}

void TAccountBookings::SelectBatches(TRecordSet& pBatches, bool pWriteAgain) const
{
    pBatches.Close();
    if (pWriteAgain)
        pBatches.SetCommandText(QStringLiteral("SELECT DISTINCT Erstelldatum, Ausfuehrungsart, "
                                               "Lastschrift FROM Buchungen WHERE (KontoID = "
                                               ":konto) AND (%1) ORDER BY Erstelldatum DESC")
                                    .arg(KindCondition(true)),
                                {{QStringLiteral("konto"), fAccountName}});
    else
        pBatches.SetCommandText(
            QStringLiteral("SELECT DISTINCT Erstelldatum, Ausfuehrungsart, Lastschrift FROM "
                           "Buchungen WHERE (KontoID = :konto1) AND (Ausfuehrungsart NOT IN "
                           "('Benutzer', 'Vorlage', 'Unbekannt')) UNION SELECT DISTINCT Datum AS "
                           "Erstelldatum, 'offen' AS Ausfuehrungsart, Lastschrift FROM Buchungen "
                           "WHERE (Offen = 1) AND (KontoID = :konto2) ORDER BY Erstelldatum DESC"),
            {{QStringLiteral("konto1"), fAccountName}, {QStringLiteral("konto2"), fAccountName}});
}

void TAccountBookings::SelectBatchBookings(TRecordSet& pBookings, const TBatchFilter& pFilter) const
{
    QList<TRecordSet::TBinding> bindings{{QStringLiteral("printVerw1"), pFilter.OnlyFirstPurpose},
                                         {QStringLiteral("konto"), fAccountName}};
    QString condition;
    // Dates are stored as ISO text, so the day is the text's first ten characters and the
    // second its first nineteen.
    switch (pFilter.Scope)
    {
    case TBatchFilter::bfAllOpen:
        break;
    case TBatchFilter::bfOpenOn:
    case TBatchFilter::bfOpenUntil:
        condition = pFilter.Scope == TBatchFilter::bfOpenOn
                        ? QStringLiteral(" AND (substr(Datum, 1, 10) = :day)")
                        : QStringLiteral(" AND (substr(Datum, 1, 10) <= :day)");
        bindings << TRecordSet::TBinding{QStringLiteral("day"), pFilter.Day.toString(Qt::ISODate)};
        break;
    case TBatchFilter::bfExecuted: {
        static const QStringList kinds{
            QStringLiteral("SEPA-Datei"), QStringLiteral("DTA-Datei"), QStringLiteral("Ausdruck"),
            QStringLiteral("HBCI-Übertragung"), QStringLiteral("Benutzer")};
        if (kinds.contains(pFilter.Kind))
        {
            condition = QStringLiteral(" AND Ausfuehrungsart = :kind");
            bindings << TRecordSet::TBinding{QStringLiteral("kind"), pFilter.Kind};
        }
        condition += QStringLiteral(" AND (substr(Erstelldatum, 1, 19) = :stamp)");
        bindings << TRecordSet::TBinding{
            QStringLiteral("stamp"), pFilter.Stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        break;
    }
    }
    bindings << TRecordSet::TBinding{QStringLiteral("offen"),
                                     pFilter.Scope != TBatchFilter::bfExecuted};
    pBookings.Close();
    pBookings.SetCommandText(
        QStringLiteral("SELECT :printVerw1 AS PrintVerw1, %1 FROM Buchungen WHERE (KontoID = "
                       ":konto) AND (Offen = :offen)%2 ORDER BY EmpfaengerName ASC")
            .arg(TDatamodBookings::GetBuchungsFields(), condition),
        bindings);
}

void TAccountBookings::SelectOpenWithMandates(TRecordSet& pBookings, const QString& pConditions,
                                              const QString& pOrder) const
{
    // The two halves hold different bookings (by their print option), each booking once (one
    // account per name): removing duplicates would find none, and for a long list it cost more
    // than everything else the statement does, in temporary files.
    SelectOpenWithMandates(
        pBookings,
        QStringLiteral("(SELECT * FROM AllBuUnion1 UNION ALL SELECT * FROM AllBuUnion2)"),
        pConditions, pOrder);
}

void TAccountBookings::SelectOpenWithMandates(TRecordSet& pBookings, const QString& pSource,
                                              const QString& pConditions,
                                              const QString& pOrder) const
{
    pBookings.Close();
    pBookings.SetCommandText(
        TDatamodBookings::OpenBookingsWithMandatesStatement(pSource, QStringLiteral("offeneTemp")) +
            pConditions + (pOrder.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + pOrder),
        {{QStringLiteral("konto1"), fAccountName}, {QStringLiteral("konto2"), fAccountName}});
}

void TAccountBookings::SelectOpenWithMandates(TRecordSet& pBookings,
                                              const QString& pSortField) const
{
    // A field name cannot be bound; quoted with its quotes doubled, it stays one identifier.
    QString field = pSortField;
    field.replace(u'"', QStringLiteral("\"\""));
    SelectOpenWithMandates(pBookings, QString(),
                           QStringLiteral("offeneTemp.\"%1\" ASC").arg(field));
}

void TAccountBookings::SelectOpenWithMandates(TRecordSet& pBookings) const
{
    SelectOpenWithMandates(pBookings, QString(), QString());
}

void TAccountBookings::SelectOpenWithMandatesForExport(TRecordSet& pBookings,
                                                       bool pWithZeroAmounts) const
{
    SelectOpenWithMandates(
        pBookings, pWithZeroAmounts ? QString() : QStringLiteral(" AND (offeneTemp.Betrag > 0)"),
        QStringLiteral("offeneTemp.ID ASC"));
}

void TAccountBookings::SelectOpenWithMandatesOnDemand(TRecordSet& pBookings,
                                                      const QStringList& pHeldFields) const
{
    const QString purposeLines = PurposeLinesUsedColumn();
    SelectOpenWithMandates(pBookings,
                           QStringLiteral("(SELECT *, %1 FROM AllBuUnion1 UNION ALL SELECT *, %1 "
                                          "FROM AllBuUnion2)")
                               .arg(purposeLines),
                           QString(), QString());
    // Reading only the columns asked for spares copying the others of every booking through the
    // union; the statement keeps its shape, so the rows come in the same order.
    pBookings.SetRowsOnDemandByKey(
        QStringLiteral("ID"), pHeldFields, [purposeLines](const QStringList& pFields) {
            const QStringList mandate = TDatamodBookings::MandateColumnNames();
            const QString computed = QStringLiteral("PurposeLinesUsed");
            QStringList own;
            for (const QString& field : pFields)
                if (!mandate.contains(field, Qt::CaseInsensitive) &&
                    !own.contains(field, Qt::CaseInsensitive))
                    own << field;
            // The join and the conditions read these.
            QStringList source;
            for (const QString& field : own)
                if (field.compare(computed, Qt::CaseInsensitive) != 0)
                    source << field;
            for (const QString& field : {QStringLiteral("SEPAMandateReference"),
                                         QStringLiteral("Offen"), QStringLiteral("KontoID")})
                if (!source.contains(field, Qt::CaseInsensitive))
                    source << field;
            // Field names cannot be bound; quoted with their quotes doubled, each stays one name.
            for (QStringList* names : {&source, &own})
                for (QString& field : *names)
                    field = u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"';
            if (own.contains(u'"' + computed + u'"', Qt::CaseInsensitive))
                source << purposeLines;
            const QString columns = source.join(QStringLiteral(", "));
            return TDatamodBookings::OpenBookingsWithMandatesStatement(
                QStringLiteral("(SELECT %1 FROM AllBuUnion1 UNION ALL SELECT %1 FROM AllBuUnion2)")
                    .arg(columns),
                QStringLiteral("offeneTemp"), own);
        });
}

void TAccountBookings::SelectOpenBooking(TRecordSet& pBooking, qint64 pId)
{
    pBooking.Close();
    pBooking.SetCommandText(
        QStringLiteral("SELECT %1 FROM (SELECT * FROM AllBuUnion1 UNION SELECT * FROM "
                       "AllBuUnion2) WHERE (Offen = 1) AND (ID = :id)")
            .arg(TDatamodBookings::GetBuchungsFields()),
        {{QStringLiteral("id"), pId}});
}
