#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A read-only connection to the database an import reads: an Access file (.mdb, .accdb) through
// mdbtools, or a database a Qt SQL driver reaches (SQLite, PostgreSQL, ODBC). The connection
// string keeps the form the stored import settings use:
//   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/path/file.mdb;..." (also Microsoft.ACE.OLEDB.*)
//   "Provider=QSQLITE;Data Source=/path/file.db"
//   "Provider=QPSQL;Data Source=host;Initial Catalog=db;User ID=user;Password=secret;Port=5432"
//   "Provider=QODBC;Data Source=<DSN or ODBC connection string>"
// and any other text is handed to the ODBC driver as it is. Values are delivered as text in the
// program's formats (dates "dd.mm.yyyy", numbers with the decimal separator in force), as the
// importers read every source as text. User-interface thread only.
class TImportConnection
{
public:
    TImportConnection();
    ~TImportConnection();
    TImportConnection(const TImportConnection&) = delete;
    TImportConnection& operator=(const TImportConnection&) = delete;

    QString ConnectionString() const { return fConnectionString; }
    // Closes an open connection first.
    void SetConnectionString(const QString& pConnectionString);

    // Raises EImportException with the driver's or the file's message when the source cannot be
    // opened.
    void Open();
    void Close();
    bool IsOpen() const;

    // The user tables (no system tables), in the source's order.
    QStringList TableNames() const;
    // Opens a table for reading; raises EImportException with the driver's message when it
    // cannot be read.
    void OpenTable(const QString& pTableName);
    QStringList FieldNames() const;
    int RecordCount() const;
    // The next record's values, a null value as empty text; false after the last record.
    bool NextRecord(QStringList& pValues);

    class TBackend;

private:
    QString fConnectionString;
    std::unique_ptr<TBackend> fBackend;
};
