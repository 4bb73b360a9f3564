#pragma once

#include <QList>
#include <QObject>

// An owned, ordered list of items of one item class: the form in which option classes keep
// lists of objects that the object serialization writes as one "Item" section per item and
// grows again from the stored "Type" of each item.
class TQUORCollection : public QObject
{
    Q_OBJECT

public:
    explicit TQUORCollection(const QMetaObject* pItemClass, QObject* pParent = nullptr);
    ~TQUORCollection() override;

    const QMetaObject* ItemClass() const { return fItemClass; }
    int Count() const { return static_cast<int>(fItems.size()); }
    QObject* Items(int pIndex) const { return fItems.at(pIndex); }

    // A new item of the item class appended to the collection.
    virtual QObject* Add();
    // A new item of pItemClass, which must derive from the item class; null when it does not
    // or cannot be created.
    virtual QObject* Add(const QMetaObject* pItemClass);
    // Takes ownership of pItem and appends it.
    void Append(QObject* pItem);
    void Clear();

private:
    const QMetaObject* fItemClass;
    QList<QObject*> fItems;
};
