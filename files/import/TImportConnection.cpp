/*
 * Reads the tables of an import source as rows of text, whatever the source's kind. Open picks a
 * backend from the connection string's provider. Access providers go to TAccessBackend, which
 * reads through a child process. Providers starting with "Q" go to TSqlBackend under that Qt
 * driver name, and any other non-empty text goes to QODBC. TImportConnection forwards each call to
 * the backend and returns empty results when none is open. The expected order is Open, then
 * OpenTable, then FieldNames and RecordCount, then NextRecord until it returns false.
 */
#include "files/import/TImportConnection.h"

#include "core/errors/Exceptions.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/FormatSettings.h"
#include "files/import/EImportException.h"
#include "files/import/TMdbChildReader.h"
#include "payments/storage/ConnectionString.h"

#include <mdbtools.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <vector>

namespace
{
// A date-time value as the program writes it: the date alone when it has no time of day.
QString DateTimeText(const QDateTime& pValue)
{
    // An invalid or unparsable value becomes empty text, like a null.
    if (!pValue.isValid())
        return {};
    const TDateTime value = QDateTimeToDateTime(pValue);
    // A value at exactly 00:00 is written as a date alone; one at 14:30 gets its time of day too.
    return pValue.time() == QTime(0, 0) ? DateToStr(value) : DateTimeToStr(value);
}

// A number written with "." as the decimal point, in the decimal separator in force.
QString LocalNumberText(QString pText)
{
    // For example, "12.5" becomes "12,5" when the separator in force is a comma.
    return pText.replace(u'.', FormatSettings()->DecimalSeparator);
}

bool IsAccessProvider(const QString& pProvider)
{
    return pProvider.startsWith(QStringLiteral("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive) ||
           pProvider.startsWith(QStringLiteral("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive);
}

QString Value(const QString& pConnectionString, const QString& pKey)
{
    // Both strings get a leading ';', so the first pair has the same shape as the rest and the key
    // is looked for only at the start of a pair.
    return GetConnectionStringValue(u';' + pConnectionString, u';' + pKey + u'=');
}
} // namespace

// Interface shared by both source kinds. OpenTable replaces any table opened before, and
// NextRecord fills one value per field, in FieldNames order.
class TImportConnection::TBackend
{
public:
    virtual ~TBackend() = default;
    virtual QStringList TableNames() const = 0;
    virtual void OpenTable(const QString& pTableName) = 0;
    virtual QStringList FieldNames() const = 0;
    virtual int RecordCount() const = 0;
    virtual bool NextRecord(QStringList& pValues) = 0;
};

namespace
{
// Access files are read by a child process (see TMdbChildReader): a damaged file is refused
// within seconds instead of holding the import and the program's memory.
class TAccessBackend : public TImportConnection::TBackend
{
public:
    // Table names are read once, here during Open, so a file that cannot be listed fails at Open
    // and later calls reuse the list.
    explicit TAccessBackend(const QString& pPath)
        : fPath(pPath), fTables(TMdbChildReader::TableNames(pPath))
    {}

    QStringList TableNames() const override { return fTables; }

    void OpenTable(const QString& pTableName) override
    {
        // The old reader is dropped first, so its child process ends before a new one starts. If
        // opening fails, no reader is left over from the previous table.
        fReader.reset();
        auto reader = std::make_unique<TMdbChildReader>();
        reader->OpenTable(fPath, pTableName);
        fReader = std::move(reader);
    }

    QStringList FieldNames() const override
    {
        QStringList names;
        if (fReader)
            for (const auto& column : fReader->Columns())
                names << column.Name;
        return names;
    }

    int RecordCount() const override { return fReader ? fReader->RecordCount() : 0; }

    bool NextRecord(QStringList& pValues) override
    {
        pValues.clear();
        QList<QByteArray> raw;
        if (!fReader || !fReader->NextRow(raw))
            return false;
        const auto& columns = fReader->Columns();
        for (qsizetype i = 0; i < raw.size(); ++i)
            pValues << Text(columns.at(i).Type, raw.at(i));
        return true;
    }

private:
    static QString Text(int pType, const QByteArray& pValue)
    {
        if (pValue.isNull())
            return {};
        const QString text = QString::fromUtf8(pValue);
        switch (pType)
        {
        case MDB_MONEY:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC:
            return LocalNumberText(text);
        case MDB_DATETIME:
            // The child delivers date-times in this fixed form; text that does not parse turns
            // invalid and so empty.
            return DateTimeText(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case MDB_OLE:
        case MDB_BINARY:
            // Binary data is no text of a payment.
            return {};
        default:
            return text;
        }
    }

    QString fPath;
    QStringList fTables;
    std::unique_ptr<TMdbChildReader> fReader;
};

class TSqlBackend : public TImportConnection::TBackend
{
public:
    TSqlBackend(const QString& pDriver, const QString& pConnectionString)
    {
        // Every backend gets its own Qt connection name, so two open sources never share or
        // replace one registered connection.
        static std::atomic<int> counter{0};
        fName = QStringLiteral("TImportConnection-%1").arg(++counter);
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(pDriver, fName);
            if (!database.isValid())
            {
                // The local handle is released before the connection is removed, because Qt's
                // removeDatabase expects no copies of the connection to be left.
                database = QSqlDatabase();
                Remove();
                throw EImportException(
                    QStringLiteral("The database driver %1 is not available").arg(pDriver));
            }
            if (pDriver == QStringLiteral("QODBC"))
            {
                const QString source = Value(pConnectionString, QStringLiteral("Data Source"));
                // Without a "Data Source" key, the whole text is taken as the DSN or ODBC
                // connection string.
                database.setDatabaseName(source.isEmpty() ? pConnectionString : source);
            }
            else if (pDriver == QStringLiteral("QSQLITE"))
            {
                database.setDatabaseName(Value(pConnectionString, QStringLiteral("Data Source")));
                // A source is only read; a missing file must fail instead of being created.
                database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            }
            else
            {
                database.setHostName(Value(pConnectionString, QStringLiteral("Data Source")));
                database.setDatabaseName(GetDatabaseFromConnectionString(pConnectionString));
                database.setUserName(Value(pConnectionString, QStringLiteral("User ID")));
                database.setPassword(Value(pConnectionString, QStringLiteral("Password")));
                const QString port = Value(pConnectionString, QStringLiteral("Port"));
                if (!port.isEmpty())
                    database.setPort(port.toInt());
            }
            if (!database.open())
            {
                // The message is read before the handle is released and the connection removed.
                const QString message = database.lastError().text();
                database = QSqlDatabase();
                Remove();
                throw EImportException(
                    message.isEmpty() ? QStringLiteral("The database cannot be opened") : message);
            }
        }
    }
    ~TSqlBackend() override
    {
        // The query is destroyed first and the handle closed inside its own scope, so nothing
        // still uses the connection when it is removed.
        fQuery.reset();
        {
            QSqlDatabase database = QSqlDatabase::database(fName, false);
            database.close();
        }
        Remove();
    }

    QStringList TableNames() const override
    {
        // QSql::Tables asks only for user tables, without views or the driver's system tables.
        QStringList names = Database().tables(QSql::Tables);
        // SQLite lists its own tables with the user's.
        names.removeIf([](const QString& pName) {
            return pName.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
        });
        return names;
    }

    void OpenTable(const QString& pTableName) override
    {
        const QSqlDatabase database = Database();
        // The table name is quoted in the driver's own way, so names with spaces or reserved words
        // still work.
        const QString quoted =
            database.driver()->escapeIdentifier(pTableName, QSqlDriver::TableName);
        QSqlQuery count(database);
        if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoted) || !count.next())
            throw EImportException(count.lastError().text());
        // The count is taken by a separate query before the rows are read, since a forward-only
        // query cannot report its size.
        fRecordCount = count.value(0).toInt();
        fQuery = std::make_unique<QSqlQuery>(database);
        // Forward-only reading keeps the driver from caching the rows already read.
        fQuery->setForwardOnly(true);
        if (!fQuery->exec(QStringLiteral("SELECT * FROM ") + quoted))
        {
            const QString message = fQuery->lastError().text();
            // On failure no query is kept, so FieldNames and NextRecord then report nothing.
            fQuery.reset();
            throw EImportException(message);
        }
    }

    QStringList FieldNames() const override
    {
        QStringList names;
        if (!fQuery)
            return names;
        // The record of an executed query carries the column names even before the first row is
        // fetched.
        const QSqlRecord record = fQuery->record();
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        return names;
    }

    int RecordCount() const override { return fRecordCount; }

    bool NextRecord(QStringList& pValues) override
    {
        pValues.clear();
        if (!fQuery || !fQuery->next())
            return false;
        const QSqlRecord record = fQuery->record();
        for (int i = 0; i < record.count(); ++i)
            pValues << Text(fQuery->value(i));
        return true;
    }

private:
    static QString Text(const QVariant& pValue)
    {
        if (pValue.isNull())
            return {};
        switch (pValue.typeId())
        {
        case QMetaType::QDate:
            // A plain date is given midnight, so DateTimeText writes it as a date alone.
            return DateTimeText(QDateTime(pValue.toDate(), QTime(0, 0)));
        case QMetaType::QDateTime:
            return DateTimeText(pValue.toDateTime());
        case QMetaType::Double:
        case QMetaType::Float:
            // Fifteen digits give back the decimal a table holds: 12.34, not 12.339999999999999.
            return LocalNumberText(QString::number(pValue.toDouble(), 'g', 15));
        // Binary columns become empty text, as in the Access backend.
        case QMetaType::QByteArray:
            return {};
        default:
            return pValue.toString();
        }
    }

    QSqlDatabase Database() const { return QSqlDatabase::database(fName, false); }
    void Remove() const { QSqlDatabase::removeDatabase(fName); }

    QString fName;
    std::unique_ptr<QSqlQuery> fQuery;
    int fRecordCount = 0;
};
} // namespace

// The constructor and destructor are defined here, where TBackend is complete, so the unique_ptr
// can destroy it.
TImportConnection::TImportConnection() = default;

TImportConnection::~TImportConnection() = default;

void TImportConnection::SetConnectionString(const QString& pConnectionString)
{
    // Any open backend is closed, so an open connection never belongs to a different string.
    Close();
    fConnectionString = pConnectionString;
}

void TImportConnection::Open()
{
    // If a backend constructor throws, the connection stays closed and IsOpen returns false. For
    // example, "Provider=QPSQL;..." opens through the QPSQL driver, and text with no provider and
    // no content raises the exception below.
    Close();
    const QString provider = GetProviderFromConnectionString(fConnectionString);
    if (IsAccessProvider(provider))
        fBackend =
            std::make_unique<TAccessBackend>(GetDataSourceFromConnectionString(fConnectionString));
    else if (provider.startsWith(u'Q'))
        fBackend = std::make_unique<TSqlBackend>(provider, fConnectionString);
    else if (fConnectionString.trimmed().isEmpty())
        throw EImportException(QStringLiteral("Keine gültige Datenbankverbindung."));
    else
        fBackend = std::make_unique<TSqlBackend>(QStringLiteral("QODBC"), fConnectionString);
}

void TImportConnection::Close()
{
    fBackend.reset();
}

bool TImportConnection::IsOpen() const
{
    return fBackend != nullptr;
}

QStringList TImportConnection::TableNames() const
{
    return fBackend ? fBackend->TableNames() : QStringList();
}

void TImportConnection::OpenTable(const QString& pTableName)
{
    // Unlike the other readers, this call raises an exception when the connection is not open
    // instead of returning an empty result.
    if (!fBackend)
        throw EImportException(QStringLiteral("TImportConnection.OpenTable: not connected"));
    fBackend->OpenTable(pTableName);
}

QStringList TImportConnection::FieldNames() const
{
    return fBackend ? fBackend->FieldNames() : QStringList();
}

int TImportConnection::RecordCount() const
{
    return fBackend ? fBackend->RecordCount() : 0;
}

bool TImportConnection::NextRecord(QStringList& pValues)
{
    // Returns false when the connection is not open, as it does after the last record.
    return fBackend && fBackend->NextRecord(pValues);
}
