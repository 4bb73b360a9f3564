#pragma once

#include <QString>

// Database products whose SQL dialect and connection strings the utilities know.
enum class TDBType : quint8
{
    UNDEF,
    MS_SQL_SERVER,
    MS_ACCESS,
    IBM_DB2,
    ORACLE,
    MY_SQL,
    FIREBIRD
};

// The provider written for a product (pAlternative picks the second provider of DB2 and Oracle);
// empty for UNDEF. Raises EUnknownEnumException for a value outside the enumeration.
QString GetProviderForDBType(TDBType pDBType, bool pAlternative = false);
// The product of a provider name, compared without case; masks with "*" recognise families.
TDBType GetDBTypeFromProvider(const QString& pProvider);
