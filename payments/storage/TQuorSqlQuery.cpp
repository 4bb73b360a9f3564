/*
 * Wraps QSqlQuery so that statements run prepared and forward-only, and every failure is thrown as
 * EDatabaseError carrying a context, the statement text and the driver's message. Prepare also
 * keeps the driver's raw sqlite3_stmt when there is one. The BindDirect, ExecDirect, StepDirect
 * and DirectValue methods then work on that handle directly and bypass QSqlQuery. Without the
 * handle they fall back to BindAt, Exec and Next. fDirectValues holds one buffer per placeholder,
 * so a text equal to the one already bound is not bound again. SQLite reads those buffers in place
 * when the statement runs.
 */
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
    // Cleared before prepare, so that a prepare that throws leaves no handle from the previous
    // statement behind, and the Direct methods fall back to QSqlQuery.
    fDirect = nullptr;
    if (!fQuery.prepare(pStatement))
        Raise(QStringLiteral("TQuorSqlQuery.Prepare"));
    fDirect = SqliteStatement();
    // One buffer per place, made once: SQLite keeps pointers into them.
    fDirectValues.clear();
    if (fDirect)
        fDirectValues.resize(std::size_t(sqlite3_bind_parameter_count(fDirect)));
}

sqlite3_stmt* TQuorSqlQuery::SqliteStatement() const
{
    const QSqlResult* result = fQuery.result();
    const QVariant handle = result ? result->handle() : QVariant();
    // The SQLite driver hands its statement out as a QVariant whose type name is "sqlite3_stmt*".
    // Another driver, or no result yet, yields null here.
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
    // This bind replaces whatever BindDirectBytes remembered for the place. Without this, a later
    // BindDirectBytes with the same bytes would skip binding and leave this value in place.
    ForgetDirectValue(pPosition);
    // The driver's rules: null values (also a null text) as NULL, integers and booleans as
    // integers, a byte array as a blob, anything else as its text.
    const QVariant value = ToStorage(pValue);
    // Callers count places from 0 and SQLite counts from 1, so position 0 is place 1.
    const int place = pPosition + 1;
    int status = SQLITE_OK;
    const int type = value.typeId();
    // A QVariant that is not null can still hold a null QString or QByteArray. Both are bound as
    // NULL, just as a null variant is.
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
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because this local array goes at the end
        // of the block.
        status = sqlite3_bind_blob(fDirect, place, bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    else
    {
        const QString text = value.toString();
        // The length is given in bytes, and each UTF-16 unit takes two: "abc" gives 6.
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
    ForgetDirectValue(pPosition);
    if (sqlite3_bind_int64(fDirect, pPosition + 1, pValue) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("TQuorSqlQuery.BindDirect"), fStatement,
                             QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fDirect))));
}

// Stored texts are nearly always ASCII, which is copied as it stands.
void TQuorSqlQuery::AssignUtf8(QStringView pText, std::string& pBytes)
{
    // clear() empties the string and keeps its allocated room for the next text.
    pBytes.clear();
    AppendUtf8(pText, pBytes);
}

void TQuorSqlQuery::AppendUtf8(QStringView pText, std::string& pBytes)
{
    const qsizetype size = pText.size();
    const char16_t* const chars = pText.utf16();
    // ORing all the code units together yields a value below 0x80 only when every unit is ASCII.
    // "Miete" stays below 0x80 and is copied unit by unit, while "Müller" contains 'ü' (0xFC) and
    // goes through toUtf8.
    char16_t any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= chars[i];
    if (any >= 0x80)
    {
        const QByteArray utf8 = pText.toUtf8();
        pBytes.append(utf8.constData(), std::size_t(utf8.size()));
        return;
    }
    // The bytes are appended after what pBytes already holds.
    const std::size_t at = pBytes.size();
    pBytes.resize(at + std::size_t(size));
    char* const out = pBytes.data() + at;
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char(chars[i]);
}

namespace
{
// pDate as "yyyy-MM-dd" in pBytes; false for a year that needs other than four digits.
bool AssignIsoDate(QDate pDate, std::string& pBytes)
{
    int year = 0;
    int month = 0;
    int day = 0;
    pDate.getDate(&year, &month, &day);
    // Four fixed digits cannot hold these years. The caller then falls back to ToStorage's text.
    if (year < 1 || year > 9999)
        return false;
    // The digits are built by hand, with no format string. Year 987 gives "0987", and month 3
    // gives "03".
    const char text[10] = {char('0' + year / 1000),      char('0' + year / 100 % 10),
                           char('0' + year / 10 % 10),   char('0' + year % 10),
                           '-',                          char('0' + month / 10),
                           char('0' + month % 10),       '-',
                           char('0' + day / 10),         char('0' + day % 10)};
    pBytes.assign(text, sizeof text);
    return true;
}
} // namespace

void TQuorSqlQuery::ForgetDirectValue(int pPosition)
{
    // A position outside the statement's places has no buffer and is ignored.
    if (pPosition >= 0 && std::size_t(pPosition) < fDirectValues.size())
        fDirectValues[std::size_t(pPosition)].State = TDirectValue::dsUnknown;
}

void TQuorSqlQuery::BindDirectBytes(int pPosition, const std::string* pBytes)
{
    if (!fDirect)
    {
        BindAt(pPosition,
               pBytes ? QString::fromUtf8(pBytes->data(), qsizetype(pBytes->size())) : QString());
        return;
    }
    const bool inPlace = pPosition >= 0 && std::size_t(pPosition) < fDirectValues.size();
    if (!inPlace)
    {
        // A place the statement does not have: SQLite refuses it and keeps nothing.
        BindTextNow(pPosition, pBytes, true);
        return;
    }
    // A statement run for many rows gets many values that equal the row before (the account,
    // the empty purpose lines); those stay bound as they are.
    TDirectValue& value = fDirectValues[std::size_t(pPosition)];
    if (!pBytes)
    {
        if (value.State == TDirectValue::dsNull)
            return;
        // The state is marked unknown before binding, so a bind that throws leaves no claim that
        // NULL is bound.
        value.State = TDirectValue::dsUnknown;
        if (sqlite3_bind_null(fDirect, pPosition + 1) != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("TQuorSqlQuery.BindDirect"), fStatement,
                                 QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fDirect))));
        value.State = TDirectValue::dsNull;
        return;
    }
    // The same text is already bound from this buffer, so SQLite still reads the right bytes.
    if (value.State == TDirectValue::dsText && value.Bytes == *pBytes)
        return;
    // The state is set to unknown before the buffer changes, so a failed bind below does not leave
    // the cache claiming this text.
    value.State = TDirectValue::dsUnknown;
    value.Bytes = *pBytes;
    // The bytes stay where they are until the place is bound again or the statement goes with
    // this object, so SQLite reads them without a copy of its own.
    if (sqlite3_bind_text(fDirect, pPosition + 1, value.Bytes.data(), int(value.Bytes.size()),
                          SQLITE_STATIC) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("TQuorSqlQuery.BindDirect"), fStatement,
                             QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fDirect))));
    value.State = TDirectValue::dsText;
}

void TQuorSqlQuery::BindDirectKept(int pPosition, const std::string* pBytes)
{
    if (!fDirect)
    {
        BindDirectBytes(pPosition, pBytes);
        return;
    }
    // The place now points at the caller's bytes, not at its own buffer. The next BindDirectBytes
    // must therefore bind again, even for equal bytes.
    ForgetDirectValue(pPosition);
    BindTextNow(pPosition, pBytes, false);
}

void TQuorSqlQuery::BindTextNow(int pPosition, const std::string* pBytes, bool pCopy)
{
    // SQLITE_STATIC has SQLite read pBytes in place, and SQLITE_TRANSIENT has it take a copy
    // first. A null pBytes binds NULL.
    const int status =
        pBytes ? sqlite3_bind_text(fDirect, pPosition + 1, pBytes->data(), int(pBytes->size()),
                                   pCopy ? SQLITE_TRANSIENT : SQLITE_STATIC)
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
    // Only a null QString becomes NULL. An empty non-null text is bound as an empty string.
    if (pText.isNull())
    {
        BindDirectBytes(pPosition, nullptr);
        return;
    }
    // fDirectScratch is only a staging area: BindDirectBytes copies it into the place's own
    // buffer, so the next call may overwrite it.
    AssignUtf8(pText, fDirectScratch);
    BindDirectBytes(pPosition, &fDirectScratch);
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
    // Years outside 1..9999 get the text that ToStorage makes, so both paths store the same value.
    if (!AssignIsoDate(pDate, fDirectScratch))
        AssignUtf8(ToStorage(pDate).toString(), fDirectScratch);
    BindDirectBytes(pPosition, &fDirectScratch);
}

void TQuorSqlQuery::ExecDirect()
{
    if (!fDirect)
    {
        Exec();
        return;
    }
    // A single step runs a statement that has no rows. SQLITE_ROW is also accepted, and any row is
    // simply dropped.
    const int status = sqlite3_step(fDirect);
    if (status != SQLITE_DONE && status != SQLITE_ROW)
        RaiseDirect();
    // The reset lets the next ExecDirect run the statement again. Under SQLite's rules the
    // bindings survive a reset.
    sqlite3_reset(fDirect);
}

void TQuorSqlQuery::RaiseDirect() const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fDirect)));
    // The statement is reset before the throw, so it can run again after the error.
    sqlite3_reset(fDirect);
    throw EDatabaseError(QStringLiteral("TQuorSqlQuery.Exec"), fStatement, message);
}

bool TQuorSqlQuery::StepDirect()
{
    if (!fDirect)
    {
        // Fallback path: the first call runs the query and each call then advances one row. At the
        // end, FinishDirect clears fStepping so that the next call runs the query again.
        if (!fStepping)
        {
            Exec();
            fStepping = true;
        }
        if (Next())
            return true;
        FinishDirect();
        return false;
    }
    fStepping = true;
    const int status = sqlite3_step(fDirect);
    if (status == SQLITE_ROW)
        return true;
    // The end of the rows or an error: the run is over either way. On SQLITE_DONE the statement is
    // reset for a new run.
    fStepping = false;
    if (status != SQLITE_DONE)
        RaiseDirect();
    sqlite3_reset(fDirect);
    return false;
}

QVariant TQuorSqlQuery::DirectValue(int pColumn) const
{
    if (!fDirect)
        return Value(pColumn);
    // The column's type is read from the current row, so it only makes sense after StepDirect
    // returned true. The default branch handles SQLITE_TEXT.
    switch (sqlite3_column_type(fDirect, pColumn))
    {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(fDirect, pColumn));
    case SQLITE_FLOAT:
        return sqlite3_column_double(fDirect, pColumn);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(fDirect, pColumn)),
                          sqlite3_column_bytes(fDirect, pColumn));
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(fDirect, pColumn)),
            sqlite3_column_bytes(fDirect, pColumn));
    }
}

void TQuorSqlQuery::FinishDirect()
{
    // Resetting ends the run before its last row, and StepDirect then starts from the beginning.
    fStepping = false;
    if (fDirect)
        sqlite3_reset(fDirect);
    else
        Finish();
}

void TQuorSqlQuery::Bind(const QString& pName, const QVariant& pValue)
{
    // "account" and ":account" both bind the placeholder ":account".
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
    // The statement is prepared anew on every call.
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
    // sqlite3_changes counts the rows changed by the connection's most recently completed
    // statement. That count is only this statement's when nothing else ran on the connection in
    // between.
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
    // The query ends at the return, which releases its result and any read lock it held.
    TQuorSqlQuery query(pDatabase);
    query.Exec(pStatement, pBindings);
    // Only column 0 of the first row is read, and any further rows are ignored.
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
    // A null value passes through with its type unchanged, including a null QDate.
    if (pValue.isNull())
        return pValue;
    switch (pValue.typeId())
    {
    case QMetaType::Bool:
        // Booleans are stored as the integers 1 and 0.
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
    // The database text is added only when it says something new. A driver text of "Unable to
    // fetch row" with a database text of "database is locked" gives "Unable to fetch row (database
    // is locked)". With an empty driver text, only the database text is used.
    if (!error.databaseText().isEmpty() && error.databaseText() != driverText)
        driverText += driverText.isEmpty() ? error.databaseText()
                                           : QStringLiteral(" (") + error.databaseText() + ')';
    throw EDatabaseError(pContext, fStatement, driverText);
}
