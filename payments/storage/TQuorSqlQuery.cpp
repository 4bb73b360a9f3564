#include "payments/storage/TQuorSqlQuery.h"

#include "payments/storage/EDatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlResult>
#include <QTime>

#include <sqlite3.h>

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
    fDirect = nullptr;
    if (!fQuery.prepare(pStatement))
        Raise(QStringLiteral("TQuorSqlQuery.Prepare"));
    fDirect = SqliteStatement();
    // One buffer per place, made once: SQLite keeps pointers into them.
    fDirectTexts.clear();
    if (fDirect)
        fDirectTexts.resize(std::size_t(sqlite3_bind_parameter_count(fDirect)));
}

sqlite3_stmt* TQuorSqlQuery::SqliteStatement() const
{
    const QSqlResult* result = fQuery.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

void TQuorSqlQuery::BindDirect(int pPosition, const QVariant& pValue)
{
    if (!fDirect)
    {
        BindAt(pPosition, pValue);
        return;
    }
    // The driver's rules: null values (also a null text) as NULL, integers and booleans as
    // integers, a byte array as a blob, anything else as its text.
    const QVariant value = ToStorage(pValue);
    const int place = pPosition + 1;
    int status = SQLITE_OK;
    const int type = value.typeId();
    if (value.isNull() || (type == QMetaType::QString && value.toString().isNull()) ||
        (type == QMetaType::QByteArray && value.toByteArray().isNull()))
        status = sqlite3_bind_null(fDirect, place);
    else if (type == QMetaType::Int || type == QMetaType::Bool)
        status = sqlite3_bind_int(fDirect, place, value.toInt());
    else if (type == QMetaType::UInt || type == QMetaType::LongLong)
        status = sqlite3_bind_int64(fDirect, place, value.toLongLong());
    else if (type == QMetaType::Double)
        status = sqlite3_bind_double(fDirect, place, value.toDouble());
    else if (type == QMetaType::QByteArray)
    {
        const QByteArray bytes = value.toByteArray();
        status = sqlite3_bind_blob(fDirect, place, bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    else
    {
        const QString text = value.toString();
        status = sqlite3_bind_text16(fDirect, place, text.utf16(), int(text.size() * 2),
                                     SQLITE_TRANSIENT);
    }
    if (status != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("TQuorSqlQuery.BindDirect"), fStatement,
                             QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fDirect))));
}

void TQuorSqlQuery::BindDirect(int pPosition, qint64 pValue)
{
    if (!fDirect)
    {
        BindAt(pPosition, pValue);
        return;
    }
    if (sqlite3_bind_int64(fDirect, pPosition + 1, pValue) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("TQuorSqlQuery.BindDirect"), fStatement,
                             QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fDirect))));
}

namespace
{
// pText as UTF-8 in pBytes. Stored texts are nearly always ASCII, which is copied as it stands.
void AssignUtf8(QStringView pText, std::string& pBytes)
{
    const qsizetype size = pText.size();
    pBytes.resize(std::size_t(size));
    const char16_t* const chars = pText.utf16();
    for (qsizetype i = 0; i < size; ++i)
    {
        if (chars[i] >= 0x80)
        {
            const QByteArray utf8 = pText.toUtf8();
            pBytes.assign(utf8.constData(), std::size_t(utf8.size()));
            return;
        }
        pBytes[std::size_t(i)] = char(chars[i]);
    }
}

// pDate as "yyyy-MM-dd" in pBytes; false for a year that needs other than four digits.
bool AssignIsoDate(QDate pDate, std::string& pBytes)
{
    const int year = pDate.year();
    if (year < 1 || year > 9999)
        return false;
    const int month = pDate.month();
    const int day = pDate.day();
    const char text[10] = {char('0' + year / 1000),      char('0' + year / 100 % 10),
                           char('0' + year / 10 % 10),   char('0' + year % 10),
                           '-',                          char('0' + month / 10),
                           char('0' + month % 10),       '-',
                           char('0' + day / 10),         char('0' + day % 10)};
    pBytes.assign(text, sizeof text);
    return true;
}
} // namespace

std::string& TQuorSqlQuery::DirectText(int pPosition)
{
    // A place the statement does not have gets a scratch buffer: the binding then fails and
    // keeps nothing.
    if (pPosition < 0 || std::size_t(pPosition) >= fDirectTexts.size())
    {
        fOutOfPlace.clear();
        return fOutOfPlace;
    }
    return fDirectTexts[std::size_t(pPosition)];
}

void TQuorSqlQuery::BindDirectBytes(int pPosition, const std::string* pBytes)
{
    // The buffer outlives the binding: it is bound again or destroyed with this object, whose
    // statement goes with it.
    const int status =
        pBytes ? sqlite3_bind_text(fDirect, pPosition + 1, pBytes->data(), int(pBytes->size()),
                                   SQLITE_STATIC)
               : sqlite3_bind_null(fDirect, pPosition + 1);
    if (status != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("TQuorSqlQuery.BindDirect"), fStatement,
                             QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fDirect))));
}

void TQuorSqlQuery::BindDirect(int pPosition, const QString& pText)
{
    if (!fDirect)
    {
        BindAt(pPosition, pText);
        return;
    }
    if (pText.isNull())
    {
        BindDirectBytes(pPosition, nullptr);
        return;
    }
    std::string& bytes = DirectText(pPosition);
    AssignUtf8(pText, bytes);
    BindDirectBytes(pPosition, &bytes);
}

void TQuorSqlQuery::BindDirect(int pPosition, QDate pDate)
{
    if (!fDirect)
    {
        BindAt(pPosition, pDate);
        return;
    }
    if (!pDate.isValid())
    {
        BindDirectBytes(pPosition, nullptr);
        return;
    }
    std::string& bytes = DirectText(pPosition);
    if (!AssignIsoDate(pDate, bytes))
        AssignUtf8(ToStorage(pDate).toString(), bytes);
    BindDirectBytes(pPosition, &bytes);
}

void TQuorSqlQuery::ExecDirect()
{
    if (!fDirect)
    {
        Exec();
        return;
    }
    const int status = sqlite3_step(fDirect);
    if (status == SQLITE_DONE || status == SQLITE_ROW)
    {
        sqlite3_reset(fDirect);
        return;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fDirect)));
    sqlite3_reset(fDirect);
    throw EDatabaseError(QStringLiteral("TQuorSqlQuery.Exec"), fStatement, message);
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
    // A statement run by ExecDirect bypasses QSqlQuery, which then knows no count.
    if (fDirect)
        return sqlite3_changes(sqlite3_db_handle(fDirect));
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
