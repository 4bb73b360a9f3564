// The conversion of the former product's database and the numbered upgrade steps of TUpdateDB.
#include "payments/storage/TUpdateDB.h"

#include "core/log/TCommonMessageManager.h"
#include "core/log/TFileMessageHandler.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/IUpdateDBServices.h"
#include "payments/storage/TDatabaseSchema.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTableRebuilder.h"
#include "payments/storage/TTransactionGuard.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTime>

namespace
{
// Reads a stored date as text, trying "yyyy-MM-dd HH:mm:ss" first, then an ISO date and time, then
// an ISO date alone taken at midnight. Null, or text that none of these reads, gives an invalid
// QDateTime, which the callers treat as no date.
QDateTime ReadDateTime(const QVariant& pValue)
{
    if (pValue.isNull())
        return {};
    const QString text = pValue.toString().trimmed();
    QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    if (!value.isValid())
        value = QDate::fromString(text, Qt::ISODate).startOfDay();
    return value;
}

// The zero date 1899-12-30 (day 0 of the former product's dates) means "not set", as Null does.
bool IsDateSet(const QVariant& pValue)
{
    const QDateTime value = ReadDateTime(pValue);
    return value.isValid() && value.date().year() != 1899;
}

// Formats only the date part through the program's date text routines, for the log of removed
// mandates. A value that cannot be read gives an empty field, not a time.
QString ShortDate(const QVariant& pValue)
{
    const QDateTime value = ReadDateTime(pValue);
    if (!value.isValid())
        return {};
    return DateToStr(EncodeDate(value.date().year(), value.date().month(), value.date().day()));
}

// One row of Mandates as step 8 reads it. The dates stay raw QVariants, so IsDateSet and
// ReadDateTime decide how each one reads.
struct TMandateRow
{
    qint64 Id = 0;
    QString Reference;
    QVariant ExpiryDate;
    bool Multi = false;
    QVariant FirstDate;
    QString IBAN;
};

// The text shown to the user when step 8 fails. It is built once, on first use, and returned by
// reference.
const QString& ConversionError()
{
    static const QString text = QStringLiteral(
        "Beim Aktualisieren der Datenbank ist ein Fehler aufgetreten.\r\nBitte schließen Sie "
        "Remitra und starten Sie es erneut, um die Aktualisierung zu wiederholen.\r\n\r\nVor der "
        "Aktualisierung wurde eine Sicherung der Datenbank in Ihrem Datenbankverzeichnis "
        "angelegt.");
    return text;
}
} // namespace

// Removes every character outside the allowed set from the column, but only in rows whose value
// holds a blank; "AB 12/3" becomes "AB12/3". Rows without a blank are left as they are, even if
// they hold other characters outside the set.
void TUpdateDB::RemoveBlanksFromMandateReferences(const QString& pTable, const QString& pKeyColumn,
                                                  const QString& pColumn)
{
    static const QRegularExpression invalid(QStringLiteral("[^A-Za-z0-9\\+\\?/\\-:\\(\\)\\.,']"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The new values are gathered first and written only after the reading query is closed, so no
    // update runs while that query still steps through the same table.
    QList<std::pair<QVariant, QString>> changes;
    {
        TQuorSqlQuery query(fConnection);
        query.Exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 LIKE '% %'")
                       .arg(TTableSchema::Quote(pKeyColumn), TTableSchema::Quote(pColumn),
                            TTableSchema::Quote(pTable)));
        while (query.Next())
            changes.append({query.Value(0), query.Value(1).toString().remove(invalid)});
    }
    TQuorSqlQuery update(fConnection);
    update.Prepare(QStringLiteral("UPDATE %1 SET %2 = :reference WHERE %3 = :key")
                       .arg(TTableSchema::Quote(pTable), TTableSchema::Quote(pColumn),
                            TTableSchema::Quote(pKeyColumn)));
    // An empty result issues no update. The one prepared statement is bound afresh for each row.
    for (const auto& change : changes)
    {
        update.Bind(
            {{QStringLiteral("reference"), change.second}, {QStringLiteral("key"), change.first}});
        update.Exec();
    }
}

// Settles each account's DebitType and ConvertToIBAN and fills a blank IBAN and BIC from the
// account number and bank code. It then writes the former execution date and e-mail options into
// all accounts.
void TUpdateDB::ConvertAccountSettings()
{
    struct TAccountRow
    {
        qint64 RowId;
        int DebitType;
        bool ConvertToIBAN;
        QString IBAN;
        QString AccountNumber;
        QString BankCode;
    };
    QList<TAccountRow> rows;
    {
        TQuorSqlQuery query(fConnection);
        query.Exec(QStringLiteral("SELECT rowid, DebitType, ConvertToIBAN, IBAN, KontoNr, BLZ FROM "
                                  "Kontos ORDER BY rowid"));
        // A Null DebitType reads as -1, the value that the cases below treat as unset.
        while (query.Next())
            rows.append({query.Value(0).toLongLong(),
                         query.Value(1).isNull() ? -1 : query.Value(1).toInt(),
                         query.Value(2).toInt() != 0, query.Value(3).toString(),
                         query.Value(4).toString(), query.Value(5).toString()});
    }

    TQuorSqlQuery update(fConnection);
    update.Prepare(QStringLiteral("UPDATE Kontos SET DebitType = :debitType, ConvertToIBAN = "
                                  ":convert WHERE rowid = :rowid"));
    TQuorSqlQuery updateIBAN(fConnection);
    updateIBAN.Prepare(
        QStringLiteral("UPDATE Kontos SET IBAN = :iban, BIC = :bic WHERE rowid = :rowid"));
    for (TAccountRow& row : rows)
    {
        // The first case that matches wins. A type above 1 forces ConvertToIBAN on, and
        // ConvertToIBAN with type 0 or 1 clears the type to -1. Otherwise the former options
        // decide, an explicit DebitType first: option 3 gives type 3 with ConvertToIBAN true, and
        // so do both flags without an option type. With no option set, the row keeps its values.
        if (row.DebitType > 1 && !row.ConvertToIBAN)
            row.ConvertToIBAN = true;
        else if (row.ConvertToIBAN && (row.DebitType == 0 || row.DebitType == 1))
            row.DebitType = -1;
        else if (fOptions.DebitType >= 0)
        {
            row.DebitType = fOptions.DebitType;
            row.ConvertToIBAN = fOptions.DebitType > 1;
        }
        else if (fOptions.LastschriftAlsAAuftrag && fOptions.DebitAsSEPADebit)
        {
            row.DebitType = 3;
            row.ConvertToIBAN = true;
        }
        else if (fOptions.LastschriftAlsAAuftrag)
        {
            row.DebitType = 1;
            row.ConvertToIBAN = false;
        }
        else if (fOptions.DebitAsSEPADebit)
        {
            row.DebitType = 2;
            row.ConvertToIBAN = true;
        }
        update.Bind({{QStringLiteral("debitType"), row.DebitType},
                     {QStringLiteral("convert"), row.ConvertToIBAN},
                     {QStringLiteral("rowid"), row.RowId}});
        update.Exec();

        // Only a blank IBAN is derived, and it is written only when the derivation reports
        // success. An IBAN already present is left untouched.
        QString iban;
        QString bic;
        if (row.IBAN.trimmed().isEmpty() &&
            Services().DeriveIBANAndBIC(row.AccountNumber, row.BankCode, iban, bic))
        {
            updateIBAN.Bind({{QStringLiteral("iban"), iban},
                             {QStringLiteral("bic"), bic},
                             {QStringLiteral("rowid"), row.RowId}});
            updateIBAN.Exec();
        }
    }

    // The option counts minutes after midnight, so the default 930 gives 15:30.
    const QTime deadline = QTime(0, 0).addSecs(qint64(fOptions.SEPAInstituteDeadline) * 60);
    // There is no WHERE clause, so every account gets the same values.
    TQuorSqlQuery::Execute(
        fConnection,
        QStringLiteral("UPDATE Kontos SET ExecutionDateAutoCorrection = :autoCorrection, "
                       "ExecutionDateDeadline = :deadline, ExecutionDateOffset = :offset, "
                       "EMailPassword = :password, EMailSend = :send"),
        {{QStringLiteral("autoCorrection"), fOptions.AutoCorrectSepaExecutionDate},
         {QStringLiteral("deadline"), deadline},
         {QStringLiteral("offset"), fOptions.SEPAExecutionDateOffset},
         {QStringLiteral("password"), fOptions.ZipPassword},
         {QStringLiteral("send"), fOptions.ZipDTA}});
}

void TUpdateDB::ConvertLegacyDatabase()
{
    for (const QString& name :
         {QStringLiteral("Buchungen"), QStringLiteral("Kontos"),
          QStringLiteral("Importspaltenschema"), QStringLiteral("Mandates"), QStringLiteral("BLZ"),
          QStringLiteral("Erledigte"), QStringLiteral("Offene"), QStringLiteral("AllBuUnion1"),
          QStringLiteral("AllBuUnion2")})
        CreateTableByName(name);

    // Both tables are cleaned in the same way before the mandate update below. That update matches
    // Buchungen.SEPAMandateReference against Mandates.mandate_ref, so both sides must have the
    // same form.
    RemoveBlanksFromMandateReferences(QStringLiteral("Buchungen"), QStringLiteral("ID"),
                                      QStringLiteral("SEPAMandateReference"));
    RemoveBlanksFromMandateReferences(QStringLiteral("Mandates"), QStringLiteral("id"),
                                      QStringLiteral("mandate_ref"));
    ConvertAccountSettings();

    // A single-use mandate whose first date still has the year 1899 gets the fixed first date
    // 2014-02-01, but only if no open booking with a non-empty reference refers to it. A mandate
    // used by such a booking keeps the year 1899.
    Exec(QStringLiteral(
        "UPDATE Mandates SET frst_date = '2014-02-01' WHERE (multi = 0) AND "
        "(strftime('%Y', frst_date) = '1899') AND NOT EXISTS (SELECT SEPAMandateReference FROM "
        "Buchungen WHERE (Offen = 1) AND (Buchungen.SEPAMandateReference <> '') AND "
        "(Buchungen.SEPAMandateReference = Mandates.mandate_ref))"));

    DropIndex(QStringLiteral("BLZ"), QStringLiteral("BLZ"));
    DropIndex(QStringLiteral("Kontos"), QStringLiteral("EditEndToEndId"));
    DropIndex(QStringLiteral("Kontos"), QStringLiteral("KontosBLZ"));
    DropIndex(QStringLiteral("Mandates"), QStringLiteral("Index_22B47DDB_C459_43B8"));
    DropConstraint(QStringLiteral("Buchungen"), QStringLiteral("KontosBuchungen"));
    DropConstraint(QStringLiteral("Kontos"), QStringLiteral("BLZKontos"));
    DropConstraint(QStringLiteral("HBCI"), QStringLiteral("KontosHBCI"));
    DropColumn(QStringLiteral("Kontos"), QStringLiteral("HBCI"));
    DropColumn(QStringLiteral("Kontos"), QStringLiteral("Lastschrift"));
    DropTable(QStringLiteral("HBCI"));

    // MetaInformation ends with exactly one row, version 1, whatever it held before. The numbered
    // steps start from there.
    CreateTableByName(QStringLiteral("MetaInformation"));
    Exec(QStringLiteral("DELETE FROM MetaInformation"));
    Exec(QStringLiteral("INSERT INTO MetaInformation (DBVersion) VALUES (1)"));
}

// Rewrites each account holder name to the form that NormaliseAccountHolderName returns, passing
// whether the account converts to IBAN. Only the names that change are written, and only after the
// reading query is closed.
void TUpdateDB::UpgradeToVersion2()
{
    QList<std::pair<qint64, QString>> changes;
    {
        TQuorSqlQuery query(fConnection);
        query.Exec(QStringLiteral("SELECT rowid, Auftraggeber, ConvertToIBAN FROM Kontos"));
        while (query.Next())
        {
            const QString name = query.Value(1).toString();
            const QString normalised =
                Services().NormaliseAccountHolderName(name, query.Value(2).toInt() != 0);
            if (normalised != name)
                changes.append({query.Value(0).toLongLong(), normalised});
        }
    }
    TQuorSqlQuery update(fConnection);
    update.Prepare(QStringLiteral("UPDATE Kontos SET Auftraggeber = :name WHERE rowid = :rowid"));
    for (const auto& change : changes)
    {
        update.Bind(
            {{QStringLiteral("name"), change.second}, {QStringLiteral("rowid"), change.first}});
        update.Exec();
    }
    SetDBVersion(2);
}

void TUpdateDB::UpgradeToVersion3()
{
    // The old constraint goes first. Bookings whose KontoID matches no account's Konto are then
    // deleted, so the key added by the rebuild below finds a parent for every booking.
    DropConstraint(QStringLiteral("Buchungen"), QStringLiteral("KontosBuchungen"));
    // A subquery instead of a spliced list of names: no text reaches the statement, and an empty
    // account table removes the bookings that no account owns instead of failing.
    Exec(QStringLiteral("DELETE FROM Buchungen WHERE KontoID NOT IN (SELECT Konto FROM Kontos "
                        "WHERE Konto IS NOT NULL)"));
    // A failing index creation, whether over duplicate names or over an index of that name that
    // already exists, is only logged. The check below decides whether the step may go on.
    try
    {
        Exec(QStringLiteral("CREATE UNIQUE INDEX \"uc_konto\" ON \"Kontos\" (\"Konto\")"));
    }
    catch (const EDatabaseError& e)
    {
        TCommonMessageManager::Write(QStringLiteral("TUpdateDB.UpgradeToVersion3: uc_konto"), e);
    }
    // SQLite accepts a foreign key without a unique parent key and then fails every later write
    // to either table; the step fails instead, so the database stays usable at version 2.
    if (!TQuorSqlQuery::SelectValue(
             fConnection, QStringLiteral("SELECT COUNT(*) FROM pragma_index_list('Kontos') AS list "
                                         "WHERE list.\"unique\" = 1 AND (SELECT COUNT(*) FROM "
                                         "pragma_index_info(list.name)) = 1 AND (SELECT name FROM "
                                         "pragma_index_info(list.name)) = 'Konto'"))
             .toBool())
        throw EDatabaseError(QStringLiteral("TUpdateDB.UpgradeToVersion3"), {},
                             QStringLiteral("account names in table Kontos are not unique"));

    // The table is read as it stands and the booking-account key is added. Each index that the
    // schema defines for Buchungen replaces any index of the same name, and TTableRebuilder then
    // rebuilds the table from that description.
    TTableSchema bookings = TTableSchema::Read(fConnection, QStringLiteral("Buchungen"));
    bookings.ForeignKeys.append(TDatabaseSchema::BookingAccountKey());
    // Cascading from an account to its bookings looks the bookings up by account name.
    for (const TIndexSchema& index : TDatabaseSchema::Table(QStringLiteral("Buchungen")).Indexes)
    {
        bookings.RemoveIndex(index.Name);
        bookings.Indexes.append(index);
    }
    TTableRebuilder::Rebuild(fConnection, bookings);
    SetDBVersion(3);
}

// Deletes the mandates whose grant date has the year 1899 and whose expiry date has the year 1902,
// then sets TransferExecutionDateNOT1999 to 0 for every account.
void TUpdateDB::UpgradeToVersion4()
{
    Exec(QStringLiteral("DELETE FROM Mandates WHERE strftime('%Y', grant_date) = '1899' AND "
                        "strftime('%Y', expiry_date) = '1902'"));
    // CreateTableByName for Kontos runs before each UPDATE that names a column of that table, here
    // and in steps 5 and 6.
    CreateTableByName(QStringLiteral("Kontos"));
    Exec(QStringLiteral("UPDATE Kontos SET TransferExecutionDateNOT1999 = 0"));
    SetDBVersion(4);
}

void TUpdateDB::UpgradeToVersion5()
{
    CreateTableByName(QStringLiteral("Kontos"));
    Exec(QStringLiteral("UPDATE Kontos SET MaximumExecutionDateMeasuredInDays = 15"));
    SetDBVersion(5);
}

void TUpdateDB::UpgradeToVersion6()
{
    CreateTableByName(QStringLiteral("Kontos"));
    Exec(QStringLiteral("UPDATE Kontos SET MaximumAmountOfBookingsToExportAtOnce = 0"));
    SetDBVersion(6);
}

void TUpdateDB::UpgradeToVersion7()
{
    // Both sides are upper-cased first because the NOT IN below compares text exactly. Without
    // this, "ab1" on a mandate and "AB1" on an account would not match, and the mandate would be
    // deleted.
    Exec(QStringLiteral("UPDATE Kontos SET SEPACreditorID = UCASE(SEPACreditorID)"));
    Exec(QStringLiteral("UPDATE Mandates SET creditor_id = UCASE(creditor_id)"));
    // An account without creditor identifier must not empty the list: NOT IN over a list with a
    // Null is never true, and no mandate would be removed at all.
    Exec(QStringLiteral("DELETE FROM Mandates WHERE creditor_id NOT IN (SELECT SEPACreditorID "
                        "FROM Kontos WHERE SEPACreditorID IS NOT NULL)"));
    SetDBVersion(7);
}

// Keeps one mandate per reference and creditor, deleting the others and logging each deleted one
// to a file in the database folder. A failure is reported to the user instead of being thrown.
// Returns whether the step completed.
bool TUpdateDB::UpgradeToVersion8()
{
    std::shared_ptr<TFileMessageHandler> log;
    bool progressShown = false;
    bool succeeded = false;
    try
    {
        RunStep(QStringLiteral("UpgradeToVersion8"), [&] {
            // Creditor identifiers in account order. Accounts without one are skipped.
            QStringList creditors;
            {
                TQuorSqlQuery accounts(fConnection);
                accounts.Exec(QStringLiteral("SELECT SEPACreditorID FROM Kontos ORDER BY Nr"));
                while (accounts.Next())
                    if (!accounts.Value(0).toString().isEmpty())
                        creditors << accounts.Value(0).toString();
            }
            for (const QString& creditor : creditors)
            {
                QList<TMandateRow> rows;
                {
                    TQuorSqlQuery query(fConnection);
                    // Selects only the mandates of this creditor whose reference occurs more than
                    // once for it. They are ordered by id, so the lowest id of each reference is
                    // the first one kept.
                    query.Exec(QStringLiteral("SELECT id, mandate_ref, expiry_date, multi, "
                                              "frst_date, iban FROM Mandates WHERE mandate_ref IN "
                                              "(SELECT mandate_ref FROM Mandates WHERE creditor_id "
                                              "= :creditor GROUP BY mandate_ref HAVING "
                                              "count(mandate_ref) > 1) AND (creditor_id = "
                                              ":creditor) ORDER BY id"),
                               {{QStringLiteral("creditor"), creditor}});
                    while (query.Next())
                        rows.append({query.Value(0).toLongLong(), query.Value(1).toString(),
                                     query.Value(2), query.Value(3).toInt() != 0, query.Value(4),
                                     query.Value(5).toString()});
                }
                // A creditor without duplicates neither opens the log nor starts the progress
                // display.
                if (rows.isEmpty())
                    continue;
                // The log is created once, at the first duplicate of any creditor, and overwrites
                // an older file. It is registered with TMessageManager before the header lines are
                // written and deregistered after the step, whether or not the step succeeded.
                if (!log)
                {
                    log = std::make_shared<TFileMessageHandler>();
                    log->SetAppend(fmhmOverwrite);
                    log->SetPrintHeader(false);
                    log->SetMessageLevel(mlInformation);
                    // The folder may have been found only while connecting, after the options were
                    // handed over.
                    const QString folder = fOptions.DBPath.isEmpty()
                                               ? TStorageOptions::Get()->GetDBPath()
                                               : fOptions.DBPath;
                    log->SetFilePath(QDir(folder).filePath(DuplicateMandatesLogName()));
                    TMessageManager::Enregister(log);
                    TCommonMessageManager::WriteInformation(
                        QStringLiteral("The following mandates will be deleted:"));
                    TCommonMessageManager::WriteInformation(
                        QStringLiteral("DB-ID, IBAN, reference, expiry-date, "
                                       "first-date, recurring, creditor-ID"));
                }

                QList<qint64> deleted;
                // Marks a mandate for deletion and writes one log line in the header's column
                // order, with recurring shown as -1 or 0. The progress display starts at the first
                // removal.
                auto remove = [&](const TMandateRow& pRow) {
                    deleted << pRow.Id;
                    if (!progressShown)
                    {
                        Services().BeginProgress(
                            QStringLiteral("SEPA-Lastschriftmandate werden analysiert"), 0);
                        progressShown = true;
                    }
                    Services().StepProgress();
                    TCommonMessageManager::WriteInformation(QStringList{
                        QString::number(pRow.Id), pRow.IBAN, pRow.Reference,
                        ShortDate(pRow.ExpiryDate), ShortDate(pRow.FirstDate),
                        pRow.Multi ? QStringLiteral("-1") : QStringLiteral("0"), creditor}
                                                                .join(QStringLiteral(", ")));
                };
                // For each reference, compared without regard to case, the first row seen starts
                // as kept. Every other row with that reference is weighed against it: the loser is
                // marked for deletion and the winner becomes kept. Handled references are skipped,
                // so each row is weighed once.
                QStringList handled;
                for (qsizetype i = 0; i < rows.size(); ++i)
                {
                    if (handled.contains(rows[i].Reference, Qt::CaseInsensitive))
                        continue;
                    handled << rows[i].Reference;
                    TMandateRow kept = rows[i];
                    for (qsizetype j = 0; j < rows.size(); ++j)
                    {
                        const TMandateRow& other = rows[j];
                        if (j == i ||
                            other.Reference.compare(kept.Reference, Qt::CaseInsensitive) != 0)
                            continue;
                        // The order of preference: a mandate with a first date set beats one
                        // without, then a recurring one beats a single-use one, then the later
                        // expiry date wins, and a tie keeps the current row. For example, row 5
                        // without a first date but recurring, against row 9 with a first date but
                        // single-use, keeps 9 and removes 5.
                        const bool keptUsed = IsDateSet(kept.FirstDate);
                        const bool otherUsed = IsDateSet(other.FirstDate);
                        bool keepOther = false;
                        if (keptUsed != otherUsed)
                            keepOther = otherUsed;
                        else if (kept.Multi != other.Multi)
                            keepOther = other.Multi;
                        else
                            keepOther =
                                ReadDateTime(other.ExpiryDate) > ReadDateTime(kept.ExpiryDate);
                        if (keepOther)
                        {
                            remove(kept);
                            kept = other;
                        }
                        else
                            remove(other);
                    }
                }
                // The deletions run after every reference of this creditor has been weighed,
                // through one prepared statement per creditor. An empty list deletes nothing.
                TQuorSqlQuery deletion(fConnection);
                deletion.Prepare(QStringLiteral("DELETE FROM Mandates WHERE id = :id"));
                for (qint64 id : deleted)
                {
                    deletion.Bind(QStringLiteral("id"), id);
                    deletion.Exec();
                }
            }
            SetDBVersion(8);
        });
        // This is reached only when RunStep returns without throwing. Any exception, from the SQL
        // or from RunStep, leaves succeeded false.
        succeeded = true;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("TUpdateDB.UpgradeToVersion8"), e);
    }
    // The clean-up runs on success and on failure alike. The progress display is ended only if it
    // was begun, the log handler is removed only if one was made, and the error text is shown only
    // on failure.
    if (progressShown)
        Services().EndProgress();
    if (log)
        TMessageManager::Deregister(log);
    if (!succeeded)
        Services().ShowError(QStringLiteral("Fehler beim Aktualisieren der Datenbank"),
                             ConversionError());
    return succeeded;
}

// Converts each stored import layout through ConvertImportLayout after creating the Imports table,
// then drops the old layout table and records version 9.
void TUpdateDB::UpgradeToVersion9()
{
    CreateTable(TDatabaseSchema::Table(QStringLiteral("Imports")));

    QList<QSqlRecord> layouts;
    {
        TQuorSqlQuery query(fConnection);
        // All layouts are read, oldest timeid first, before any conversion runs, so no conversion
        // writes while this query is still open.
        query.Exec(QStringLiteral("SELECT * FROM Importspaltenschema ORDER BY timeid ASC"));
        while (query.Next())
            layouts << query.Record();
    }
    // An exception stops the conversion of the remaining layouts but is only logged. The old table
    // is dropped and the version is set either way.
    try
    {
        for (const QSqlRecord& layout : layouts)
        {
            const QVariant path = layout.value(QStringLiteral("dateipfad"));
            // A layout whose dateipfad is Null or blank is skipped and not converted.
            if (path.isNull() || path.toString().trimmed().isEmpty())
                continue;
            Services().ConvertImportLayout(fConnection, layout, fOptions);
        }
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("TUpdateDB.UpgradeToVersion9"), e);
    }
    DropTable(QStringLiteral("Importspaltenschema"));
    SetDBVersion(9);
}
