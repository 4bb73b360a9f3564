#pragma once

#include "shell/breadcrumb/TBreadCrumbItem.h"
#include "system/shell/IItemIdList.h"

// A crumb of the shell breadcrumb bar: one folder of the namespace on the way to the shown one.
class TQuorShellBreadCrumbItem : public TBreadCrumbItem
{
public:
    using TBreadCrumbItem::TBreadCrumbItem;

    // The item relative to its parent; made from Path when missing.
    IItemIdListPtr RelativeItemIdList();
    void SetRelativeItemIdList(const IItemIdListPtr& pValue) { fRelativeItemIdList = pValue; }
    IItemIdListPtr AbsoluteItemIdList();
    void SetAbsoluteItemIdList(const IItemIdListPtr& pValue) { fAbsoluteItemIdList = pValue; }
    // The absolute list's path, or the caption when there is no list; kept once known.
    QString Path();
    void SetPath(const QString& pValue) { fPath = pValue; }
    TQuorShellFolder SpecialFolder();

private:
    void MakeListsFromPath();

    IItemIdListPtr fRelativeItemIdList;
    IItemIdListPtr fAbsoluteItemIdList;
    QString fPath;
};
