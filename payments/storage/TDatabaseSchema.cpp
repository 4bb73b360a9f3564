#include "payments/storage/TDatabaseSchema.h"

#include "core/errors/SysUtilsExceptions.h"
#include "payments/storage/EDatabaseError.h"

namespace
{
QString Text(int pSize)
{
    return QStringLiteral("TEXT(%1)").arg(pSize);
}

// A NOT NULL column always has a default here, so that a later version can add it to a filled
// table with ALTER TABLE (SQLite refuses to add a NOT NULL column without one).
TColumnSchema Col(const QString& pName, const QString& pType, bool pNotNull = false,
                  const QString& pDefault = {})
{
    return TColumnSchema{pName, pType, pNotNull, pDefault};
}

TColumnSchema Flag(const QString& pName, const QString& pDefault)
{
    return Col(pName, QStringLiteral("BOOLEAN"), true, pDefault);
}

#define Integer QStringLiteral("INTEGER")
#define DateTime QStringLiteral("DATETIME")

TTableSchema Accounts()
{
    TTableSchema table;
    table.Name = QStringLiteral("Kontos");
    table.Columns = {
        Col(QStringLiteral("Konto"), Text(50)),
        Col(QStringLiteral("KontoNr"), Text(34), false, QStringLiteral("'0'")),
        Col(QStringLiteral("Address"), Text(180)),
        Col(QStringLiteral("Kreditinstitut"), Text(150)),
        Flag(QStringLiteral("ExecutionDateAutoCorrection"), QStringLiteral("0")),
        Col(QStringLiteral("ExecutionDateDeadline"), DateTime, false, QStringLiteral("'15:30:00'")),
        Col(QStringLiteral("ExecutionDateOffset"), Integer, false, QStringLiteral("1")),
        Col(QStringLiteral("BLZ"), Text(11)),
        Flag(QStringLiteral("BatchBooking"), QStringLiteral("1")),
        Col(QStringLiteral("BIC"), Text(11)),
        Flag(QStringLiteral("ZentralBank"), QStringLiteral("0")),
        Flag(QStringLiteral("ConvertToIBAN"), QStringLiteral("1")),
        Col(QStringLiteral("SEPACreditorID"), Text(150)),
        Col(QStringLiteral("DebitType"), Integer, false, QStringLiteral("-1")),
        Col(QStringLiteral("DefaultType"), Integer),
        Col(QStringLiteral("EMailPassword"), Text(255)),
        Flag(QStringLiteral("EMailSend"), QStringLiteral("0")),
        Flag(QStringLiteral("EndToEndIdEditable"), QStringLiteral("0")),
        Col(QStringLiteral("ExportFileName"), Text(255)),
        Col(QStringLiteral("ExportFileNameDTA"), Text(255)),
        Col(QStringLiteral("ExportPath"), Text(255)),
        Col(QStringLiteral("HBCITyp"), Integer),
        Col(QStringLiteral("IBAN"), Text(34)),
        Col(QStringLiteral("LogPath"), Text(255)),
        Col(QStringLiteral("MaximumAmountOfBookingsToExportAtOnce"), Integer, true,
            QStringLiteral("0")),
        Col(QStringLiteral("MaximumExecutionDateMeasuredInDays"), Integer, true,
            QStringLiteral("15")),
        Col(QStringLiteral("Auftraggeber"), Text(70)),
        Col(QStringLiteral("Nr"), Integer, true, QStringLiteral("0")),
        Col(QStringLiteral("PAINVersionTransaction"), Integer),
        Col(QStringLiteral("Benutzerkennung"), Text(30)),
        Flag(QStringLiteral("TransferExecutionDateNOT1999"), QStringLiteral("0")),
    };
    table.PrimaryKeyName = QStringLiteral("PrimaryKey");
    table.PrimaryKey = {QStringLiteral("Nr")};
    table.Indexes = {TIndexSchema{QStringLiteral("uc_konto"), {QStringLiteral("Konto")}, true}};
    return table;
}

TTableSchema Bookings(bool pWithForeignKey)
{
    TTableSchema table;
    table.Name = QStringLiteral("Buchungen");
    table.Columns = {
        Col(QStringLiteral("KontoID"), Text(50)),
        Col(QStringLiteral("Betrag"), Integer, false, QStringLiteral("0")),
        Flag(QStringLiteral("BLZUnknown"), QStringLiteral("0")),
        Col(QStringLiteral("Erstelldatum"), DateTime),
        Col(QStringLiteral("Datum"), DateTime),
        Col(QStringLiteral("Lastschrift"), Integer),
        Flag(QStringLiteral("Abbuchungsauftrag"), QStringLiteral("0")),
        Col(QStringLiteral("EndToEndId"), Text(35)),
        Col(QStringLiteral("ID"), Integer, true),
        Col(QStringLiteral("Ausfuehrungsart"), Text(255)),
        Col(QStringLiteral("SEPAMandateDate"), DateTime),
        Col(QStringLiteral("SEPAMandateReference"), Text(35)),
        Col(QStringLiteral("EmpfaengerBLZ"), Text(11)),
        Col(QStringLiteral("EmpfaengerKtoNr"), Text(34)),
        Col(QStringLiteral("EmpfaengerName"), Text(70)),
        Flag(QStringLiteral("Vorlage"), QStringLiteral("1")),
        Col(QStringLiteral("Zahlungsschluessel"), Text(5)),
        Flag(QStringLiteral("Offen"), QStringLiteral("1")),
        Col(QStringLiteral("PrintOptions"), Integer),
    };
    for (int line = 1; line <= 14; ++line)
        table.Columns << Col(QStringLiteral("Vwz%1").arg(line), Text(27));
    table.PrimaryKeyName = QStringLiteral("Index_EA1CB2C8_890F_473A");
    table.PrimaryKey = {QStringLiteral("ID")};
    table.AutoIncrement = true;
    if (pWithForeignKey)
        table.ForeignKeys = {TDatabaseSchema::BookingAccountKey()};
    // The main window lists an account's open bookings by name, equal names in the order they
    // were made: this index holds them in that order (the name's own collation, then the row id
    // every index ends with), so a start reads their keys without sorting every name. It holds
    // open bookings only: a booking marked as done leaves it, where an index of every booking
    // would take it out and put it in again at the other flag, through the collation. The flag
    // stays a column of it, so that the keys of open bookings are read from the index alone.
    table.Indexes = {
        TIndexSchema{QStringLiteral("Buchungen_KontoID"), {QStringLiteral("KontoID")}, false},
        TIndexSchema{
            TDatabaseSchema::OpenBookingsByNameIndex(),
            {QStringLiteral("KontoID"), QStringLiteral("Offen"), QStringLiteral("EmpfaengerName")},
            false,
            QStringLiteral("\"Offen\" = 1")}};
    return table;
}

TTableSchema Mandates()
{
    TTableSchema table;
    table.Name = QStringLiteral("Mandates");
    table.Columns = {
        Col(QStringLiteral("creditor_id"), Text(35)),
        Col(QStringLiteral("expiry_date"), DateTime),
        Col(QStringLiteral("frst_date"), DateTime),
        Col(QStringLiteral("grant_date"), DateTime),
        Col(QStringLiteral("iban"), Text(34)),
        Col(QStringLiteral("id"), Integer, true),
        Col(QStringLiteral("mandate_ref"), Text(35)),
        Flag(QStringLiteral("multi"), QStringLiteral("0")),
    };
    table.PrimaryKeyName = QStringLiteral("Index_B043BE71_371D_4AFB");
    table.PrimaryKey = {QStringLiteral("id")};
    table.AutoIncrement = true;
    // Every mandate lookup names the creditor and either the reference or the debtor's IBAN;
    // without these an export of many debits scans the whole table once per debit. The lookup
    // of a reference takes its first mandate by IBAN: with the IBAN in the reference's index the
    // order comes from the index, else SQLite, to spare the sort, walks every mandate of the
    // creditor in IBAN order for each lookup. That index leads with the reference: led by the
    // creditor it would hold every column of the lookup by IBAN, and SQLite, without statistics,
    // would read it for that lookup, again through every mandate of the creditor.
    table.Indexes = {TIndexSchema{QStringLiteral("Mandates_Reference"),
                                  {QStringLiteral("creditor_id"), QStringLiteral("mandate_ref")},
                                  false},
                     TIndexSchema{QStringLiteral("Mandates_IBAN"),
                                  {QStringLiteral("creditor_id"), QStringLiteral("iban")},
                                  false},
                     TIndexSchema{QStringLiteral("Mandates_ReferenceIBAN"),
                                  {QStringLiteral("mandate_ref"), QStringLiteral("creditor_id"),
                                   QStringLiteral("iban")},
                                  false}};
    return table;
}

TTableSchema Imports()
{
    TTableSchema table;
    table.Name = QStringLiteral("Imports");
    table.Columns = {
        Col(QStringLiteral("ID"), Integer, true),
        Col(QStringLiteral("Settings"), QStringLiteral("TEXT"), true, QStringLiteral("''")),
    };
    table.PrimaryKeyName = QStringLiteral("Index_CCEAD87E-DFE6-4BEE");
    table.PrimaryKey = {QStringLiteral("ID")};
    table.AutoIncrement = true;
    return table;
}

TTableSchema BankCodes()
{
    TTableSchema table;
    table.Name = QStringLiteral("BLZ");
    table.Columns = {
        Col(QStringLiteral("BLZ"), Text(8)),
        Col(QStringLiteral("BTX"), Text(27)),
        Col(QStringLiteral("Manual"), Integer),
    };
    table.PrimaryKeyName = QStringLiteral("PrimaryKey");
    table.PrimaryKey = {QStringLiteral("BLZ")};
    return table;
}

TTableSchema MetaInformation()
{
    TTableSchema table;
    table.Name = QStringLiteral("MetaInformation");
    table.Columns = {Col(QStringLiteral("DBVersion"), Integer)};
    return table;
}

TTableSchema ImportLayouts()
{
    TTableSchema table;
    table.Name = QStringLiteral("Importspaltenschema");
    table.Columns = {
        Col(QStringLiteral("ignorelines"), Integer),
        Col(QStringLiteral("dateipfad"), Text(255), true, QStringLiteral("''")),
        Col(QStringLiteral("tabelle"), Text(255), true, QStringLiteral("''")),
        Col(QStringLiteral("timeid"), DateTime, true, QStringLiteral("''")),
        Col(QStringLiteral("transaction_type"), Integer),
        Flag(QStringLiteral("update_mandates"), QStringLiteral("0")),
    };
    for (int number = 1; number <= 24; ++number)
    {
        table.Columns << Col(QStringLiteral("Spalte%1").arg(number), Text(255));
        table.Columns << Col(QStringLiteral("Ersatztext%1").arg(number), Text(27));
    }
    table.PrimaryKeyName = QStringLiteral("Index_B3B30891_2062_4FC0");
    table.PrimaryKey = {QStringLiteral("dateipfad"), QStringLiteral("tabelle")};
    return table;
}
// One row per bank file an export produced: written under a hidden name, recorded in the
// transaction that marks its bookings, then put in place. A row still "staged" after a run names
// a file that was committed but not put in place, so the next export can find it.
TTableSchema ExportedFiles()
{
    TTableSchema table;
    table.Name = QStringLiteral("ExportedFiles");
    table.Columns = {
        Col(QStringLiteral("ID"), Integer, true),
        Col(QStringLiteral("FileName"), Text(255), true, QStringLiteral("''")),
        Col(QStringLiteral("StagingName"), Text(255), true, QStringLiteral("''")),
        Col(QStringLiteral("Account"), Text(50)),
        Col(QStringLiteral("Created"), DateTime),
        Col(QStringLiteral("BookingCount"), Integer, true, QStringLiteral("0")),
        Col(QStringLiteral("ControlSum"), Integer, true, QStringLiteral("0")),
        Col(QStringLiteral("State"), Integer, true, QStringLiteral("0")),
    };
    table.PrimaryKeyName = QStringLiteral("ExportedFiles_ID");
    table.PrimaryKey = {QStringLiteral("ID")};
    table.AutoIncrement = true;
    table.Indexes = {
        TIndexSchema{QStringLiteral("ExportedFiles_State"), {QStringLiteral("State")}, false}};
    return table;
}
#undef Integer
#undef DateTime
} // namespace

TTableSchema TDatabaseSchema::Table(const QString& pName, bool pWithForeignKey)
{
    if (pName == QStringLiteral("Kontos"))
        return Accounts();
    if (pName == QStringLiteral("Buchungen"))
        return Bookings(pWithForeignKey);
    if (pName == QStringLiteral("Mandates"))
        return Mandates();
    if (pName == QStringLiteral("Imports"))
        return Imports();
    if (pName == QStringLiteral("BLZ"))
        return BankCodes();
    if (pName == QStringLiteral("MetaInformation"))
        return MetaInformation();
    if (pName == QStringLiteral("Importspaltenschema"))
        return ImportLayouts();
    if (pName == QStringLiteral("ExportedFiles"))
        return ExportedFiles();
    throw EInvalidOpException(QStringLiteral("Unknown table name: ") + pName);
}

bool TDatabaseSchema::IsTable(const QString& pName)
{
    static const QStringList names{QStringLiteral("Kontos"),
                                   QStringLiteral("Buchungen"),
                                   QStringLiteral("Mandates"),
                                   QStringLiteral("Imports"),
                                   QStringLiteral("BLZ"),
                                   QStringLiteral("MetaInformation"),
                                   QStringLiteral("Importspaltenschema"),
                                   QStringLiteral("ExportedFiles")};
    return names.contains(pName);
}

QStringList TDatabaseSchema::ViewNames()
{
    return {QStringLiteral("Erledigte"), QStringLiteral("Offene"), QStringLiteral("AllBuUnion1"),
            QStringLiteral("AllBuUnion2")};
}

bool TDatabaseSchema::IsView(const QString& pName)
{
    return ViewNames().contains(pName);
}

QString TDatabaseSchema::CreateViewStatement(const QString& pName)
{
    if (pName == QStringLiteral("Offene"))
        return QStringLiteral(
            "CREATE VIEW \"Offene\" AS SELECT * FROM Buchungen WHERE (Buchungen.Offen = 1)");
    if (pName == QStringLiteral("Erledigte"))
        return QStringLiteral(
            "CREATE VIEW \"Erledigte\" AS SELECT * FROM Buchungen WHERE (Buchungen.Offen = 0)");
    if (pName == QStringLiteral("AllBuUnion1"))
        return QStringLiteral(
            "CREATE VIEW \"AllBuUnion1\" AS SELECT Offene.EmpfaengerName AS RcptName, "
            "Offene.EmpfaengerKtoNr AS RcptKto, Offene.EmpfaengerBLZ AS RcptBlz, "
            "'' AS RcptInstitut, Kontos.Auftraggeber AS SendName, Kontos.KontoNr AS SendKto, "
            "Kontos.BLZ AS SendBlz, Kontos.Kreditinstitut AS SendInstitut, Offene.* "
            "FROM Offene INNER JOIN Kontos ON Offene.KontoID = Kontos.Konto "
            "WHERE (Offene.PrintOptions = 0) OR (Offene.PrintOptions IS NULL)");
    if (pName == QStringLiteral("AllBuUnion2"))
        return QStringLiteral(
            "CREATE VIEW \"AllBuUnion2\" AS SELECT Kontos.Auftraggeber AS RcptName, "
            "Kontos.KontoNr AS RcptKto, Kontos.BLZ AS RcptBlz, Kontos.Kreditinstitut AS "
            "RcptInstitut, Offene.EmpfaengerName AS SendName, Offene.EmpfaengerKtoNr AS SendKto, "
            "Offene.EmpfaengerBLZ AS SendBlz, '' AS SendInstitut, Offene.* "
            "FROM Offene INNER JOIN Kontos ON Offene.KontoID = Kontos.Konto "
            "WHERE (Offene.PrintOptions = 1)");
    throw EInvalidOpException(QStringLiteral("Unknown table name: ") + pName);
}

TIndexSchema TDatabaseSchema::Index(const QString& pTable, const QString& pIndex)
{
    for (const TIndexSchema& index : Table(pTable).Indexes)
        if (index.Name == pIndex)
            return index;
    throw EDatabaseError(QStringLiteral("TDatabaseSchema.Index"), {},
                         QStringLiteral("no index %1 on %2").arg(pIndex, pTable));
}

QString TDatabaseSchema::OpenBookingsByNameIndex()
{
    return QStringLiteral("Buchungen_OpenByName");
}

TForeignKeySchema TDatabaseSchema::BookingAccountKey()
{
    return TForeignKeySchema{QStringLiteral("KontosBuchungen"),
                             QStringLiteral("KontoID"),
                             QStringLiteral("Kontos"),
                             QStringLiteral("Konto"),
                             true,
                             true};
}
