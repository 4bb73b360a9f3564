#pragma once

#include "ui/containers/TQUORShadowShape.h"

// A panel whose whole area is a shadow shape; the controls placed on it stand on the white
// rectangle. The shadow properties are the shape's.
class TQUORShadowPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TQUORShadowPanel(QWidget* pParent = nullptr);

    TQUORShadowShape* ShadowShape() const { return fShadowShape; }
    int ShadowDepth() const { return fShadowShape->ShadowDepth(); }
    void SetShadowDepth(int pValue) { fShadowShape->SetShadowDepth(pValue); }
    bool ShowShadow() const { return fShadowShape->ShowShadow(); }
    void SetShowShadow(bool pValue) { fShadowShape->SetShowShadow(pValue); }
    TColor ShadowColor() const { return fShadowShape->ShadowColor(); }
    void SetShadowColor(TColor pValue) { fShadowShape->SetShadowColor(pValue); }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    TQUORShadowShape* fShadowShape;
};
