/*
 * Holds one TColumnInfo per output medium, created in enum order by the constructor, so an item's
 * index is its medium. Items casts by that index. Assign and IsEqual walk all media in step with
 * another collection, copying or comparing order, visibility and width.
 */
#include "core/files/TColumnInfoCollection.h"

TColumnInfoCollection::TColumnInfoCollection(QObject* pParent)
    : TColumnInfoCollection(vt_Name, pParent)
{}

TColumnInfoCollection::TColumnInfoCollection(TViewType pViewType, QObject* pParent)
    : TQUORCollection(&TColumnInfo::staticMetaObject, pParent)
{
    for (int medium = 0; medium < cMediaTypeCount; ++medium)
        Append(new TColumnInfo(pViewType, TMediaType(medium)));
}

TColumnInfoCollection::TColumnInfoCollection(const TColumnInfoCollection& pSource, QObject* pParent)
    : TColumnInfoCollection(vt_Name, pParent)
{
    Assign(pSource);
}

void TColumnInfoCollection::Assign(const TColumnInfoCollection& pSource)
{
    for (int medium = 0; medium < cMediaTypeCount; ++medium)
        Items(TMediaType(medium))->Assign(*pSource.Items(TMediaType(medium)));
}

bool TColumnInfoCollection::IsEqual(const TColumnInfoCollection& pOther) const
{
    // Differing counts are unequal before any item is read.
    if (Count() != pOther.Count())
        return false;
    for (int medium = 0; medium < cMediaTypeCount; ++medium)
        if (!IsEqual(pOther, TMediaType(medium)))
            return false;
    return true;
}

bool TColumnInfoCollection::IsEqual(const TColumnInfoCollection& pOther, TMediaType pMedium) const
{
    const TColumnInfo* mine = Items(pMedium);
    const TColumnInfo* other = pOther.Items(pMedium);
    return mine->Order() == other->Order() && mine->Visible() == other->Visible() &&
           mine->Width() == other->Width();
}

TColumnInfo* TColumnInfoCollection::Items(TMediaType pMedium) const
{
    // The static cast holds because the constructor appends only TColumnInfo items.
    return static_cast<TColumnInfo*>(TQUORCollection::Items(pMedium));
}
