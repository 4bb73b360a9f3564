#pragma once

#include "core/errors/Exceptions.h"

// A statement the database refused. It carries the statement and the driver's own text apart
// from the message, so that a log line names both and a caller can react to the driver text.
class EDatabaseError : public EQuorException
{
public:
    EDatabaseError(const QString& pContext, const QString& pStatement, const QString& pDriverText);

    const QString& Statement() const { return fStatement; }
    const QString& DriverText() const { return fDriverText; }

private:
    QString fStatement;
    QString fDriverText;
};
