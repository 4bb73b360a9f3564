#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TCustomBreadCrumbControl;

enum TBreadCrumbItemState : quint8
{
    isHidden,
    isOverflow,
    isNormal
};

enum TBreadCrumbZoneState : quint8
{
    zsHidden,
    zsNormal,
    zsActive,
    zsHot,
    zsDown
};

enum TBreadCrumbStyle : quint8
{
    bsClassic,
    bsWindowsThemed,
    bsBreadCrumbThemed,
    bsSkinned
};

class TBreadCrumbItem;
using TBreadCrumbItemClickEvent = std::function<void(TBreadCrumbItem* pItem, bool pClicked)>;

// One segment of a breadcrumb row: a caption zone and, to its right, a drop-down button zone. The
// layout pass of the owning control sets the geometry and the item state; the hit update and the
// keyboard set the zone states, which are kept coupled so that a crumb always looks like one
// button.
class TBreadCrumbItem
{
public:
    explicit TBreadCrumbItem(TCustomBreadCrumbControl* pControl);
    virtual ~TBreadCrumbItem() = default;
    TBreadCrumbItem(const TBreadCrumbItem&) = delete;
    TBreadCrumbItem& operator=(const TBreadCrumbItem&) = delete;

    TCustomBreadCrumbControl* Control() const { return fControl; }
    int Index() const;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& pValue);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int pValue);
    bool HasButton() const { return FHasButton; }
    void SetHasButton(bool pValue);

    bool Down() const { return FDown; }
    void SetDown(bool pValue) { FDown = pValue; }
    // Not hidden and its button hot: the crumb the keyboard is on.
    bool Focused() const;
    void SetFocused(bool pValue);
    bool Visible() const { return FState != isHidden; }
    // Hidden crumbs count as overflow too.
    bool Overflow() const { return FState != isNormal; }
    TBreadCrumbItem* Parent() const;
    QRect GetBoundsRect() const { return FBoundsRect; }

    TBreadCrumbItemState State() const { return FState; }
    TBreadCrumbZoneState CaptionState() const { return FCaptionState; }
    TBreadCrumbZoneState ButtonState() const { return FButtonState; }
    void SetCaptionState(TBreadCrumbZoneState pValue);
    void SetButtonState(TBreadCrumbZoneState pValue);
    int CaptionWidth() const { return FCaptionWidth; }
    int ButtonWidth() const { return FButtonWidth; }
    bool CaptionTrimmed() const { return FCaptionTrimmed; }

    TBreadCrumbItemClickEvent OnClickCaption;
    TBreadCrumbItemClickEvent OnClickButton;

protected:
    friend class TCustomBreadCrumbControl;

    // Which zone the point is in; 0 outside, 1 caption, 2 button. Changes the zone states as the
    // pointer or a click asks and reports whether the point lies inside the crumb.
    bool HitTest(const QPoint& pPoint, bool pClicked, bool pMenu);
    // Back to the look of a crumb the pointer is not over.
    void Reset();
    void Changed(bool pNeedLayout);
    void ZoneChanged(bool pButton, bool pClicked);

    TCustomBreadCrumbControl* fControl;
    TBreadCrumbItemState FState = isNormal;
    QRect FBoundsRect;
    int FCaptionWidth = 0;
    int FButtonWidth = 0;
    TBreadCrumbZoneState FCaptionState = zsNormal;
    TBreadCrumbZoneState FButtonState = zsNormal;
    bool FDown = false;
    bool FHasButton = true;
    bool FCaptionTrimmed = false;
    QString FCaption;
    int FImageIndex = -1;

private:
    void SetZoneState(bool pButton, TBreadCrumbZoneState pValue, bool pClicked);
};

// The crumbs of a control, in order; the control chooses the item class.
class TBreadCrumbItems
{
public:
    using TFactory = std::function<std::unique_ptr<TBreadCrumbItem>(TCustomBreadCrumbControl*)>;
    TBreadCrumbItems(TCustomBreadCrumbControl* pControl, TFactory pFactory);

    TCustomBreadCrumbControl* FControl;
    int Count() const { return int(fItems.size()); }
    TBreadCrumbItem* Item(int pIndex) const { return fItems.at(size_t(pIndex)).get(); }
    TBreadCrumbItem* operator[](int pIndex) const { return Item(pIndex); }
    TBreadCrumbItem* Last() const { return fItems.empty() ? nullptr : fItems.back().get(); }
    TBreadCrumbItem* Add();
    void Delete(int pIndex);
    void Clear();
    int IndexOf(const TBreadCrumbItem* pItem) const;
    // The button of the crumb; null out of range.
    TBreadCrumbItem* GetButton(int pIndex) const;
    // The first crumb, in order, that is not hidden and whose rectangle holds the point.
    TBreadCrumbItem* GetItemAtPos(int pX, int pY) const;

private:
    TFactory fFactory;
    std::vector<std::unique_ptr<TBreadCrumbItem>> fItems;
};
