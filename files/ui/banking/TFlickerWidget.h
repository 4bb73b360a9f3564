#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

// Shows the frames of a chipTAN flicker code as five bars on black, with two triangles that mark
// where the TAN generator's outer sensors belong. Speed and width are the user's to set, since
// generators differ in how fast they read and screens in how large they draw.
class TFlickerWidget : public QWidget
{
    Q_OBJECT

public:
    // Frames per second, every half-byte taking two.
    static constexpr int MinSpeed = 4;
    static constexpr int MaxSpeed = 40;
    static constexpr int DefaultSpeed = 20;
    // Width of the bars in pixels, from the first bar's left edge to the last one's right edge.
    static constexpr int MinCodeWidth = 160;
    static constexpr int MaxCodeWidth = 480;
    static constexpr int DefaultCodeWidth = 260;

    explicit TFlickerWidget(QWidget* pParent = nullptr);

    void SetFrames(const QList<quint8>& pFrames);
    // Values outside the range are clamped.
    void SetSpeed(int pFramesPerSecond);
    int Speed() const { return fSpeed; }
    void SetCodeWidth(int pPixels);
    int CodeWidth() const { return fCodeWidth; }

    int FrameIndex() const { return fFrameIndex; }
    // Shows the next frame, after the last one the first again.
    void Step();
    // The middle of bar pBar, where its colour shows best.
    QPoint BarCentre(int pBar) const;
    bool IsRunning() const { return fTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    int Margin() const;
    int MarkerHeight() const;
    QRect BarArea() const;
    void UpdateGeometry();

    QList<quint8> fFrames;
    int fFrameIndex = 0;
    int fSpeed = DefaultSpeed;
    int fCodeWidth = DefaultCodeWidth;
    QTimer fTimer;
};
