#pragma once

#include "payments/storage/TDBType.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The SQL dialect of the database products the imports read from, and the damage test of the
// application database. Class operations only.
class TDbUtils
{
public:
    // The name quoted for the product of pConnectionString ("[...]" for Access, "`...`" for MySQL
    // through ODBC, double quotes otherwise and without a connection). A name already quoted comes
    // back unchanged; otherwise it is quoted when pAlwaysQuote is set or it contains a blank.
    static QString GetQuotedName(const QString& pName, const QString& pConnectionString,
                                 bool pAlwaysQuote, bool pReplaceCharacters);
    // "." -> ",", "!" -> "|", "[" -> "(", "]" -> ")", double quote and back quote -> "'", and
    // every character below code 31 -> "_".
    static QString ReplaceInvalidSQLChars(const QString& pName);
    static QString QuoteSqlText(const QString& pTextToQuote);
    // "2017-4-3 14:5:0" in apostrophes; an invalid date stands for now.
    static QString DateTimeToSqlText(const QDateTime& pDate);
    static QString AddUpper(const QString& pColumn, TDBType pDBType);
    static QString GetUnionQuery(const QStringList& pTables, bool pUseSubQuery,
                                 const QString& pColumns);
    static int GetMaxTableNameLength(TDBType pDBType);
    static QString GetDropIndexQuery(const QString& pIndexName, const QString& pTableName,
                                     TDBType pDBType);
    static QString GetRebuildIndexQuery(const QString& pIndexName, const QString& pTableName,
                                        TDBType pDBType);
    static QString GetCreateForeignKeyQuery(const QString& pKeyName, const QString& pTableName,
                                            const QString& pColumnName,
                                            const QString& pRefTableName, bool pUpdateCascade,
                                            bool pDeleteCascade, TDBType pDBType);
    static QString GetDropForeignKeyQuery(const QString& pKeyName, const QString& pTableName,
                                          TDBType pDBType);
    static QString GetEnableForeignKeyQuery(bool pEnable, const QString& pForeignKeyname,
                                            const QString& pTableName, TDBType pDBType);
    // The damage test of a database file: true when the file is not an SQLite database (a header
    // other than SQLite's), cannot be opened, or fails PRAGMA quick_check. A missing or empty
    // file is not damaged; a file another program holds locked is in use, not damaged. The
    // password and lock-file arguments of the former engine have no counterpart here.
    static bool IsAccessDBCorrupt(const QString& pFullPath, const QString& pPass = {},
                                  bool pLDBMeansCorrupt = false);
    // Network SQL Server instances cannot be listed here; the list stays as it is.
    static void GetAccessibleMSSQLServers(QStringList& pServerNames);
};
