/*
 * Reads each user table of an Access file through mdbtools and recreates it on a fresh SQLite
 * connection. TargetTable decides the table's columns, key and indexes. CopyRows binds a buffer
 * per source column and inserts each fetched row through ConvertValue. ConvertInto creates each
 * table, copies its rows and adds its indexes. When both Buchungen and Kontos arrived, it also
 * rebuilds the bookings with their account link (from version 3) and creates the views. Convert
 * runs all of this in one transaction on a scratch file with foreign keys off, then calls the
 * optional hook and updater, and only then renames the scratch file to the target.
 */
#include "payments/storage/TMdbConverter.h"

#include "core/errors/Exceptions.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatabaseSchema.h"
#include "payments/storage/TMdbFile.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTableRebuilder.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QVariant>

#include <mdbtools.h>

#include <memory>
#include <vector>

namespace
{
constexpr size_t BindSize = TMdbFile::BindSize;

// One column as the Access table has it, in source order. Skipped marks MDB_COMPLEX columns, which
// get no target column and no value but keep their slot, so position i still matches mdbtools
// column i + 1.
struct TSourceColumn
{
    QString Name;
    // The mdbtools col_type, kept so a skipped column can still be told apart.
    int Type = 0;
    bool Skipped = false;
};

// Schema is the SQLite table to create. Columns lists every source column, skipped ones included,
// so Columns[i] and column i of the mdbtools table stay aligned.
struct TSourceTable
{
    TTableSchema Schema;
    QList<TSourceColumn> Columns;
};

QString ToText(const char* pText)
{
    return QString::fromUtf8(pText);
}

// SQLite type of a column the application schema does not know.
TColumnSchema MappedColumn(const MdbColumn& pColumn, bool pJet4)
{
    TColumnSchema column;
    column.Name = ToText(pColumn.name);
    switch (pColumn.col_type)
    {
    case MDB_BOOL:
        column.Type = QStringLiteral("BOOLEAN");
        column.NotNull = true;
        column.Default = QStringLiteral("0");
        break;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    // Money becomes INTEGER because ConvertValue stores it as ten-thousandths from ParseMoney.
    case MDB_MONEY:
        column.Type = QStringLiteral("INTEGER");
        break;
    case MDB_FLOAT:
    case MDB_DOUBLE:
        column.Type = QStringLiteral("REAL");
        break;
    case MDB_DATETIME:
        column.Type = QStringLiteral("DATETIME");
        break;
    case MDB_TEXT:
        // In Jet 4 files col_size is halved, so a col_size of 100 gives TEXT(50). Jet 3 sizes are
        // taken as they are.
        column.Type =
            QStringLiteral("TEXT(%1)").arg(pJet4 ? pColumn.col_size / 2 : pColumn.col_size);
        break;
    case MDB_MEMO:
    case MDB_REPID:
        column.Type = QStringLiteral("TEXT");
        break;
    case MDB_NUMERIC:
        column.Type = QStringLiteral("NUMERIC");
        break;
    // Every other type, OLE and binary included, is stored as BLOB.
    default:
        column.Type = QStringLiteral("BLOB");
        break;
    }
    return column;
}

// Frees a table definition from mdb_read_table when its owning pointer goes out of scope, also
// when ConvertInto throws.
struct TTableDefDeleter
{
    void operator()(MdbTableDef* pTable) const { mdb_free_tabledef(pTable); }
};
using TTableDefPtr = std::unique_ptr<MdbTableDef, TTableDefDeleter>;

// The target shape of one Access table: the application schema's definition for a known table
// and column, the mapped type otherwise.
TSourceTable TargetTable(MdbTableDef* pTable, bool pJet4)
{
    TSourceTable result;
    const QString name = ToText(pTable->name);
    TTableSchema known;
    bool isKnown = false;
    // The match ignores case, but the target takes the schema's spelling: an Access table "kontos"
    // is created as "Kontos".
    for (const QString& knownName :
         {QStringLiteral("Kontos"), QStringLiteral("Buchungen"), QStringLiteral("Mandates"),
          QStringLiteral("Imports"), QStringLiteral("BLZ"), QStringLiteral("MetaInformation"),
          QStringLiteral("Importspaltenschema")})
        if (knownName.compare(name, Qt::CaseInsensitive) == 0)
        {
            known = TDatabaseSchema::Table(knownName, false);
            isKnown = true;
        }
    result.Schema.Name = isKnown ? known.Name : name;

    // Every source column gets a TSourceColumn entry, but only non-complex ones enter the schema.
    // A column the known table defines takes that definition; any other column takes the mapped
    // type.
    for (guint i = 0; i < pTable->num_cols; ++i)
    {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(pTable->columns, i));
        TSourceColumn source{ToText(column->name), column->col_type,
                             column->col_type == MDB_COMPLEX};
        result.Columns << source;
        if (source.Skipped)
            continue;
        const TColumnSchema* knownColumn = isKnown ? known.Column(source.Name) : nullptr;
        result.Schema.Columns << (knownColumn ? *knownColumn : MappedColumn(*column, pJet4));
    }

    // The schema's key is used only for a known table with a non-empty key whose key columns all
    // arrived. Otherwise the key comes from the file's own primary-key index.
    bool knownKeyPresent = isKnown && !known.PrimaryKey.isEmpty();
    for (const QString& keyColumn : known.PrimaryKey)
        knownKeyPresent = knownKeyPresent && result.Schema.Column(keyColumn);
    if (knownKeyPresent)
    {
        result.Schema.PrimaryKeyName = known.PrimaryKeyName;
        result.Schema.PrimaryKey = known.PrimaryKey;
        result.Schema.AutoIncrement = known.AutoIncrement;
    }
    else
    {
        for (guint i = 0; i < pTable->num_idxs; ++i)
        {
            const auto* index = static_cast<MdbIndex*>(g_ptr_array_index(pTable->indices, i));
            // index_type 1 is the primary-key index. key_col_num is one-based, hence the - 1 when
            // looking up the column.
            if (index->index_type != 1)
                continue;
            result.Schema.PrimaryKeyName = ToText(index->name);
            for (unsigned int k = 0; k < index->num_keys; ++k)
            {
                const auto* keyColumn = static_cast<MdbColumn*>(
                    g_ptr_array_index(pTable->columns, index->key_col_num[k] - 1));
                result.Schema.PrimaryKey << ToText(keyColumn->name);
            }
        }
        // Only a single key column whose target type is INTEGER becomes auto-increment. A
        // composite key or a text key never does.
        if (result.Schema.PrimaryKey.size() == 1)
        {
            const TColumnSchema* keyColumn = result.Schema.Column(result.Schema.PrimaryKey.first());
            result.Schema.AutoIncrement = keyColumn && keyColumn->Type == QStringLiteral("INTEGER");
        }
    }
    // Of the schema's indexes, only those whose columns all exist in the target are kept, so a
    // file lacking a column still converts.
    if (isKnown)
        for (const TIndexSchema& index : known.Indexes)
        {
            bool present = true;
            for (const QString& indexColumn : index.Columns)
                present = present && result.Schema.Column(indexColumn);
            if (present)
                result.Schema.Indexes << index;
        }
    return result;
}

// Turns the bound text of one field into the value to insert, chosen by the source column type.
// pTarget supplies the column name for errors and the default that marks time-only columns.
QVariant ConvertValue(MdbHandle* pHandle, MdbColumn* pColumn, const QByteArray& pBound, int pLength,
                      const TColumnSchema& pTarget)
{
    // A length of zero or less yields NULL, except for Yes/No, which always yields 0 or 1.
    if (pLength <= 0 && pColumn->col_type != MDB_BOOL)
        return {};
    // The text ends after pLength bytes, or at the first NUL before that.
    const QString text =
        QString::fromUtf8(pBound.constData(), qstrnlen(pBound.constData(), pLength));
    switch (pColumn->col_type)
    {
    case MDB_BOOL:
        // The file was opened with numeric booleans, so "1" is true. Anything else, an empty text
        // included, gives 0.
        return text == QStringLiteral("1") ? 1 : 0;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return text.toLongLong();
    case MDB_MONEY: {
        qint64 amount = 0;
        // A text that ParseMoney rejects aborts the whole conversion rather than storing a changed
        // amount.
        if (!TMdbConverter::ParseMoney(text, amount))
            throw EQuorException(
                QStringLiteral("TMdbConverter: unreadable amount \"%1\" in column %2")
                    .arg(text, pTarget.Name));
        return amount;
    }
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return text.toDouble();
    case MDB_DATETIME:
        // A time of day is stored on day 0; the schema's time columns hold the time alone.
        if (pTarget.Default == QStringLiteral("'15:30:00'") &&
            text.startsWith(QStringLiteral("1899-12-30 ")))
            return text.mid(11);
        return text;
    case MDB_OLE: {
        size_t size = 0;
        // OLE values are read in full from the file, not from the bind buffer. The data is copied
        // into a QByteArray before g_free, and a failed read gives NULL.
        void* data = mdb_ole_read_full(pHandle, pColumn, &size);
        if (!data)
            return {};
        const QByteArray blob(static_cast<const char*>(data), qsizetype(size));
        g_free(data);
        return blob;
    }
    case MDB_BINARY:
        // Binary data keeps its full length and is not cut at a NUL like the texts.
        return QByteArray(pBound.constData(), pLength);
    default:
        return text;
    }
}

// Prepares one INSERT over the kept columns, with placeholders named after the source position
// (:c0, :c2, ... when column 1 is skipped), and runs it once per fetched row.
void CopyRows(MdbHandle* pHandle, MdbTableDef* pTable, const TSourceTable& pTarget,
              const QSqlDatabase& pDatabase)
{
    const int count = int(pTable->num_cols);
    std::vector<QByteArray> bound(size_t(count), QByteArray(int(BindSize) + 1, '\0'));
    std::vector<int> lengths(size_t(count), 0);
    QStringList names;
    QStringList placeholders;
    QList<int> columnIndexes;
    for (int i = 0; i < count; ++i)
    {
        // mdbtools numbers columns from 1. Skipped columns are bound as well.
        mdb_bind_column(pTable, i + 1, bound[size_t(i)].data(), &lengths[size_t(i)]);
        if (pTarget.Columns[i].Skipped)
            continue;
        names << TTableSchema::Quote(pTarget.Columns[i].Name);
        placeholders << QStringLiteral(":c%1").arg(i);
        columnIndexes << i;
    }
    // A table with only complex columns is still created, but gets no rows.
    if (columnIndexes.isEmpty())
        return;
    TQuorSqlQuery insert(pDatabase);
    insert.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(TTableSchema::Quote(pTarget.Schema.Name),
                            names.join(QStringLiteral(", ")),
                            placeholders.join(QStringLiteral(", "))));
    // The scan starts at the first row. Each mdb_fetch_row refills the bound buffers and lengths
    // that the loop reads.
    mdb_rewind_table(pTable);
    while (mdb_fetch_row(pTable))
    {
        for (int i : columnIndexes)
        {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(pTable->columns, i));
            const TColumnSchema* target = pTarget.Schema.Column(pTarget.Columns[i].Name);
            insert.Bind(
                QStringLiteral("c%1").arg(i),
                ConvertValue(pHandle, column, bound[size_t(i)], lengths[size_t(i)], *target));
        }
        insert.Exec();
    }
}

// For each user table, reads its columns and indexes, creates the target table, copies the rows
// and then creates the indexes, so a failing index costs only a warning. The collected target
// names decide the follow-up steps.
void ConvertInto(const TMdbFile& pSource, const QSqlDatabase& pDatabase)
{
    QStringList tables;
    for (MdbCatalogEntry* entry : pSource.UserTables())
    {
        TTableDefPtr table(mdb_read_table(entry));
        // A table whose definition or columns cannot be read stops the conversion, naming the
        // Access object.
        if (!table || !mdb_read_columns(table.get()))
            throw EQuorException(QStringLiteral("TMdbConverter: cannot read table ") +
                                 ToText(entry->object_name));
        mdb_read_indices(table.get());
        const TSourceTable target = TargetTable(table.get(), pSource.IsJet4());
        TQuorSqlQuery::Execute(pDatabase, target.Schema.CreateTableStatement());
        CopyRows(pSource.Handle(), table.get(), target, pDatabase);
        for (const QString& statement : target.Schema.CreateIndexStatements())
        {
            try
            {
                TQuorSqlQuery::Execute(pDatabase, statement);
            }
            catch (const EDatabaseError& e)
            {
                // A unique index the old data does not satisfy is left to the updater's steps.
                TCommonMessageManager::WriteWarning(QStringLiteral("TMdbConverter: ") +
                                                    e.Message());
            }
        }
        tables << target.Schema.Name;
    }

    // Only a file holding both Buchungen and Kontos counts as the application's database. Any
    // other Access file ends here, with its tables copied and nothing more.
    const bool applicationDatabase =
        tables.contains(QStringLiteral("Buchungen")) && tables.contains(QStringLiteral("Kontos"));
    if (!applicationDatabase)
        return;
    // Databases from version 3 on link bookings to their account; the link is part of the table.
    if (tables.contains(QStringLiteral("MetaInformation")) &&
        TUpdateDB::ReadDBVersion(pDatabase) >= 3)
    {
        // The bookings table is read back from SQLite, given the account foreign key and rebuilt.
        // Foreign keys are off, so the check that follows is what rejects bookings of missing
        // accounts, and its exception aborts the whole conversion.
        TTableSchema bookings = TTableSchema::Read(pDatabase, QStringLiteral("Buchungen"));
        bookings.ForeignKeys << TDatabaseSchema::BookingAccountKey();
        TTableRebuilder::Rebuild(pDatabase, bookings);
        TQuorSqlQuery check(pDatabase);
        check.Exec(QStringLiteral("PRAGMA foreign_key_check"));
        if (check.Next())
            throw EDatabaseError(QStringLiteral("TMdbConverter"), check.Statement(),
                                 QStringLiteral("bookings of accounts that do not exist"));
    }
    // Views are created once all tables exist, for every application database regardless of its
    // version.
    for (const QString& view : TDatabaseSchema::ViewNames())
        TQuorSqlQuery::Execute(pDatabase, TDatabaseSchema::CreateViewStatement(view));
}
} // namespace

// Accepts an optional minus, 1 to 14 integer digits and an optional point with up to four
// decimals, with spaces around. The fraction is padded to four digits, so "-12.5" gives 12*10000 +
// 5000, negated to -125000, and "7." gives 70000. Fourteen digits keep the product within qint64.
bool TMdbConverter::ParseMoney(const QString& pText, qint64& pTenThousandths)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(-?)(\\d{1,14})(?:\\.(\\d{0,4}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(pText);
    if (!match.hasMatch())
        return false;
    const QString fraction = match.captured(3).leftJustified(4, QLatin1Char('0'));
    pTenThousandths = match.captured(2).toLongLong() * 10000 + fraction.toLongLong();
    if (!match.captured(1).isEmpty())
        pTenThousandths = -pTenThousandths;
    return true;
}

namespace
{
// One process-wide hook, created on first use. SetAfterConversion replaces it, and Convert calls
// it only when it holds a function.
TMdbConverter::TAfterConversion& AfterConversion()
{
    static TMdbConverter::TAfterConversion hook;
    return hook;
}
} // namespace

void TMdbConverter::SetAfterConversion(TAfterConversion pHook)
{
    AfterConversion() = std::move(pHook);
}

bool TMdbConverter::IsAccessFile(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Byte 4 of the first page names the engine that wrote the file.
    const QByteArray header = file.read(20);
    // A file too short to hold the header gives fewer than 15 bytes, which match neither text.
    return header.mid(4, 15) == QByteArrayLiteral("Standard Jet DB") ||
           header.mid(4, 15) == QByteArrayLiteral("Standard ACE DB");
}

void TMdbConverter::Convert(const QString& pMdbFile, const QString& pTargetFile,
                            TUpdateDB* pUpdater)
{
    // The target is checked before anything is opened, so an existing file is never overwritten.
    if (FileExists(pTargetFile))
        throw EQuorException(QStringLiteral("TMdbConverter: the target exists: ") + pTargetFile);
    // The Access file is opened before the scratch file exists, so an unreadable source leaves
    // nothing behind.
    const TMdbFile source(pMdbFile, QStringLiteral("TMdbConverter"));
    const QString scratch = pTargetFile + QStringLiteral(".converting");
    // A leftover scratch file is removed, so the new connection starts on an empty file.
    DeleteFile(scratch, false);
    try
    {
        {
            // This block ends before the rename, so the connection is closed when the file moves.
            TDatabaseConnection connection(scratch);
            const QSqlDatabase db = connection.Database();
            // The rebuild of the bookings table needs foreign keys off; they return with the
            // next connection, which the updater and the program open.
            TQuorSqlQuery::Execute(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
            {
                TTransactionGuard transaction(db, QStringLiteral("TMdbConverter.Convert"));
                ConvertInto(source, db);
                if (AfterConversion())
                    AfterConversion()(db);
                transaction.Commit();
            }
            TQuorSqlQuery::Execute(db, QStringLiteral("PRAGMA foreign_keys = ON"));
            if (pUpdater)
                pUpdater->Execute(db);
        }
        int removedFolders = 0;
        // Without the replace flag the rename refuses a target that appeared meanwhile.
        MoveFileWithOptions(scratch, pTargetFile, 0, false, false, ltNone, false, removedFolders,
                            false, false);
    }
    catch (...)
    {
        // Any failure, in the updater or the rename too, deletes the scratch file and rethrows, so
        // no partial database is left.
        DeleteFile(scratch, false);
        throw;
    }
}
