#pragma once

#include "system/shell/IItemIdList.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>

class TQuorSelectionList;
class TQuorShellLink;

enum TRefreshLevel : quint8
{
    rfFull,
    rfSmart,
    rfCheckboxes
};

// The base of the shell layer's non-visual components: an enabled switch and a version text.
class TQuorBaseComponent : public QObject
{
    Q_OBJECT

public:
    explicit TQuorBaseComponent(QObject* pOwner = nullptr) : QObject(pOwner) {}

    virtual bool GetEnabled() const { return fEnabled; }
    virtual void SetEnabled(bool pValue) { fEnabled = pValue; }
    // The class name followed by the version of the library.
    QString GetVersion() const;

protected:
    bool fEnabled = true;
};

// What every browsing control (tree, list, path bar) offers the link that ties them together.
class IQuorShellControl
{
public:
    virtual ~IQuorShellControl() = default;
    virtual void SetShellLink(TQuorShellLink* pLink) = 0;
    virtual TQuorShellLink* GetShellLink() = 0;
    virtual void PathChanged(const IItemIdListPtr& pPIDL) = 0;
    virtual void FileChanged(const IItemIdListPtr& pFolderPIDL,
                             const IItemIdListPtr& pFilePIDL) = 0;
    virtual void SelectAll() = 0;
    virtual void Refresh(TRefreshLevel pLevel, const IItemIdListPtr& pPIDL) = 0;
    // Whether the control went to the parent folder.
    virtual bool GoUp() = 0;
};

// Ties several browsing controls together: a control that navigates tells the link, and the link
// tells every other control, so that all show the same folder and share one selection. While it
// notifies, the link is disabled, which stops calls coming back from the controls.
class TQuorShellLink : public TQuorBaseComponent
{
    Q_OBJECT

public:
    explicit TQuorShellLink(QObject* pOwner = nullptr);
    ~TQuorShellLink() override;

    void RegisterShellControl(IQuorShellControl* pShellControl);
    // Moves pControl from the link held in pField (a plain or guarded pointer, may be null) to
    // pLink (may be null) and stores pLink there; false, doing nothing, when it holds pLink.
    template <typename TField>
    static bool Relink(IQuorShellControl* pControl, TField& pField, TQuorShellLink* pLink)
    {
        if (pField == pLink)
            return false;
        if (pField)
            pField->UnregisterShellControl(pControl);
        pField = pLink;
        if (pField)
            pField->RegisterShellControl(pControl);
        return true;
    }
    void UnregisterShellControl(IQuorShellControl* pShellControl);
    int ControlCount() const;

    void PathChanged(IQuorShellControl* pSender, const IItemIdListPtr& pPIDL);
    void FileChanged(IQuorShellControl* pSender, const IItemIdListPtr& pFolderPIDL,
                     const IItemIdListPtr& pFilePIDL);
    void SelectAll(IQuorShellControl* pSender = nullptr);
    void Refresh(IQuorShellControl* pSender, TRefreshLevel pRefreshLevel,
                 const IItemIdListPtr& pItemIdList);
    void Refresh(TRefreshLevel pRefreshLevel) { Refresh(nullptr, pRefreshLevel, nullptr); }
    void GoUp(IQuorShellControl* pSender = nullptr);

    TQuorSelectionList* GetSelectionList() const { return fSelectionList.get(); }
    // The link owns the new list.
    void SetSelectionList(std::unique_ptr<TQuorSelectionList> pValue);
    bool GetShowParentFolderItem() const { return fShowParentFolderItem; }
    void SetShowParentFolderItem(bool pValue) { fShowParentFolderItem = pValue; }
    IItemIdListPtr CurrentFolderItemidList() const { return fCurrentFolderItemIdList; }
    IItemIdListPtr CurrentFileItemIdList() const { return fCurrentFileItemIdList; }

    std::function<void(TQuorShellLink* pSender)> OnChange;

private:
    // Every registered control but the sender, in registration order.
    QList<IQuorShellControl*> Others(IQuorShellControl* pSender) const;

    mutable QMutex fLock;
    QList<IQuorShellControl*> fQuorShellControlList;
    std::unique_ptr<TQuorSelectionList> fSelectionList;
    bool fShowParentFolderItem = true;
    IItemIdListPtr fCurrentFileItemIdList;
    IItemIdListPtr fCurrentFolderItemIdList;
};
