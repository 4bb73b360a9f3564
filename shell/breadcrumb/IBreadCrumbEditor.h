#pragma once

#include <QString>

#include <memory>

class QWidget;
class TCustomBreadCrumbControl;

// The box that covers a breadcrumb row while the user types a path. The control holds it only
// while in edit mode; the box may outlive that until the control lets it go.
class IBreadCrumbEditor
{
public:
    virtual ~IBreadCrumbEditor() = default;
    virtual void SetHost(TCustomBreadCrumbControl* pControl) = 0;
    virtual void Show() = 0;
    virtual QString GetText() = 0;
    virtual void SetText(const QString& pText) = 0;
    virtual void Hide() = 0;
    virtual QWidget* GetControl() = 0;
};
using IBreadCrumbEditorPtr = std::shared_ptr<IBreadCrumbEditor>;
