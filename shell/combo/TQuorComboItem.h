#pragma once

#include "system/shell/IItemIdList.h"

#include <QString>

class QComboBox;

// One folder of a folder combo box: its path and item-id list (each worked out from the other on
// first use) and whether it belongs to the fixed part of the list.
class TQuorComboItem
{
public:
    TQuorComboItem() = default;
    TQuorComboItem(const IItemIdListPtr& pPidl, bool pPersistent)
        : fPersistent(pPersistent), fPidl(pPidl)
    {
    }

    // Persistent items first; otherwise the paths without regard to case.
    int CompareTo(const TQuorComboItem& pOther) const;
    bool Persistent() const { return fPersistent; }
    void SetPersistent(bool pValue) { fPersistent = pValue; }
    // The cached path, else the list's path, else the caption the combo shows for the item.
    QString Path() const;
    void SetPath(const QString& pValue) { fPath = pValue; }
    IItemIdListPtr PIDL() const;
    void SetPIDL(const IItemIdListPtr& pValue) { fPidl = pValue; }
    void SetCaption(const QString& pValue) { fCaption = pValue; }

private:
    QString fPath;
    bool fPersistent = false;
    mutable IItemIdListPtr fPidl;
    QString fCaption;
};
