/*
 * Turns each execution kind into the German text stored for it, and gives the separate text that
 * marks template rows.
 */
#include "payments/storage/TransactionExecuteType.h"

QString TransactionExecuteTypeText(TransactionExecuteType pType)
{
    switch (pType)
    {
    case teDTAFile:
        return QStringLiteral("DTA-Datei");
    case teHBCITransmit:
        return QStringLiteral("HBCI-Übertragung");
    case tePrint:
        return QStringLiteral("Ausdruck");
    case teSEPAFile:
        return QStringLiteral("SEPA-Datei");
    }
    // A value outside the four kinds gives an empty text.
    return {};
}

QString TemplateExecuteTypeText()
{
    return QStringLiteral("Vorlage");
}
