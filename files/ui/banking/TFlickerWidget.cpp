/*
 * Animates a list of frame bytes as a row of bars. Each timer tick advances the frame index. Each
 * repaint draws one bar per low bit of the current byte, white for a set bit and black for a clear
 * one, with two triangles above the outer bars. The code width drives all the geometry: margin,
 * marker height and bar area are derived from it, and the widget resizes itself whenever it
 * changes. The timer runs only between a show and a hide.
 */
#include "files/ui/banking/TFlickerWidget.h"

#include "files/ui/banking/TFlickerCode.h"

#include <QPainter>
#include <QPolygon>

TFlickerWidget::TFlickerWidget(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("FlickerCode"));
    // A generator loses the clock when frames come late, so the timer keeps its pace exactly.
    fTimer.setTimerType(Qt::PreciseTimer);
    // The interval uses integer division: 20 frames per second gives 50 ms, and the clamped limits
    // give 250 ms and 25 ms. MinSpeed keeps the divisor above zero.
    fTimer.setInterval(1000 / fSpeed);
    connect(&fTimer, &QTimer::timeout, this, &TFlickerWidget::Step);
    UpdateGeometry();
}

void TFlickerWidget::SetFrames(const QList<quint8>& pFrames)
{
    fFrames = pFrames;
    // Restarting at zero keeps the index inside the new list, which may be shorter than the old
    // one.
    fFrameIndex = 0;
    update();
}

void TFlickerWidget::SetSpeed(int pFramesPerSecond)
{
    fSpeed = qBound(MinSpeed, pFramesPerSecond, MaxSpeed);
    fTimer.setInterval(1000 / fSpeed);
}

void TFlickerWidget::SetCodeWidth(int pPixels)
{
    fCodeWidth = qBound(MinCodeWidth, pPixels, MaxCodeWidth);
    UpdateGeometry();
    update();
}

void TFlickerWidget::Step()
{
    if (fFrames.isEmpty())
        return;
    // Wraps to the first frame after the last, so with three frames the index runs 0, 1, 2, 0.
    fFrameIndex = (fFrameIndex + 1) % int(fFrames.size());
    update();
}

int TFlickerWidget::Margin() const
{
    return fCodeWidth / 20;
}

int TFlickerWidget::MarkerHeight() const
{
    return fCodeWidth / 16;
}

QRect TFlickerWidget::BarArea() const
{
    // The bars stand about half as high as they are wide together, as on a bank's web page.
    const int top = MarkerHeight() + 2;
    // With the default width of 260, the margin is 13 and the marker height 16, so the area starts
    // at (13, 31) and is 260 by 130.
    return QRect(Margin(), top + Margin(), fCodeWidth, fCodeWidth / 2);
}

QPoint TFlickerWidget::BarCentre(int pBar) const
{
    const QRect area = BarArea();
    // The pitch is an integer, so any remainder of the width divided by the bar count stays empty
    // at the right.
    const int pitch = area.width() / TFlickerCode::BarCount;
    return QPoint(area.left() + pitch * pBar + pitch / 2, area.center().y());
}

void TFlickerWidget::UpdateGeometry()
{
    const QRect area = BarArea();
    // The margin is added again to the right and below, so with the defaults the widget is fixed
    // at 286 by 174.
    setFixedSize(area.right() + 1 + Margin(), area.bottom() + 1 + Margin());
}

void TFlickerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = BarArea();
    // The black fill starts one margin above the bars (y 18 with the defaults), so the triangles
    // from y 0 to the marker height stay on the window colour.
    const QRect background(0, area.top() - Margin(), width(), height() - area.top() + Margin());
    painter.fillRect(background, Qt::black);

    const int pitch = area.width() / TFlickerCode::BarCount;
    // The gap is at least 2 pixels, so neighbouring white bars never merge into one.
    const int gap = qMax(2, pitch / 8);
    // With no frames, frame 0 draws every bar black.
    const quint8 frame = fFrames.isEmpty() ? 0 : fFrames.at(fFrameIndex);
    for (int bar = 0; bar < TFlickerCode::BarCount; ++bar)
    {
        const QRect rect(area.left() + pitch * bar + gap / 2, area.top(), pitch - gap,
                         area.height());
        // Bit n of the frame byte decides the colour of bar n.
        painter.fillRect(rect, (frame >> bar) & 1 ? Qt::white : Qt::black);
    }

    // The triangles point at the middle of the outer bars, where the generator's outer
    // sensors have to sit.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().windowText());
    const int half = MarkerHeight() / 2 + 1;
    for (const int bar : {0, TFlickerCode::BarCount - 1})
    {
        const int x = BarCentre(bar).x();
        painter.drawPolygon(
            QPolygon({QPoint(x - half, 0), QPoint(x + half, 0), QPoint(x, MarkerHeight())}));
    }
}

void TFlickerWidget::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    // Starting on show and stopping on hide means no frames are stepped while the widget is
    // invisible.
    fTimer.start();
}

void TFlickerWidget::hideEvent(QHideEvent* pEvent)
{
    fTimer.stop();
    QWidget::hideEvent(pEvent);
}
