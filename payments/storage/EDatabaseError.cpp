/*
 * Builds the exception's message from the context, driver text and statement, and keeps the last
 * two as separate fields.
 */
#include "payments/storage/EDatabaseError.h"

namespace
{
QString ComposeMessage(const QString& pContext, const QString& pStatement,
                       const QString& pDriverText)
{
    // Example: context "Open", driver text "locked" and statement "SELECT 1" give "Open: locked
    // [SELECT 1]"; an empty context reads "Database error".
    QString message = pContext.isEmpty() ? QStringLiteral("Database error") : pContext;
    message += QStringLiteral(": ") + pDriverText;
    if (!pStatement.isEmpty())
        message += QStringLiteral(" [") + pStatement + QLatin1Char(']');
    return message;
}
} // namespace

EDatabaseError::EDatabaseError(const QString& pContext, const QString& pStatement,
                               const QString& pDriverText)
    : EQuorException(ComposeMessage(pContext, pStatement, pDriverText)), fStatement(pStatement),
      fDriverText(pDriverText)
{}
