#pragma once

#include "core/utils/TMultiReadExclusiveWriteSynchronizer.h"
#include "system/shell/IItemIdList.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TQuorPathList;

enum TQuorSelectionState : quint8
{
    ssUnused,
    ssDisabled,
    ssChecked,
    ssUnChecked,
    ssGrayed
};

// What a selection list's owner does when the selection changes: the component that links the
// shell controls redraws their check boxes.
class IQuorSelectionListParent
{
public:
    virtual ~IQuorSelectionListParent() = default;
    // pItemIdList is null when the whole selection changed.
    virtual void RefreshCheckboxes(const IItemIdListPtr& pItemIdList) = 0;
};

class TQuorBaseSelectionList;
using TInvalidPathEvent = std::function<void(TQuorBaseSelectionList* Sender, const QString& Path)>;

// The check-box selection of the shell controls: entries with totals of the selected files,
// persisted in an ini-file section, guarded by one multi-reader lock.
class TQuorBaseSelectionList : public QObject
{
public:
    explicit TQuorBaseSelectionList(QObject* aOwner = nullptr);
    ~TQuorBaseSelectionList() override;

    QStringList Paths() const;
    virtual void SetPaths(const QStringList& Value);
    void Assign(const TQuorBaseSelectionList& pSelectionList);
    virtual QString GetListItem(int index) const;
    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    QObject* Parent() const { return parent(); }

    // Totals of the selection, computed in the background; never negative.
    qint64 Size() const { return std::max<qint64>(FSize, 0); }
    int FileCount() const { return std::max(FFileCount, 0); }
    int FolderCount() const { return std::max(FFolderCount, 0); }

    void SetOnInvalidPath(TInvalidPathEvent pHandler) { fOnInvalidPath = std::move(pHandler); }
    void SetOnChange(std::function<void()> pHandler) { fOnChange = std::move(pHandler); }
    void SetOnCompletedCalculateFiles(std::function<void()> pHandler)
    {
        fOnCompletedCalculateFiles = std::move(pHandler);
    }

    // One key per entry with an empty value; loading validates and consolidates every entry.
    void SaveToIniFile(const QString& sFileName, const QString& section) const;
    void LoadFromIniFile(const QString& sFileName, const QString& section);

    virtual TQuorSelectionState GetPathState(const QString& Path, bool& bIsSubItemOf) = 0;
    virtual void DoChange(const QString& pPath) = 0;
    virtual QString CompletePathSelected(const QString& sFQPath) = 0;
    virtual void AddPathToSelection(const QString& sFQPath) = 0;
    virtual void RemovePathFromSelection(const QString& sFQPath) = 0;
    virtual void Clear();

protected:
    // Cancels the background calculations of this list and sets the totals to 0.
    virtual void ResetTotals();

    QStringList fList;
    mutable TMultiReadExclusiveWriteSynchronizer fLockObj;
    TInvalidPathEvent fOnInvalidPath;
    std::function<void()> fOnChange;
    std::function<void()> fOnCompletedCalculateFiles;
    qint64 FSize = 0;
    int FFileCount = 0;
    int FFolderCount = 0;
    bool fDestroying = false;
};

// The selection kept minimal: a completely selected folder is one entry "folder/*", and a folder
// whose content becomes completely selected is replaced by its entry; removing one item below a
// folder entry expands the entry again. Folder sizes are computed on worker threads; totals change
// only on the thread that owns the list.
class TQuorSelectionList : public TQuorBaseSelectionList
{
public:
    explicit TQuorSelectionList(QObject* aOwner = nullptr);
    ~TQuorSelectionList() override;
    static std::unique_ptr<TQuorSelectionList> CreateCopy(const TQuorSelectionList& aSelectionList);

    TQuorSelectionState GetPathState(const QString& Path, bool& bIsSubItemOf) override;
    void DoChange(const QString& pPath) override;
    QString CompletePathSelected(const QString& sFQPath) override;
    void AddPathToSelection(const QString& sFQPath) override;
    void RemovePathFromSelection(const QString& sFQPath) override;
    void Clear() override;

    void AddPIDLToSelection(const IItemIdListPtr& PIDL);
    void RemovePIDLFromSelection(const IItemIdListPtr& PIDL);
    TQuorSelectionState IsPathSelected(const QString& Path, bool& bIsSubItemOf);
    TQuorSelectionState IsPIDLSelected(const IItemIdListPtr& PIDL, bool& bIsSubItemOf);
    IItemIdListPtr CompletePIDLSelected(const IItemIdListPtr& PIDL);
    virtual void PathWasRenamed(const QString& pOldPath, const QString& pNewPath);

    void BeginUpdate();
    void EndUpdate();

    // Every selected file: file entries first, then the files of every selected folder.
    std::unique_ptr<TQuorPathList> GetListOfAllFiles();
    // The next selected file of the walk; empty at the end, after which the walk starts again.
    QString FindNext();
    void ResetFindNext();
    QString ToString() const;

    bool DifferentDrives() const;
    bool IsLocalPathSelected() const;
    bool IsUNCPathSelected() const;
    bool HandleShellLinks() const { return fHandleShellLinks; }
    void SetHandleShellLinks(bool pValue) { fHandleShellLinks = pValue; }
    bool CalculateSelectedFiles() const { return fCalculateSelectedFiles; }
    void SetCalculateSelectedFiles(bool pValue) { fCalculateSelectedFiles = pValue; }
    bool FollowReparsePoint() const { return fFollowReparsePoint; }
    void SetFollowReparsePoint(bool pValue) { fFollowReparsePoint = pValue; }
    bool RemoveInvalidPaths() const { return fRemoveInvalidPaths; }
    void SetRemoveInvalidPaths(bool pValue) { fRemoveInvalidPaths = pValue; }

    // File-system helpers of the selection.
    static bool FindFirstFile(const QString& Path, QFileInfo& FindData);
    static bool IsFile(const QString& Path);
    static bool IsFolder(const QString& Path);
    // Raises EQuorException for an empty path.
    static bool ForceDirectories(const QString& pFullPath);
    static bool CreateFile(const QString& pFullPath);
    // The folder part with its delimiter of the path without its trailing delimiter.
    static QString GetParentPathFromPath(const QString& Path);
    static TQuorSelectionState BoolToSelectionState(bool pValue);
    static bool IsFolderToIgnore(const QString& name);

protected:
    virtual QString SplitFolderEntry(const QString& Folder, const QString& Excluded);
    virtual bool ValidatePath(QString& Path) const;
    virtual bool IsCompletelySelected(const QString& E) const;
    virtual TQuorSelectionState GetSelectionState(const QString& Path, bool& bIsSubItemOf) const;
    virtual void RemoveEntriesBelow(const QString& Path);
    virtual bool AreAllChildrenSelected(const QString& Folder) const;
    virtual QString FindCompletedFolder(const QString& Folder, const QString& Path) const;
    void ResetTotals() override;

private:
    struct TWalkLevel
    {
        QString folder;
        QStringList files;
        QStringList folders;
        int fileIndex = 0;
        int folderIndex = 0;
    };
    struct TWalkState
    {
        int fi = 0;
        bool filesDone = false;
        std::vector<TWalkLevel> stack;
    };

    QString ResolveShortcut(const QString& pPath) const;
    void DeleteEntry(int pIndex, bool pRecalculate);
    // Queues a folder-size item on the worker pool, grouped by this list.
    void StartSizeCalculation(const QString& RootPath, bool pSubtract);
    // Cancels this list's queued and running size items.
    void CancelSizeCalculations();
    bool PushWalkLevel(const QString& pFolder);

    std::atomic<int> fIsUpdating{0};
    bool fHandleShellLinks = true;
    bool fCalculateSelectedFiles = true;
    bool fFollowReparsePoint = false;
    bool fRemoveInvalidPaths = true;
    TWalkState fWalk;
    bool fSizeCalculationsStarted = false;
    // Results of background calculations started before the last reset are dropped.
    std::shared_ptr<std::atomic<int>> fGeneration = std::make_shared<std::atomic<int>>(0);
};
