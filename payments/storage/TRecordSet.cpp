/*
 * Gives the rows of an SQL statement to grids, exports and walks in one of three ways chosen at
 * Open. It can read every row into pooled memory, walk the SQLite statement forward-only without
 * holding rows, or keep only each row's integer key (plus some held columns) and fetch whole rows
 * by key in windows of 128. Navigation goes through fVisible, the ascending row indexes the filter
 * accepts, with fCurrent as a position in it. Edits fill fBuffer until Post writes them to the
 * update table and puts the row back in place; listeners and events are told of each change.
 * Command text, update table and reading mode must be set while the set is closed.
 */
#include "payments/storage/TRecordSet.h"

#include "core/errors/SysUtilsExceptions.h"
#include "payments/storage/ERowDeletedError.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"

#include <QScopeGuard>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{
// DateTimeOfText empties its cache once it holds this many texts, so a long walk over distinct
// dates cannot grow it without bound.
constexpr qsizetype cMaxRememberedDateTimes = 4096;
// A chunk of the row pool holds at most 64 rows, so for rows of common width it stays below the
// size the heap maps separately (128 KiB) and freed chunks are handed out again.
constexpr size_t cRowsPerChunk = 64;
// The largest block the pool serves from its own pools; a row needing more storage is served by
// the pool's upstream resource instead.
constexpr size_t cLargestPooledRow = 64 * 1024;
// On-demand sets read this many rows at a time, a little more than a tall window shows, starting
// a quarter of a window above the row asked for, so moving up or down reads rarely; they keep at
// most cKeptRows rows.
constexpr int cWindowRows = 128;
// The most rows a keyed set keeps: 2048. FetchRows empties the kept rows wholesale when a new
// batch would pass this, instead of evicting single rows.
constexpr int cKeptRows = 16 * cWindowRows;
// The held column of the key field, which is always held.
constexpr int cHeldKey = -2;

// The value of a null column as the driver gives it.
const QVariant& NullCell()
{
    // One shared null text, returned by reference, so Cell can hand out a cell past a trimmed
    // row's end without making a temporary.
    static const QVariant null{QMetaType::fromType<QString>()};
    return null;
}

// Rows read from the database leave out their trailing null columns (most bookings use few of
// their fourteen purpose lines), which makes a long list markedly smaller; a cell past a row's
// end is null.
template <typename TRowType> const QVariant& Cell(const TRowType& pRow, int pField)
{
    // For example, a row read with 4 cells (its other 10 columns null) gives the shared null text
    // for field 9.
    return pField < int(pRow.size()) ? pRow[pField] : NullCell();
}

// Points into the variant's own QString without copying; null for any other type, so callers can
// test and read in one step.
const QString* AsText(const QVariant& pValue)
{
    return pValue.typeId() == QMetaType::QString ? static_cast<const QString*>(pValue.constData())
                                                 : nullptr;
}

bool IsSameText(const QVariant& pValue, const QVariant& pOther)
{
    const QString* text = AsText(pValue);
    const QString* other = AsText(pOther);
    // True only when both hold text and the texts are equal; a number and its text form never
    // count as the same.
    return text && other && *text == *other;
}

// A column of the statement's current row as the driver would give it (integers as qint64,
// null as a null text). A text equal to pAbove, the value above it, shares that copy:
// a long list then holds each repeated text (the account, the payment key, a bank) once, and
// plain ASCII is compared without converting it first.
QVariant SqliteValue(sqlite3_stmt* pStatement, int pColumn, const QVariant* pAbove)
{
    // The driver's conventions are kept: integers as qint64, reals as double, null as a null text,
    // blobs copied out.
    switch (sqlite3_column_type(pStatement, pColumn))
    {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(pStatement, pColumn));
    case SQLITE_FLOAT:
        return sqlite3_column_double(pStatement, pColumn);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(pStatement, pColumn)),
                          sqlite3_column_bytes(pStatement, pColumn));
    default:
        break;
    }
    // Fetching the text before its byte count makes the count describe that UTF-8 text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(pStatement, pColumn));
    const int bytes = sqlite3_column_bytes(pStatement, pColumn);
    const QString* above = pAbove ? AsText(*pAbove) : nullptr;
    // A text of n UTF-8 bytes decodes to at most n UTF-16 units, so a longer text above can never
    // equal it and the row decodes at once.
    if (!above || above->size() > bytes)
        return QString::fromUtf8(text, bytes);
    const QChar* chars = above->constData();
    // Byte i of plain ASCII is UTF-16 unit i, so the text is compared unit by unit against the one
    // above without decoding it.
    for (int i = 0; i < bytes; ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte & 0x80)
        {
            // The first non-ASCII byte ends the cheap walk: the whole text is decoded and
            // compared, still sharing the copy above when equal.
            QString value = QString::fromUtf8(text, bytes);
            return value == *above ? *pAbove : QVariant(std::move(value));
        }
        // A unit that differs, or a text longer than the one above, means a new text.
        if (i >= above->size() || chars[i].unicode() != byte)
            return QString::fromUtf8(text, bytes);
    }
    // Every byte matched, so the texts are equal only when their lengths are. Example: above
    // "Bank" and 4 bytes "Bank" share the copy; 5 bytes "Banks" stop at i = 4 and decode afresh.
    return above->size() == bytes ? *pAbove : QVariant(QString::fromUtf8(text, bytes));
}

// The text of a text column of the statement's current row, as QString::fromUtf8 gives it.
// Plain ASCII reads the same as Latin-1, which converts without decoding and measured cheaper
// on an export's twenty-odd texts a row.
QString SqliteText(sqlite3_stmt* pStatement, int pColumn)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(pStatement, pColumn));
    // DecodeText picks Latin-1 or UTF-8 by scanning the bytes once.
    return TRecordSet::DecodeText(QByteArrayView(text, sqlite3_column_bytes(pStatement, pColumn)));
}

std::unique_ptr<TQuorSqlQuery> RunQuery(const QSqlDatabase& pDatabase, const QString& pStatement,
                                        const QList<TRecordSet::TBinding>& pBindings)
{
    // Prepares, binds each binding by name and runs the statement; the caller receives the running
    // query, so it can read the rows straight from its SQLite statement.
    auto query = std::make_unique<TQuorSqlQuery>(pDatabase);
    query->Prepare(pStatement);
    for (const TRecordSet::TBinding& binding : pBindings)
        query->Bind(binding.first, binding.second);
    query->Exec();
    return query;
}

// Cells in the order SQLite sorts a column's values in: null, numbers, texts, binary values.
int StorageClass(const QVariant& pValue)
{
    // Null comes first; a null text counts here too, since its variant reports null.
    if (pValue.isNull())
        return 0;
    switch (pValue.typeId())
    {
    // Bools count as numbers, as SQLite keeps them as integers.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return 1;
    case QMetaType::QByteArray:
        return 3;
    default:
        // Every other type, date types among them, is compared as text.
        return 2;
    }
}

// A cell as a sort compares it, worked out once per row: its storage class and its number or
// text. A text whose first sixteen characters are plain ASCII carries them folded to lower case,
// big-endian in two words: two such texts that differ there compare as their words do, as
// folding ASCII is lowering it; others take the full comparison.
struct TSortKey
{
    // 0 null, 1 number, 2 text, 3 binary, as StorageClass gives it.
    int Class = 0;
    bool IsReal = false;
    // Set only for texts whose first sixteen characters are all below 0x80; without it Compare
    // uses the full text comparison.
    bool HasLead = false;
    qint64 Integer = 0;
    double Real = 0;
    QString Text;
    QByteArray Bytes;
    // Up to sixteen folded characters, eight per word, first character in the highest byte;
    // shorter texts leave zero bytes, so "ab" sorts before "abc".
    std::array<quint64, 2> Lead{};

    // Built once per row before sorting, so the costly conversions are not repeated in each of the
    // sort's comparisons.
    explicit TSortKey(const QVariant& pCell) : Class(StorageClass(pCell))
    {
        switch (Class)
        {
        case 1:
            IsReal = pCell.typeId() == QMetaType::Double;
            if (IsReal)
                Real = pCell.toDouble();
            else
                Integer = pCell.toLongLong();
            return;
        case 2:
            // Copies the stored text where there is one; only other types are converted.
            Text = AsText(pCell) ? *AsText(pCell) : pCell.toString();
            break;
        case 3:
            Bytes = pCell.toByteArray();
            return;
        default:
            return;
        }
        const qsizetype length = std::min<qsizetype>(Text.size(), 16);
        for (qsizetype i = 0; i < length; ++i)
        {
            char16_t unit = Text.at(i).unicode();
            // A non-ASCII character among the first sixteen leaves HasLead false, so the text
            // always takes the full comparison.
            if (unit >= 0x80)
                return;
            if (unit >= u'A' && unit <= u'Z')
                unit += u'a' - u'A';
            // Character i lands in word i / 8 at byte 7 - i % 8. Example: "Ab" folds to 'a' (0x61)
            // in the top byte and 'b' (0x62) in the next, so Lead[0] is 0x6162000000000000.
            Lead[i / 8] |= quint64(unit) << (8 * (7 - i % 8));
        }
        // Texts shorter than sixteen, and the empty text, also get a lead; their padding zeros
        // decide the order against longer texts.
        HasLead = true;
    }

    int Compare(const TSortKey& pOther) const
    {
        // Different storage classes order by class alone, as SQLite orders mixed columns.
        if (Class != pOther.Class)
            return Class < pOther.Class ? -1 : 1;
        switch (Class)
        {
        case 1:
            // A real on either side makes both doubles; two integers compare exactly as qint64.
            if (IsReal || pOther.IsReal)
            {
                const double left = IsReal ? Real : double(Integer);
                const double right = pOther.IsReal ? pOther.Real : double(pOther.Integer);
                return left < right ? -1 : right < left ? 1 : 0;
            }
            return Integer < pOther.Integer ? -1 : pOther.Integer < Integer ? 1 : 0;
        case 2:
            // Arrays compare word by word, so differing leads decide at once; equal leads (same
            // first sixteen folded characters) fall through.
            if (HasLead && pOther.HasLead && Lead != pOther.Lead)
                return Lead < pOther.Lead ? -1 : 1;
            // Equal texts (a list repeats its dates) are told apart from the rest cheaply.
            if (Text == pOther.Text)
                return 0;
            // The order of texts that the leads cannot tell apart is whatever the connection's
            // text comparison gives.
            return TDatabaseConnection::CompareText(Text, pOther.Text);
        case 3:
            return Bytes.compare(pOther.Bytes);
        default:
            return 0;
        }
    }
};

QString QuotedName(const QString& pName)
{
    // Doubles embedded quotes and wraps the name in quotes. Example: a"b becomes "a""b".
    return u'"' + QString(pName).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Decides only whether ValuesEqual compares two values as numbers; unlike StorageClass it also
// counts Float.
bool IsNumericType(int pTypeId)
{
    switch (pTypeId)
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}
} // namespace

TRecordSet::TRecordSet() = default;

// A set bound to a database is not kept in memory: Open and Requery read it from the statement.
TRecordSet::TRecordSet(const QSqlDatabase& pDatabase) : fInMemory(false), fDatabase(pDatabase) {}

TRecordSet::~TRecordSet() = default;

void TRecordSet::SetDatabase(const QSqlDatabase& pDatabase)
{
    // The database cannot change under open rows or under rows the set keeps in memory.
    if (Active() || IsInMemory())
        throw EInvalidOpException(
            QStringLiteral("TRecordSet.SetDatabase: the set is open or kept in memory"));
    fDatabase = pDatabase;
}

void TRecordSet::SetCommandText(const QString& pStatement,
                                std::initializer_list<TBinding> pBindings)
{
    SetCommandText(pStatement, QList<TBinding>(pBindings));
}

void TRecordSet::SetCommandText(const QString& pStatement, const QList<TBinding>& pBindings)
{
    // Takes effect at the next Open, Requery or Load; an open set keeps its rows.
    fStatement = pStatement;
    fBindings = pBindings;
}

void TRecordSet::SetUpdateTable(const QString& pTable, const QString& pKeyField)
{
    // The table and key that WriteBack, ReadBack and Delete address; a non-empty table also
    // selects keyed reading by table in LoadKeys.
    fUpdateTable = pTable;
    fKeyField = pKeyField;
}

void TRecordSet::AddFieldDef(const QString& pName, QMetaType::Type pType, bool pReadOnly)
{
    // Only a closed set takes new fields, as the rows and the visible list would otherwise
    // disagree with them.
    if (Active())
        throw EInvalidOpException(QStringLiteral("TRecordSet.AddFieldDef: the set is open"));
    fFields.append(TFieldDef{pName, pType, pReadOnly});
    // Names and indexes change, so the lookup tables are rebuilt before any row grows.
    RebuildFieldIndexes();
    // Each held row gets one more cell, so kept rows follow the longer field list.
    for (TRow& row : fRows)
        row.emplace_back();
}

void TRecordSet::SetFieldDefs(const QList<TFieldDef>& pDefs)
{
    if (Active())
        throw EInvalidOpException(QStringLiteral("TRecordSet.SetFieldDefs: the set is open"));
    fFields = pDefs;
    RebuildFieldIndexes();
    // Held rows no longer match the new fields, so all are dropped.
    fRows.clear();
}

void TRecordSet::SetForwardOnly(bool pForwardOnly)
{
    // The reading mode is chosen at Open, so it cannot change while rows are held.
    if (Active() || IsInMemory())
        throw EInvalidOpException(
            QStringLiteral("TRecordSet.SetForwardOnly: the set is open or kept in memory"));
    fForwardOnly = pForwardOnly;
}

void TRecordSet::SetRowsOnDemand(bool pOnDemand)
{
    if (Active() || IsInMemory())
        throw EInvalidOpException(
            QStringLiteral("TRecordSet.SetRowsOnDemand: the set is open or kept in memory"));
    fOnDemand = pOnDemand;
    // Switching rows on demand off also forgets the by-statement settings, so a later
    // SetRowsOnDemand(true) reads keys by table.
    if (!pOnDemand && fFromStatement)
    {
        fFromStatement = false;
        fHeldNames.clear();
        fNarrowed = nullptr;
    }
}

void TRecordSet::SetRowsOnDemandByKey(const QString& pKeyField, const QStringList& pHeldFields,
                                      TNarrowing pNarrowed)
{
    // Keyed reading by statement needs a key field and no update table; LoadKeys declines a set
    // whose update table does not match its mode.
    if (Active() || IsInMemory() || !fUpdateTable.isEmpty() || pKeyField.isEmpty())
        throw EInvalidOpException(QStringLiteral("TRecordSet.SetRowsOnDemandByKey: the set is "
                                                 "open, kept in memory or has an update table"));
    fOnDemand = true;
    fFromStatement = true;
    fKeyField = pKeyField;
    fHeldNames = pHeldFields;
    // The narrowing function, when given, turns a list of field names into a statement giving just
    // those columns, used in place of the whole statement.
    fNarrowed = std::move(pNarrowed);
}

void TRecordSet::RebuildFieldIndexes()
{
    // Cached entries hold indexes of the old fields, so each one is dropped.
    fNameCache.fill(TNameCacheEntry{});
    fFieldIndexes.clear();
    // Walking backwards makes the first of two equal names win, since a later insert replaces the
    // earlier entry.
    for (int i = int(fFields.size()) - 1; i >= 0; --i)
        fFieldIndexes.insert(fFields[i].Name, i);
}

void TRecordSet::Open()
{
    // Opening an open set changes nothing and fires no events.
    if (Active())
        return;
    Fire(BeforeOpen);
    // A set that reads its rows on demand runs its own statements: running the whole statement
    // first would, for an ordered one, sort every row for nothing.
    if (!IsInMemory() && !(fOnDemand && !fForwardOnly && LoadKeys()))
    {
        // Reached for a database set that does not read keys, or whose LoadKeys declined: the
        // statement runs once here, and either becomes the walk or is loaded whole.
        std::unique_ptr<TQuorSqlQuery> query = RunStatement();
        // Only a forward-only set walks the statement; others read it whole.
        sqlite3_stmt* statement = fForwardOnly ? query->SqliteStatement() : nullptr;
        QList<TFieldDef> fields = FieldDefsOf(*query);
        // The walk reads columns by field index, so the statement must give exactly the fields the
        // driver reports.
        if (statement && sqlite3_column_count(statement) == int(fields.size()))
        {
            fFields = std::move(fields);
            RebuildFieldIndexes();
            fRows.clear();
            // A walked set holds no rows, so the previous rows and their pool go.
            fRowMemory.reset();
            fDateTimes.clear();
            fCursor = std::move(query);
            fCursorStatement = statement;
            // -1 means the rows have not been counted; RecordCount counts them on first request.
            fCursorCount = -1;
            // The driver has stepped onto the first row (or to the end) when it ran the statement.
            fCursorSteps = 1;
        }
        else
        {
            // The statement has run already: for an ordered or grouped one that is the whole
            // work, which running it again would repeat.
            Load(std::move(query));
        }
    }
    // The state is set before Restart and Rebuild, as the filter they call may read values, which
    // needs browse state.
    fState = dsBrowse;
    if (Streaming())
        Restart();
    else
    {
        // A keyed set asks the filter once per row here and keeps the answers in fAccepted, which
        // Rebuild reads.
        if (fKeyed && fFilter)
            RefilterAll();
        Rebuild(0);
    }
    // Listeners reset before AfterOpen, so handlers of the event see the grids already showing the
    // rows.
    Notify(ckReset, -1);
    Fire(AfterOpen);
    // AfterScroll announces a current row, so it fires only when there is one.
    if (!IsEmpty())
        Fire(AfterScroll);
}

std::unique_ptr<TQuorSqlQuery> TRecordSet::RunStatement() const
{
    return RunQuery(fDatabase, fStatement, fBindings);
}

QList<TRecordSet::TFieldDef> TRecordSet::FieldDefsOf(const TQuorSqlQuery& pQuery)
{
    const QSqlRecord record = pQuery.Record();
    QList<TFieldDef> fields;
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
    {
        const QSqlField field = record.field(i);
        // A field the driver marks as auto value or read-only is read-only here, and SetValue
        // refuses it.
        fields.append(TFieldDef{field.name(), QMetaType::Type(field.metaType().id()),
                                field.isAutoValue() || field.isReadOnly()});
    }
    return fields;
}

void TRecordSet::Load(std::unique_ptr<TQuorSqlQuery> pRunning)
{
    // Takes the query Open already ran, or runs the statement itself (Requery).
    const std::unique_ptr<TQuorSqlQuery> running = pRunning ? std::move(pRunning) : RunStatement();
    TQuorSqlQuery& query = *running;
    QList<TFieldDef> fields = FieldDefsOf(query);
    // The rows take their cells from this pool, which the set owns beside them.
    auto memory = std::make_unique<std::pmr::unsynchronized_pool_resource>(
        std::pmr::pool_options{cRowsPerChunk, cLargestPooledRow});
    std::vector<TRow> rows;
    const int count = int(fields.size());
    // Gives the new row and the row before it; the pointer to the previous row is taken after
    // emplace_back, which may move every row.
    const auto newRow = [&](int pUsed) -> std::pair<TRow*, const TRow*> {
        TRow& row = rows.emplace_back(TRow::allocator_type(memory.get()));
        row.reserve(pUsed);
        return {&row, rows.size() > 1 ? &rows[rows.size() - 2] : nullptr};
    };
    if (sqlite3_stmt* statement = query.SqliteStatement();
        statement && sqlite3_column_count(statement) == count)
    {
        // The driver has stepped onto the first row when it ran the statement; the rows are read
        // from the statement itself, without the driver's cached copy of every row and without
        // converting every text to UTF-16 and back.
        int status = sqlite3_stmt_busy(statement) ? SQLITE_ROW : SQLITE_DONE;
        // The driver has stepped onto the first row when it ran the statement; a statement that is
        // not busy has no rows.
        while (status == SQLITE_ROW)
        {
            int used = count;
            // Trailing nulls are left out; example: 14 columns of which the last 10 are null give
            // a row of 4 cells.
            while (used > 0 && sqlite3_column_type(statement, used - 1) == SQLITE_NULL)
                --used;
            const auto [row, previous] = newRow(used);
            for (int i = 0; i < used; ++i)
                row->push_back(
                    SqliteValue(statement, i,
                                previous && i < int(previous->size()) ? &(*previous)[i] : nullptr));
            status = sqlite3_step(statement);
        }
        // Any end other than SQLITE_DONE is an error reported with the connection's message.
        if (status != SQLITE_DONE)
            throw EDatabaseError(QStringLiteral("TRecordSet.Open"), fStatement,
                                 QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
    }
    else
    {
        // Without the statement itself the rows come through the driver, trimmed and shared the
        // same way.
        while (query.Next())
        {
            int used = count;
            while (used > 0 && query.Value(used - 1).isNull())
                --used;
            const auto [row, previous] = newRow(used);
            for (int i = 0; i < used; ++i)
            {
                QVariant value = query.Value(i);
                if (previous && IsSameText(value, Cell(*previous, i)))
                    row->push_back(Cell(*previous, i));
                else
                    row->push_back(std::move(value));
            }
        }
    }
    // Ends the statement before the set takes the rows, so it holds nothing open on the database.
    query.Finish();
    fFields = std::move(fields);
    RebuildFieldIndexes();
    // The old rows are destroyed here while their pool still lives; the pool is replaced only on
    // the next line.
    fRows = std::move(rows);
    fRowMemory = std::move(memory);
    // Cached texts and dates may belong to the old rows, so the cache starts again.
    fDateTimes.clear();
}

bool TRecordSet::LoadKeys()
{
    // The set stays unkeyed on any early return, so Open and Requery fall back to reading the
    // whole statement.
    fKeyed = false;
    if (fKeyField.isEmpty() || (fUpdateTable.isEmpty() != fFromStatement))
        return false;
    // The driver has stepped onto the first row when it ran the statement.
    const auto readAll = [this](sqlite3_stmt* pStatement, const auto& pRead) {
        // Walks from the row the statement stands on; pRead returning false stops the walk and
        // makes readAll return false.
        int status = sqlite3_stmt_busy(pStatement) ? SQLITE_ROW : SQLITE_DONE;
        while (status == SQLITE_ROW)
        {
            if (!pRead())
                return false;
            status = sqlite3_step(pStatement);
        }
        if (status != SQLITE_DONE)
            throw EDatabaseError(QStringLiteral("TRecordSet.Open"), fStatement,
                                 QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(pStatement))));
        return true;
    };

    // The keys of all rows, with the held values, come from the statement reduced to them, so the
    // database orders only the keys and what it orders them by. A statement without such a
    // column is read whole.
    const QString inner = u'(' + fStatement + u')';
    // Key first, then the held fields, each quoted.
    QStringList keyColumns{QuotedName(fKeyField)};
    for (const QString& name : std::as_const(fHeldNames))
        keyColumns << QuotedName(name);
    const int heldCount = int(keyColumns.size()) - 1;
    // The narrowed statement, given the names, replaces the whole statement as the source of the
    // keys.
    const QString keySource =
        fNarrowed ? u'(' + fNarrowed(QStringList{fKeyField} + fHeldNames) + u')' : inner;
    std::unique_ptr<TQuorSqlQuery> running;
    try
    {
        // Example: key "id" and held "name" read SELECT "id","name" FROM (statement).
        running = RunQuery(
            fDatabase, QStringLiteral("SELECT %1 FROM %2").arg(keyColumns.join(u','), keySource),
            fBindings);
    }
    catch (const EDatabaseError&)
    {
        // Held columns are required to exist, so a failure is passed on; a key alone that cannot
        // be selected only makes the set read everything.
        if (heldCount > 0)
            throw;
        return false;
    }
    sqlite3_stmt* statement = running->SqliteStatement();
    std::vector<qint64> keys;
    std::vector<QVariant> held;
    if (!statement || !readAll(statement, [&] {
            // Keyed reading needs integer keys; a text or null key makes the whole load decline.
            if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER)
                return false;
            keys.push_back(sqlite3_column_int64(statement, 0));
            // Equal texts of neighbouring rows share one copy, as whole rows do.
            const bool firstRow = held.empty();
            // The previous row's held values start heldCount back. Example: heldCount 2 and 6
            // values held (3 rows) gives 4, so values 4 and 5 are those above.
            const size_t above = held.size() - (firstRow ? 0 : size_t(heldCount));
            for (int i = 0; i < heldCount; ++i)
            {
                QVariant value =
                    SqliteValue(statement, i + 1, firstRow ? nullptr : &held[above + size_t(i)]);
                held.push_back(std::move(value));
            }
            return true;
        }))
        return false;
    // The key statement ends before the next statement runs.
    running->Finish();

    // The fields and the first row come from the statement narrowed to the first key, which the
    // database finds by the key. Narrowed to the whole first window, the statement would walk its
    // own index over every row it gives (the database expects few), reading each row's page.
    QList<TBinding> bindings = fBindings;
    QString place;
    // Without keys the list stays empty, so IN () gives no row but still reports the fields.
    if (!keys.empty())
    {
        place = QStringLiteral(":rowsOnDemandKey0");
        bindings.append({QStringLiteral("rowsOnDemandKey0"), keys.front()});
    }
    // Selecting from the whole statement keeps its field names and order for the set.
    running = RunQuery(fDatabase,
                       QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
                           .arg(inner, QuotedName(fKeyField), place),
                       bindings);
    QList<TFieldDef> fields = FieldDefsOf(*running);
    statement = running->SqliteStatement();
    int keyColumn = -1;
    // The first field whose name matches the key, ignoring case, is the key column.
    for (int i = 0; i < fields.size() && keyColumn < 0; ++i)
        if (fields[i].Name.compare(fKeyField, Qt::CaseInsensitive) == 0)
            keyColumn = i;
    // Without a walkable statement, a key column or matching column count the set cannot fetch
    // rows by key, so it reads them whole instead.
    if (!statement || keyColumn < 0 || sqlite3_column_count(statement) != int(fields.size()))
        return false;
    fFields = std::move(fields);
    RebuildFieldIndexes();
    fRows.clear();
    fRowMemory.reset();
    fDateTimes.clear();
    // Rows kept, the prepared fetch and the filter's answers all belong to the old keys.
    fKept.clear();
    fFetch.reset();
    fAccepted.clear();
    fKeys = std::move(keys);
    fHeld = std::move(held);
    // Per field: -1 for not held, cHeldKey for the key, otherwise its column in each row's block
    // of fHeld.
    fHeldColumnOf.assign(fFields.size(), -1);
    fHeldColumnOf[keyColumn] = cHeldKey;
    for (int i = 0; i < heldCount; ++i)
        if (const int field = FieldIndex(fHeldNames[i]); field >= 0)
            fHeldColumnOf[field] = i;
    const int count = int(fFields.size());
    // The first key's full row, kept under its key; pRead never stops the walk.
    readAll(statement, [&] {
        TRow& row = fKept[sqlite3_column_int64(statement, keyColumn)];
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.push_back(SqliteValue(statement, i, nullptr));
        return true;
    });
    // The first-row statement is released before the window's rows are fetched.
    running.reset();
    // From here RowAt finds rows in fKept by key. For 300 keys the fetch below reads keys 1 to
    // 127, so the first window of 128 is kept.
    fKeyed = true;
    // The rest of the first window, as every later window is read.
    if (fKeys.size() > 1)
        FetchRows(std::vector<qint64>(fKeys.begin() + 1,
                                      fKeys.begin() + std::min(fKeys.size(), size_t(cWindowRows))));
    return true;
}

void TRecordSet::FetchRows(const std::vector<qint64>& pKeys) const
{
    // A set keyed by statement fetches through the statement itself; one keyed by table through a
    // prepared table query.
    if (fFromStatement)
    {
        FetchRowsFromStatement(pKeys);
        return;
    }
    // The table query is prepared once, with 128 places, and reused for every window until Close
    // or LoadKeys drops it.
    if (!fFetch)
    {
        QStringList places;
        for (int i = 0; i < cWindowRows; ++i)
            places << QStringLiteral("?");
        auto fetch = std::make_unique<TQuorSqlQuery>(fDatabase);
        fetch->Prepare(
            QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
                .arg(QuotedName(fUpdateTable), QuotedName(fKeyField), places.join(u',')));
        sqlite3_stmt* statement = fetch->SqliteStatement();
        if (!statement)
            throw EInvalidOpException(QStringLiteral("TRecordSet: rows on demand need SQLite"));
        fFetchFields.clear();
        fFetchKeyColumn = -1;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
        {
            const QString name = QString::fromUtf8(sqlite3_column_name(statement, i));
            // Maps each table column to its field, -1 for a column the set does not have.
            fFetchFields.push_back(FieldIndex(name));
            if (name.compare(fKeyField, Qt::CaseInsensitive) == 0)
                fFetchKeyColumn = i;
        }
        if (fFetchKeyColumn < 0)
            throw EInvalidOpException(QStringLiteral("TRecordSet: the table %1 has no column %2")
                                          .arg(fUpdateTable, fKeyField));
        fFetch = std::move(fetch);
    }
    sqlite3_stmt* statement = fFetch->SqliteStatement();
    // Kept rows are bounded by emptying them all. Example: 2000 kept plus 128 asked is over 2048,
    // so all go first, and the asked keys are then present.
    if (fKept.size() + pKeys.size() > size_t(cKeptRows))
        fKept.clear();
    // Keys are fetched in chunks of 128, as the statement has that many places.
    for (size_t first = 0; first < pKeys.size(); first += cWindowRows)
    {
        const size_t count = std::min(pKeys.size() - first, size_t(cWindowRows));
        // Places beyond the keys repeat the last one; the table gives each row once.
        for (int i = 0; i < cWindowRows; ++i)
            fFetch->BindDirect(i, pKeys[first + std::min(size_t(i), count - 1)]);
        int status;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW)
        {
            TRow& row = fKept[sqlite3_column_int64(statement, fFetchKeyColumn)];
            // Fetched rows have every field, nulls included, and fields the table lacks stay null.
            row.assign(fFields.size(), NullCell());
            for (int i = 0; i < int(fFetchFields.size()); ++i)
                if (fFetchFields[i] >= 0)
                    row[fFetchFields[i]] = SqliteValue(statement, i, nullptr);
        }
        // The message is taken before the reset so the step's own message is the one reported.
        const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
        // Resetting lets the prepared statement be bound and stepped again for the next chunk or
        // call.
        sqlite3_reset(statement);
        if (status != SQLITE_DONE)
            throw EDatabaseError(QStringLiteral("TRecordSet.RowValue"), fFetch->Statement(),
                                 message);
        // A row no longer in the table reads as empty until the set is read again.
        for (size_t i = first; i < first + count; ++i)
            fKept.try_emplace(pKeys[i]);
    }
}

const TRecordSet::TRow& TRecordSet::RowAt(int pIndex, int pVisible) const
{
    // Unkeyed sets hold every row; pIndex is a row index, not a visible position.
    if (!fKeyed)
        return fRows[pIndex];
    const qint64 key = fKeys[pIndex];
    auto kept = fKept.find(key);
    if (kept != fKept.end())
        return kept->second;
    std::vector<qint64> keys{key};
    // Given a visible position, the window starts a quarter above it, among visible rows not yet
    // kept. Example: position 500 fetches positions 468 to 595.
    if (pVisible >= 0)
    {
        const int first = std::max(0, pVisible - cWindowRows / 4);
        const int end = std::min(int(fVisible.size()), first + cWindowRows);
        for (int i = first; i < end; ++i)
            if (fVisible[i] != pIndex && !fKept.contains(fKeys[fVisible[i]]))
                keys.push_back(fKeys[fVisible[i]]);
    }
    else
    {
        // Without one, the rows following pIndex in key order, up to 127 of them.
        const int end = std::min(int(fKeys.size()), pIndex + cWindowRows);
        for (int i = pIndex + 1; i < end; ++i)
            if (!fKept.contains(fKeys[i]))
                keys.push_back(fKeys[i]);
    }
    FetchRows(keys);
    // FetchRows has made sure the key is kept, if only as an empty row.
    return fKept.at(key);
}

void TRecordSet::FetchRowsFromStatement(const std::vector<qint64>& pKeys) const
{
    // The same bound as FetchRows: all kept rows go once a batch would pass 2048.
    if (fKept.size() + pKeys.size() > size_t(cKeptRows))
        fKept.clear();
    const int keyField = FieldIndex(fKeyField);
    for (size_t first = 0; first < pKeys.size(); first += cWindowRows)
    {
        const size_t count = std::min(pKeys.size() - first, size_t(cWindowRows));
        // The statement's own places are named; the keys get names of their own beside them.
        QStringList places;
        QList<TBinding> bindings = fBindings;
        for (size_t i = 0; i < count; ++i)
        {
            // Names like rowsOnDemandKey0 stand beside the statement's own named places in one
            // binding list.
            const QString name = QStringLiteral("rowsOnDemandKey%1").arg(i);
            places << u':' + name;
            bindings.append({name, pKeys[first + i]});
        }
        const std::unique_ptr<TQuorSqlQuery> running =
            RunQuery(fDatabase,
                     QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)")
                         .arg(fStatement, QuotedName(fFields[keyField].Name), places.join(u',')),
                     bindings);
        sqlite3_stmt* statement = running->SqliteStatement();
        // Rows are stored by field index, so the columns must match the fields.
        if (!statement || sqlite3_column_count(statement) != int(fFields.size()))
            throw EInvalidOpException(QStringLiteral("TRecordSet: rows on demand need SQLite"));
        // The driver has stepped onto the first row when it ran the statement.
        int status = sqlite3_stmt_busy(statement) ? SQLITE_ROW : SQLITE_DONE;
        while (status == SQLITE_ROW)
        {
            TRow& row = fKept[sqlite3_column_int64(statement, keyField)];
            // A row already kept is replaced whole, at full width.
            row.clear();
            row.reserve(fFields.size());
            for (int i = 0; i < int(fFields.size()); ++i)
                row.push_back(SqliteValue(statement, i, nullptr));
            status = sqlite3_step(statement);
        }
        if (status != SQLITE_DONE)
            throw EDatabaseError(QStringLiteral("TRecordSet.RowValue"), fStatement,
                                 QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
        // A row the statement no longer gives reads as empty until the set is read again.
        for (size_t i = first; i < first + count; ++i)
            fKept.try_emplace(pKeys[i]);
    }
}

bool TRecordSet::HeldValue(int pIndex, int pField, QVariant& pValue) const
{
    // Only sets keyed by statement hold values; other sets and fields outside the map answer false
    // and leave pValue alone.
    if (!fFromStatement || !fKeyed || pField < 0 || pField >= int(fHeldColumnOf.size()))
        return false;
    const int column = fHeldColumnOf[pField];
    if (column >= 0)
        pValue = fHeld[size_t(pIndex) * fHeldNames.size() + size_t(column)];
    else if (column == cHeldKey)
        pValue = fKeys[pIndex];
    // True when the field is held or the key, which Value and RowValue read without fetching the
    // row.
    return column >= 0 || column == cHeldKey;
}

std::vector<QVariant> TRecordSet::KeyedColumn(int pField) const
{
    // One value per key, in the order of fKeys, for SortRows.
    std::vector<QVariant> values(fKeys.size());
    QVariant held;
    // A held field or the key needs no statement; row 0 tells whether the field is held at all.
    if (!fKeys.empty() && HeldValue(0, pField, held))
    {
        for (int i = 0; i < int(fKeys.size()); ++i)
            HeldValue(i, pField, values[i]);
        return values;
    }
    // Maps each key to its row index, so each row from the database finds its place.
    std::unordered_map<qint64, int> indexOf;
    indexOf.reserve(fKeys.size());
    for (int i = 0; i < int(fKeys.size()); ++i)
        indexOf.emplace(fKeys[i], i);
    // Only the key and the sorted field are selected, from the narrowed statement when there is
    // one.
    const std::unique_ptr<TQuorSqlQuery> running =
        RunQuery(fDatabase,
                 QStringLiteral("SELECT %1, %2 FROM (%3)")
                     .arg(QuotedName(fKeyField), QuotedName(fFields[pField].Name),
                          fNarrowed ? fNarrowed({fKeyField, fFields[pField].Name}) : fStatement),
                 fBindings);
    sqlite3_stmt* statement = running->SqliteStatement();
    if (!statement)
        throw EInvalidOpException(QStringLiteral("TRecordSet: rows on demand need SQLite"));
    int status = sqlite3_stmt_busy(statement) ? SQLITE_ROW : SQLITE_DONE;
    // The last value stored; equal texts of consecutive results share one copy.
    const QVariant* above = nullptr;
    while (status == SQLITE_ROW)
    {
        const auto found = indexOf.find(sqlite3_column_int64(statement, 0));
        // Rows of keys the set does not hold are skipped; held keys without a row keep an empty
        // QVariant, which sorts as null.
        if (found != indexOf.end())
        {
            values[found->second] = SqliteValue(statement, 1, above);
            above = &values[found->second];
        }
        status = sqlite3_step(statement);
    }
    if (status != SQLITE_DONE)
        throw EDatabaseError(QStringLiteral("TRecordSet.SortRows"), fStatement,
                             QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
    return values;
}

void TRecordSet::RefilterAll()
{
    // One answer per key, all rejected until asked.
    fAccepted.assign(fKeys.size(), 0);
    if (!fFromStatement)
    {
        // A set keyed by table reads each row through RowAt, which fetches windows as the walk
        // goes.
        for (int i = 0; i < int(fKeys.size()); ++i)
            fAccepted[i] = Accepts(RowAt(i)) ? 1 : 0;
        return;
    }
    // The filter reads the held values of each row; any other field reads the row.
    const auto reset = qScopeGuard([this] { fFilterIndex = -1; });
    for (int i = 0; i < int(fKeys.size()); ++i)
    {
        fFilterIndex = i;
        fAccepted[i] = fFilter(*this) ? 1 : 0;
    }
}

int TRecordSet::VisiblePosition(int pIndex) const
{
    // fVisible is ascending, so a binary search finds a row index's visible position, or -1 when
    // the filter hides it.
    const auto found = std::lower_bound(fVisible.begin(), fVisible.end(), pIndex);
    return found != fVisible.end() && *found == pIndex ? int(found - fVisible.begin()) : -1;
}

void TRecordSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    fState = dsInactive;
    // A pending edit or insert is dropped, not posted.
    fBuffer.clear();
    fModified.clear();
    fCursorStatement = nullptr;
    fCursor.reset();
    fCursorHasRows = false;
    fCursorCount = -1;
    // Rows kept in memory outlive Close, so reopening shows them again.
    if (!IsInMemory())
    {
        fRows.clear();
        fRowMemory.reset();
    }
    fKeyed = false;
    fKeys.clear();
    fAccepted.clear();
    fHeld.clear();
    fKept.clear();
    fFetch.reset();
    fDateTimes.clear();
    fVisible.clear();
    fCurrent = -1;
    fBof = fEof = true;
    Notify(ckReset, -1);
    Fire(AfterClose);
}

void TRecordSet::Requery()
{
    // A pending edit is posted (or dropped if unchanged) before the rows are read again.
    CheckBrowse();
    if (Streaming())
    {
        // A walked set is run again from its start and recounted on request.
        fCursorCount = -1;
        Restart(true);
        Notify(ckReset, -1);
        if (fCursorHasRows)
            Fire(AfterScroll);
        return;
    }
    // The current row's key and position, to find the same row again afterwards.
    const int keyIndex = fKeyField.isEmpty() ? -1 : FieldIndex(fKeyField);
    const TRow* current = CurrentRow();
    const QVariant key = current && keyIndex >= 0 ? Cell(*current, keyIndex) : QVariant();
    const int recNo = RecNo();

    if (fKeyed)
    {
        // LoadKeys can decline now, for example when a key is no longer an integer; the set is
        // then read whole and is no longer keyed.
        if (!LoadKeys())
            Load();
        if (fKeyed && fFilter)
            RefilterAll();
    }
    else if (!IsInMemory())
        Load();
    Rebuild(0);
    if (fKeyed && !key.isNull())
    {
        // The key is found among the keys without reading rows, then must still be visible.
        const auto found = std::find(fKeys.begin(), fKeys.end(), key.toLongLong());
        const int visible = found == fKeys.end() ? -1 : VisiblePosition(int(found - fKeys.begin()));
        if (visible >= 0)
        {
            SetCurrent(visible, false);
            Notify(ckReset, -1);
            Fire(AfterScroll);
            return;
        }
    }
    else if (!key.isNull())
    {
        for (int i = 0; i < int(fVisible.size()); ++i)
        {
            // Unkeyed sets compare the key cells of visible rows in turn.
            if (Cell(fRows[fVisible[i]], keyIndex) == key)
            {
                SetCurrent(i, false);
                Notify(ckReset, -1);
                Fire(AfterScroll);
                return;
            }
        }
    }
    // An empty result has no current row, so readers of the row see that instead of failing.
    SetCurrent(fVisible.empty() ? -1 : std::clamp(recNo, 0, RecordCount() - 1), false);
    Notify(ckReset, -1);
    if (!fVisible.empty())
        Fire(AfterScroll);
}

void TRecordSet::Rebuild(int pPreferredRow)
{
    fVisible.clear();
    // Rows are pushed in ascending index order, which VisiblePosition's binary search relies on.
    fVisible.reserve(RowTotal());
    if (fKeyed)
    {
        // The filter's answers are kept per row; reading every row again is far too slow here.
        for (int i = 0; i < int(fKeys.size()); ++i)
            if (!fFilter || fAccepted[i])
                fVisible.push_back(i);
    }
    else
        for (int i = 0; i < int(fRows.size()); ++i)
            if (!fFilter || Accepts(fRows[i]))
                fVisible.push_back(i);
    // Example: preferred row 7 with 5 visible rows gives 4; no visible rows give -1.
    fCurrent = fVisible.empty() ? -1 : std::clamp(pPreferredRow, 0, int(fVisible.size()) - 1);
    fBof = true;
    fEof = fVisible.empty();
}

void TRecordSet::Restart(bool pAgain)
{
    // A statement that has made one step has passed no row: it stands on its first one or has
    // none. Running it again would only repeat that, and a long list's statement does much of its
    // work before its first row.
    if (pAgain || fCursorSteps != 1)
    {
        sqlite3_reset(fCursorStatement);
        fCursorSteps = 0;
        fCursorHasRows = StepToAccepted();
    }
    else
        fCursorHasRows = sqlite3_stmt_busy(fCursorStatement) &&
                         ((!fFilter || fFilter(*this)) || StepToAccepted());
    fCurrent = fCursorHasRows ? 0 : -1;
    fBof = true;
    fEof = !fCursorHasRows;
}

void TRecordSet::SkipToEnd()
{
    CheckBrowse();
    if (!Streaming())
        throw EInvalidOpException(QStringLiteral("TRecordSet.SkipToEnd: the set is not walked"));
    // The statement ends early, so the walk holds no row and Next reports the end.
    sqlite3_reset(fCursorStatement);
    fCursorSteps = 0;
    fEof = true;
}

bool TRecordSet::StepToAccepted() const
{
    for (;;)
    {
        const int status = sqlite3_step(fCursorStatement);
        // Counts steps so Restart can tell a statement standing on its first row.
        ++fCursorSteps;
        if (status == SQLITE_DONE)
            return false;
        if (status != SQLITE_ROW)
            throw EDatabaseError(
                QStringLiteral("TRecordSet.Next"), fStatement,
                QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fCursorStatement))));
        // The filter reads the statement's row through the usual accessors.
        if (!fFilter || fFilter(*this))
            return true;
    }
}

int TRecordSet::RecordCount() const
{
    // A set that holds rows counts its visible ones.
    if (!Streaming())
        return int(fVisible.size());
    if (fCursorCount < 0)
    {
        // A run of its own, so the walk keeps its place.
        const std::unique_ptr<TQuorSqlQuery> query = RunStatement();
        // A second run of the statement counts the accepted rows, so the walk keeps its place.
        sqlite3_stmt* const counting = query->SqliteStatement();
        if (!counting)
            throw EInvalidOpException(QStringLiteral("TRecordSet.RecordCount: no statement"));
        // Running the statement stepped onto its first row; resetting makes the counting's first
        // step give that row.
        sqlite3_reset(counting);
        sqlite3_stmt* const walking = fCursorStatement;
        const int walkingSteps = fCursorSteps;
        // StepToAccepted and the filter read fCursorStatement, so the counting statement takes its
        // place and the walk's statement and steps come back afterwards, also when counting
        // throws.
        fCursorStatement = counting;
        int count = 0;
        try
        {
            while (StepToAccepted())
                ++count;
        }
        catch (...)
        {
            fCursorStatement = walking;
            fCursorSteps = walkingSteps;
            throw;
        }
        fCursorStatement = walking;
        fCursorSteps = walkingSteps;
        // Kept until Requery, SetFilter or RestartWith set it back to -1.
        fCursorCount = count;
    }
    return fCursorCount;
}

bool TRecordSet::IsEmpty() const
{
    // A walked set knows only whether it stands on a row, not how many follow.
    return Streaming() ? !fCursorHasRows : fVisible.empty();
}

void TRecordSet::CheckNotStreaming(const char* pOperation) const
{
    // Walked sets can only go forward, so moving back, jumping and editing are refused.
    if (Streaming())
        throw EInvalidOpException(QStringLiteral("TRecordSet.%1: the set is forward-only")
                                      .arg(QLatin1String(pOperation)));
}

bool TRecordSet::Accepts(const TRow& pRow)
{
    // The filter reads the row through the usual accessors, so it is shown the row as current.
    fFilterRow = &pRow;
    try
    {
        const bool accepted = fFilter(*this);
        fFilterRow = nullptr;
        return accepted;
    }
    catch (...)
    {
        fFilterRow = nullptr;
        throw;
    }
}

int TRecordSet::RecNo() const
{
    // An inserted row has no place yet, and a closed set none at all; during an edit the edited
    // row's position is given.
    if (fState == dsInsert || fState == dsInactive)
        return -1;
    return fCurrent;
}

void TRecordSet::SetCurrent(int pVisibleIndex, bool pEvents)
{
    // BeforeScroll fires before the move, so handlers still see the old row; listeners hear of the
    // move before AfterScroll.
    if (pEvents)
        Fire(BeforeScroll);
    fCurrent = pVisibleIndex;
    if (pEvents)
    {
        Notify(ckScrolled, fCurrent);
        Fire(AfterScroll);
    }
}

void TRecordSet::First()
{
    CheckBrowse();
    if (Streaming())
    {
        // Standing on the first row already: nothing was read past it.
        if (fCurrent > 0 || (fCursorHasRows && !sqlite3_stmt_busy(fCursorStatement)))
        {
            Fire(BeforeScroll);
            Restart();
            Notify(ckScrolled, fCurrent);
            Fire(AfterScroll);
        }
        fBof = true;
        fEof = !fCursorHasRows;
        return;
    }
    if (!fVisible.empty() && fCurrent != 0)
        SetCurrent(0);
    fBof = true;
    fEof = fVisible.empty();
}

void TRecordSet::Last()
{
    CheckBrowse();
    CheckNotStreaming("Last");
    // The last visible position; an empty set has none and moves nowhere.
    const int last = RecordCount() - 1;
    if (last >= 0 && fCurrent != last)
        SetCurrent(last);
    fEof = true;
    fBof = fVisible.empty();
}

void TRecordSet::Next()
{
    CheckBrowse();
    if (Streaming())
    {
        // A walk at its end stays there; otherwise the next accepted row becomes the current one.
        if (!fEof && StepToAccepted())
        {
            SetCurrent(fCurrent + 1);
            fBof = fEof = false;
        }
        else
            fEof = true;
        return;
    }
    // At the last row the position stays and only fEof is set.
    if (fCurrent + 1 < RecordCount())
    {
        SetCurrent(fCurrent + 1);
        fBof = fEof = false;
    }
    else
        fEof = true;
}

void TRecordSet::Prior()
{
    CheckBrowse();
    CheckNotStreaming("Prior");
    // At the first row the position stays and only fBof is set.
    if (fCurrent > 0)
    {
        SetCurrent(fCurrent - 1);
        fBof = fEof = false;
    }
    else
        fBof = true;
}

void TRecordSet::MoveTo(int pRecNo)
{
    CheckBrowse();
    CheckNotStreaming("MoveTo");
    // Unlike Next and Prior, a position out of range is an error.
    if (pRecNo < 0 || pRecNo >= RecordCount())
        throw EArgumentOutOfRangeException(
            QStringLiteral("TRecordSet.MoveTo: row %1 of %2").arg(pRecNo).arg(RecordCount()));
    if (pRecNo != fCurrent)
        SetCurrent(pRecNo);
    fBof = fEof = false;
}

bool TRecordSet::ValuesEqual(const QVariant& pLeft, const QVariant& pRight, bool pCaseInsensitive,
                             bool pPartial)
{
    // Null equals only null.
    if (pLeft.isNull() || pRight.isNull())
        return pLeft.isNull() && pRight.isNull();
    // Stored values and the value looked for are compared in the file's form, so a bool finds
    // 0/1 and a date its ISO text.
    const QString left = TQuorSqlQuery::ToStorage(pLeft).toString();
    const QString right = TQuorSqlQuery::ToStorage(pRight).toString();
    const Qt::CaseSensitivity cs = pCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A partial match is a prefix of the stored text. Example: "Ban" finds "Bank".
    if (pPartial)
        return left.startsWith(right, cs);
    // Two numbers compare as numbers when case matters, so qint64 2 and double 2.0 are equal.
    if (!pCaseInsensitive && IsNumericType(pLeft.typeId()) && IsNumericType(pRight.typeId()))
        return pLeft.toDouble() == pRight.toDouble();
    return left.compare(right, cs) == 0;
}

bool TRecordSet::Locate(const QStringList& pFields, const QVariantList& pValues, int pOptions)
{
    CheckBrowse();
    CheckNotStreaming("Locate");
    if (pFields.size() != pValues.size())
        throw EArgumentException(QStringLiteral("TRecordSet.Locate: %1 fields but %2 values")
                                     .arg(pFields.size())
                                     .arg(pValues.size()));
    // Names are resolved first, so an unknown field throws before any row is read.
    QList<int> indexes;
    for (const QString& name : pFields)
        indexes.append(RequireField(name));
    const bool caseInsensitive = pOptions & loCaseInsensitive;
    const bool partial = pOptions & loPartialKey;
    bool isNumber = false;
    const qint64 number = pValues.size() == 1 ? pValues[0].toLongLong(&isNumber) : 0;
    // A single whole-key search on a keyed set needs no rows at all.
    if (fKeyed && indexes.size() == 1 && indexes[0] == FieldIndex(fKeyField) && !partial &&
        isNumber)
    {
        // A row is looked up by its key without reading any row.
        const auto found = std::find(fKeys.begin(), fKeys.end(), number);
        const int visible = found == fKeys.end() ? -1 : VisiblePosition(int(found - fKeys.begin()));
        // A value that converts to an integer without being that integer is rejected here by the
        // exact comparison.
        if (visible < 0 || !ValuesEqual(fKeys[fVisible[visible]], pValues[0], false, false))
            return false;
        if (visible != fCurrent)
            SetCurrent(visible);
        fBof = fEof = false;
        return true;
    }
    for (int i = 0; i < RecordCount(); ++i)
    {
        // Passing the visible position lets a keyed set fetch windows around it as the search
        // goes.
        const TRow& row = RowAt(fVisible[i], i);
        bool match = true;
        for (int f = 0; f < indexes.size() && match; ++f)
            match = ValuesEqual(Cell(row, indexes[f]), pValues[f], caseInsensitive, partial);
        if (match)
        {
            if (i != fCurrent)
                SetCurrent(i);
            fBof = fEof = false;
            return true;
        }
    }
    return false;
}

bool TRecordSet::Locate(const QString& pField, const QVariant& pValue, int pOptions)
{
    return Locate(QStringList{pField}, QVariantList{pValue}, pOptions);
}

void TRecordSet::RestartWith(std::initializer_list<std::pair<const char*, qint64>> pValues)
{
    // Only a walk that is open and browsing can rebind its own statement.
    if (!Streaming() || fState != dsBrowse)
        throw EInvalidOpException(
            QStringLiteral("TRecordSet.RestartWith: the set is not forward-only and open"));
    sqlite3_reset(fCursorStatement);
    for (const auto& [name, value] : pValues)
    {
        // Names are as SQLite knows them, prefix character included; an unknown name gives 0 and
        // is reported as an error.
        const int place = sqlite3_bind_parameter_index(fCursorStatement, name);
        if (place == 0 || sqlite3_bind_int64(fCursorStatement, place, value) != SQLITE_OK)
            throw EDatabaseError(
                QStringLiteral("TRecordSet.RestartWith"), fStatement,
                QStringLiteral("%1: %2").arg(
                    QLatin1String(name),
                    QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fCursorStatement)))));
    }
    // New values can change how many rows match, so the count is taken again on request.
    fCursorCount = -1;
    Restart(true);
}

void TRecordSet::SetFilter(TFilter pFilter)
{
    fFilter = std::move(pFilter);
    // A closed set keeps the filter for its next Open.
    if (!Active())
        return;
    // A pending edit is posted or dropped before the filter changes what is visible.
    CheckBrowse();
    if (Streaming())
    {
        fCursorCount = -1;
        Restart();
    }
    else
    {
        // A keyed set asks the new filter once per row here; Rebuild reads the answers.
        if (fKeyed && fFilter)
            RefilterAll();
        Rebuild(0);
    }
    Notify(ckReset, -1);
    if (!IsEmpty())
        Fire(AfterScroll);
}

QStringList TRecordSet::FieldNames() const
{
    QStringList names;
    for (const TFieldDef& field : fFields)
        names.append(field.Name);
    return names;
}

int TRecordSet::FieldIndex(const QString& pName) const
{
    // Walks ask for the same few names row after row, mostly as literals whose text stays at one
    // address: a name met at that address before is checked against its field's name only.
    TNameCacheEntry& cached =
        fNameCache[(quintptr(pName.constData()) / alignof(QChar)) % fNameCache.size()];
    // A hit counts only if the cached field's name has exactly the same characters, so a reused
    // address with another text falls through.
    if (cached.Data == pName.constData() && cached.Index >= 0 && cached.Index < fFields.size() &&
        fFields[cached.Index].Name.size() == pName.size() &&
        std::equal(pName.cbegin(), pName.cend(), fFields[cached.Index].Name.cbegin()))
        return cached.Index;
    // Callers nearly always spell the name as the database does; looking that up first keeps
    // walks over large sets cheap.
    const auto exact = fFieldIndexes.constFind(pName);
    if (exact != fFieldIndexes.constEnd())
    {
        // Only exact spellings are cached; the case-insensitive search below is repeated each
        // time.
        cached = TNameCacheEntry{pName.constData(), *exact};
        return *exact;
    }
    // The first field whose name matches ignoring case wins.
    for (int i = 0; i < fFields.size(); ++i)
        if (fFields[i].Name.compare(pName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TRecordSet::RequireField(const QString& pName) const
{
    const int index = FieldIndex(pName);
    if (index < 0)
        throw EInvalidOpException(QStringLiteral("TRecordSet: field '%1' not found").arg(pName));
    return index;
}

const TRecordSet::TRow* TRecordSet::CurrentRow() const
{
    // Precedence: the row the filter is shown, a keyed row being filtered, the edit buffer, then
    // the visible current row.
    if (fFilterRow)
        return fFilterRow;
    if (fFilterIndex >= 0)
        return &RowAt(fFilterIndex);
    if (fState == dsEdit || fState == dsInsert)
        return &fBuffer;
    if (fState == dsBrowse && fCurrent >= 0 && fCurrent < int(fVisible.size()))
        return &RowAt(fVisible[fCurrent], fCurrent);
    return nullptr;
}

QVariant TRecordSet::Value(int pField) const
{
    // A walk reads the statement's current row directly; nothing is copied beforehand.
    if (Streaming() && fState == dsBrowse)
    {
        // The statement stands on a row only while the walk is on one.
        if (!sqlite3_stmt_busy(fCursorStatement))
            throw EInvalidOpException(QStringLiteral("TRecordSet: no current row"));
        if (pField < 0 || pField >= int(fFields.size()))
            throw EInvalidOpException(QStringLiteral("TRecordSet: field %1 not found").arg(pField));
        // Each call converts the column afresh; no text is shared with earlier rows.
        return SqliteValue(fCursorStatement, pField, nullptr);
    }
    // A set keyed by statement answers held fields and the key from fHeld, without fetching the
    // row.
    if (fFromStatement && fKeyed && !fFilterRow)
    {
        const int index = fFilterIndex >= 0 ? fFilterIndex
                          : fState == dsBrowse && fCurrent >= 0 && fCurrent < int(fVisible.size())
                              ? fVisible[fCurrent]
                              : -1;
        if (QVariant held; index >= 0 && HeldValue(index, pField, held))
            return held;
    }
    const TRow* row = CurrentRow();
    if (!row)
        throw EInvalidOpException(QStringLiteral("TRecordSet: no current row"));
    if (pField < 0 || pField >= int(fFields.size()))
        throw EInvalidOpException(QStringLiteral("TRecordSet: field %1 not found").arg(pField));
    // A field past a trimmed row's end reads as null text.
    return Cell(*row, pField);
}

QString TRecordSet::Text(int pField) const
{
    // A set that holds rows reads through Value; only a walk takes the direct paths below.
    if (!(Streaming() && fState == dsBrowse))
        return Value(pField).toString();
    if (!sqlite3_stmt_busy(fCursorStatement))
        throw EInvalidOpException(QStringLiteral("TRecordSet: no current row"));
    if (pField < 0 || pField >= int(fFields.size()))
        throw EInvalidOpException(QStringLiteral("TRecordSet: field %1 not found").arg(pField));
    switch (sqlite3_column_type(fCursorStatement, pField))
    {
    case SQLITE_TEXT:
        return SqliteText(fCursorStatement, pField);
    case SQLITE_NULL:
        // Null reads as an empty text.
        return {};
    case SQLITE_INTEGER:
        // Integers are formatted without building a variant first.
        return QString::number(sqlite3_column_int64(fCursorStatement, pField));
    default:
        return SqliteValue(fCursorStatement, pField, nullptr).toString();
    }
}

QString TRecordSet::DecodeText(QByteArrayView pBytes)
{
    // Any byte with its top bit set means UTF-8; plain ASCII converts as Latin-1, giving the same
    // text.
    for (const char byte : pBytes)
        if (static_cast<unsigned char>(byte) & 0x80)
            return QString::fromUtf8(pBytes);
    return QString::fromLatin1(pBytes);
}

bool TRecordSet::AppendText(int pField, QByteArray& pTo) const
{
    // False when the set is not walking on a row, the field is out of range or the column is not
    // text; the caller then reads the value another way.
    if (!(Streaming() && fState == dsBrowse && sqlite3_stmt_busy(fCursorStatement) && pField >= 0 &&
          pField < int(fFields.size()) &&
          sqlite3_column_type(fCursorStatement, pField) == SQLITE_TEXT))
        return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(fCursorStatement, pField));
    const qsizetype size = sqlite3_column_bytes(fCursorStatement, pField);
    // Copied in place: a walk appends a dozen short texts per row to storage it keeps, and the
    // general append costs more than the copy.
    const qsizetype at = pTo.size();
    // The raw UTF-8 bytes are appended; an empty text leaves pTo as it was.
    pTo.resize(at + size);
    if (size > 0)
        std::memcpy(pTo.data() + at, text, std::size_t(size));
    return true;
}

qint64 TRecordSet::Integer(int pField) const
{
    // A walk's integer column is read without building a variant; everything else goes through
    // Value.
    if (Streaming() && fState == dsBrowse && sqlite3_stmt_busy(fCursorStatement) && pField >= 0 &&
        pField < int(fFields.size()) &&
        sqlite3_column_type(fCursorStatement, pField) == SQLITE_INTEGER)
        return sqlite3_column_int64(fCursorStatement, pField);
    return Value(pField).toLongLong();
}

QVariant TRecordSet::Value(const QString& pName) const
{
    return Value(RequireField(pName));
}

QVariant TRecordSet::OldValue(const QString& pName) const
{
    const int index = RequireField(pName);
    // An inserted row had no earlier value.
    if (fState == dsInsert)
        return {};
    // During an edit, the stored row still holds the values from before the edit.
    if (fState == dsEdit)
        return Cell(RowAt(fVisible[fCurrent], fCurrent), index);
    return Value(index);
}

QVariant TRecordSet::RowValue(int pRecNo, int pField) const
{
    CheckNotStreaming("RowValue");
    // Out-of-range positions and fields give an empty variant instead of throwing.
    if (pRecNo < 0 || pRecNo >= RecordCount() || pField < 0 || pField >= fFields.size())
        return {};
    // The edited row shows its pending values.
    if ((fState == dsEdit) && pRecNo == fCurrent)
        return fBuffer[pField];
    if (QVariant held; HeldValue(fVisible[pRecNo], pField, held))
        return held;
    return Cell(RowAt(fVisible[pRecNo], pRecNo), pField);
}

QString TRecordSet::AsString(const QString& pName) const
{
    return Value(pName).toString();
}

qint64 TRecordSet::AsInteger(const QString& pName) const
{
    return Integer(RequireField(pName));
}

double TRecordSet::AsFloat(const QString& pName) const
{
    return Value(pName).toDouble();
}

bool TRecordSet::AsBoolean(const QString& pName) const
{
    const QVariant value = Value(pName);
    if (value.typeId() == QMetaType::QString)
    {
        const QString text = value.toString();
        // "true" in any case or a nonzero integer text is true. Example: "1" and "TRUE" are true,
        // "yes" and "0" are false.
        return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
               text.toLongLong() != 0;
    }
    // Numbers count when nonzero; other types follow QVariant's own bool conversion.
    return value.toLongLong() != 0 || value.toBool();
}

QDateTime TRecordSet::AsDateTime(const QString& pName) const
{
    QString text;
    if (Streaming() && fState == dsBrowse)
    {
        // The statement gives no date types, only the texts below or null.
        const int index = RequireField(pName);
        text = Text(index);
        // Text gives an empty text for null, so the column type tells null apart from an empty
        // text.
        if (sqlite3_column_type(fCursorStatement, index) == SQLITE_NULL)
            return {};
    }
    else
    {
        const QVariant value = Value(pName);
        if (value.isNull())
            return {};
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime();
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().startOfDay();
        text = value.toString();
    }
    // Known texts are answered from the set's cache.
    return DateTimeOfText(text, fDateTimes);
}

QDateTime TRecordSet::DateTimeOfText(const QString& pText, QHash<QString, QDateTime>& pKnown)
{
    const auto known = pKnown.constFind(pText);
    if (known != pKnown.constEnd())
        return *known;
    // Tried in order: ISO date and time, date and time with a space, then an ISO date at the start
    // of its day.
    QDateTime result = QDateTime::fromString(pText, Qt::ISODate);
    if (!result.isValid())
        result = QDateTime::fromString(pText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!result.isValid())
        result = QDate::fromString(pText, Qt::ISODate).startOfDay();
    // The whole cache goes once full, then the new text starts it again; unreadable texts are
    // cached too, as invalid results.
    if (pKnown.size() >= cMaxRememberedDateTimes)
        pKnown.clear();
    pKnown.insert(pText, result);
    return result;
}

Currency TRecordSet::AsCurrency(const QString& pName) const
{
    // The stored integer is the currency's raw value, unscaled.
    return Currency::FromRaw(AsInteger(pName));
}

void TRecordSet::SetValue(const QString& pName, const QVariant& pValue)
{
    CheckEditing("SetValue");
    const int index = RequireField(pName);
    // A field the driver marks auto value or read-only cannot be set.
    if (fFields[index].ReadOnly)
        throw EInvalidOpException(
            QStringLiteral("TRecordSet.SetValue: field '%1' is read-only").arg(pName));
    // Stored in the file's form, so WriteBack binds the same value the database would hold.
    fBuffer[index] = TQuorSqlQuery::ToStorage(pValue);
    // Only marked fields are written by WriteBack.
    fModified[index] = true;
}

void TRecordSet::SetCurrency(const QString& pName, Currency pValue)
{
    SetValue(pName, pValue.Raw());
}

void TRecordSet::Edit()
{
    CheckActive();
    CheckNotStreaming("Edit");
    // Already editing or inserting: the buffer stays as it is.
    if (fState == dsEdit || fState == dsInsert)
        return;
    if (fVisible.empty())
        throw EInvalidOpException(QStringLiteral("TRecordSet.Edit: no current row"));
    Fire(BeforeEdit);
    fBuffer = RowAt(fVisible[fCurrent], fCurrent);
    // The stored row may be trimmed, so the buffer is padded to every field with null text.
    fBuffer.resize(fFields.size(), NullCell());
    fModified.assign(fFields.size(), false);
    fState = dsEdit;
    Fire(AfterEdit);
}

void TRecordSet::Insert()
{
    CheckBrowse();
    CheckNotStreaming("Insert");
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // The new row goes in before the current row; in an empty set, at the end.
    fInsertAt = fVisible.empty() ? RowTotal() : fVisible[fCurrent];
    // Every cell starts as an empty variant, not a null text.
    fBuffer.assign(fFields.size(), QVariant());
    fModified.assign(fFields.size(), false);
    fState = dsInsert;
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TRecordSet::Append()
{
    CheckBrowse();
    CheckNotStreaming("Append");
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // Always after the last row, whatever is current.
    fInsertAt = RowTotal();
    fBuffer.assign(fFields.size(), QVariant());
    fModified.assign(fFields.size(), false);
    fState = dsInsert;
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TRecordSet::Post()
{
    CheckActive();
    // With nothing pending there is nothing to post.
    if (fState == dsBrowse)
        return;
    Fire(BeforePost);
    // The database is written first; if that throws, the set's rows stay as they were and the edit
    // stays pending.
    if (!IsInMemory())
        WriteBack();

    int rowIndex;
    if (fKeyed)
    {
        // The written row is kept as it stands; only its own place in the filter is asked again.
        if (fState == dsInsert)
        {
            // The new key (set or read back by WriteBack) takes the row's place among the keys,
            // moving later rows down by one.
            fKeys.insert(fKeys.begin() + fInsertAt, fBuffer[RequireField(fKeyField)].toLongLong());
            if (fFilter)
                fAccepted.insert(fAccepted.begin() + fInsertAt, 0);
            rowIndex = fInsertAt;
        }
        else
            rowIndex = fVisible[fCurrent];
        // The posted row is kept under its key as the buffer holds it, so it shows without reading
        // it again.
        TRow& kept = fKept[fKeys[rowIndex]];
        kept = fBuffer;
        if (fFilter)
            fAccepted[rowIndex] = Accepts(kept) ? 1 : 0;
    }
    else if (fState == dsInsert)
    {
        // Inserted at fInsertAt, moving later rows down by one.
        fRows.insert(fRows.begin() + fInsertAt, fBuffer);
        rowIndex = fInsertAt;
    }
    else
    {
        rowIndex = fVisible[fCurrent];
        fRows[rowIndex] = fBuffer;
    }
    const bool inserted = fState == dsInsert;
    const int previous = fCurrent;
    fState = dsBrowse;
    fBuffer.clear();
    fModified.clear();

    // The row keeps its place; rows after an inserted one move down by one. A row the filter
    // no longer accepts leaves the visible rows.
    Rebuild(0);
    const auto found = std::find(fVisible.begin(), fVisible.end(), rowIndex);
    fCurrent = found != fVisible.end() ? int(found - fVisible.begin())
                                       : std::min(previous, int(fVisible.size()) - 1);
    if (fCurrent < 0 && !fVisible.empty())
        fCurrent = 0;
    fBof = fEof = fVisible.empty();
    Notify(inserted ? ckRowInserted : ckRowChanged, fCurrent);
    Fire(AfterPost);
}

void TRecordSet::WriteBack()
{
    // A set without an update table cannot write.
    if (fUpdateTable.isEmpty())
        throw EInvalidOpException(QStringLiteral("TRecordSet.Post: the set is read-only"));
    const int keyIndex = RequireField(fKeyField);

    QStringList names;
    QList<int> indexes;
    for (int i = 0; i < fFields.size(); ++i)
    {
        // The key is never changed by an update; it only addresses the row.
        if (!fModified[i] || i == keyIndex)
            continue;
        names.append(QuotedName(fFields[i].Name));
        indexes.append(i);
    }

    TQuorSqlQuery query(fDatabase);
    if (fState == dsEdit)
    {
        // An edit that changed nothing writes nothing.
        if (indexes.isEmpty())
            return;
        QStringList assignments;
        for (int i = 0; i < names.size(); ++i)
            assignments.append(names[i] + QStringLiteral("=:v%1").arg(i));
        // Example: fields a and b changed give UPDATE "t" SET "a"=:v0,"b"=:v1 WHERE "k"=:key.
        query.Prepare(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3=:key")
                .arg(QuotedName(fUpdateTable), assignments.join(u','), QuotedName(fKeyField)));
        // The key comes from the stored row, not the buffer.
        query.Bind(QStringLiteral("key"), Cell(RowAt(fVisible[fCurrent], fCurrent), keyIndex));
    }
    else
    {
        // An insert names the key only when the caller set one; otherwise the database chooses it.
        if (fModified[keyIndex] && !fBuffer[keyIndex].isNull())
        {
            names.append(QuotedName(fKeyField));
            indexes.append(keyIndex);
        }
        if (indexes.isEmpty())
            query.Prepare(
                QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedName(fUpdateTable)));
        else
        {
            QStringList placeholders;
            for (int i = 0; i < names.size(); ++i)
                placeholders.append(QStringLiteral(":v%1").arg(i));
            query.Prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QuotedName(fUpdateTable), names.join(u','), placeholders.join(u',')));
        }
    }
    for (int i = 0; i < indexes.size(); ++i)
        query.Bind(QStringLiteral("v%1").arg(i), fBuffer[indexes[i]]);
    query.Exec();
    // An update that matched no row means the row was deleted in the meantime.
    if (fState == dsEdit && query.NumRowsAffected() == 0)
        throw ERowDeletedError(QStringLiteral("TRecordSet.Post"), query.Statement(),
                               QStringLiteral("the row is no longer in the table"));

    if (fState == dsInsert)
    {
        if (fBuffer[keyIndex].isNull())
            fBuffer[keyIndex] = query.LastInsertId();
        // Defaults and values the database computed come into the buffer before it is kept.
        ReadBack(fBuffer);
    }
}

void TRecordSet::ReadBack(TRow& pRow)
{
    TQuorSqlQuery query(fDatabase);
    query.Exec(QStringLiteral("SELECT * FROM %1 WHERE %2=:key")
                   .arg(QuotedName(fUpdateTable), QuotedName(fKeyField)),
               {{QStringLiteral("key"), pRow[RequireField(fKeyField)]}});
    // A row that cannot be found again leaves the buffer as written.
    if (!query.Next())
        return;
    const QSqlRecord record = query.Record();
    for (int i = 0; i < record.count(); ++i)
    {
        // Columns are matched by name; columns the set lacks are skipped.
        const int index = FieldIndex(record.fieldName(i));
        if (index >= 0)
            pRow[index] = query.Value(i);
    }
}

void TRecordSet::Cancel()
{
    // Outside edit or insert there is nothing to cancel and no event fires.
    if (fState != dsEdit && fState != dsInsert)
        return;
    Fire(BeforeCancel);
    const bool wasInsert = fState == dsInsert;
    fState = dsBrowse;
    fBuffer.clear();
    fModified.clear();
    Fire(AfterCancel);
    // Insert had fired BeforeScroll and AfterScroll for the new row, so leaving it announces the
    // old current row again.
    if (wasInsert && !fVisible.empty())
        Fire(AfterScroll);
}

void TRecordSet::Delete()
{
    CheckActive();
    if (fState == dsInsert)
    {
        // Deleting a row being inserted only drops it; nothing is written.
        Cancel();
        return;
    }
    if (fState == dsEdit)
        Cancel();
    CheckNotStreaming("Delete");
    if (fVisible.empty())
        throw EInvalidOpException(QStringLiteral("TRecordSet.Delete: no current row"));
    Fire(BeforeDelete);
    const int rowIndex = fVisible[fCurrent];
    if (!IsInMemory())
    {
        // Database rows can only be deleted through an update table.
        if (fUpdateTable.isEmpty())
            throw EInvalidOpException(QStringLiteral("TRecordSet.Delete: the set is read-only"));
        TQuorSqlQuery query(fDatabase);
        query.Exec(
            QStringLiteral("DELETE FROM %1 WHERE %2=:key")
                .arg(QuotedName(fUpdateTable), QuotedName(fKeyField)),
            {{QStringLiteral("key"), fKeyed ? QVariant(fKeys[rowIndex])
                                            : Cell(fRows[rowIndex], RequireField(fKeyField))}});
        // No row deleted means the row was already gone; the set keeps it and throws.
        if (query.NumRowsAffected() == 0)
            throw ERowDeletedError(QStringLiteral("TRecordSet.Delete"), query.Statement(),
                                   QStringLiteral("the row is no longer in the table"));
    }
    Fire(BeforeScroll);
    const int deletedAt = fCurrent;
    if (fKeyed)
    {
        // The key's kept row goes with the key, so it cannot be shown for another row.
        fKept.erase(fKeys[rowIndex]);
        fKeys.erase(fKeys.begin() + rowIndex);
        if (fFilter)
            fAccepted.erase(fAccepted.begin() + rowIndex);
    }
    else
        fRows.erase(fRows.begin() + rowIndex);
    // The row that followed takes the deleted row's position; deleting the last row makes the new
    // last row current.
    Rebuild(deletedAt);
    fBof = fEof = fVisible.empty();
    Notify(ckRowDeleted, deletedAt);
    Fire(AfterDelete);
    if (!fVisible.empty())
        Fire(AfterScroll);
}

void TRecordSet::CheckActive() const
{
    if (!Active())
        throw EInvalidOpException(QStringLiteral("TRecordSet: the set is closed"));
}

void TRecordSet::CheckBrowse()
{
    CheckActive();
    if (fState == dsBrowse)
        return;
    // Moving away from an edited row posts it first, as the grids expect; an unchanged buffer
    // is simply dropped.
    if (std::find(fModified.begin(), fModified.end(), true) != fModified.end())
        Post();
    else
        Cancel();
}

void TRecordSet::CheckEditing(const char* pOperation) const
{
    if (fState != dsEdit && fState != dsInsert)
        throw EInvalidOpException(
            QStringLiteral("TRecordSet.%1: the set is not in edit or insert state")
                .arg(QLatin1String(pOperation)));
}

void TRecordSet::Fire(const TEvent& pEvent)
{
    // Events without a handler are skipped.
    if (pEvent)
        pEvent(*this);
}

void TRecordSet::EnableControls()
{
    // Further calls at zero are ignored; reaching zero sends one reset for all changes made
    // meanwhile.
    if (fDisableCount > 0 && --fDisableCount == 0)
        Notify(ckReset, -1);
}

int TRecordSet::AddListener(TListener pListener)
{
    // Ids only grow, so a removed id is never handed out again.
    const int id = fNextListenerId++;
    fListeners.emplace_back(id, std::move(pListener));
    return id;
}

void TRecordSet::RemoveListener(int pId)
{
    // Unknown ids remove nothing.
    std::erase_if(fListeners, [pId](const auto& pEntry) { return pEntry.first == pId; });
}

void TRecordSet::Notify(TChangeKind pKind, int pRow)
{
    // While controls are disabled, changes are not reported one by one.
    if (fDisableCount > 0)
        return;
    for (const auto& [id, listener] : fListeners)
        listener(pKind, pRow);
}

void TRecordSet::SortRows(int pField, bool pDescending)
{
    CheckBrowse();
    // Sets that do not hold their rows, walks and sets keyed by table, cannot be sorted here.
    if (Streaming() || (fKeyed && !fFromStatement))
        throw EInvalidOpException(
            QStringLiteral("TRecordSet.SortRows: the set does not hold its rows"));
    if (pField < 0 || pField >= int(fFields.size()))
        throw EInvalidOpException(
            QStringLiteral("TRecordSet.SortRows: there is no field %1").arg(pField));
    std::vector<TSortKey> keys;
    keys.reserve(RowTotal());
    // Keyed sets read the column through KeyedColumn, so rows are not fetched.
    if (fKeyed)
        for (const QVariant& value : KeyedColumn(pField))
            keys.emplace_back(value);
    else
        for (const TRow& row : fRows)
            keys.emplace_back(Cell(row, pField));
    // Compares rows by index, so the order is built without moving any row.
    const auto before = [&keys, pDescending](int pLeft, int pRight) {
        const int comparison = keys[pLeft].Compare(keys[pRight]);
        return pDescending ? comparison > 0 : comparison < 0;
    };
    // Rows already in the field's order (a list by date often is, or all share one date) stay as
    // they are, which a stable sort would find only at far greater cost.
    bool inOrder = true;
    for (int i = 1; i < int(keys.size()) && inOrder; ++i)
        inOrder = !before(i, i - 1);
    if (inOrder)
    {
        Notify(ckReset, -1);
        return;
    }
    std::vector<int> order(RowTotal());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps rows with equal values in their present order.
    std::stable_sort(order.begin(), order.end(), before);
    keys.clear();
    std::vector<int> placeOf(order.size());
    for (int i = 0; i < int(order.size()); ++i)
        placeOf[order[i]] = i;
    if (fKeyed)
    {
        const size_t held = size_t(fHeldNames.size());
        std::vector<qint64> sortedKeys(order.size());
        // Held values move in blocks, one block per row.
        std::vector<QVariant> sortedHeld(fHeld.size());
        std::vector<char> sortedAccepted(fAccepted.size());
        for (int i = 0; i < int(order.size()); ++i)
        {
            sortedKeys[i] = fKeys[order[i]];
            if (!fAccepted.empty())
                sortedAccepted[i] = fAccepted[order[i]];
            for (size_t h = 0; h < held; ++h)
                sortedHeld[i * held + h] = std::move(fHeld[order[i] * held + h]);
        }
        fKeys = std::move(sortedKeys);
        fHeld = std::move(sortedHeld);
        fAccepted = std::move(sortedAccepted);
    }
    else
    {
        // Moved, never swapped: rows of the pool and rows from the heap have different allocators.
        std::vector<TRow> sorted;
        sorted.reserve(fRows.size());
        for (const int row : order)
            sorted.push_back(std::move(fRows[row]));
        fRows = std::move(sorted);
    }
    // The filter's answers stand: the visible rows are the same ones in their new places.
    const int current = fCurrent >= 0 ? placeOf[fVisible[fCurrent]] : -1;
    for (int& row : fVisible)
        row = placeOf[row];
    // fVisible must stay ascending for VisiblePosition's binary search.
    std::sort(fVisible.begin(), fVisible.end());
    if (current >= 0)
        fCurrent =
            int(std::lower_bound(fVisible.begin(), fVisible.end(), current) - fVisible.begin());
    Notify(ckReset, -1);
}

void TRecordSet::MoveCurrentRowTo(int pRecNo)
{
    CheckActive();
    // Only a browsing set with a current row can move it.
    if (fState != dsBrowse || fCurrent < 0 || fVisible.empty())
        return;
    // A target out of range is clamped to the first or last visible position.
    const int target = std::clamp(pRecNo, 0, int(fVisible.size()) - 1);
    if (target == fCurrent)
        return;
    // Visible positions become row indexes, since hidden rows move too.
    const int from = fVisible[fCurrent];
    const int to = fVisible[target];
    if (fKeyed)
    {
        const auto rotate = [from, to](auto& pList) {
            // Shifts the rows between by one. Example: from 2 to 5 moves rows 3 to 5 up one place
            // and puts row 2 at 5.
            if (from < to)
                std::rotate(pList.begin() + from, pList.begin() + from + 1, pList.begin() + to + 1);
            else
                std::rotate(pList.begin() + to, pList.begin() + from, pList.begin() + from + 1);
        };
        rotate(fKeys);
        if (fFilter)
            rotate(fAccepted);
        // Held values rotate in whole blocks, one per row, matching the keys.
        if (const size_t held = size_t(fHeldNames.size()); fFromStatement && held > 0)
        {
            if (from < to)
                std::rotate(fHeld.begin() + from * held, fHeld.begin() + (from + 1) * held,
                            fHeld.begin() + (to + 1) * held);
            else
                std::rotate(fHeld.begin() + to * held, fHeld.begin() + from * held,
                            fHeld.begin() + (from + 1) * held);
        }
        Rebuild(target);
        // The moved row's visible position, or the target when the filter hides it.
        const int visible = VisiblePosition(to);
        fCurrent = visible >= 0 ? visible : target;
        fBof = fEof = false;
        Notify(ckReset, -1);
        return;
    }
    // Moved one by one: rows of the pool and rows from the heap have different allocators, and
    // swapping such vectors is undefined, while moving between them copies where it must.
    TRow moving = std::move(fRows[from]);
    // Rows between the two places shift by one toward the place the moved row left.
    if (from < to)
        for (int i = from; i < to; ++i)
            fRows[i] = std::move(fRows[i + 1]);
    else
        for (int i = from; i > to; --i)
            fRows[i] = std::move(fRows[i - 1]);
    fRows[to] = std::move(moving);
    Rebuild(target);
    // The moved row is found again in the rebuilt list; if hidden, the target position is current.
    const auto found = std::find(fVisible.begin(), fVisible.end(), to);
    fCurrent = found != fVisible.end() ? int(found - fVisible.begin()) : target;
    fBof = fEof = false;
    Notify(ckReset, -1);
}
