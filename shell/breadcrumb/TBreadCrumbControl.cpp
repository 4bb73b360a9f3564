/*
 * Adds to the base breadcrumb control a drop-down menu for an item's button, the OnItemClick and
 * OnMenuItemClick callbacks, and the opening of the typed-path list when the combo area is
 * clicked. A click on an item goes first to OnItemClick, which may mark it handled. Otherwise a
 * button click opens the item's menu and any other click closes it.
 */
#include "shell/breadcrumb/TBreadCrumbControl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>

TBreadCrumbControl::TBreadCrumbControl(QWidget* pParent) : TCustomBreadCrumbControl(pParent)
{
    setFixedHeight(GetDefaultHeight());
}

void TBreadCrumbControl::CloseMenu()
{
    if (QWidget* menu = GetDropDownMenu(); menu && menu->isVisible())
        menu->hide();
    FDropDownItem = nullptr;
    update();
}

void TBreadCrumbControl::DoMenuItemClick(TBreadCrumbItem* pItem)
{
    if (OnMenuItemClick)
        OnMenuItemClick(this, pItem);
}

void TBreadCrumbControl::MenuItemClicked()
{
    DoMenuItemClick(FDropDownItem);
    ResetState();
}

void TBreadCrumbControl::DoBreadCrumbClick(TBreadCrumbItem* pItem, bool pButton, bool pClicked)
{
    TCustomBreadCrumbControl::DoBreadCrumbClick(pItem, pButton, pClicked);
    bool handled = false;
    if (OnItemClick)
        OnItemClick(this, pItem, pButton, pClicked, handled);
    if (!handled)
        DoItemClick(pItem, pButton, pClicked);
}

void TBreadCrumbControl::DoItemClick(TBreadCrumbItem* pItem, bool pButton, bool)
{
    if (!GetDropDownMenu())
        return;
    if (pButton)
    {
        FDropDownItem = pItem;
        ShowDropDown(pItem);
    }
    else
        CloseMenu();
}

void TBreadCrumbControl::DoComboClick()
{
    TCustomBreadCrumbControl::DoComboClick();
    if (!EditMode())
        return;
    // Opens the list of typed paths once the box has been shown.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (!EditMode())
                return;
            if (auto* box = qobject_cast<QComboBox*>(FEditor->GetControl()); box && box->count())
                box->showPopup();
        },
        Qt::QueuedConnection);
}

void TBreadCrumbControl::DoBeginEdit()
{
    CloseMenu();
    TCustomBreadCrumbControl::DoBeginEdit();
}

int TBreadCrumbControl::GetDefaultHeight()
{
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Takes the taller of a scroll-bar arrow and a line of text ("Äy" spans accents and
    // descenders) and adds 7 pixels, so 16 and 15 give 23.
    return std::max(arrow, fontMetrics().boundingRect(QStringLiteral("Äy")).height()) + 7;
}

bool TBreadCrumbControl::DropDownVisible() const
{
    return FDropDownMenu && FDropDownMenu->isVisible();
}

void TBreadCrumbControl::MouseLeft()
{
    if (!DropDownVisible())
        return TCustomBreadCrumbControl::MouseLeft();
    // While the drop-down is open, the hover state is cleared here instead of by the base handler.
    if (FComboState != zsHidden)
        FComboState = zsNormal;
    if (TBreadCrumbItem* focused = ItemFocused())
        focused->SetFocused(false);
    update();
}
