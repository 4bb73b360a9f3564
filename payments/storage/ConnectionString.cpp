/*
 * Reads single values out of provider connection strings and builds such strings per database
 * type. Every getter goes through GetConnectionStringValue, which takes the first case-insensitive
 * match of its key; a key written with a leading ";" cannot match at the very start of the text.
 * The extended properties are a quoted inner string, read again with the same reader once their
 * opening quotation mark is dropped. ODBC drivers are looked up in the user's odbc.ini first, then
 * in the system's.
 */
#include "payments/storage/ConnectionString.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace
{
QString ExtendedProperties(const QString& pText)
{
    // Strips a surrounding pair of quotation marks only; a value that has just the opening one
    // keeps it.
    QString properties = GetConnectionStringValue(pText, QStringLiteral(";Extended Properties="));
    if (properties.size() >= 2 && properties.startsWith(QLatin1Char('"')) &&
        properties.endsWith(QLatin1Char('"')))
        properties = properties.mid(1, properties.size() - 2);
    return properties;
}

// The extended properties without their opening quotation mark (the value reader keeps it).
QString PropertiesBody(const QString& pText)
{
    QString properties = ExtendedProperties(pText);
    if (properties.startsWith(QLatin1Char('"')))
        properties.remove(0, 1);
    return properties;
}

// Section names and keys are compared trimmed and case-insensitive, and the first Driver line in a
// matching section wins. An unreadable file or a section without Driver gives empty.
QString DriverOfIniFile(const QString& pPath, const QString& pDataSourceName)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream stream(&file);
    bool inSection = false;
    while (!stream.atEnd())
    {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
        {
            // Each header switches the state, so lines count only up to the next header, and a
            // repeated section name is searched again.
            inSection = line.mid(1, line.size() - 2)
                            .trimmed()
                            .compare(pDataSourceName, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines without "=" and lines with nothing before it.
        if (equals > 0 &&
            line.left(equals).trimmed().compare(QStringLiteral("Driver"), Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}
} // namespace

QString GetConnectionStringValue(const QString& pText, const QString& pKey)
{
    const qsizetype keyAt = pText.indexOf(pKey, 0, Qt::CaseInsensitive);
    if (pKey.isEmpty() || keyAt < 0)
        return {};
    const qsizetype start = keyAt + pKey.size();
    // Example: ;Extended Properties="Driver=D;SERVER=s" gives "Driver=D;SERVER=s with its opening
    // mark, so the inner ";" does not end it. A mark that is never closed runs to the end.
    if (start < pText.size() && pText.at(start) == QLatin1Char('"'))
    {
        const qsizetype close = pText.indexOf(QLatin1Char('"'), start + 1);
        return close < 0 ? pText.mid(start) : pText.mid(start, close - start);
    }
    // Example: Provider=P;Data Source=f.db with the key ";Data Source=" gives f.db; without a
    // later ";" the rest of the text is taken.
    const qsizetype end = pText.indexOf(QLatin1Char(';'), start);
    return end < 0 ? pText.mid(start) : pText.mid(start, end - start);
}

QString GetProviderFromConnectionString(const QString& pText)
{
    return GetConnectionStringValue(pText, QStringLiteral("Provider="));
}

QString GetDataSourceFromConnectionString(const QString& pText)
{
    return GetConnectionStringValue(pText, QStringLiteral(";Data Source="));
}

QString GetDatabaseFromConnectionString(const QString& pText)
{
    // Initial Catalog wins. Otherwise Dbname= and then DATABASE= are read inside the extended
    // properties, the form BuildConnectionString writes for MySQL.
    const QString catalog = GetConnectionStringValue(pText, QStringLiteral(";Initial Catalog="));
    if (!catalog.isEmpty())
        return catalog;
    const QString properties = PropertiesBody(pText);
    const QString dbName = GetConnectionStringValue(properties, QStringLiteral("Dbname="));
    return !dbName.isEmpty() ? dbName
                             : GetConnectionStringValue(properties, QStringLiteral("DATABASE="));
}

QString GetDriverFromConnectionString(const QString& pText)
{
    const QString properties = PropertiesBody(pText);
    return properties.isEmpty() ? QString()
                                : GetConnectionStringValue(properties, QStringLiteral("Driver="));
}

TDBType GetDBTypeFromConnectionString(const QString& pText)
{
    return GetDBTypeFromProvider(GetProviderFromConnectionString(pText));
}

QString GetODBCDataSourceDriver(const QString& pDataSourceName)
{
    // A user file that names the source but has no Driver line still falls back to the system
    // file.
    const QString user =
        DriverOfIniFile(QDir::homePath() + QStringLiteral("/.odbc.ini"), pDataSourceName);
    return !user.isEmpty() ? user
                           : DriverOfIniFile(QStringLiteral("/etc/odbc.ini"), pDataSourceName);
}

// Example for MY_SQL with server h, port 3306, database d, driver D and a user login:
// Provider=<provider>;User ID=u;Password=p;Persist Security Info=True;Extended
// Properties="Driver=D;SERVER=h;Port=3306;DATABASE=d". MySQL gets neither Data Source nor Initial
// Catalog.
QString BuildConnectionString(TDBType pDBType, const QString& pServerOrFile,
                              bool pUseWindowsAuthentication, bool pAlternativeProvider, int pPort,
                              const QString& pDriver, const QString& pDatabase,
                              const QString& pPassword, const QString& pUser)
{
    auto pair = [](const QString& pName, const QString& pValue) {
        return QLatin1Char(';') + pName + QLatin1Char('=') + pValue;
    };

    QString result =
        QStringLiteral("Provider=") + GetProviderForDBType(pDBType, pAlternativeProvider);
    // DB2 puts the database in Data Source and the server in Location; Firebird gives the server
    // or file only as Location.
    if (pDBType == TDBType::IBM_DB2)
        result += pair(QStringLiteral("Data Source"), pDatabase);
    else if (pDBType != TDBType::MY_SQL && pDBType != TDBType::FIREBIRD)
        result += pair(QStringLiteral("Data Source"), pServerOrFile);

    if (pDBType == TDBType::IBM_DB2 || pDBType == TDBType::FIREBIRD)
        result += pair(QStringLiteral("Location"), pServerOrFile);
    else if (!pDatabase.isEmpty() && pDBType != TDBType::MY_SQL)
        result += pair(QStringLiteral("Initial Catalog"), pDatabase);

    // With Windows authentication no user or password is written, and only MS SQL Server gets
    // Integrated Security.
    if (pUseWindowsAuthentication)
    {
        result += pair(QStringLiteral("Persist Security Info"), QStringLiteral("False"));
        if (pDBType == TDBType::MS_SQL_SERVER)
            result += pair(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
    }
    else
    {
        result += pair(QStringLiteral("User ID"), pUser);
        result += pair(pDBType == TDBType::MS_ACCESS ? QStringLiteral("Jet OLEDB:Database Password")
                                                     : QStringLiteral("Password"),
                       pPassword);
        result += pair(QStringLiteral("Persist Security Info"), QStringLiteral("True"));
    }

    if (pDBType == TDBType::MY_SQL)
    {
        result += QStringLiteral(";Extended Properties=\"Driver=") + pDriver +
                  pair(QStringLiteral("SERVER"), pServerOrFile);
        // A port of 0 or less is left out.
        if (pPort > 0)
            result += pair(QStringLiteral("Port"), QString::number(pPort));
        if (!pDatabase.isEmpty())
            result += pair(QStringLiteral("DATABASE"), pDatabase);
        result += QLatin1Char('"');
    }
    else if (pDBType == TDBType::FIREBIRD)
        result += pair(QStringLiteral("auto_commit"), QStringLiteral("True"));
    return result;
}

// Bijective base 26, where a remainder of 0 is Z and borrows one from the rest. Example: 52 gives
// remainder 0, so Z, then (52-1)/26 = 1 gives A, hence AZ.
QString GetExcelColumnName(int pColumn)
{
    if (pColumn <= 0)
        return {};
    const int remainder = pColumn % 26;
    const QChar last = remainder == 0 ? QLatin1Char('Z') : QChar(u'A' + remainder - 1);
    return GetExcelColumnName(remainder == 0 ? (pColumn - 1) / 26 : pColumn / 26) + last;
}
