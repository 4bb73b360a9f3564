/*
 * Maps database products to the provider names written for them and back. The reverse lookup
 * compares a trimmed name, ignoring case, against a table of masks and returns the product of the
 * first mask that matches.
 */
#include "payments/storage/TDBType.h"

#include "core/errors/Exceptions.h"

#include <QRegularExpression>

QString GetProviderForDBType(TDBType pDBType, bool pAlternative)
{
    switch (pDBType)
    {
    case TDBType::UNDEF:
        return {};
    case TDBType::MS_SQL_SERVER:
        return QStringLiteral("SQLOLEDB.1");
    case TDBType::MS_ACCESS:
        return QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    case TDBType::IBM_DB2:
        return pAlternative ? QStringLiteral("IBMDADB2.DB2COPY1") : QStringLiteral("IBMDADB2.1");
    case TDBType::ORACLE:
        return pAlternative ? QStringLiteral("MSDAORA.1") : QStringLiteral("OraOLEDB.Oracle.1");
    case TDBType::MY_SQL:
        return QStringLiteral("MSDASQL.1");
    case TDBType::FIREBIRD:
        return QStringLiteral("LCPI.IBProvider.3");
    }
    // Only a value outside the enumeration gets past the switch.
    throw EUnknownEnumException::Create(pDBType);
}

TDBType GetDBTypeFromProvider(const QString& pProvider)
{
    struct TRecognised
    {
        const char* Mask;
        TDBType DBType;
    };
    static const TRecognised recognised[] = {
        {"SQLOLEDB.1", TDBType::MS_SQL_SERVER},
        {"SQLNCLI*.*", TDBType::MS_SQL_SERVER},
        {"Microsoft.Jet.OLEDB.4.0", TDBType::MS_ACCESS},
        {"Microsoft.ACE.OLEDB.*", TDBType::MS_ACCESS},
        {"IBMDADB2.1", TDBType::IBM_DB2},
        {"IBMDADB2.DB2COPY1", TDBType::IBM_DB2},
        {"OraOLEDB.Oracle.1", TDBType::ORACLE},
        {"MSDAORA.1", TDBType::ORACLE},
        {"MSDASQL.1", TDBType::MY_SQL},
        {"LCPI.IBProvider.3", TDBType::FIREBIRD},
    };
    // Surrounding spaces in the stored name do not prevent recognition.
    const QString provider = pProvider.trimmed();
    for (const TRecognised& entry : recognised)
    {
        // "*" stands for any run of characters; everything else is literal.
        QString pattern = QRegularExpression::escape(QString::fromLatin1(entry.Mask));
        // Escaping turns "*" into "\*", which becomes ".*", so "sqlncli11.1" matches "SQLNCLI*.*"
        // and gives MS_SQL_SERVER.
        pattern.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
        // The anchors make a mask match the whole name, so "SQLOLEDB.1x" matches no mask and gives
        // UNDEF.
        const QRegularExpression mask(QRegularExpression::anchoredPattern(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
        if (mask.match(provider).hasMatch())
            return entry.DBType;
    }
    return TDBType::UNDEF;
}
