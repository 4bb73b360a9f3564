#pragma once

#include "shell/combo/TQuorCustomFolderCombo.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellChangeNotifier.h"
#include "system/shell/TQuorShellLink.h"

#include <QPointer>

#include <memory>

// The folder combo box of an explorer window: the desktop, the folders on it and the drives of
// the computer, and below them the chain of folders down to the folder shown. It follows the
// other controls of its shell link, tells them when the user picks or types a folder, and reads
// the drives again when one is mounted or unmounted.
class TQuorShellCombo : public TQuorCustomFolderCombo, public IQuorShellControl
{
    Q_OBJECT

public:
    using TOnAddFolderEvent =
        std::function<void(QObject* pSender, TQuorComboItem* pItem, bool& pCanAdd)>;

    explicit TQuorShellCombo(QWidget* pParent = nullptr);
    ~TQuorShellCombo() override;

    void FullRefresh();
    // Returns the new item, or null when the caption is empty or OnAddFolder refused it.
    TQuorComboItem* InsertItem(int aIndex, const QString& aCaption, bool pPersistent,
                               const IItemIdListPtr& pidl, int aIndent, int aIconNumber);
    TQuorComboItem* AddShellItem(const QString& aPath, const QString& aCaption, bool pPersistent,
                                 const IItemIdListPtr& pidl, int aIndent, int aIconNumber);
    // Adds a folder by path unless an entry already shows that path.
    void AddFolder(const QString& pPath, int pIndent, bool pPersistent);
    // Shows the folder of the list with the chain of folders above it and selects it.
    void SelectItemIdList(const IItemIdListPtr& pItemIdList);

    QString SelectedFolder() const override;
    void SetSelectedFolder(const QString& pValue) override;
    TQuorShellFolder SpecialFolder() const;
    void SetSpecialFolder(TQuorShellFolder pValue);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int pValue);

    TQuorShellShowOptions ShowOptions() const { return fShowOptions; }
    void SetShowOptions(TQuorShellShowOptions pValue);
    bool FileSystemOnly() const { return fShowOptions & soFileSystemOnly; }
    void SetFileSystemOnly(bool pValue);
    bool ShowErrorMessages() const { return fShowOptions & soShowErrorMessages; }
    void SetShowErrorMessages(bool pValue);
    bool NoFillOnStartup() const { return fShowOptions & soNoFillOnStartup; }
    void SetNoFillOnStartup(bool pValue);
    bool ShowContextMenu() const { return fShowContextMenu; }
    void SetShowContextMenu(bool pValue) { fShowContextMenu = pValue; }
    bool ShowFullPath() const { return fShowFullPath; }
    void SetShowFullPath(bool pValue) { fShowFullPath = pValue; }
    bool AutomaticRefresh() const { return fChangeNotifier->Enabled(); }
    void SetAutomaticRefresh(bool pValue) { fChangeNotifier->SetEnabled(pValue); }
    TQuorShellChangeNotifier* ChangeNotifier() const { return fChangeNotifier; }

    // IQuorShellControl
    void SetShellLink(TQuorShellLink* pLink) override;
    TQuorShellLink* GetShellLink() override { return fShellLink; }
    void PathChanged(const IItemIdListPtr& pPIDL) override;
    void FileChanged(const IItemIdListPtr& pFolderPIDL, const IItemIdListPtr& pFilePIDL) override;
    void SelectAll() override { TQuorCustomEditComboBox::SelectAll(); }
    void Refresh(TRefreshLevel pRefreshLevel, const IItemIdListPtr& pItemIdList) override;
    bool GoUp() override { return false; }

    TOnAddFolderEvent OnAddFolder;

protected:
    void DoSelect(int pIndex) override;
    void showEvent(QShowEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void HandleNeeded();
    // Adds the folders of the cursor's folder from pIndex on; returns the index after them.
    int AddFolders(TNodewalk& pCursor, int pIndex, int pIndent);
    // Deletes the entries after pIndex (all for -1) that are not part of the fixed list.
    void RemoveShownPaths(int pIndex);
    void OnShellChange(TNotificationEvent pEvent);

    std::unique_ptr<TNodewalk> fNodewalk;
    TQuorShellChangeNotifier* fChangeNotifier = nullptr;
    QPointer<TQuorShellLink> fShellLink;
    TQuorShellShowOptions fShowOptions = soShowNethood | soShowRecycleBin;
    bool fShowContextMenu = true;
    bool fShowFullPath = false;
    bool fInitialized = false;
    bool fUpdating = false;
};
