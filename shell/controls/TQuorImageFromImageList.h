#pragma once

#include <QWidget>

#include <functional>

class TQuorImageList;

// A button made of one image of an image list, with images of their own for the hot, pressed and
// disabled states. The history pane builds its buttons from it.
class TQuorImageFromImageList : public QWidget
{
    Q_OBJECT

public:
    explicit TQuorImageFromImageList(QWidget* pParent = nullptr);

    QString Version() const;

    const TQuorImageList* ImageList() const { return fImageList; }
    void SetImageList(const TQuorImageList* pValue);
    int ImageIndex() const { return fImageIndex; }
    void SetImageIndex(int pValue);
    int HotImageIndex() const { return fHotImageIndex; }
    void SetHotImageIndex(int pValue);
    int PressedImageIndex() const { return fPressedImageIndex; }
    void SetPressedImageIndex(int pValue);
    int DisabledImageIndex() const { return fDisabledImageIndex; }
    void SetDisabledImageIndex(int pValue);
    int OverlayIndex() const { return fOverlayIndex; }
    void SetOverlayIndex(int pValue);
    bool Stretch() const { return fStretch; }
    void SetStretch(bool pValue);
    // The index of the image shown now.
    int CurrentImageIndex() const { return fCurrentImageIndex; }

    // The factor an image is drawn at: 1 without stretching, and also while the fitting factor
    // lies between 0.98 and 1.2, so a near fit is not blurred.
    static double Scale(const QSize& pClient, const QSize& pImage, bool pStretch);

    std::function<void(QObject* pSender)> OnClick;
    std::function<void(QObject* pSender)> OnDblClick;
    std::function<void(QObject* pSender)> OnMouseEnter;
    std::function<void(QObject* pSender)> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void ChooseImage();

    const TQuorImageList* fImageList = nullptr;
    int fCurrentImageIndex = -1;
    int fOverlayIndex = -1;
    int fDisabledImageIndex = -1;
    int fHotImageIndex = -1;
    int fPressedImageIndex = -1;
    bool fIsHot = false;
    bool fPressed = false;
    bool fStretch = false;
    int fImageIndex = -1;
};
