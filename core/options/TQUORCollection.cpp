/*
 * Owns items parented to the collection. Add creates them through TRTTI only for the item class or
 * a class derived from it, and with a null item class any class is accepted.
 */
#include "core/options/TQUORCollection.h"

#include "core/utils/TRTTI.h"

TQUORCollection::TQUORCollection(const QMetaObject* pItemClass, QObject* pParent)
    : QObject(pParent), fItemClass(pItemClass)
{}

TQUORCollection::~TQUORCollection()
{
    Clear();
}

QObject* TQUORCollection::Add()
{
    return Add(fItemClass);
}

QObject* TQUORCollection::Add(const QMetaObject* pItemClass)
{
    if (!pItemClass || (fItemClass && !pItemClass->inherits(fItemClass)))
        return nullptr;
    QObject* item = TRTTI::CreateInstance(pItemClass);
    if (item)
        Append(item);
    return item;
}

void TQUORCollection::Append(QObject* pItem)
{
    if (!pItem)
        return;
    pItem->setParent(this);
    fItems.append(pItem);
}

void TQUORCollection::Clear()
{
    // The list is emptied before the items are deleted, so code running during their destruction
    // sees an empty collection.
    const QList<QObject*> items = std::exchange(fItems, {});
    qDeleteAll(items);
}
