#pragma once

#include "core/files/TColumnInfo.h"
#include "core/options/TQUORCollection.h"

// The settings of one report column on every output medium: always one item per medium, at the
// medium's index.
class TColumnInfoCollection : public TQUORCollection
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TColumnInfoCollection(QObject* pParent = nullptr);
    explicit TColumnInfoCollection(TViewType pViewType, QObject* pParent = nullptr);
    TColumnInfoCollection(const TColumnInfoCollection& pSource, QObject* pParent = nullptr);

    void Assign(const TColumnInfoCollection& pSource);
    // Every medium with the same order, visibility and width.
    bool IsEqual(const TColumnInfoCollection& pOther) const;
    bool IsEqual(const TColumnInfoCollection& pOther, TMediaType pMedium) const;
    TColumnInfo* Items(TMediaType pMedium) const;
};
