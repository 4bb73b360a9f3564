#pragma once

#include "core/options/TQUORCommonGlobalOptions.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QWidget>

// A white rectangle with a soft shadow around it, the base of the booking editor. The shadow is
// eight images of the shadow colour whose alpha falls off over the depth: four edges stretched
// along the sides and four corners.
class TQUORShadowShape : public QWidget
{
    Q_OBJECT

public:
    explicit TQUORShadowShape(QWidget* pParent = nullptr);

    int ShadowDepth() const { return FShadowDepth; }
    // Values of 0 or below become 1.
    void SetShadowDepth(int pValue);
    bool ShowShadow() const { return FShowShadow; }
    void SetShowShadow(bool pValue);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor pValue);
    const QPen& Pen() const { return fPen; }
    void SetPen(const QPen& pValue);
    const QBrush& Brush() const { return fBrush; }
    void SetBrush(const QBrush& pValue);

    // The shadow images: 0 top, 1 bottom, 2 left, 3 right, 4 top left, 5 top right, 6 bottom
    // left, 7 bottom right.
    const QImage& ShadowImage(int pIndex) const { return fShadowImages[pIndex]; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void BuildShadowImages();

    TColor FShadowColor;
    bool FShowShadow = true;
    int FShadowDepth = 10;
    QPen fPen;
    QBrush fBrush;
    QImage fShadowImages[8];
};
