#include "payments/storage/TDbUtils.h"

#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "payments/storage/ConnectionString.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"

#include <QFile>
#include <QFileInfo>

QString TDbUtils::GetQuotedName(const QString& pName, const QString& pConnectionString,
                                bool pAlwaysQuote, bool pReplaceCharacters)
{
    QChar open = QLatin1Char('"');
    QChar close = QLatin1Char('"');
    if (!pConnectionString.isEmpty())
    {
        // Access always gets brackets. MySQL back quotes need an MSDASQL provider and "MySQL"
        // either in the driver of the data source or anywhere in the connection string. Every
        // other case keeps the double quotes.
        const QString provider = GetProviderFromConnectionString(pConnectionString);
        if (GetDBTypeFromProvider(provider) == TDBType::MS_ACCESS)
        {
            open = QLatin1Char('[');
            close = QLatin1Char(']');
        }
        else if (provider.startsWith(QStringLiteral("MSDASQL"), Qt::CaseInsensitive) &&
                 (GetODBCDataSourceDriver(GetDataSourceFromConnectionString(pConnectionString))
                      .contains(QStringLiteral("MySQL"), Qt::CaseInsensitive) ||
                  pConnectionString.contains(QStringLiteral("MySQL"), Qt::CaseInsensitive)))
        {
            open = QLatin1Char('`');
            close = QLatin1Char('`');
        }
    }
    // A name counts as already quoted when it starts with the opening sign and the first closing
    // sign after that is its last character. With Access, "[a b]" comes back as it is, but "[a]b]"
    // is quoted again because its first ']' sits at index 2, not 4. This test runs before any
    // replacement, so a quoted name keeps its own characters.
    if (pName.startsWith(open) && pName.indexOf(close, 1) == pName.size() - 1)
        return pName;
    // With replacement on, brackets and quotes inside the name become other characters before the
    // name is wrapped.
    const QString name = pReplaceCharacters ? ReplaceInvalidSQLChars(pName) : pName;
    if (pAlwaysQuote || name.contains(QLatin1Char(' ')))
        return open + name + close;
    return name;
}

QString TDbUtils::ReplaceInvalidSQLChars(const QString& pName)
{
    QString result = pName;
    for (QChar& c : result)
    {
        switch (c.unicode())
        {
        case u'.':
            c = QLatin1Char(',');
            break;
        case u'!':
            c = QLatin1Char('|');
            break;
        case u'[':
            c = QLatin1Char('(');
            break;
        case u']':
            c = QLatin1Char(')');
            break;
        case u'"':
        case u'`':
            c = QLatin1Char('\'');
            break;
        default:
            // Only codes 0 to 30 are replaced; all other characters pass unchanged.
            if (c.unicode() < 31)
                c = QLatin1Char('_');
        }
    }
    return result;
}

QString TDbUtils::QuoteSqlText(const QString& pTextToQuote)
{
    QString text = pTextToQuote;
    // Doubling each apostrophe keeps the text a single literal: O'Neil becomes 'O''Neil'.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString TDbUtils::DateTimeToSqlText(const QDateTime& pDate)
{
    // Parts are written without leading zeros.
    const QDateTime value = pDate.isValid() ? pDate : QDateTime::currentDateTime();
    const QDate date = value.date();
    const QTime time = value.time();
    return QuoteSqlText(QStringLiteral("%1-%2-%3 %4:%5:%6")
                            .arg(date.year())
                            .arg(date.month())
                            .arg(date.day())
                            .arg(time.hour())
                            .arg(time.minute())
                            .arg(time.second()));
}

QString TDbUtils::AddUpper(const QString& pColumn, TDBType pDBType)
{
    return (pDBType == TDBType::MS_ACCESS ? QStringLiteral("UCASE(") : QStringLiteral("UPPER(")) +
           pColumn + QLatin1Char(')');
}

QString TDbUtils::GetUnionQuery(const QStringList& pTables, bool pUseSubQuery,
                                const QString& pColumns)
{
    QString union_;
    for (const QString& table : pTables)
    {
        const QString select = QStringLiteral("SELECT %1 FROM %2").arg(pColumns, table);
        // With tables A and B and columns "x": "SELECT x FROM A UNION ALL SELECT x FROM B". An
        // empty list gives an empty string.
        union_ = union_.isEmpty() ? select : QStringLiteral("%1 UNION ALL %2").arg(union_, select);
    }
    // The outer SELECT is added only for two or more tables. With the subquery flag, A and B give
    // "SELECT x FROM (SELECT x FROM A UNION ALL SELECT x FROM B)".
    if (pUseSubQuery && pTables.size() > 1)
        return QStringLiteral("SELECT ") + pColumns + QStringLiteral(" FROM (") + union_ +
               QLatin1Char(')');
    return union_;
}

int TDbUtils::GetMaxTableNameLength(TDBType pDBType)
{
    switch (pDBType)
    {
    case TDBType::MS_SQL_SERVER:
    case TDBType::IBM_DB2:
        return 128;
    case TDBType::ORACLE:
        return 30;
    case TDBType::FIREBIRD:
        return 31;
    case TDBType::UNDEF:
    case TDBType::MS_ACCESS:
    case TDBType::MY_SQL:
        return 64;
    }
    // Reached only for a value outside the listed enumerators.
    return 64;
}

QString TDbUtils::GetDropIndexQuery(const QString& pIndexName, const QString& pTableName,
                                    TDBType pDBType)
{
    if (pDBType == TDBType::MS_SQL_SERVER)
        return QStringLiteral("DROP INDEX %1.%2").arg(pTableName, pIndexName);
    if (pDBType == TDBType::MS_ACCESS || pDBType == TDBType::MY_SQL)
        return QStringLiteral("DROP INDEX %1 on %2").arg(pIndexName, pTableName);
    return QStringLiteral("DROP INDEX %1").arg(pIndexName);
}

QString TDbUtils::GetRebuildIndexQuery(const QString& pIndexName, const QString& pTableName,
                                       TDBType pDBType)
{
    switch (pDBType)
    {
    case TDBType::MS_ACCESS:
    case TDBType::MY_SQL:
        // An empty string means these products get no rebuild statement.
        return {};
    case TDBType::IBM_DB2:
        return QStringLiteral("REBUILD INDEX (%1.%2)").arg(pTableName, pIndexName);
    case TDBType::ORACLE:
        return QStringLiteral("ALTER INDEX %1 REBUILD").arg(pIndexName);
    case TDBType::FIREBIRD:
        // Both %1 placeholders take the index name, giving two statements in one string.
        return QStringLiteral("ALTER INDEX %1 INACTIVE; ALTER INDEX %1 ACTIVE;").arg(pIndexName);
    case TDBType::UNDEF:
    case TDBType::MS_SQL_SERVER:
        break;
    }
    // SQL Server and an undefined type share the table-qualified form.
    return QStringLiteral("ALTER INDEX %1 on %2 REBUILD").arg(pIndexName, pTableName);
}

QString TDbUtils::GetCreateForeignKeyQuery(const QString& pKeyName, const QString& pTableName,
                                           const QString& pColumnName, const QString& pRefTableName,
                                           bool pUpdateCascade, bool pDeleteCascade,
                                           TDBType pDBType)
{
    QString result =
        QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4")
            .arg(pTableName, pKeyName, pColumnName, pRefTableName);
    // DB2 gets neither cascade clause; Oracle gets ON DELETE CASCADE but never ON UPDATE CASCADE.
    if (pUpdateCascade && pDBType != TDBType::IBM_DB2 && pDBType != TDBType::ORACLE)
        result += QStringLiteral(" ON UPDATE CASCADE");
    if (pDeleteCascade && pDBType != TDBType::IBM_DB2)
        result += QStringLiteral(" ON DELETE CASCADE");
    return result;
}

QString TDbUtils::GetDropForeignKeyQuery(const QString& pKeyName, const QString& pTableName,
                                         TDBType pDBType)
{
    if (pDBType == TDBType::MY_SQL)
        return QStringLiteral("ALTER TABLE %1 DROP INDEX %2").arg(pTableName, pKeyName);
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(pTableName, pKeyName);
}

QString TDbUtils::GetEnableForeignKeyQuery(bool pEnable, const QString& pForeignKeyname,
                                           const QString& pTableName, TDBType pDBType)
{
    switch (pDBType)
    {
    case TDBType::MS_SQL_SERVER:
        return QStringLiteral("ALTER TABLE %1 %2 CONSTRAINT %3")
            .arg(pTableName, pEnable ? QStringLiteral(" CHECK ") : QStringLiteral(" NOCHECK "),
                 pForeignKeyname);
    case TDBType::IBM_DB2:
        return QStringLiteral("ALTER TABLE %1 ALTER FOREIGN KEY %2 %3")
            .arg(pTableName, pForeignKeyname,
                 pEnable ? QStringLiteral(" ENFORCED ") : QStringLiteral(" NOT ENFORCED "));
    case TDBType::ORACLE:
        return QStringLiteral("ALTER TABLE %1 MODIFY CONSTRAINT %2 %3")
            .arg(pTableName, pForeignKeyname,
                 pEnable ? QStringLiteral(" ENABLE ") : QStringLiteral(" DISABLE "));
    case TDBType::UNDEF:
    case TDBType::MS_ACCESS:
    case TDBType::MY_SQL:
    case TDBType::FIREBIRD:
        break;
    }
    // Access, MySQL, Firebird and an undefined type get an empty string.
    return {};
}

bool TDbUtils::IsAccessDBCorrupt(const QString& pFullPath, const QString&, bool)
{
    QFile file(pFullPath);
    if (!FileExists(pFullPath))
        return false;
    // A file that cannot be read now counts as not damaged.
    if (!file.open(QIODevice::ReadOnly))
        return false; // not readable now: in use or forbidden, which a restore would not mend
    const QByteArray header = file.read(100);
    file.close();
    if (header.isEmpty())
        return false; // SQLite treats an empty file as an empty database
    // A non-empty file shorter than the 100-byte header, for example 50 bytes, counts as damaged,
    // as does one whose header does not begin with SQLite's format string.
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return true;
    try
    {
        // Read-write, so that SQLite can roll back the journal a killed program left; a read-only
        // connection would report that file as unreadable and send it to a restore.
        TDatabaseConnection connection(pFullPath);
        // Any quick_check answer other than "ok" marks the file damaged.
        return TQuorSqlQuery::SelectValue(connection.Database(),
                                          QStringLiteral("PRAGMA quick_check"))
                   .toString() != QStringLiteral("ok");
    }
    catch (const EDatabaseError& e)
    {
        // Locked by another program is in use, not damaged.
        if (e.DriverText().contains(QStringLiteral("locked"), Qt::CaseInsensitive))
            return false;
        // Only EDatabaseError is caught here; any other exception reaches the caller. A database
        // error other than a lock is logged and counts as damage.
        TCommonMessageManager::Write(QStringLiteral("TDbUtils.IsAccessDBCorrupt ") + pFullPath, e);
        return true;
    }
}

void TDbUtils::GetAccessibleMSSQLServers(QStringList&)
{
    // Only a debug message is written; the list is left untouched.
    TCommonMessageManager::Write(QStringLiteral("TDbUtils.GetAccessibleMSSQLServers: no SQL Server "
                                                "enumerator on this system"),
                                 mlDebug);
}
