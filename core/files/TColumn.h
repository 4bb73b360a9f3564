#pragma once

#include "core/files/TColumnInfoCollection.h"

#include <QObject>

// One column of a size report: what it shows, how its values are aligned and its settings on
// every output medium.
class TColumn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ViewType READ ViewTypeOrdinal WRITE SetViewTypeOrdinal)
    Q_PROPERTY(TAlignment Alignment MEMBER fAlignment)
    Q_PROPERTY(TColumnInfoCollection* Media READ Media)

public:
    enum TAlignment
    {
        taLeftJustify,
        taRightJustify,
        taCenter
    };
    Q_ENUM(TAlignment)

    Q_INVOKABLE explicit TColumn(QObject* pParent = nullptr);
    explicit TColumn(TViewType pViewType, QObject* pParent = nullptr);
    TColumn(const TColumn& pSource, QObject* pParent = nullptr);

    void Assign(const TColumn& pSource);
    // The view type with its alignment (text left, shares centred, numbers right) and new media
    // settings.
    void InitViewType(TViewType pViewType);

    TViewType ViewType() const { return fViewType; }
    void SetViewType(TViewType pViewType) { InitViewType(pViewType); }
    TAlignment Alignment() const { return fAlignment; }
    TColumnInfoCollection* Media() const { return fMedia; }
    QString Header() const { return GetViewTypeCaption(fViewType, false); }
    QString Hint() const { return GetViewTypeCaption(fViewType, true); }

private:
    int ViewTypeOrdinal() const { return fViewType; }
    void SetViewTypeOrdinal(int pValue);

    TViewType fViewType = vt_Name;
    TAlignment fAlignment = taLeftJustify;
    TColumnInfoCollection* fMedia = nullptr; // owned through the Qt parent
};
