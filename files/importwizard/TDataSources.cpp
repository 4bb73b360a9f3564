/*
 * Lists the Qt SQL drivers and the ODBC data source names a database import can use, and builds
 * the "Provider=...;" connection string from its parts; the three functions are static and share
 * no state.
 */
#include "files/importwizard/TDataSources.h"

#include <QSqlDatabase>

#include <sql.h>
#include <sqlext.h>

// The filter looks only at the last character, so every driver whose name ends in 3 or 7 is
// dropped, and the others keep Qt's order.
QStringList TDataSources::SqlDrivers()
{
    QStringList drivers;
    // The application database's own driver is no import source of its own kind, but a SQLite
    // file of another program is; Qt lists compatibility aliases (QMYSQL3, QPSQL7) as well.
    for (const QString& driver : QSqlDatabase::drivers())
        if (!driver.endsWith(u'3') && !driver.endsWith(u'7'))
            drivers.append(driver);
    return drivers;
}

QStringList TDataSources::ODBCDataSources()
{
    QStringList sources;
    SQLHENV environment = SQL_NULL_HENV;
    // Without an ODBC environment the list is empty; the environment is declared as ODBC 3 before
    // enumeration, as ODBC 3 requires before the environment is used.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return sources;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[256];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // Fetches the first entry, then the next ones, until SQLDataSources reports no more data or
    // fails; nameLength bounds the text, and the descriptions are read but not used. The handle is
    // freed on every path after a successful allocation.
    while (SQL_SUCCEEDED(SQLDataSources(environment, direction, name, sizeof(name), &nameLength,
                                        description, sizeof(description), &descriptionLength)))
    {
        sources.append(QString::fromLocal8Bit(reinterpret_cast<const char*>(name), nameLength));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return sources;
}

QString TDataSources::BuildConnectionString(const QString& pProvider, const QString& pDataSource,
                                            const QString& pDatabase, const QString& pUser,
                                            const QString& pPassword, int pPort)
{
    // Example: provider QPSQL, data source "host", empty database, user "u", empty password and
    // port 0 give "Provider=QPSQL;Data Source=host;User ID=u".
    QString result = QStringLiteral("Provider=") + pProvider;
    const auto append = [&result](const char* pKey, const QString& pValue) {
        if (!pValue.isEmpty())
            result += u';' + QLatin1String(pKey) + u'=' + pValue;
    };
    append("Data Source", pDataSource);
    append("Initial Catalog", pDatabase);
    append("User ID", pUser);
    append("Password", pPassword);
    if (pPort > 0)
        append("Port", QString::number(pPort));
    return result;
}
