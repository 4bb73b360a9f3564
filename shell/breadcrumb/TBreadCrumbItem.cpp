/*
 * Keeps each crumb's caption and button zones in step and turns pointer hits into zone states and
 * clicks. Every zone change goes through SetZoneState, which sets the other zone from a lookup
 * table and repaints the crumb's rectangle. When the changed zone ends up down, it fires the
 * item's own handler and then the control's DoBreadCrumbClick. TBreadCrumbItems owns the crumbs as
 * unique_ptrs made by the control's factory. It calls ItemsChanged on the control after every add,
 * every in-range delete and every clear of a non-empty list.
 */
#include "shell/breadcrumb/TBreadCrumbItem.h"

#include "shell/breadcrumb/TCustomBreadCrumbControl.h"

namespace
{
// The state the other zone takes when one zone is set, indexed by the state just set.
constexpr TBreadCrumbZoneState ButtonFollowsCaption[] = {zsHidden, zsNormal, zsHot, zsHot, zsDown};
// Hot on a caption makes the button hot, but hot on a button makes the caption only zsActive:
// ButtonFollowsCaption[zsHot] is zsHot, CaptionFollowsButton[zsHot] is zsActive. The zone state
// indexes these arrays directly, so they must keep the enum's five entries in its order.
constexpr TBreadCrumbZoneState CaptionFollowsButton[] = {zsHidden, zsNormal, zsActive, zsActive,
                                                         zsDown};
} // namespace

TBreadCrumbItem::TBreadCrumbItem(TCustomBreadCrumbControl* pControl) : fControl(pControl) {}

int TBreadCrumbItem::Index() const
{
    return fControl ? fControl->Items().IndexOf(this) : -1;
}

void TBreadCrumbItem::SetCaption(const QString& pValue)
{
    if (FCaption == pValue)
        return;
    FCaption = pValue;
    // Equal values return early, so no layout is requested; all three setters ask for a full
    // layout rather than a repaint.
    Changed(true);
}

void TBreadCrumbItem::SetImageIndex(int pValue)
{
    if (FImageIndex == pValue)
        return;
    FImageIndex = pValue;
    Changed(true);
}

void TBreadCrumbItem::SetHasButton(bool pValue)
{
    if (FHasButton == pValue)
        return;
    FHasButton = pValue;
    Changed(true);
}

bool TBreadCrumbItem::Focused() const
{
    return Visible() && FButtonState == zsHot;
}

void TBreadCrumbItem::SetFocused(bool pValue)
{
    // Hidden crumbs ignore focus changes; going through SetButtonState also updates the caption
    // zone.
    if (Visible())
        SetButtonState(pValue ? zsHot : zsNormal);
}

TBreadCrumbItem* TBreadCrumbItem::Parent() const
{
    const int index = Index();
    // The parent is the crumb before this one; the first crumb and a crumb outside the list get
    // null.
    return index > 0 ? fControl->Items().Item(index - 1) : nullptr;
}

void TBreadCrumbItem::SetCaptionState(TBreadCrumbZoneState pValue)
{
    SetZoneState(false, pValue, true);
}

void TBreadCrumbItem::SetButtonState(TBreadCrumbZoneState pValue)
{
    SetZoneState(true, pValue, true);
}

void TBreadCrumbItem::SetZoneState(bool pButton, TBreadCrumbZoneState pValue, bool pClicked)
{
    TBreadCrumbZoneState& zone = pButton ? FButtonState : FCaptionState;
    TBreadCrumbZoneState& other = pButton ? FCaptionState : FButtonState;
    const TBreadCrumbZoneState coupled =
        pButton ? CaptionFollowsButton[pValue] : ButtonFollowsCaption[pValue];
    // When the zone already has this state and the other zone is hidden or already matches the
    // table, nothing is repainted and no click fires, so repeated hovers cost nothing.
    if (zone == pValue && (other == zsHidden || other == coupled))
        return;
    zone = pValue;
    // A focused crumb keeps its hot button while the pointer passes over its caption.
    const bool keepFocus = !pButton && FButtonState == zsHot;
    // A hidden zone stays hidden. Setting a zone to zsHidden leaves the other zone as it is. While
    // the button is hot, setting the caption leaves the button alone.
    if (other != zsHidden && !keepFocus && pValue != zsHidden)
        other = coupled;
    FDown = zone == zsDown;
    if (Visible() && fControl)
        fControl->update(FBoundsRect);
    // The click may rebuild the crumbs and so free this one: it is the last thing done here.
    if (FDown)
        ZoneChanged(pButton, pClicked);
}

void TBreadCrumbItem::ZoneChanged(bool pButton, bool pClicked)
{
    // The control pointer is read before the user handlers run. The item's own handler fires
    // first; then the control is marked as having a pressed button and gets DoBreadCrumbClick.
    TCustomBreadCrumbControl* control = fControl;
    if (pButton)
    {
        if (OnClickButton)
            OnClickButton(this, pClicked);
    }
    else if (OnClickCaption)
        OnClickCaption(this, pClicked);
    if (!control)
        return;
    control->FButtonDown = true;
    control->DoBreadCrumbClick(this, pButton, pClicked);
}

bool TBreadCrumbItem::HitTest(const QPoint& pPoint, bool pClicked, bool pMenu)
{
    if (!Visible() || !FBoundsRect.contains(pPoint))
    {
        if (FCaptionState != zsHidden)
            SetZoneState(false, zsNormal, pClicked);
        if (FButtonState != zsHidden)
            SetZoneState(true, zsNormal, pClicked);
        return false;
    }
    // Points right of the caption width are the button zone: with the crumb's left at 100 and a
    // caption width of 40, x = 141 hits the button and x = 140 the caption.
    if (pPoint.x() > FBoundsRect.left() + FCaptionWidth)
    {
        if (FButtonState == zsHidden)
            return true;
        // A plain hover (both flags false) or a click that is also a menu request makes the button
        // hot; a click alone or a menu request alone presses it.
        if (pClicked == pMenu)
            SetZoneState(true, zsHot, pClicked);
        else
            SetZoneState(true, zsDown, pClicked);
        return true;
    }
    if (FCaptionState == zsHidden)
        return true;
    // In the caption, a click presses the caption and a hover makes it hot. A menu request presses
    // the button if the button zone is shown; otherwise it presses the caption with pClicked
    // false.
    if (pClicked)
        SetZoneState(false, zsDown, true);
    else if (!pMenu)
        SetZoneState(false, zsHot, false);
    else if (FButtonState != zsHidden)
        SetZoneState(true, zsDown, true);
    else
        SetZoneState(false, zsDown, false);
    return true;
}

void TBreadCrumbItem::Reset()
{
    // States are written directly, so unlike SetZoneState nothing is repainted and no handler
    // runs; hidden zones stay hidden.
    FDown = false;
    if (FCaptionState != zsHidden)
        FCaptionState = zsNormal;
    if (FButtonState != zsHidden)
        FButtonState = zsNormal;
}

void TBreadCrumbItem::Changed(bool pNeedLayout)
{
    if (!fControl || !Visible())
        return;
    if (pNeedLayout)
        fControl->RequestLayout();
    else
        fControl->update(FBoundsRect);
}

TBreadCrumbItems::TBreadCrumbItems(TCustomBreadCrumbControl* pControl, TFactory pFactory)
    : FControl(pControl), fFactory(std::move(pFactory))
{}

TBreadCrumbItem* TBreadCrumbItems::Add()
{
    // The list owns the item; the returned pointer dangles once Delete or Clear destroys it.
    fItems.push_back(fFactory(FControl));
    if (FControl)
        FControl->ItemsChanged();
    return fItems.back().get();
}

void TBreadCrumbItems::Delete(int pIndex)
{
    // Out-of-range indices are ignored, and the control is not notified.
    if (pIndex < 0 || pIndex >= Count())
        return;
    fItems.erase(fItems.begin() + pIndex);
    if (FControl)
        FControl->ItemsChanged();
}

void TBreadCrumbItems::Clear()
{
    // Clearing an empty list makes no ItemsChanged call.
    if (fItems.empty())
        return;
    fItems.clear();
    if (FControl)
        FControl->ItemsChanged();
}

int TBreadCrumbItems::IndexOf(const TBreadCrumbItem* pItem) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == pItem)
            return int(i);
    return -1;
}

TBreadCrumbItem* TBreadCrumbItems::GetButton(int pIndex) const
{
    return pIndex >= 0 && pIndex < Count() ? Item(pIndex) : nullptr;
}

TBreadCrumbItem* TBreadCrumbItems::GetItemAtPos(int pX, int pY) const
{
    for (const auto& item : fItems)
        if (item->Visible() && item->GetBoundsRect().contains(pX, pY))
            return item.get();
    return nullptr;
}
