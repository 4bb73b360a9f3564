#pragma once

#include "core/rtl/Currency.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

class TQuorSqlQuery;
struct sqlite3_stmt;

// Rows of a query (or of a table kept in memory) with a current row, the way windows, exports
// and print code walk bookings: navigation, typed field access, edit/insert/post/cancel/delete
// written back to one table by its key with bound values, locate, filters and the before/after
// events. Rows are held in memory once opened, so walking never touches the database again.
// Values are held in the file's conventions (booleans 0/1, dates as ISO text, money as integer
// ten-thousandths); the typed accessors convert.
// A forward-only set instead holds no rows at all (see SetForwardOnly).
class TRecordSet
{
public:
    enum TRecordSetState : quint8
    {
        dsInactive,
        dsBrowse,
        dsEdit,
        dsInsert
    };

    enum TLocateOption : quint8
    {
        loCaseInsensitive = 1,
        loPartialKey = 2
    };

    // What a listener (a table model) is told; nothing while controls are disabled, one reset
    // when they are enabled again.
    enum TChangeKind : quint8
    {
        ckReset,
        ckRowChanged,
        ckRowInserted,
        ckRowDeleted,
        ckScrolled
    };

    struct TFieldDef
    {
        QString Name;
        QMetaType::Type Type = QMetaType::QString;
        bool ReadOnly = false;
    };

    using TEvent = std::function<void(TRecordSet&)>;
    using TFilter = std::function<bool(const TRecordSet&)>;
    using TBinding = std::pair<QString, QVariant>;
    // pRow is the visible row number the change concerns (-1 for a reset).
    using TListener = std::function<void(TChangeKind, int pRow)>;
    // A statement that gives the same rows in the same order as the set's own, with at least the
    // columns pFields and the same bound names, and costs less because it reads no more.
    using TNarrowing = std::function<QString(const QStringList& pFields)>;

    // Events as the data-aware controls know them; each may be left empty.
    TEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete,
        BeforeScroll, AfterScroll;

    // An in-memory record set: define fields with AddFieldDef, then Open.
    TRecordSet();
    // A record set over a statement on pDatabase.
    explicit TRecordSet(const QSqlDatabase& pDatabase);
    ~TRecordSet();

    TRecordSet(const TRecordSet&) = delete;
    TRecordSet& operator=(const TRecordSet&) = delete;

    bool IsInMemory() const { return fInMemory; }
    // The connection of a closed set; the set keeps a handle to it until it gets another, so a
    // connection that goes away is first taken from its sets.
    void SetDatabase(const QSqlDatabase& pDatabase);
    const QSqlDatabase& Database() const { return fDatabase; }

    // The statement and its bound values; takes effect at the next Open or Requery.
    void SetCommandText(const QString& pStatement, std::initializer_list<TBinding> pBindings = {});
    void SetCommandText(const QString& pStatement, const QList<TBinding>& pBindings);
    const QString& CommandText() const { return fStatement; }
    // A set over a statement of the application database that holds no rows: a walk reads each
    // row from the statement when it gets there, and First() runs the statement again, so
    // memory does not grow with the number of rows. For long lists that are only walked
    // (exports): editing, Prior, Last, MoveTo, Locate and RowValue are refused, and a value is
    // read only on the current row, not after the walk has passed the last one. RecordCount
    // counts the rows the filter accepts with a run of its own, remembered until the filter
    // changes or the set is read again. While closed only; with another driver the set reads
    // its rows as usual.
    void SetForwardOnly(bool pForwardOnly);
    bool ForwardOnly() const { return fForwardOnly; }
    // Open forward-only and reading its rows from the running statement as it is walked.
    bool ReadsAsWalked() const { return Streaming() && Active(); }
    // A set over a statement of the application database that holds only the keys of its rows,
    // in the statement's order, and reads a row's values from its update table when the row is
    // asked for, a window of neighbouring rows at a time; a few of those windows are kept. For
    // long lists that a window shows a screenful of: opening costs the keys, not every value.
    // Everything else works as with rows held in memory; the statement must read the update
    // table's own columns (a column the table lacks reads as null), and a row changed in the
    // table meanwhile shows its new values. Needs the update table and its integer key when
    // opened; without them, or with another driver, the set reads its rows as usual. While
    // closed only.
    void SetRowsOnDemand(bool pOnDemand);
    bool RowsOnDemand() const { return fOnDemand; }
    // A read-only set (one without an update table) reads its rows on demand as well when its
    // rows are named by the integer column pKeyField: a window of rows then comes from the
    // statement itself, narrowed to the window's keys, so the statement may join tables and name
    // its columns as it likes. The values of pHeldFields are read for every row along with the
    // keys and held, so a filter, a walk, a sum or an ordering that reads only those fields reads
    // no other rows; a filter may read any other field too, at the cost of reading its row. Such
    // a set can also put its rows in a field's order (SortRows). With pNarrowed, the keys, the
    // held values and a field to order by are read from the narrowed statement instead of the
    // whole one. SetRowsOnDemand(false) returns to reading rows whole. While closed only.
    void SetRowsOnDemandByKey(const QString& pKeyField, const QStringList& pHeldFields = {},
                              TNarrowing pNarrowed = {});

    // The table that edits are written to and its key column; without one the set is read-only.
    void SetUpdateTable(const QString& pTable, const QString& pKeyField = QStringLiteral("ID"));
    const QString& KeyField() const { return fKeyField; }

    // In-memory sets only, while closed.
    void AddFieldDef(const QString& pName, QMetaType::Type pType, bool pReadOnly = false);
    void SetFieldDefs(const QList<TFieldDef>& pDefs);
    const QList<TFieldDef>& FieldDefs() const { return fFields; }

    // Runs the statement (SQL) or starts empty with the defined fields (in memory; rows stay
    // across Close and Open). A failing statement raises EDatabaseError and leaves it closed.
    void Open();
    void Close();
    // Reads the rows again and returns to the row with the same key (or the same row number
    // when the key is gone or there is none).
    void Requery();
    bool Active() const { return fState != dsInactive; }
    TRecordSetState State() const { return fState; }

    // Visible rows (after the filter).
    int RecordCount() const;
    bool IsEmpty() const;
    // Zero-based current row; -1 without rows or while inserting a row not yet posted.
    int RecNo() const;
    bool Bof() const { return fBof; }
    bool Eof() const { return fEof; }
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveTo(int pRecNo);
    // Puts the current row (in browse state) at visible position pRecNo, the rows between moving
    // by one; for a set whose statement orders its rows, after an edit changed the row's place.
    // Listeners hear a reset; no scroll events run, as the current row stays the same.
    void MoveCurrentRowTo(int pRecNo);
    // Puts the rows held in the order of one field, as the statement's ORDER BY on that column
    // would without reading them again: nulls first, then numbers by value, texts in the order of
    // the database's text columns (without regard to case), binary values last; rows equal in the
    // field keep their order. The filter and the current row stay; listeners hear a reset and no
    // scroll events run. Not for forward-only sets or sets that read their rows on demand from
    // their update table.
    void SortRows(int pField, bool pDescending = false);

    // Moves to the first visible row whose fields equal the values (text compared case-
    // insensitively when asked, Unicode-aware, so "müller" finds "MÜLLER"); true when found,
    // otherwise the current row stays.
    bool Locate(const QStringList& pFields, const QVariantList& pValues, int pOptions = 0);
    bool Locate(const QString& pField, const QVariant& pValue, int pOptions = 0);

    // While a filter is set only rows it accepts are visible; the current row is the first
    // visible one afterwards.
    void SetFilter(TFilter pFilter);
    void ClearFilter() { SetFilter({}); }
    bool Filtered() const { return bool(fFilter); }
    const TFilter& Filter() const { return fFilter; }
    const QList<TBinding>& Bindings() const { return fBindings; }
    // Forward-only and open: binds the integers pValues anew to the statement's places of those
    // names (":name") and reads the statement again, standing on its first row the filter
    // accepts. For reading one statement over parts of a table without preparing it each time.
    void RestartWith(std::initializer_list<std::pair<const char*, qint64>> pValues);
    // Forward-only and open: stands behind the last row without reading the rows, where a walk
    // that read them on other connections leaves the set, and lets go of the statement's row, so
    // that the connection reads nothing. First() reads the set again from its start.
    void SkipToEnd();

    QStringList FieldNames() const;
    bool HasField(const QString& pName) const { return FieldIndex(pName) >= 0; }
    // -1 when there is no such field; names compare case-insensitively as in SQL.
    int FieldIndex(const QString& pName) const;
    // The value of the current row (the edit buffer while editing); raises EInvalidOpException
    // for an unknown field or without a current row.
    QVariant Value(const QString& pName) const;
    QVariant Value(int pField) const;
    // Value(pField).toString() without the detour through a variant: on a forward-only walk the
    // text comes straight from the statement, and an export reads some twenty texts of each of
    // a hundred thousand rows.
    QString Text(int pField) const;
    // Value(pField).toLongLong(), an integer column of a forward-only walk read without a variant.
    qint64 Integer(int pField) const;
    // For a row that is made into a booking on another thread: appends the bytes of a text cell
    // of a forward-only walk's current row to pTo and returns true; DecodeText of them is
    // Text(pField). False, with pTo as it was, for any other cell: Text reads it then. Copying
    // the bytes costs the walking thread a fraction of making the text.
    bool AppendText(int pField, QByteArray& pTo) const;
    // The text of a text cell's bytes, as Text reads it.
    static QString DecodeText(QByteArrayView pBytes);
    // The date-time of a date column's text, as AsDateTime reads it; pKnown remembers the texts
    // met before, as a column holds few distinct dates.
    static QDateTime DateTimeOfText(const QString& pText, QHash<QString, QDateTime>& pKnown);
    // The value before the edit began (the current value outside edits).
    QVariant OldValue(const QString& pName) const;
    bool IsNull(const QString& pName) const { return Value(pName).isNull(); }
    QString AsString(const QString& pName) const;
    qint64 AsInteger(const QString& pName) const;
    double AsFloat(const QString& pName) const;
    bool AsBoolean(const QString& pName) const;
    // Dates stored as ISO text (with or without time) or as QDate/QDateTime; invalid for null.
    QDateTime AsDateTime(const QString& pName) const;
    // Money stored as integer ten-thousandths.
    Currency AsCurrency(const QString& pName) const;
    // Any visible row without moving; for models and exports.
    QVariant RowValue(int pRecNo, int pField) const;

    // Only in edit or insert state; raises EInvalidOpException otherwise or for a read-only field.
    void SetValue(const QString& pName, const QVariant& pValue);
    void SetCurrency(const QString& pName, Currency pValue);

    void Edit();
    // A new row before the current one (Insert) or after the last (Append).
    void Insert();
    void Append();
    // Writes the edit buffer (UPDATE by key, or INSERT, then the stored row is read back so
    // defaults and the new key are visible). When the database refuses, the set stays in its
    // edit or insert state with the buffer intact and the error passes on; a row that is no
    // longer in the table raises ERowDeletedError.
    void Post();
    void Cancel();
    // Deletes the current row (from the table, then from the set); ERowDeletedError when the
    // table no longer holds it, and the set keeps the row.
    void Delete();

    // Listener notifications are held back between the two calls (nested); events still run.
    void DisableControls() { ++fDisableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return fDisableCount > 0; }
    // Returns an id for RemoveListener.
    int AddListener(TListener pListener);
    void RemoveListener(int pId);

private:
    // Rows read from the database take their cells from a pool per read: a heap block of its
    // own for every row is too large for the allocator's small-block caches and cost more than
    // reading the row. The pool's chunks stay small enough for the heap to keep and hand out
    // again, so reading anew does not fault in fresh pages. Rows added later use the heap.
    using TRow = std::pmr::vector<QVariant>;

    // Reads every row of the statement; pRunning is the statement already run, whose first row
    // has not been read yet, else it is run here.
    void Load(std::unique_ptr<TQuorSqlQuery> pRunning = nullptr);
    // On-demand sets: runs the statement for its fields and the keys of its rows in order, and
    // keeps the first window of rows; false when the set must read its rows whole instead.
    bool LoadKeys();
    bool Keyed() const { return fKeyed; }
    int RowTotal() const { return fKeyed ? int(fKeys.size()) : int(fRows.size()); }
    // The row at pIndex of all rows (not only the visible ones); an on-demand set reads it with
    // its neighbours when it is not kept, around visible row pVisible when that is known. The
    // reference holds until the next row is read.
    const TRow& RowAt(int pIndex, int pVisible = -1) const;
    // Reads the rows of the keys from the update table into the kept rows.
    void FetchRows(const std::vector<qint64>& pKeys) const;
    // On-demand sets: asks the filter about every row, in windows.
    void RefilterAll();
    // On-demand sets read from their statement: the held value of the field for the row at
    // pIndex (the key is always held); false when the field is not held.
    bool HeldValue(int pIndex, int pField, QVariant& pValue) const;
    // The rows of the keys read from the statement itself into the kept rows.
    void FetchRowsFromStatement(const std::vector<qint64>& pKeys) const;
    // The values of one field for every row, in the order of the rows.
    std::vector<QVariant> KeyedColumn(int pField) const;
    // The visible position of the row at pIndex; -1 when the filter hides it.
    int VisiblePosition(int pIndex) const;
    // The statement prepared, bound and run; its rows are read by the caller.
    std::unique_ptr<TQuorSqlQuery> RunStatement() const;
    static QList<TFieldDef> FieldDefsOf(const TQuorSqlQuery& pQuery);
    void RebuildFieldIndexes();
    bool Streaming() const { return fCursorStatement != nullptr; }
    // Forward-only: stands on the statement's first row the filter accepts; pAgain runs the
    // statement anew, so it reads what the database holds now.
    void Restart(bool pAgain = false);
    // Forward-only: steps to the next row the filter accepts; false at the end.
    bool StepToAccepted() const;
    void CheckNotStreaming(const char* pOperation) const;
    void Rebuild(int pPreferredRow);
    bool Accepts(const TRow& pRow);
    void CheckActive() const;
    // Posts or drops a pending edit before the set moves.
    void CheckBrowse();
    void CheckEditing(const char* pOperation) const;
    void SetCurrent(int pVisibleIndex, bool pEvents = true);
    const TRow* CurrentRow() const;
    int RequireField(const QString& pName) const;
    void Fire(const TEvent& pEvent);
    void Notify(TChangeKind pKind, int pRow);
    void WriteBack();
    void ReadBack(TRow& pRow);
    static bool ValuesEqual(const QVariant& pLeft, const QVariant& pRight, bool pCaseInsensitive,
                            bool pPartial);

    bool fInMemory = true;
    QSqlDatabase fDatabase;
    QString fStatement;
    QList<TBinding> fBindings;
    QString fUpdateTable;
    QString fKeyField;
    QList<TFieldDef> fFields;
    // Exact field names to their index; the names as the statement spells them.
    QHash<QString, int> fFieldIndexes;
    struct TNameCacheEntry
    {
        const QChar* Data = nullptr;
        int Index = -1;
    };
    mutable std::array<TNameCacheEntry, 64> fNameCache{};

    // Declared before fRows, so the rows are gone before their arena.
    std::unique_ptr<std::pmr::unsynchronized_pool_resource> fRowMemory;
    std::vector<TRow> fRows;
    std::vector<int> fVisible; // indexes into fRows of the rows the filter accepts
    int fCurrent = -1;         // index into fVisible
    TRecordSetState fState = dsInactive;
    TRow fBuffer;                // the row being edited or inserted
    std::vector<bool> fModified; // per field, while editing
    int fInsertAt = -1;          // index into fRows where an inserted row goes
    bool fBof = true;
    bool fEof = true;
    TFilter fFilter;
    const TRow* fFilterRow = nullptr; // the row a running filter is shown

    // Stored date texts already turned into local date-times: that conversion asks the C library
    // for the time-zone rules every time, and a set holds few distinct dates.
    mutable QHash<QString, QDateTime> fDateTimes;

    // Forward-only sets: the running statement, whether it stands on the current row, whether
    // the filter accepts any row, and the remembered count (-1 while unknown).
    bool fForwardOnly = false;
    std::unique_ptr<TQuorSqlQuery> fCursor;
    mutable sqlite3_stmt* fCursorStatement = nullptr;
    bool fCursorOnRow = false;
    bool fCursorHasRows = false;
    mutable int fCursorCount = -1;
    // Steps since the statement was last run.
    mutable int fCursorSteps = 0;

    // On-demand sets: the keys of all rows (for fRows), whether the filter accepts each row (with
    // a filter only), the rows kept, and the statement that reads a window of rows by key.
    bool fOnDemand = false;
    bool fKeyed = false;
    std::vector<qint64> fKeys;
    std::vector<char> fAccepted;
    mutable std::unordered_map<qint64, TRow> fKept;
    mutable std::unique_ptr<TQuorSqlQuery> fFetch;
    // For each column of the window statement, the field it fills (-1: none).
    mutable std::vector<int> fFetchFields;
    mutable int fFetchKeyColumn = -1;
    // Sets reading from their statement: the fields held for every row, the held column of each
    // field (-1: not held), their values row by row, and the row a running filter is shown.
    bool fFromStatement = false;
    QStringList fHeldNames;
    TNarrowing fNarrowed;
    std::vector<int> fHeldColumnOf;
    std::vector<QVariant> fHeld;
    int fFilterIndex = -1;

    int fDisableCount = 0;
    int fNextListenerId = 1;
    std::vector<std::pair<int, TListener>> fListeners;
};
