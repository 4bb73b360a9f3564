/*
 * Gives folder controls one interface for a shown object and implements it over an absolute item
 * id list. The relative list is taken from that list's GetLastPart once, at construction, while
 * path and caption are asked of the absolute list on every call. Built from a null list, the item
 * holds two null lists and returns empty strings.
 */
#pragma once

#include "system/shell/IItemIdList.h"

#include <memory>

// One object shown by a folder control: its absolute list and, derived from it, its list within
// its folder, path and shown name.
class IQuorSystemShellItem
{
public:
    virtual ~IQuorSystemShellItem() = default;
    virtual QString GetPath() const = 0;
    virtual QString GetCaption() const = 0;
    virtual IItemIdListPtr GetAbsoluteItemIdList() const = 0;
    virtual IItemIdListPtr GetRelativeItemIdList() const = 0;
};
using IQuorSystemShellItemPtr = std::shared_ptr<IQuorSystemShellItem>;

class TQuorSystemShellItem : public IQuorSystemShellItem
{
public:
    TQuorSystemShellItem() = default;
    explicit TQuorSystemShellItem(const IItemIdListPtr& pAbsoluteItemIdList)
        : fAbsoluteItemIdList(pAbsoluteItemIdList),
          fRelativeItemIdList(pAbsoluteItemIdList ? pAbsoluteItemIdList->GetLastPart() : nullptr)
    {}

    QString GetPath() const override
    {
        return fAbsoluteItemIdList ? fAbsoluteItemIdList->Path() : QString();
    }
    QString GetCaption() const override
    {
        return fAbsoluteItemIdList ? fAbsoluteItemIdList->DisplayName(dnfInFolder) : QString();
    }
    IItemIdListPtr GetAbsoluteItemIdList() const override { return fAbsoluteItemIdList; }
    IItemIdListPtr GetRelativeItemIdList() const override { return fRelativeItemIdList; }

private:
    IItemIdListPtr fAbsoluteItemIdList;
    IItemIdListPtr fRelativeItemIdList;
};
