#include "payments/storage/TQuorSqlQuery.h"

#include "payments/storage/EDatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QTime>

TQuorSqlQuery::TQuorSqlQuery(const QSqlDatabase& pDatabase) : fQuery(pDatabase)
{
    // Forward-only results are enough everywhere and keep large reads from being cached.
    fQuery.setForwardOnly(true);
}

TQuorSqlQuery::TQuorSqlQuery(const QSqlDatabase& pDatabase, const QString& pStatement)
    : TQuorSqlQuery(pDatabase)
{
    Prepare(pStatement);
}

void TQuorSqlQuery::Prepare(const QString& pStatement)
{
    fStatement = pStatement;
    if (!fQuery.prepare(pStatement))
        Raise(QStringLiteral("TQuorSqlQuery.Prepare"));
}

void TQuorSqlQuery::Bind(const QString& pName, const QVariant& pValue)
{
    const QString name = pName.startsWith(QLatin1Char(':')) ? pName : QLatin1Char(':') + pName;
    fQuery.bindValue(name, ToStorage(pValue));
}

void TQuorSqlQuery::BindAt(int pPosition, const QVariant& pValue)
{
    fQuery.bindValue(pPosition, ToStorage(pValue));
}

void TQuorSqlQuery::Bind(std::initializer_list<TBinding> pBindings)
{
    for (const TBinding& binding : pBindings)
        Bind(binding.first, binding.second);
}

void TQuorSqlQuery::Exec()
{
    if (!fQuery.exec())
        Raise(QStringLiteral("TQuorSqlQuery.Exec"));
}

void TQuorSqlQuery::Exec(const QString& pStatement, std::initializer_list<TBinding> pBindings)
{
    Prepare(pStatement);
    Bind(pBindings);
    Exec();
}

bool TQuorSqlQuery::Next()
{
    if (fQuery.next())
        return true;
    // The end of the rows and a failed step look alike; only the error tells them apart.
    if (fQuery.lastError().isValid())
        Raise(QStringLiteral("TQuorSqlQuery.Next"));
    return false;
}

QVariant TQuorSqlQuery::Value(int pIndex) const
{
    return fQuery.value(pIndex);
}

QVariant TQuorSqlQuery::Value(const QString& pName) const
{
    return fQuery.value(pName);
}

QSqlRecord TQuorSqlQuery::Record() const
{
    return fQuery.record();
}

int TQuorSqlQuery::NumRowsAffected() const
{
    return fQuery.numRowsAffected();
}

QVariant TQuorSqlQuery::LastInsertId() const
{
    return fQuery.lastInsertId();
}

void TQuorSqlQuery::Finish()
{
    fQuery.finish();
}

QVariant TQuorSqlQuery::SelectValue(const QSqlDatabase& pDatabase, const QString& pStatement,
                                    std::initializer_list<TBinding> pBindings)
{
    TQuorSqlQuery query(pDatabase);
    query.Exec(pStatement, pBindings);
    return query.Next() ? query.Value(0) : QVariant();
}

void TQuorSqlQuery::Execute(const QSqlDatabase& pDatabase, const QString& pStatement,
                            std::initializer_list<TBinding> pBindings)
{
    TQuorSqlQuery query(pDatabase);
    query.Exec(pStatement, pBindings);
}

QVariant TQuorSqlQuery::ToStorage(const QVariant& pValue)
{
    if (pValue.isNull())
        return pValue;
    switch (pValue.typeId())
    {
    case QMetaType::Bool:
        return pValue.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return pValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return pValue.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return pValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return pValue;
    }
}

void TQuorSqlQuery::Raise(const QString& pContext) const
{
    const QSqlError error = fQuery.lastError();
    QString driverText = error.driverText();
    if (!error.databaseText().isEmpty() && error.databaseText() != driverText)
        driverText += driverText.isEmpty() ? error.databaseText()
                                           : QStringLiteral(" (") + error.databaseText() + ')';
    throw EDatabaseError(pContext, fStatement, driverText);
}
