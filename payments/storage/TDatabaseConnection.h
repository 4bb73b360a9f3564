#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

// An open connection to the program's SQLite file, set up the way every statement of the
// program expects: text compares case-insensitively for umlauts too (the collation
// "UNICODE_NOCASE" that the schema's text columns name), UCASE upper-cases any letter, foreign
// keys are enforced, and a file created here is readable by its owner only (mode 0600).
// The connection is a named QtSql connection, removed again when the object is destroyed, so
// the object is move-only and must outlive every query on it.
class TDatabaseConnection
{
public:
    enum TOpenMode : quint8
    {
        omReadWrite, // creates a missing file
        omReadOnly,  // never creates or changes the file
        // Read-only, for a reader that reads each page about once (a part of a long table): a
        // few pages for the trees' inner levels do, and a small cache (256 KB) spares its memory.
        omReadOnce
    };

    // Raises EDatabaseError when the file cannot be opened (or, read-only, does not exist).
    // An empty pConnectionName takes a new unique name.
    explicit TDatabaseConnection(const QString& pFilePath, TOpenMode pMode = omReadWrite,
                                 const QString& pConnectionName = {});
    ~TDatabaseConnection();

    TDatabaseConnection(TDatabaseConnection&& pOther) noexcept;
    TDatabaseConnection& operator=(TDatabaseConnection&& pOther) noexcept;
    TDatabaseConnection(const TDatabaseConnection&) = delete;
    TDatabaseConnection& operator=(const TDatabaseConnection&) = delete;

    QSqlDatabase Database() const { return fDatabase; }
    const QString& FilePath() const { return fFilePath; }
    const QString& ConnectionName() const { return fConnectionName; }
    bool IsOpen() const { return fDatabase.isOpen(); }
    // Closes the file and removes the named connection; safe to call twice.
    void Close();

    // Sets up a QSQLITE connection that is already open: the collation, UCASE, foreign keys.
    // For code that opens its own QSqlDatabase; raises EDatabaseError on failure.
    static void Configure(QSqlDatabase& pDatabase);
    // True when pDatabase is an SQLite connection without a transaction of its own: another
    // connection to the file then reads what it reads.
    static bool WithoutOwnChanges(const QSqlDatabase& pDatabase);
    // True when a statement of the open SQLite connection pDatabase stands on a row it read: the
    // connection may then not drop a table or an index.
    static bool Reading(const QSqlDatabase& pDatabase);
    // The name of the Unicode case-insensitive collation registered by Configure.
    static QString CollationName();
    // The collation's order: Unicode, without regard to case.
    static int CompareText(QStringView pText1, QStringView pText2);

private:
    QSqlDatabase fDatabase;
    QString fFilePath;
    QString fConnectionName;
};
