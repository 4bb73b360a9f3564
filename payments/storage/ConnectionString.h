#pragma once

#include "payments/storage/TDBType.h"

#include <QString>

// Reading and building the connection strings that stored import settings and database sources
// carry (the key=value;... form with a provider).

// The value after the first occurrence of pKey (which includes its "=" and, where wanted, the
// leading ";"), up to the next ";" or the end. A value that begins with a double quotation mark
// runs to the next one, the opening mark included and the closing one not. Empty when missing.
QString GetConnectionStringValue(const QString& pText, const QString& pKey);
QString GetProviderFromConnectionString(const QString& pText);
QString GetDataSourceFromConnectionString(const QString& pText);
// ";Initial Catalog=", else "Dbname=" or "DATABASE=" inside the extended properties.
QString GetDatabaseFromConnectionString(const QString& pText);
// "Driver=" inside the extended properties; empty without them.
QString GetDriverFromConnectionString(const QString& pText);
TDBType GetDBTypeFromConnectionString(const QString& pText);
// The driver of an ODBC data source from the user's ~/.odbc.ini, else the system's odbc.ini
// (unixODBC's equivalents of the two registry lists); empty when the source is unknown.
QString GetODBCDataSourceDriver(const QString& pDataSourceName);
QString BuildConnectionString(TDBType pDBType, const QString& pServerOrFile,
                              bool pUseWindowsAuthentication, bool pAlternativeProvider, int pPort,
                              const QString& pDriver, const QString& pDatabase,
                              const QString& pPassword, const QString& pUser);
// Spreadsheet column letters of a 1-based column number (1 "A", 27 "AA"); empty for 0 or less.
QString GetExcelColumnName(int pColumn);
