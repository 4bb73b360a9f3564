#pragma once

#include <QString>
#include <QStringList>

// What a database import can connect to on this machine, and the connection string that names
// such a source in the stored import settings ("Provider=QSQLITE;Data Source=/path/file.db",
// "Provider=QPSQL;Data Source=host;Initial Catalog=db;User ID=user;Password=secret;Port=5432",
// "Provider=QODBC;Data Source=<data source name>").
class TDataSources
{
public:
    TDataSources() = delete;

    // The Qt SQL drivers an import can use, in Qt's order.
    static QStringList SqlDrivers();
    // The names of unixODBC's user and system data sources (SQLDataSources); empty when the
    // driver manager cannot be asked.
    static QStringList ODBCDataSources();
    // Empty values are left out; a port of 0 or less as well.
    static QString BuildConnectionString(const QString& pProvider, const QString& pDataSource,
                                         const QString& pDatabase, const QString& pUser,
                                         const QString& pPassword, int pPort);
};
