#pragma once

#include "shell/breadcrumb/TCustomBreadCrumbControl.h"

// The breadcrumb row with the drop-down protocol: a click on a crumb's button opens the list the
// descendant makes for that crumb, a click on a caption closes it. Without a descendant's list
// every drop-down request does nothing.
class TBreadCrumbControl : public TCustomBreadCrumbControl
{
    Q_OBJECT

public:
    using TItemClickEvent =
        std::function<void(TCustomBreadCrumbControl* pSender, TBreadCrumbItem* pItem, bool pButton,
                           bool pClicked, bool& pHandled)>;
    using TMenuItemClickEvent =
        std::function<void(TCustomBreadCrumbControl* pSender, TBreadCrumbItem* pItem)>;

    explicit TBreadCrumbControl(QWidget* pParent = nullptr);

    IBreadCrumbEditorPtr Editor() const { return FEditor; }
    TBreadCrumbItem* DropDownItem() const { return FDropDownItem; }
    // Closes the drop-down and repaints.
    virtual void CloseMenu();

    TItemClickEvent OnItemClick;
    TMenuItemClickEvent OnMenuItemClick;

protected:
    virtual QWidget* GetDropDownMenu() { return FDropDownMenu; }
    virtual void ShowDropDown(TBreadCrumbItem* pItem) { Q_UNUSED(pItem); }
    virtual void DoMenuItemClick(TBreadCrumbItem* pItem);
    virtual void DoItemClick(TBreadCrumbItem* pItem, bool pButton, bool pClicked);
    // The drop-down's choice: the open crumb's menu event, then the row's look is reset.
    void MenuItemClicked();

    void DoBreadCrumbClick(TBreadCrumbItem* pItem, bool pButton, bool pClicked) override;
    void DoComboClick() override;
    void DoBeginEdit() override;
    int GetDefaultHeight() override;
    bool DropDownVisible() const override;
    void MouseLeft() override;

    TBreadCrumbItem* FDropDownItem = nullptr;
    QWidget* FDropDownMenu = nullptr;
};
