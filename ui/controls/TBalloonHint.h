#pragma once

#include <QFrame>

class QLabel;
class QTimer;

// A short notice in a bubble beside a control: a bold header, a text and an icon, with a stem that
// points at the control. It hides by itself after the given time and never takes the focus.
class TBalloonHint : public QFrame
{
    Q_OBJECT

public:
    // The side of its control a notice stands on. Where the screen has no room there, it stands on
    // the other side, so that it is never cut off.
    enum class TSide : quint8
    {
        Above,
        Below
    };

    explicit TBalloonHint(QWidget* pOwner);

    // Shows the notice beside pAnchor, from its left edge, for pHideAfterMs milliseconds; it
    // leaves pAnchor itself uncovered.
    void ShowHint(QWidget& pAnchor, const QString& pHeader, const QString& pText, int pHideAfterMs,
                  TSide pSide = TSide::Above);
    QString Header() const;
    QString Text() const;
    // The side of its control the notice stands on at present.
    TSide Side() const { return fSide; }
    // The image shown with the next notice, by its index in the program's image list.
    int DefaultImageIndex() const { return fDefaultImageIndex; }
    void SetDefaultImageIndex(int pIndex) { fDefaultImageIndex = pIndex; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void SetSide(TSide pSide);
    // The bubble with its stem, the window's shape, in the widget's coordinates.
    QPolygon Outline() const;

    QLabel* fIcon = nullptr;
    QLabel* fHeader = nullptr;
    QLabel* fText = nullptr;
    QTimer* fHideTimer = nullptr;
    int fDefaultImageIndex = -1;
    TSide fSide = TSide::Above;
    // Where the stem's tip stands, from the left edge.
    int fStemX = 0;
};
