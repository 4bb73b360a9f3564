#pragma once

#include <QByteArray>
#include <QString>

// Validates SEPA XML against the German banks' schema of its version with libxml2.
class TSepaSchema
{
public:
    // The folder of the schemas below the shared test data.
    static QString RelativeDir() { return QStringLiteral("sepa-xsd/dk"); }
    // Empty when pXml is valid under the schema of pDescriptor; otherwise the validator's
    // messages, one per line.
    static QString Validate(const QByteArray& pXml, const QString& pDescriptor);
};
