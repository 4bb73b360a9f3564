/*
 * Presents one folder's objects as a flat table model for Qt views: rows are owned items kept
 * sorted by LessThan, and Reindex rebuilds the name, key and id lookups after each change of order
 * or membership. Fill lists the folder directly, or for a slow folder hands the walk to a
 * TFolderReadWorkItem whose results come back through ReadItemsArrived. Column texts, icons and
 * thumbnails are looked up lazily from data(); for slow folders and for icons the work goes to the
 * worker pool, and the results return tagged with the item's id, which fRowOfId maps back to a
 * row. All queued work shares the model's address as group tag, so TerminateWork can cancel it on
 * reset or destruction. Merge, AddOrUpdate and Remove keep the rows in step with the folder, while
 * renaming, checking and dropping are passed to the On callbacks.
 */
#include "shell/list/TQuorShellListModel.h"

#include "core/paths/TQuorPathList.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellControlHelper.h"
#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QUrl>

#include <algorithm>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The file-system folder whose objects the cursor walks; empty for virtual folders and for a
// server, whose objects are its shares, named and placed as the shell names them.
QString FileSystemFolderOf(const TNodewalk& pCursor)
{
    // For a UNC server the result is empty, so ReadItem takes each share's full path and shell
    // name from the cursor instead of joining a folder path and a name.
    const QString folder = pCursor.GetFolder();
    return TQuorPathList::IsUncServer(folder) ? QString() : folder;
}

// The icon size of each view mode, in pixels.
int IconSizeOf(TQuorListViewMode pMode)
{
    switch (pMode)
    {
    case lvmSmallIcons:
        return 16;
    case lvmLargeIcons:
        return 48;
    case lvmThumbnails:
        return 96;
    }
    // Any mode not listed above also gets 16 pixels.
    return 16;
}

// FILE_ATTRIBUTE_COMPRESSED or FILE_ATTRIBUTE_ENCRYPTED as the file system keeps them; the
// namespace has no such attributes.
int CompressionKind(const QString& pPath)
{
    // statx and open take the path in the local 8-bit file-name encoding.
    const QByteArray path = QFile::encodeName(pPath);
    // Returns 2 for encrypted, 1 for compressed and 0 for neither; encryption wins when both bits
    // are set, in both the statx and the ioctl branch.
    struct statx status = {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) == 0)
    {
        // A bit of stx_attributes counts only when the same bit in the mask says the file system
        // reports it, because an unreported attribute reads as clear.
        const quint64 known = status.stx_attributes_mask;
        if ((known & STATX_ATTR_ENCRYPTED) && (status.stx_attributes & STATX_ATTR_ENCRYPTED))
            return 2;
        if ((known & STATX_ATTR_COMPRESSED) && (status.stx_attributes & STATX_ATTR_COMPRESSED))
            return 1;
        // Both attributes reported and neither set: the answer is already 0, so the file is not
        // opened at all.
        if ((known & (STATX_ATTR_ENCRYPTED | STATX_ATTR_COMPRESSED)) ==
            (STATX_ATTR_ENCRYPTED | STATX_ATTR_COMPRESSED))
            return 0;
        // Only regular files and folders are opened for their flags: a FIFO would block.
        if (!S_ISREG(status.stx_mode) && !S_ISDIR(status.stx_mode))
            return 0;
    }
    // Reached when statx failed or did not report both attributes; O_NOFOLLOW makes a symbolic
    // link fail to open, so a link's target is never asked, matching AT_SYMLINK_NOFOLLOW above.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    long flags = 0;
    // The result is kept before close so that the descriptor is closed on every path after a
    // successful open.
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (!read)
        return 0;
    if (flags & FS_ENCRYPT_FL)
        return 2;
    return flags & FS_COMPR_FL ? 1 : 0;
}

// Lists a folder that may hang on a worker, so that the window goes on answering; the model
// takes the objects on the main thread.
class TFolderReadWorkItem : public TBasicWorkItem
{
public:
    // The folder path is worked out here, on the calling thread, so the worker never needs the
    // model; pShowFolders and pMerge travel with the item, and pMerge is handed back to
    // ReadItemsArrived.
    TFolderReadWorkItem(TQuorShellListModel* pModel, const TNodewalk& pCursor, quint32 pShowOptions,
                        bool pShowFolders, bool pMerge)
        : fModel(pModel), fCursor(std::make_unique<TNodewalk>(&pCursor)),
          fFolderPath(FileSystemFolderOf(pCursor)), fShowOptions(pShowOptions),
          fShowFolders(pShowFolders), fMerge(pMerge)
    {
        // The worker's own cursor shows no messages; failures reach DoWork as ENodewalkError
        // instead.
        fCursor->ShowErrorMessages = false;
        // The model's address as group tag lets TerminateWork cancel this read together with the
        // model's other work.
        SetGroupTag(reinterpret_cast<qintptr>(pModel));
        // Deliver runs once the work is done and passes the gathered objects to the model.
        SetOnWorkDone([this] { Deliver(); });
    }

    void DoWork() override
    {
        try
        {
            // Cancellation is checked before each object, so a terminated read stops between
            // objects; ReadItem is static and touches no model state, and the ids and OnAddItem
            // filter are applied later by Accept in ReadItemsArrived.
            while (!CheckCanceled() && fCursor->Next())
                if (auto item = TQuorShellListModel::ReadItem(*fCursor, fFolderPath, fShowOptions,
                                                              fShowFolders))
                    fItems.push_back(std::move(item));
        }
        catch (const ENodewalkError&)
        {
            // A listing that breaks off gives what was found, as on the main thread.
        }
    }

    void Terminate() override
    {
        // Clearing the model pointer makes a later Deliver drop the items, since the model that
        // queued them may already be gone.
        TBasicWorkItem::Terminate();
        fModel = nullptr;
    }

private:
    void Deliver()
    {
        // The pointer is loaded once so that the check and the call use the same value.
        TQuorShellListModel* model = fModel.load();
        if (model && !CheckCanceled())
            model->ReadItemsArrived(std::move(fItems), fMerge);
    }

    std::atomic<TQuorShellListModel*> fModel;
    std::unique_ptr<TNodewalk> fCursor;
    QString fFolderPath;
    quint32 fShowOptions;
    bool fShowFolders;
    bool fMerge;
    TQuorShellListModel::TItems fItems;
};

// Reads the column texts of one object of a slow folder on a worker.
class TColumnTextsWorkItem : public TBasicWorkItem
{
public:
    // Results are matched to a row by pId, not by row number, because rows move when the list is
    // sorted or changed.
    TColumnTextsWorkItem(TQuorShellListModel* pModel, const IItemIdListPtr& pFolder,
                         const IItemIdListPtr& pRelative, const QList<TShellColumnId>& pColumns,
                         quint64 pId)
        : fModel(pModel), fFolder(pFolder), fRelative(pRelative), fColumns(pColumns), fId(pId)
    {
        SetGroupTag(reinterpret_cast<qintptr>(pModel));
        // The item's id is also this work item's own tag, next to the model-wide group tag.
        SetTag(static_cast<qintptr>(pId));
        SetOnWorkDone([this] { Deliver(); });
    }

    void DoWork() override
    {
        // A cursor of its own on this thread, pointed at the folder and then at the one object.
        TNodewalk cursor;
        cursor.ShowErrorMessages = false;
        try
        {
            cursor.SetFolderIdList(fFolder);
            cursor.SetItemIdList(fRelative);
            for (const TShellColumnId& key : fColumns)
            {
                if (CheckCanceled())
                    return;
                QVariant value;
                // fTexts and fValues grow together, one entry per column read, so they stay paired
                // by index with fColumns.
                fTexts << cursor.GetColumnText(key, false, value);
                fValues << value;
            }
            // Whether the object still exists; the model forwards this to OnPathChecked.
            fFound = cursor.CheckIfValid(false);
        }
        catch (const ENodewalkError&)
        {
            // The object went meanwhile; what was read is shown.
        }
    }

    void Terminate() override
    {
        TBasicWorkItem::Terminate();
        fModel = nullptr;
    }

private:
    void Deliver()
    {
        TQuorShellListModel* model = fModel.load();
        if (model && !CheckCanceled())
            model->ColumnTextsArrived(fId, fColumns.mid(0, fTexts.size()), fTexts, fValues, fFound);
    }

    std::atomic<TQuorShellListModel*> fModel;
    IItemIdListPtr fFolder;
    IItemIdListPtr fRelative;
    QList<TShellColumnId> fColumns;
    quint64 fId;
    QStringList fTexts;
    QVariantList fValues;
    bool fFound = false;
};
} // namespace

// Starts with the four columns Name, WriteTime, ElementType and Size; the resolver is the main
// thread's cursor for lazily reading texts, captions and rights.
TQuorShellListModel::TQuorShellListModel(QObject* pParent)
    : QAbstractTableModel(pParent), fResolver(std::make_unique<TNodewalk>())
{
    fColumns = {TShellColumns::Name(), TShellColumns::WriteTime(), TShellColumns::ElementType(),
                TShellColumns::Size()};
    // Numeric mode sorts "file2" before "file10"; case is ignored.
    fCollator.setNumericMode(true);
    fCollator.setCaseSensitivity(Qt::CaseInsensitive);
    fResolver->ShowErrorMessages = false;
}

TQuorShellListModel::~TQuorShellListModel()
{
    TerminateWork();
}

// Cancels every work item grouped under this model: folder reads, column texts, icons and
// thumbnails; late results of cancelled items are not delivered.
void TQuorShellListModel::TerminateWork()
{
    // Only a model that queued work asks the pool, so none is started for nothing.
    if (fWorkQueued)
        TWorkerThreadPool::Instance()->TerminateWorkItems(0, reinterpret_cast<qintptr>(this));
    // Cleared after the pool has been asked, so the next call skips the pool until work is queued
    // again.
    fWorkQueued = false;
}

// A real file-system path is preferred; otherwise the folder's list is joined with the item's
// relative one. The parent row has a path but no relative list, so it gets none and asks for no
// icon or thumbnail.
IItemIdListPtr TQuorShellListModel::AbsoluteOf(const TQuorShellListItem& pItem) const
{
    if (!pItem.fPath.isEmpty() && !pItem.fIsParent)
        return TQuorItemIdList::Create(pItem.fPath);
    return fFolderIdList && pItem.fRelative ? fFolderIdList->Concat(pItem.fRelative)
                                            : IItemIdListPtr();
}

IItemIdListPtr TQuorShellListModel::AbsoluteItemIdList(int pRow) const
{
    const TQuorShellListItem* item = Item(pRow);
    return item ? AbsoluteOf(*item) : IItemIdListPtr();
}

std::unique_ptr<TQuorShellListItem>
TQuorShellListModel::MakeItem(TNodewalk& pCursor, quint32 pShowOptions, bool pShowFolders) const
{
    // The main thread's way of reading one object: ReadItem with the model's folder path, then
    // Accept.
    return Accept(ReadItem(pCursor, fFolderPath, pShowOptions, pShowFolders));
}

std::unique_ptr<TQuorShellListItem>
TQuorShellListModel::Accept(std::unique_ptr<TQuorShellListItem> pItem) const
{
    // OnAddItem may veto an object; vetoed and null items both give null.
    if (!pItem || (OnAddItem && !OnAddItem(*pItem)))
        return nullptr;
    // Ids start at 1 and only grow, so each accepted item gets a new one; const_cast because
    // Accept is const.
    pItem->fId = ++const_cast<TQuorShellListModel*>(this)->fNextId;
    // Each custom column in fColumns takes the next sub-item in order, until they run out. With
    // columns Name, C1 (custom), Size, C2 (custom) and sub-items "a", "b", "c", C1 gets "a", C2
    // gets "b" and "c" stays. ReadItem sets no sub-items, so only an item that already carries
    // some here gets custom texts.
    for (const TShellColumnId& key : fColumns)
    {
        if (pItem->fSubItems.isEmpty())
            break;
        if (TShellColumns::IsCustomColumnId(key))
            pItem->fCustomTexts.insert(key.pid, pItem->fSubItems.takeFirst());
    }
    return pItem;
}

// Static so that the folder-read worker can call it without the model.
std::unique_ptr<TQuorShellListItem> TQuorShellListModel::ReadItem(TNodewalk& pCursor,
                                                                  const QString& pFolderPath,
                                                                  quint32 pShowOptions,
                                                                  bool pShowFolders)
{
    bool folder;
    bool hidden;
    if (!pFolderPath.isEmpty())
    {
        // Objects of a file-system folder: one question to the cursor instead of one per rule,
        // each of which would look at the disk again. The rules are the cursor's for such objects.
        const quint32 attributes = pCursor.GetAttributes(SFGAO_FOLDER | SFGAO_HIDDEN);
        // Files need soShowFiles, hidden objects need soShowHidden, and soFileSystemOnly keeps
        // folders only.
        folder = attributes & SFGAO_FOLDER;
        hidden = attributes & SFGAO_HIDDEN;
        if ((!folder && !(pShowOptions & soShowFiles)) ||
            (hidden && !(pShowOptions & soShowHidden)) ||
            ((pShowOptions & soFileSystemOnly) && !folder))
            return nullptr;
    }
    else
    {
        // Outside a file-system folder the cursor applies its own show options; hidden is asked
        // only for objects that pass them.
        folder = pCursor.IsFolder();
        if (!pCursor.ShowObjectAccordingShowOptions(pShowOptions))
            return nullptr;
        hidden = pCursor.IsHidden();
    }
    // Folders are dropped last, after the show options, when the caller wants files only.
    if (folder && !pShowFolders)
        return nullptr;
    auto item = std::make_unique<TQuorShellListItem>();
    item->fRelative = pCursor.ItemIdList();
    item->fIsFolder = folder;
    item->fName = pCursor.ObjectName();
    if (!pFolderPath.isEmpty())
        item->fPath = pFolderPath + item->fName;
    else
    {
        item->fPath = pCursor.FullPath();
        // Virtual objects show the shell's name ("Computer", a drive's label).
        const QString shown = pCursor.GetShellObjectName(true);
        if (!shown.isEmpty())
            item->fName = shown;
    }
    item->fHidden = hidden;
    // Folders get size -1; ResolveColumn then leaves their Size cell empty.
    item->fSize = folder ? -1 : pCursor.GetFileSize();
    const QDateTime changed = pCursor.GetLastChangeDate();
    // An invalid date is stored as 0, which ResolveColumn does not turn into a date.
    item->fWriteMs = changed.isValid() ? changed.toMSecsSinceEpoch() : 0;
    return item;
}

void TQuorShellListModel::Fill(TNodewalk& pCursor, quint32 pShowOptions, bool pShowFolders,
                               bool pShowParent)
{
    // The reset opens before work is terminated and rows cleared, so views never see a
    // half-emptied list.
    beginResetModel();
    TerminateWork();
    fItems.clear();
    fFolderIdList = pCursor.FolderIdList();
    fFolderPath = FileSystemFolderOf(pCursor);
    fAlignments.clear();
    fResolver->SetFolderIdList(fFolderIdList);
    fReading = false;
    // Only a valid folder can be slow; a slow folder is listed on a worker, and later Merge calls
    // start worker reads too.
    fSlow = fFolderIdList && !fFolderIdList->IsInvalid() && fFolderIdList->IsSlow();
    if (fFolderIdList && !fFolderIdList->IsInvalid())
    {
        // A slow folder starts out empty, apart from a possible parent row, until ReadItemsArrived
        // adds the objects.
        if (fSlow)
            StartReading(pCursor, pShowOptions, pShowFolders, false);
        else
            try
            {
                while (pCursor.Next())
                    if (auto item = MakeItem(pCursor, pShowOptions, pShowFolders))
                        fItems.push_back(std::move(item));
            }
            catch (const ENodewalkError&)
            {
                // An enumeration that breaks off shows what was found.
            }
        // The parent row is added for any folder below the root and is sorted to the top by
        // LessThan.
        if (pShowParent && fFolderIdList->Depth() > 0)
        {
            auto parent = std::make_unique<TQuorShellListItem>();
            parent->fName = QStringLiteral("..");
            parent->fIsParent = true;
            parent->fIsFolder = true;
            const IItemIdListPtr up = fFolderIdList->GetParent();
            // The parent folder's path, used for the tooltip, drag checks and drops onto the row;
            // AbsoluteOf ignores it.
            parent->fPath = up ? up->Path() : QString();
            fItems.push_back(std::move(parent));
        }
    }
    std::stable_sort(fItems.begin(), fItems.end(),
                     [this](const auto& pA, const auto& pB) { return LessThan(*pA, *pB); });
    // Reindex follows the sort because the lookups hold row numbers.
    Reindex();
    endResetModel();
}

void TQuorShellListModel::StartReading(TNodewalk& pCursor, quint32 pShowOptions, bool pShowFolders,
                                       bool pMerge)
{
    // fReading keeps Merge from starting a second read while one runs; ReadItemsArrived, Fill and
    // Clear reset it.
    fReading = true;
    fWorkQueued = true;
    TWorkerThreadPool::Instance()->AddWorkItem(
        std::make_shared<TFolderReadWorkItem>(this, pCursor, pShowOptions, pShowFolders, pMerge));
}

void TQuorShellListModel::ReadItemsArrived(TItems pItems, bool pMerge)
{
    fReading = false;
    // Accept runs here on the model's side, so ids come from the model's counter and OnAddItem
    // sees each object.
    TItems accepted;
    accepted.reserve(pItems.size());
    for (auto& item : pItems)
        if (auto kept = Accept(std::move(item)))
            accepted.push_back(std::move(kept));
    // A merge read replaces the listing: rows not found are removed, changed ones replaced and new
    // ones inserted.
    if (pMerge)
        MergeItems(std::move(accepted), nullptr);
    else if (!accepted.empty())
    {
        // A first read is appended to whatever rows exist (for example the parent row) and the
        // whole list resorted in one reset; an empty result changes nothing.
        beginResetModel();
        for (auto& item : accepted)
            fItems.push_back(std::move(item));
        std::stable_sort(fItems.begin(), fItems.end(),
                         [this](const auto& pA, const auto& pB) { return LessThan(*pA, *pB); });
        Reindex();
        endResetModel();
    }
    // Emitted after every delivered read, found objects or not.
    emit ReadingFinished();
}

void TQuorShellListModel::RequestColumns(const TQuorShellListItem& pItem) const
{
    // Requested at most once per item; SetColumns clears the flag so new columns are asked again.
    if (pItem.fColumnsRequested || !pItem.fRelative)
        return;
    pItem.fColumnsRequested = true;
    QList<TShellColumnId> wanted;
    // Name, Size and WriteTime come from the item itself and custom columns from fCustomTexts, so
    // only the rest go to the worker.
    for (const TShellColumnId& key : fColumns)
        if (key != TShellColumns::Name() && key != TShellColumns::Size() &&
            key != TShellColumns::WriteTime() && !TShellColumns::IsCustomColumnId(key))
            wanted << key;
    if (wanted.isEmpty())
        return;
    // const_cast because this is reached from const data() paths.
    auto* self = const_cast<TQuorShellListModel*>(this);
    self->fWorkQueued = true;
    TWorkerThreadPool::Instance()->AddWorkItem(std::make_shared<TColumnTextsWorkItem>(
        self, fFolderIdList, pItem.fRelative, wanted, pItem.fId));
}

void TQuorShellListModel::ColumnTextsArrived(quint64 pId, const QList<TShellColumnId>& pColumns,
                                             const QStringList& pTexts, const QVariantList& pValues,
                                             bool pFound)
{
    // An id with no row means the item was removed or the list refilled; the texts are dropped.
    const int row = fRowOfId.value(pId, -1);
    if (row < 0)
        return;
    if (OnPathChecked)
        OnPathChecked(row, pFound);
    TQuorShellListItem& item = *fItems[row];
    for (qsizetype i = 0; i < pColumns.size(); ++i)
    {
        // Columns are found again by id, since they may have moved or gone since the request; gone
        // ones are skipped.
        const int column = ColumnOf(pColumns[i]);
        if (column < 0)
            continue;
        item.fTexts.insert(column, pTexts.value(i));
        const QVariant value = pValues.value(i);
        // An empty value falls back to the text, as in ResolveColumn, so sorting still has
        // something to compare.
        item.fValues.insert(column, value.isValid() ? value : QVariant(pTexts.value(i)));
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
}

void TQuorShellListModel::Clear()
{
    // Pending work is cancelled inside the reset, and all three lookups are emptied with the rows.
    beginResetModel();
    TerminateWork();
    fReading = false;
    fItems.clear();
    fRowOfName.clear();
    fRowOfKey.clear();
    fRowOfId.clear();
    endResetModel();
}

void TQuorShellListModel::Reindex()
{
    // Rebuilds name, key and id lookups from scratch; called after every sort, insert and removal
    // that moves rows.
    fRowOfName.clear();
    fRowOfKey.clear();
    fRowOfId.clear();
    fRowOfName.reserve(static_cast<qsizetype>(fItems.size()));
    fRowOfKey.reserve(static_cast<qsizetype>(fItems.size()));
    fRowOfId.reserve(static_cast<qsizetype>(fItems.size()));
    // Backwards, so that a repeated name leads to its first row.
    for (int row = Count() - 1; row >= 0; --row)
    {
        // The parent row is left out of the name and key lookups so ".." never matches a real
        // object; it still has an id.
        if (!fItems[row]->fIsParent)
        {
            fRowOfName.insert(fItems[row]->fName, row);
            fRowOfKey.insert(KeyOf(*fItems[row]), row);
        }
        // Walking backwards, a later insert overwrites an earlier one: with one name at rows 5 and
        // 2, row 5 goes in first and row 2 replaces it.
        fRowOfId.insert(fItems[row]->fId, row);
    }
}

QString TQuorShellListModel::KeyOf(const TQuorShellListItem& pItem)
{
    // The path when known, else the name; Merge and AddOrUpdate match objects by this key.
    return pItem.fPath.isEmpty() ? pItem.fName : pItem.fPath;
}

const TQuorShellListItem* TQuorShellListModel::Item(int pRow) const
{
    return pRow >= 0 && pRow < Count() ? fItems[pRow].get() : nullptr;
}

TQuorShellListItem* TQuorShellListModel::Item(int pRow)
{
    return pRow >= 0 && pRow < Count() ? fItems[pRow].get() : nullptr;
}

int TQuorShellListModel::RowOfName(const QString& pName) const
{
    return fRowOfName.value(pName, -1);
}

void TQuorShellListModel::InsertSorted(std::unique_ptr<TQuorShellListItem> pItem)
{
    // upper_bound needs fItems sorted under the current LessThan; the new row lands after any
    // equal rows.
    const auto at =
        std::upper_bound(fItems.begin(), fItems.end(), pItem,
                         [this](const auto& pA, const auto& pB) { return LessThan(*pA, *pB); });
    const int row = static_cast<int>(at - fItems.begin());
    beginInsertRows({}, row, row);
    fItems.insert(at, std::move(pItem));
    // Every insert reindexes, as row numbers after it shift by one.
    Reindex();
    endInsertRows();
}

bool TQuorShellListModel::AddOrUpdate(TNodewalk& pCursor, const QString& pName,
                                      quint32 pShowOptions, bool pShowFolders)
{
    std::unique_ptr<TQuorShellListItem> item;
    try
    {
        // Positions the cursor on the named object inside its current folder.
        pCursor.SetObjectName(pName);
        if (pCursor.CheckIfValid(false))
            item = MakeItem(pCursor, pShowOptions, pShowFolders);
    }
    catch (const ENodewalkError&)
    {
        // Gone again before we looked: the row goes too.
    }
    // The cursor's name filter applies to files only; folders always stay.
    if (item && !pCursor.FilterMatch() && !item->fIsFolder)
        item.reset();
    if (!item)
    {
        // An object that is gone, filtered out or no longer shown loses its row, if it had one.
        Remove(pName);
        return false;
    }
    // Matched by key, so an object found by path updates its existing row.
    const int row = RowOfKey(KeyOf(*item));
    if (row < 0)
    {
        InsertSorted(std::move(item));
        return true;
    }
    // Read again: keep the check mark and the program's texts, forget everything resolved.
    item->fCheckState = fItems[row]->fCheckState;
    if (item->fCustomTexts.isEmpty())
        item->fCustomTexts = fItems[row]->fCustomTexts;
    fItems[row] = std::move(item);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

bool TQuorShellListModel::Remove(const QString& pName)
{
    // By name, so of two rows with one name the first goes.
    const int row = RowOfName(pName);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    fItems.erase(fItems.begin() + row);
    Reindex();
    endRemoveRows();
    return true;
}

bool TQuorShellListModel::Merge(TNodewalk& pCursor, quint32 pShowOptions, bool pShowFolders,
                                QStringList* pGoneCut)
{
    // A slow folder is re-read on a worker and merged in ReadItemsArrived; the call returns false
    // at once, and a request while a read is running is dropped.
    if (fSlow)
    {
        if (!fReading)
            StartReading(pCursor, pShowOptions, pShowFolders, true);
        return false;
    }
    TItems found;
    try
    {
        while (pCursor.Next())
            if (auto item = MakeItem(pCursor, pShowOptions, pShowFolders))
                found.push_back(std::move(item));
    }
    catch (const ENodewalkError&)
    {}
    return MergeItems(std::move(found), pGoneCut);
}

// Mark and sweep: every row starts unseen, rows matched by key are marked, and unmarked rows are
// removed afterwards.
bool TQuorShellListModel::MergeItems(TItems pFound, QStringList* pGoneCut)
{
    for (auto& item : fItems)
        item->fSeen = item->fIsParent;
    TItems added;
    {
        for (auto& item : pFound)
        {
            const int row = RowOfKey(KeyOf(*item));
            if (row < 0)
                added.push_back(std::move(item));
            else
            {
                TQuorShellListItem& known = *fItems[row];
                known.fSeen = true;
                // A matched row is replaced only when size or write time differ; otherwise it
                // keeps its resolved texts, icon and thumbnail.
                if (known.fSize != item->fSize || known.fWriteMs != item->fWriteMs)
                {
                    item->fCheckState = known.fCheckState;
                    if (item->fCustomTexts.isEmpty())
                        item->fCustomTexts = known.fCustomTexts;
                    fItems[row] = std::move(item);
                    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                }
            }
        }
    }
    bool changed = false;
    // Removed from the end, so the row numbers still ahead stay valid; each removal is signalled
    // on its own.
    for (int row = Count() - 1; row >= 0; --row)
        if (!fItems[row]->fSeen)
        {
            if (pGoneCut && fItems[row]->fCut)
                pGoneCut->prepend(fItems[row]->fPath);
            beginRemoveRows({}, row, row);
            fItems.erase(fItems.begin() + row);
            endRemoveRows();
            changed = true;
        }
    // The lookups are rebuilt once after all removals rather than per row.
    if (changed)
        Reindex();
    for (auto& item : added)
    {
        // New objects are inserted one by one at their sorted place; the result is true when any
        // row was removed or added, but not for replaced rows alone.
        InsertSorted(std::move(item));
        changed = true;
    }
    return changed;
}

void TQuorShellListModel::SetCut(const QList<int>& pRows)
{
    // Rows not in pRows lose the cut mark; only rows whose mark changes are signalled.
    for (int row = 0; row < Count(); ++row)
    {
        const bool cut = pRows.contains(row);
        if (fItems[row]->fCut != cut)
        {
            fItems[row]->fCut = cut;
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::ForegroundRole});
        }
    }
}

void TQuorShellListModel::SetColumns(const QList<TShellColumnId>& pColumns)
{
    QList<TShellColumnId> columns = pColumns;
    // Name is always column 0 and occurs once, since Text and Value treat column 0 as the name:
    // [Size, Name] becomes [Name, Size].
    columns.removeAll(TShellColumns::Name());
    columns.prepend(TShellColumns::Name());
    if (columns == fColumns)
        return;
    beginResetModel();
    fColumns = columns;
    fAlignments.clear();
    fCaptions.clear();
    // Cached texts are keyed by column number, so they are dropped and the worker request flags
    // reset.
    for (auto& item : fItems)
    {
        item->fTexts.clear();
        item->fValues.clear();
        item->fColumnsRequested = false;
    }
    // A sort column that no longer exists falls back to the name.
    if (fSortColumn >= fColumns.size())
        fSortColumn = 0;
    endResetModel();
}

QString TQuorShellListModel::ColumnCaption(int pColumn) const
{
    if (pColumn < 0 || pColumn >= fColumns.size())
        return {};
    // Precedence: a caption set for the column number, then "Name", then the custom caption by
    // pid, then the folder's own column name.
    if (const auto own = fCaptions.constFind(pColumn); own != fCaptions.constEnd())
        return *own;
    const TShellColumnId& key = fColumns[pColumn];
    if (key == TShellColumns::Name())
        return QStringLiteral("Name");
    if (TShellColumns::IsCustomColumnId(key))
        return fCustomCaptions.value(key.pid);
    return fResolver->GetColumnText(key, true);
}

void TQuorShellListModel::SetCustomColumnCaption(const TShellColumnId& pColumnId,
                                                 const QString& pCaption)
{
    // Stored by pid even for a column not shown, so it applies once the column is added.
    fCustomCaptions.insert(pColumnId.pid, pCaption);
    if (const int column = ColumnOf(pColumnId); column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void TQuorShellListModel::SetCustomText(int pRow, const TShellColumnId& pColumnId,
                                        const QString& pText)
{
    TQuorShellListItem* item = Item(pRow);
    if (!item || !TShellColumns::IsCustomColumnId(pColumnId))
        return;
    item->fCustomTexts.insert(pColumnId.pid, pText);
    if (const int column = ColumnOf(pColumnId); column >= 0)
    {
        // The cached text is dropped so the next ResolveColumn reads the new custom text.
        item->fTexts.remove(column);
        item->fValues.remove(column);
        emit dataChanged(index(pRow, column), index(pRow, column), {Qt::DisplayRole});
    }
}

void TQuorShellListModel::SetColumnCaption(int pColumn, const QString& pCaption)
{
    if (pColumn < 0 || pColumn >= fColumns.size())
        return;
    fCaptions.insert(pColumn, pCaption);
    emit headerDataChanged(Qt::Horizontal, pColumn, pColumn);
}

Qt::Alignment TQuorShellListModel::ColumnAlignment(int pColumn) const
{
    // Numbers stand right as the folder describes its columns.
    if (const auto known = fAlignments.constFind(pColumn); known != fAlignments.constEnd())
        return *known;
    // Custom columns always stand left; others take the folder's horizontal alignment, left when
    // it gives none, and are always centred vertically.
    if (TShellColumns::IsCustomColumnId(fColumns[pColumn]))
        return Qt::AlignLeft | Qt::AlignVCenter;
    int width = 0;
    const int number = fResolver->GetIndexOfShColumnId(fColumns[pColumn]);
    const Qt::Alignment alignment =
        number < 0 ? Qt::AlignLeft : fResolver->GetColumnInfo(number, width);
    const Qt::Alignment result =
        (alignment & Qt::AlignHorizontal_Mask ? alignment & Qt::AlignHorizontal_Mask
                                              : Qt::AlignLeft) |
        Qt::AlignVCenter;
    // Cached per column number; Fill and SetColumns clear the cache.
    fAlignments.insert(pColumn, result);
    return result;
}

void TQuorShellListModel::SetCheckBoxes(bool pValue)
{
    if (fCheckBoxes == pValue)
        return;
    // A reset because the check box role and item flags of every row change.
    beginResetModel();
    fCheckBoxes = pValue;
    endResetModel();
}

void TQuorShellListModel::SetViewMode(TQuorListViewMode pMode)
{
    if (fViewMode == pMode)
        return;
    beginResetModel();
    fViewMode = pMode;
    // The view mode decides the icon size and the name alignment, so all rows are refreshed.
    fIconCache.clear();
    endResetModel();
}

void TQuorShellListModel::SetThumbnailSize(const QSize& pSize)
{
    if (fThumbnailSize == pSize)
        return;
    fThumbnailSize = pSize;
    ForgetThumbnails();
}

void TQuorShellListModel::SetThumbnailBorderColor(const QColor& pColor)
{
    if (fThumbnailBorderColor == pColor)
        return;
    fThumbnailBorderColor = pColor;
    ForgetThumbnails();
}

void TQuorShellListModel::ForgetThumbnails()
{
    beginResetModel();
    // Late thumbnails of the old kind are dropped; a folder still being read goes on.
    if (!fReading)
        TerminateWork();
    // Every thumbnail is dropped and may be requested again, so Decoration asks anew with the
    // current size and border colour.
    for (auto& item : fItems)
    {
        item->fThumbnail = {};
        item->fThumbnailRequested = false;
    }
    endResetModel();
}

void TQuorShellListModel::SetShowOverlayIcons(bool pValue)
{
    if (fShowOverlayIcons == pValue)
        return;
    beginResetModel();
    fShowOverlayIcons = pValue;
    // RequestIcon asks for overlays only while they are shown, so each item's icon is requested
    // again.
    for (auto& item : fItems)
    {
        item->fRealIconRequested = false;
        item->fOverlayIndex = -1;
    }
    endResetModel();
}

void TQuorShellListModel::SetAttributeColors(bool pCompressed, bool pEncrypted)
{
    if (fColorCompressed == pCompressed && fColorEncrypted == pEncrypted)
        return;
    fColorCompressed = pCompressed;
    fColorEncrypted = pEncrypted;
    // Only the foreground changes; ColorKind caches per item whether it is compressed or
    // encrypted.
    if (Count() > 0)
        emit dataChanged(index(0, 0), index(Count() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

int TQuorShellListModel::ColorKind(const TQuorShellListItem& pItem) const
{
    // -1 means not yet known; the kind is worked out once per item, and objects without a path,
    // the parent row and slow folders are never probed on disk.
    if (pItem.fColorKind < 0)
        pItem.fColorKind = static_cast<qint8>(
            pItem.fPath.isEmpty() || pItem.fIsParent || fSlow ? 0 : CompressionKind(pItem.fPath));
    return pItem.fColorKind;
}

bool TQuorShellListModel::CanRename(const TQuorShellListItem& pItem) const
{
    if (pItem.fCanRename < 0)
    {
        bool can = false;
        // Any object with a path counts as renamable in a slow folder.
        if (fSlow)
            // Asking a slow folder would stall the window; the rename itself says no if need be.
            can = !pItem.fPath.isEmpty();
        else if (pItem.fRelative)
            try
            {
                fResolver->SetItemIdList(pItem.fRelative);
                can = fResolver->CanRename();
            }
            catch (const ENodewalkError&)
            {}
        // Cached per item as 1 or 0; a failed query gives 0.
        pItem.fCanRename = can ? 1 : 0;
    }
    return pItem.fCanRename == 1;
}

void TQuorShellListModel::SetIconDimensions(int pPixels)
{
    if (fIconDimensions == pPixels)
        return;
    fIconDimensions = pPixels;
    // Zero or less means the size of the view mode; only column 0 carries icons, so only it is
    // signalled.
    if (Count() > 0)
        emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::DecorationRole});
}

int TQuorShellListModel::rowCount(const QModelIndex& pParent) const
{
    return pParent.isValid() ? 0 : Count();
}

int TQuorShellListModel::columnCount(const QModelIndex& pParent) const
{
    return pParent.isValid() ? 0 : static_cast<int>(fColumns.size());
}

// A column's text and value are read once per item and cached by column number until SetColumns or
// a new item.
void TQuorShellListModel::ResolveColumn(const TQuorShellListItem& pItem, int pColumn) const
{
    if (pItem.fTexts.contains(pColumn))
        return;
    const TShellColumnId& key = fColumns[pColumn];
    QString text;
    QVariant value;
    // The parent row gets empty texts in every column.
    if (pItem.fIsParent)
        ;
    else if (TShellColumns::IsCustomColumnId(key))
        text = pItem.fCustomTexts.value(key.pid);
    else if (key == TShellColumns::Size())
    {
        if (!pItem.fIsFolder && pItem.fSize >= 0)
        {
            value = pItem.fSize;
            text = VariantToString(value, key);
        }
    }
    else if (key == TShellColumns::WriteTime() && pItem.fWriteMs > 0)
    {
        value = QDateTime::fromMSecsSinceEpoch(pItem.fWriteMs);
        text = VariantToString(value, key);
    }
    else if (fSlow)
    {
        // Asking a folder that may hang would stall the window: the texts come from a worker.
        RequestColumns(pItem);
        // Nothing is cached, so the cell stays empty until ColumnTextsArrived fills it;
        // RequestColumns asks only once per item.
        return;
    }
    else if (pItem.fRelative)
    {
        try
        {
            fResolver->SetItemIdList(pItem.fRelative);
            text = fResolver->GetColumnText(key, false, value);
        }
        catch (const ENodewalkError&)
        {
            // The object went; its row goes with the next notification.
        }
    }
    pItem.fTexts.insert(pColumn, text);
    pItem.fValues.insert(pColumn, value.isValid() ? value : QVariant(text));
}

QString TQuorShellListModel::ToolTip(const TQuorShellListItem& pItem) const
{
    if (pItem.fIsParent || !pItem.fRelative)
        return fFolderPath.isEmpty() ? pItem.fPath : fFolderPath;
    if (fSlow)
        return pItem.fPath;
    try
    {
        fResolver->SetItemIdList(pItem.fRelative);
        return fResolver->GetInfoTip(false);
    }
    catch (const ENodewalkError&)
    {
        return pItem.fPath;
    }
}

QString TQuorShellListModel::Text(const TQuorShellListItem& pItem, int pColumn) const
{
    if (pColumn == 0)
        return pItem.fIsParent ? QStringLiteral(" .. ") : pItem.fName;
    ResolveColumn(pItem, pColumn);
    return pItem.fTexts.value(pColumn);
}

QVariant TQuorShellListModel::Value(const TQuorShellListItem& pItem, int pColumn) const
{
    if (pColumn == 0)
        return pItem.fName;
    ResolveColumn(pItem, pColumn);
    return pItem.fValues.value(pColumn);
}

QVariant TQuorShellListModel::Decoration(int pRow, const TQuorShellListItem& pItem) const
{
    // Files in thumbnail mode show their thumbnail once it arrives; until then the icon below is
    // shown.
    if (fViewMode == lvmThumbnails && !pItem.fIsFolder)
    {
        if (!pItem.fThumbnail.isNull())
            return pItem.fThumbnail;
        RequestThumbnail(pRow, pItem);
    }
    // -2 marks an icon not yet chosen.
    if (pItem.fIconIndex == -2)
    {
        // A placeholder by the name alone; reading a file's content for its type would stall
        // scrolling, so the real icon follows from the background.
        if (pItem.fIsFolder && !pItem.fPath.isEmpty())
            pItem.fIconIndex = TQuorSystemImageList::GetFolderIconNumber(false);
        else if (!pItem.fPath.isEmpty())
            pItem.fIconIndex = TQuorSystemImageList::GetIndexFromPathByExt(pItem.fPath, false);
        else
            pItem.fIconIndex = TQuorSystemImageList::GetUnknownFileIconNumber();
    }
    // Unless icons come from the extension alone, the real icon (and overlay) is asked for once
    // per item.
    if (!fIconsBasedOnFileExtension && !pItem.fIsParent)
        RequestIcon(pItem);
    if (!fShowOverlayIcons)
        return IconWithOverlay(pItem.fIconIndex, -1);
    if (pItem.fIconIndex < 0)
        return {};
    return IconWithOverlay(pItem.fIconIndex, pItem.fOverlayIndex);
}

QIcon TQuorShellListModel::IconWithOverlay(int pIconIndex, int pOverlayIndex) const
{
    // The cache key joins icon, overlay and size, for example "12/-1/16", so each combination is
    // drawn once; the cache is emptied on a view mode change.
    const int size = fIconDimensions > 0 ? fIconDimensions : IconSizeOf(fViewMode);
    const QString key = QStringLiteral("%1/%2/%3").arg(pIconIndex).arg(pOverlayIndex).arg(size);
    if (const auto known = fIconCache.constFind(key); known != fIconCache.constEnd())
        return *known;
    QIcon icon = TQuorSystemImageList::GetInstance(size)->Icon(pIconIndex);
    if (pOverlayIndex >= 0 && !icon.isNull())
    {
        // The emblem in the lower left corner, as file managers mark links and shares.
        const QIcon emblem =
            QIcon::fromTheme(pOverlayIndex == 1 ? QStringLiteral("emblem-symbolic-link")
                                                : QStringLiteral("emblem-shared"));
        QPixmap picture = icon.pixmap(size, size);
        if (!emblem.isNull())
        {
            QPainter painter(&picture);
            // Half the icon size, at least 8: 16 gives 8, 48 gives 24 and 96 gives 48, drawn from
            // the left edge down to the bottom.
            const int side = qMax(8, size / 2);
            painter.drawPixmap(0, size - side, emblem.pixmap(side, side));
        }
        icon = QIcon(picture);
    }
    fIconCache.insert(key, icon);
    return icon;
}

void TQuorShellListModel::RequestIcon(const TQuorShellListItem& pItem) const
{
    if (pItem.fRealIconRequested)
        return;
    // Marked before the check below, so objects without an id list are not tried again.
    pItem.fRealIconRequested = true;
    const IItemIdListPtr absolute = AbsoluteOf(pItem);
    if (!absolute)
        return;
    auto* self = const_cast<TQuorShellListModel*>(this);
    self->fWorkQueued = true;
    // The item's id is the tag returned to SetIcon; the model's address groups the work for
    // TerminateWork.
    TWorkerThreadPool::Instance()->AddWorkItem(std::make_shared<TIconWorkItem>(
        absolute, TQuorIconTypes((1u << itNormal) | (fShowOverlayIcons ? (1u << itOverlay) : 0u)),
        self, static_cast<qintptr>(pItem.fId), reinterpret_cast<qintptr>(this)));
}

void TQuorShellListModel::SetIcon(int pIconIndex, TQuorIconType pIconType, qintptr pTag)
{
    // The row is found by id; an id without a row is a stale answer and is dropped.
    const int row = fRowOfId.value(static_cast<quint64>(pTag), -1);
    if (row < 0)
        return;
    TQuorShellListItem& item = *fItems[row];
    const int before = pIconType == itOverlay ? item.fOverlayIndex : item.fIconIndex;
    // An overlay is taken as given, negative included; a negative normal icon leaves the
    // placeholder in place.
    if (pIconType == itOverlay)
        item.fOverlayIndex = pIconIndex;
    else if (pIconType == itNormal && pIconIndex >= 0)
        item.fIconIndex = pIconIndex;
    const int after = pIconType == itOverlay ? item.fOverlayIndex : item.fIconIndex;
    // Views hear only of changes.
    if (before != after)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

void TQuorShellListModel::RequestThumbnail(int pRow, const TQuorShellListItem& pItem) const
{
    if (pItem.fThumbnailRequested)
        return;
    const_cast<TQuorShellListItem&>(pItem).fThumbnailRequested = true;
    const IItemIdListPtr absolute = AbsoluteOf(pItem);
    if (!absolute)
        return;
    auto* self = const_cast<TQuorShellListModel*>(this);
    self->fWorkQueued = true;
    // The row travels as the index, but SetThumbnail finds the row by the id in the tag, since
    // rows may have moved meanwhile.
    TWorkerThreadPool::Instance()->AddWorkItem(std::make_shared<TThumbnailWorkItem>(
        absolute, fThumbnailSize.width(), fThumbnailSize.height(), self, pRow,
        static_cast<qintptr>(pItem.fId), reinterpret_cast<qintptr>(this), false, QColor()));
}

void TQuorShellListModel::SetThumbnail(const QImage& pBitmap, int pIndex, qintptr pTag)
{
    Q_UNUSED(pIndex);
    const int row = fRowOfId.value(static_cast<quint64>(pTag), -1);
    if (row < 0 || pBitmap.isNull())
        return;
    // Centred on a square of the thumbnail size, so that the grid stays even whatever the
    // picture's proportions.
    QImage square(fThumbnailSize, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    // Pictures that fit are drawn at their own size; larger ones shrink keeping their shape. In a
    // 96x96 square a 200x100 picture becomes 96x48 and is drawn at x 0, y 48.
    const QImage scaled =
        pBitmap.size().boundedTo(fThumbnailSize) == pBitmap.size()
            ? pBitmap
            : pBitmap.scaled(fThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Centred across and standing on the bottom edge, so that the names below line up.
    painter.drawImage((fThumbnailSize.width() - scaled.width()) / 2,
                      fThumbnailSize.height() - scaled.height(), scaled);
    if (fThumbnailBorderColor.isValid())
    {
        painter.setPen(fThumbnailBorderColor);
        painter.setBrush(Qt::NoBrush);
        // The border lies on the square's outermost pixels, inside its size.
        painter.drawRect(0, 0, fThumbnailSize.width() - 1, fThumbnailSize.height() - 1);
    }
    painter.end();
    if (OnThumbnailUpdated)
    {
        // OnThumbnailUpdated sees the finished square; if its size differs afterwards it is scaled
        // back to the thumbnail size.
        OnThumbnailUpdated(row, square);
        if (square.size() != fThumbnailSize)
            square = square.scaled(fThumbnailSize);
    }
    fItems[row]->fThumbnail = QPixmap::fromImage(square);
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

QVariant TQuorShellListModel::data(const QModelIndex& pIndex, int pRole) const
{
    const TQuorShellListItem* item = Item(pIndex.row());
    // Columns beyond the current list give nothing.
    if (!item || pIndex.column() >= columnCount())
        return {};
    switch (pRole)
    {
    case Qt::DisplayRole:
        return Text(*item, pIndex.column());
    case Qt::EditRole:
        return item->fName;
    case Qt::DecorationRole:
        return pIndex.column() == 0 ? Decoration(pIndex.row(), *item) : QVariant();
    case Qt::CheckStateRole:
        if (!fCheckBoxes || pIndex.column() != 0 || item->fIsParent)
            return {};
        switch (item->fCheckState)
        {
        case ssChecked:
            return Qt::Checked;
        // A grayed state shows as partly checked; unused, disabled and unchecked all show as
        // unchecked.
        case ssGrayed:
            return Qt::PartiallyChecked;
        case ssUnused:
        case ssDisabled:
        case ssUnChecked:
            return Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole:
        // Names under icons stay centred as the view puts them.
        if (fViewMode != lvmSmallIcons && pIndex.column() == 0)
            return {};
        return QVariant::fromValue(ColumnAlignment(pIndex.column()));
    case Qt::ForegroundRole:
        // Hidden and cut objects are drawn pale, as file managers do.
        if (fShowOverlayIcons && (item->fHidden || item->fCut))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        // Pale text comes first; colours apply only when no pale brush was returned, green for
        // encrypted and blue for compressed.
        if (fColorCompressed || fColorEncrypted)
        {
            const int kind = ColorKind(*item);
            if (kind == 2 && fColorEncrypted)
                return QBrush(QColor(0, 128, 0));
            if (kind == 1 && fColorCompressed)
                return QBrush(Qt::blue);
        }
        return {};
    case Qt::ToolTipRole:
        return ToolTip(*item);
    // The value behind a cell, a number or date where the column gives one, for sorting outside
    // the model.
    case SortValueRole:
        return Value(*item, pIndex.column());
    case PathRole:
        return item->fPath;
    case IsFolderRole:
        return item->fIsFolder;
    default:
        return {};
    }
}

bool TQuorShellListModel::SetCheckState(int pRow, TQuorSelectionState pState)
{
    TQuorShellListItem* item = Item(pRow);
    // The parent row, disabled items and lists without check boxes refuse any change.
    if (!item || item->fIsParent || !fCheckBoxes || item->fCheckState == ssDisabled)
        return false;
    // When OnCheck is set it decides alone; the model neither stores the state nor signals.
    if (OnCheck)
        return OnCheck(pRow, pState);
    item->fCheckState = pState;
    const QModelIndex cell = index(pRow, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    return true;
}

bool TQuorShellListModel::setData(const QModelIndex& pIndex, const QVariant& pValue, int pRole)
{
    TQuorShellListItem* item = Item(pIndex.row());
    if (!item || item->fIsParent || pIndex.column() != 0)
        return false;
    if (pRole == Qt::CheckStateRole)
    {
        // A grayed box counts as checked, so a click on it unchecks (the view would check it,
        // since for the view only a fully checked box is checked).
        const bool checks = pValue.toInt() == Qt::Checked && item->fCheckState != ssGrayed;
        return SetCheckState(pIndex.row(), checks ? ssChecked : ssUnChecked);
    }
    if (pRole == Qt::EditRole && !fReadOnly)
    {
        const QString name = pValue.toString().trimmed();
        // Names are trimmed; empty or unchanged names are refused, and the model keeps the old
        // name whatever OnRename does.
        if (name.isEmpty() || name == item->fName)
            return false;
        return OnRename && OnRename(pIndex.row(), name);
    }
    return false;
}

QVariant TQuorShellListModel::headerData(int pSection, Qt::Orientation pOrientation,
                                         int pRole) const
{
    if (pOrientation != Qt::Horizontal || pSection < 0 || pSection >= columnCount())
        return {};
    if (pRole == Qt::DisplayRole)
        return ColumnCaption(pSection);
    if (pRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(pSection));
    return {};
}

Qt::ItemFlags TQuorShellListModel::flags(const QModelIndex& pIndex) const
{
    const TQuorShellListItem* item = Item(pIndex.row());
    // The empty area below the rows accepts drops into the current folder unless read-only.
    if (!item)
        return fReadOnly ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The parent row takes drops into the parent folder but cannot be dragged, checked or renamed.
    if (item->fIsParent)
        return flags | (fReadOnly ? Qt::NoItemFlags : Qt::ItemIsDropEnabled);
    flags |= Qt::ItemIsDragEnabled;
    if (item->fIsFolder && !fReadOnly)
        flags |= Qt::ItemIsDropEnabled;
    if (pIndex.column() == 0)
    {
        if (fCheckBoxes && item->fCheckState != ssDisabled)
            flags |= Qt::ItemIsUserCheckable;
        // Renaming needs a path as well as the folder's permission.
        if (!fReadOnly && !item->fPath.isEmpty() && CanRename(*item))
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

int TQuorShellListModel::CompareNames(const TQuorShellListItem& pA,
                                      const TQuorShellListItem& pB) const
{
    // A key per name makes each of the many comparisons of a sort a plain byte comparison.
    if (!pA.fSortKey)
        pA.fSortKey = fCollator.sortKey(pA.fName);
    if (!pB.fSortKey)
        pB.fSortKey = fCollator.sortKey(pB.fName);
    return pA.fSortKey->compare(*pB.fSortKey);
}

bool TQuorShellListModel::LessThan(const TQuorShellListItem& pA, const TQuorShellListItem& pB) const
{
    // The parent item leads and folders come before files whichever way the list sorts.
    if (pA.fIsParent != pB.fIsParent)
        return pA.fIsParent;
    if (pA.fIsFolder != pB.fIsFolder)
        return pA.fIsFolder;
    int order = 0;
    const TShellColumnId& key =
        fSortColumn < fColumns.size() ? fColumns[fSortColumn] : TShellColumns::Name();
    if (key == TShellColumns::Size())
        order = pA.fSize < pB.fSize ? -1 : (pA.fSize > pB.fSize ? 1 : 0);
    else if (key == TShellColumns::WriteTime())
        order = pA.fWriteMs < pB.fWriteMs ? -1 : (pA.fWriteMs > pB.fWriteMs ? 1 : 0);
    else if (key != TShellColumns::Name())
    {
        // Other columns compare values: strings, or values that cannot be ordered, by the
        // collator; numbers and dates by value.
        const QVariant a = Value(pA, fSortColumn);
        const QVariant b = Value(pB, fSortColumn);
        const QPartialOrdering cmp = QVariant::compare(a, b);
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString ||
            cmp == QPartialOrdering::Unordered)
            order = fCollator.compare(a.toString(), b.toString());
        else
            order = cmp == QPartialOrdering::Less ? -1 : (cmp == QPartialOrdering::Greater ? 1 : 0);
    }
    // Ties fall back to the name, so for example equal sizes sort by name.
    if (order == 0)
        order = CompareNames(pA, pB);
    // OnCompare receives the computed order before the direction is applied.
    if (OnCompare)
        OnCompare(pA, pB, order);
    // Descending flips the result: sizes 100 and 2000 give -1, which is less ascending and not
    // less descending.
    return fSortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

void TQuorShellListModel::sort(int pColumn, Qt::SortOrder pOrder)
{
    if (pColumn < 0 || pColumn >= columnCount())
        pColumn = 0;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are remembered by the item they point at, since rows move.
    const QModelIndexList before = persistentIndexList();
    std::vector<const TQuorShellListItem*> ownersBefore;
    ownersBefore.reserve(before.size());
    for (const QModelIndex& index : before)
        ownersBefore.push_back(Item(index.row()));
    fSortColumn = pColumn;
    fSortOrder = pOrder;
    std::stable_sort(fItems.begin(), fItems.end(),
                     [this](const auto& pA, const auto& pB) { return LessThan(*pA, *pB); });
    QHash<const TQuorShellListItem*, int> rowOf;
    rowOf.reserve(Count());
    for (int row = 0; row < Count(); ++row)
        rowOf.insert(fItems[row].get(), row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf.value(ownersBefore[i], 0), before[i].column());
    changePersistentIndexList(before, after);
    Reindex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringList TQuorShellListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* TQuorShellListModel::mimeData(const QModelIndexList& pIndexes) const
{
    QStringList files;
    QSet<int> rows;
    // Selections list one index per cell, so each row's path is taken once; the parent row and
    // objects without a path are skipped.
    for (const QModelIndex& index : pIndexes)
    {
        const TQuorShellListItem* item = Item(index.row());
        if (item && !item->fIsParent && !item->fPath.isEmpty() && !rows.contains(index.row()))
        {
            rows.insert(index.row());
            files << item->fPath;
        }
    }
    // Null when nothing can be dragged.
    return files.isEmpty() ? nullptr : TShellControlHelper::GetDataObjectForMultiFiles(files);
}

Qt::DropActions TQuorShellListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions TQuorShellListModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

QStringList TQuorShellListModel::LocalFiles(const QMimeData* pData)
{
    return TShellControlHelper::GetFileNamesFromDataObject(pData);
}

bool TQuorShellListModel::canDropMimeData(const QMimeData* pData, Qt::DropAction pAction, int pRow,
                                          int pColumn, const QModelIndex& pParent) const
{
    if (fReadOnly || !(pAction & (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)))
        return false;
    const QStringList files = LocalFiles(pData);
    if (files.isEmpty())
        return false;
    // A folder row under the cursor is the target; anywhere else drops into the current folder,
    // with any trailing slash removed.
    const TQuorShellListItem* target = Item(pParent.row());
    QString destination;
    if (target && target->fIsFolder)
        destination = target->fPath;
    else
        destination = fFolderPath.endsWith(u'/') ? fFolderPath.chopped(1) : fFolderPath;
    // A virtual folder has no path and takes no drops.
    if (destination.isEmpty())
        return false;
    // Objects dropped onto the folder they already lie in, or onto themselves, go nowhere.
    return std::any_of(files.begin(), files.end(), [&destination](const QString& pFile) {
        // Needs at least one file that is not the target, not directly inside it and not above it.
        // For /home/a/docs, /home/a/docs/x.txt and /home/a are refused, /tmp/y is allowed.
        return pFile != destination && pFile.section(u'/', 0, -2) != destination &&
               !destination.startsWith(pFile + u'/');
    });
}

bool TQuorShellListModel::dropMimeData(const QMimeData* pData, Qt::DropAction pAction, int pRow,
                                       int pColumn, const QModelIndex& pParent)
{
    if (!canDropMimeData(pData, pAction, pRow, pColumn, pParent) || !OnDrop)
        return false;
    const TQuorShellListItem* target = Item(pParent.row());
    // OnDrop gets the target folder's row, or -1 for the current folder.
    return OnDrop(LocalFiles(pData), pAction, target && target->fIsFolder ? pParent.row() : -1);
}
