#pragma once

#include "system/enum/TQuorSelectionList.h"
#include "system/pool/TBasicWorkItem.h"
#include "system/shell/IItemIdList.h"

#include <QPointer>

#include <memory>

class TQuorItemIdListWorkItem;
class TCheckBoxWorkItem;

// Receives a resolved item-id list on the main thread.
class IItemIDListViewer
{
public:
    virtual ~IItemIDListViewer() = default;
    virtual void SetItemIdList(TQuorItemIdListWorkItem* pWorkItem) = 0;
};

// Receives the selection state of an object on the main thread.
class ICheckBoxViewer
{
public:
    virtual ~ICheckBoxViewer() = default;
    virtual void SetCheckState(TCheckBoxWorkItem* pWorkItem) = 0;
};

// Resolves a typed path into an item-id list on a worker and loads the names and sizes the views
// show, so that reading them later on the main thread costs nothing. With CheckIfReady a path of
// the file system that does not exist gives the invalid list.
class TQuorItemIdListWorkItem : public TBasicWorkItem
{
public:
    TQuorItemIdListWorkItem(const QString& pPath, IItemIDListViewer* pItemIDListViewer,
                            qintptr pTag, qintptr pGroupTag);
    TQuorItemIdListWorkItem(const IItemIdListPtr& pItemIdList, IItemIDListViewer* pItemIDListViewer,
                            qintptr pTag, qintptr pGroupTag);

    void DoWork() override;
    void Terminate() override;

    const QString& Path() const { return fPath; }
    bool CheckIfReady() const { return fCheckIfReady; }
    void SetCheckIfReady(bool pValue) { fCheckIfReady = pValue; }
    IItemIdListPtr ItemIdList() const { return fItemIdList; }

private:
    void DeliverItemIdList();

    QString fPath;
    IItemIdListPtr fItemIdList;
    std::atomic<IItemIDListViewer*> fItemIdListViewer;
    bool fCheckIfReady = false;
};

// Finds out on a worker whether an object is selected in a selection list.
class TCheckBoxWorkItem : public TBasicWorkItem
{
public:
    TCheckBoxWorkItem(const IItemIdListPtr& aPIDL, TQuorSelectionList* aSelectionList,
                      ICheckBoxViewer* aCheckBoxViewer, qintptr aTag, qintptr aGroupTag);

    void DoWork() override;
    void Terminate() override;

    TQuorSelectionState CheckState() const { return fSelectionState; }
    bool IsSubItemOf() const { return fIsSubItemOf; }

private:
    void DeliverCheckState();

    IItemIdListPtr fPIDL;
    bool fIsSubItemOf = false;
    TQuorSelectionState fSelectionState = ssDisabled;
    TQuorSelectionList* fSelectionList;
    std::atomic<ICheckBoxViewer*> fCheckBoxViewer;
};
