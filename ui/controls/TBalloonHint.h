#pragma once

#include <QFrame>

class QLabel;
class QTimer;

// A short notice in a bubble beside a control: a bold header, a text and an icon. It hides by
// itself after the given time and never takes the focus.
class TBalloonHint : public QFrame
{
    Q_OBJECT

public:
    explicit TBalloonHint(QWidget* pOwner);

    // Shows the notice above pAnchor's top left corner for pHideAfterMs milliseconds.
    void ShowHint(QWidget& pAnchor, const QString& pHeader, const QString& pText, int pHideAfterMs);
    QString Header() const;
    QString Text() const;
    // The image shown with the next notice, by its index in the program's image list.
    int DefaultImageIndex() const { return fDefaultImageIndex; }
    void SetDefaultImageIndex(int pIndex) { fDefaultImageIndex = pIndex; }

private:
    QLabel* fIcon = nullptr;
    QLabel* fHeader = nullptr;
    QLabel* fText = nullptr;
    QTimer* fHideTimer = nullptr;
    int fDefaultImageIndex = -1;
};
