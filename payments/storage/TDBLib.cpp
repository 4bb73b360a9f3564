/*
 * Escapes text for use inside a quoted SQL literal.
 */
#include "payments/storage/TDBLib.h"

QString TDBLib::EscapeString(const QString& pString)
{
    QString result = pString;
    // Doubling backslashes first keeps the backslashes that the later replacements add single.
    result.replace(u'\\', QStringLiteral("\\\\"));
    result.replace(u'\'', QStringLiteral("\\#39"));
    result.replace(u'"', QStringLiteral("\\#34"));
    result.replace(QChar(0), QStringLiteral("\\0"));
    result.replace(u'\n', QStringLiteral("\\n"));
    result.replace(u'\r', QStringLiteral("\\r"));
    result.replace(QChar(26), QStringLiteral("\\Z"));
    return result;
}
