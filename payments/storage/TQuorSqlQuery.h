#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QDate;
struct sqlite3_stmt;

// The one way statements reach the database: always prepared, values bound by name (":name"),
// and every failure raised as EDatabaseError with the statement and the driver's text. Values
// are stored in the file's conventions before they are bound: booleans as 0/1, dates and times
// as ISO text, so no caller has to remember them.
class TQuorSqlQuery
{
public:
    using TBinding = std::pair<QString, QVariant>;

    explicit TQuorSqlQuery(const QSqlDatabase& pDatabase);
    // Prepares pStatement at once.
    TQuorSqlQuery(const QSqlDatabase& pDatabase, const QString& pStatement);

    void Prepare(const QString& pStatement);
    // pName with or without the leading colon.
    void Bind(const QString& pName, const QVariant& pValue);
    void Bind(std::initializer_list<TBinding> pBindings);
    // The value of the placeholder at pPosition (from 0), for statements written with "?": a
    // statement run many times with many values binds them faster by place than by name.
    void BindAt(int pPosition, const QVariant& pValue);
    // Runs the prepared statement with the values bound so far; they stay bound for the next run.
    void Exec();
    // For a statement without result rows that is run very often: binds by place and runs on the
    // driver's own statement, which spares the driver's bookkeeping per value (a text and a hash
    // lookup, more than the work of a small update). The values are bound exactly as BindAt
    // binds them and stay bound for the next run. A statement uses these two or the ones above,
    // never both.
    void BindDirect(int pPosition, const QVariant& pValue);
    void BindDirect(int pPosition, qint64 pValue);
    // A text as UTF-8, the file's own encoding, so that SQLite neither converts nor copies it; a
    // null text is NULL. Stores what the QVariant form stores.
    void BindDirect(int pPosition, const QString& pText);
    // A date as "yyyy-MM-dd", an invalid one as NULL, as the QVariant form stores it.
    void BindDirect(int pPosition, QDate pDate);
    // A text already in UTF-8 (AssignUtf8), or NULL when there are none; a place that holds the
    // same already stays as it is.
    void BindDirectBytes(int pPosition, const std::string* pBytes);
    // The same without a copy: the caller keeps pBytes where and as they are until the place is
    // bound again or the statement goes, which spares a statement run for many rows copying each
    // changed text once more.
    void BindDirectKept(int pPosition, const std::string* pBytes);
    void ExecDirect();
    // The same for a statement with result rows that is run very often (a lookup by key): the
    // first call runs it, each call steps to the next row. True while a row is current, whose
    // columns DirectValue reads; false after the last one, when the statement may run again.
    // FinishDirect ends a run before its last row.
    bool StepDirect();
    // The column of the current row as the driver reads it: an integer as qint64, a real as
    // double, a text as QString, a blob as QByteArray, NULL as a null value.
    QVariant DirectValue(int pColumn) const;
    void FinishDirect();
    // Prepares, binds and runs in one call.
    void Exec(const QString& pStatement, std::initializer_list<TBinding> pBindings = {});

    bool Next();
    QVariant Value(int pIndex) const;
    QVariant Value(const QString& pName) const;
    QSqlRecord Record() const;
    int NumRowsAffected() const;
    QVariant LastInsertId() const;
    // Releases the result, so the statement no longer holds a read lock.
    void Finish();

    const QString& Statement() const { return fStatement; }
    QSqlQuery& Query() { return fQuery; }
    // The prepared statement of the application database's driver; null with any other driver.
    sqlite3_stmt* SqliteStatement() const;

    // Runs one statement and returns its first column of the first row (null without a row).
    static QVariant SelectValue(const QSqlDatabase& pDatabase, const QString& pStatement,
                                std::initializer_list<TBinding> pBindings = {});
    // Runs one statement that returns no rows.
    static void Execute(const QSqlDatabase& pDatabase, const QString& pStatement,
                        std::initializer_list<TBinding> pBindings = {});
    // The value as the file stores it: bool as 0/1, QDate "yyyy-MM-dd", QDateTime
    // "yyyy-MM-dd HH:mm:ss", QTime "HH:mm:ss"; a null value stays null.
    static QVariant ToStorage(const QVariant& pValue);
    // pText as UTF-8 in pBytes, the room of pBytes kept.
    static void AssignUtf8(QStringView pText, std::string& pBytes);
    // The same after what pBytes holds.
    static void AppendUtf8(QStringView pText, std::string& pBytes);

private:
    [[noreturn]] void Raise(const QString& pContext) const;
    // The driver's own statement failed: its error, with the statement reset to run again.
    [[noreturn]] void RaiseDirect() const;
    // Binds pBytes as text, or NULL when there are none, on the driver's statement; SQLite takes
    // a copy of them when pCopy.
    void BindTextNow(int pPosition, const std::string* pBytes, bool pCopy);
    // What the place holds is no longer known: it was bound another way.
    void ForgetDirectValue(int pPosition);

    QSqlQuery fQuery;
    QString fStatement;
    // SqliteStatement() of the prepared statement.
    sqlite3_stmt* fDirect = nullptr;
    // StepDirect ran the statement and has not reached its end.
    bool fStepping = false;
    // What BindDirect bound at a place of the statement, sized when it is prepared: the bytes of a
    // text, which SQLite reads when the statement runs and which keep their room from one row to
    // the next.
    struct TDirectValue
    {
        enum TState : quint8
        {
            dsUnknown,
            dsNull,
            dsText
        };
        std::string Bytes;
        TState State = dsUnknown;
    };
    std::vector<TDirectValue> fDirectValues;
    std::string fDirectScratch;
};
