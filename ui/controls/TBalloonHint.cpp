#include "ui/controls/TBalloonHint.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace
{
// The stem, in device-independent pixels: its height, half its width at the bubble, and how far
// from the control's left edge its tip points (at most half the control's width).
constexpr int cStemHeight = 8;
constexpr int cStemHalfWidth = 8;
constexpr int cStemInset = 20;
} // namespace

TBalloonHint::TBalloonHint(QWidget* pOwner) : QFrame(pOwner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fBalloonHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The bubble draws its own border, around the stem too.
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);

    fIcon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    fIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    fHeader = new QLabel(this);
    QFont bold = fHeader->font();
    bold.setBold(true);
    fHeader->setFont(bold);
    fText = new QLabel(this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(fIcon, 0, 0, Qt::AlignTop);
    layout->addWidget(fHeader, 0, 1);
    layout->addWidget(fText, 1, 1);
    SetSide(fSide);

    fHideTimer = new QTimer(this);
    fHideTimer->setSingleShot(true);
    connect(fHideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void TBalloonHint::ShowHint(QWidget& pAnchor, const QString& pHeader, const QString& pText,
                            int pHideAfterMs, TSide pSide)
{
    fHeader->setText(pHeader);
    fText->setText(pText);
    // A notice that is all header has no empty line below it.
    fText->setVisible(!pText.isEmpty());
    SetSide(pSide);
    adjustSize();

    const QRect anchor(pAnchor.mapToGlobal(QPoint(0, 0)), pAnchor.size());
    const QScreen* screen = pAnchor.screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (!room.isEmpty())
    {
        const bool fitsAbove = anchor.top() - height() >= room.top();
        const bool fitsBelow = anchor.bottom() + height() <= room.bottom();
        if (pSide == TSide::Above && !fitsAbove && fitsBelow)
            SetSide(TSide::Below);
        else if (pSide == TSide::Below && !fitsBelow && fitsAbove)
            SetSide(TSide::Above);
    }
    // The stem takes the same room on either side, so the size stays; the layout moves inside.
    adjustSize();
    int x = anchor.left();
    if (!room.isEmpty())
        x = std::max(room.left(), std::min(x, room.right() + 1 - width()));
    const int y = fSide == TSide::Below ? anchor.bottom() + 1 : anchor.top() - height();
    const int tip = anchor.left() + std::min(cStemInset, anchor.width() / 2) - x;
    fStemX = std::max(cStemHalfWidth + 2, std::min(tip, width() - cStemHalfWidth - 3));
    move(x, y);
    setMask(QRegion(Outline()));
    update();
    show();
    raise();
    fHideTimer->start(pHideAfterMs);
}

QString TBalloonHint::Header() const
{
    return fHeader->text();
}

QString TBalloonHint::Text() const
{
    return fText->text();
}

void TBalloonHint::paintEvent(QPaintEvent*)
{
    // The border is the edge of the window's shape itself, in the same pixels, so that no scale
    // cuts a line along the stem.
    const QRegion shape = mask();
    QRegion inside = shape;
    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        inside &= shape.translated(step);
    QPainter painter(this);
    const QColor line = palette().color(QPalette::ToolTipText);
    for (const QRect& part : shape - inside)
        painter.fillRect(part, line);
}

void TBalloonHint::resizeEvent(QResizeEvent* pEvent)
{
    QFrame::resizeEvent(pEvent);
    setMask(QRegion(Outline()));
}

void TBalloonHint::SetSide(TSide pSide)
{
    fSide = pSide;
    const int stemAbove = pSide == TSide::Below ? cStemHeight : 0;
    const int stemBelow = pSide == TSide::Above ? cStemHeight : 0;
    layout()->setContentsMargins(8, 6 + stemAbove, 10, 8 + stemBelow);
}

QPolygon TBalloonHint::Outline() const
{
    const int right = width();
    const int bottom = height();
    const int left = fStemX - cStemHalfWidth;
    const int rightOfStem = fStemX + cStemHalfWidth;
    if (fSide == TSide::Below)
        return QPolygon({QPoint(0, cStemHeight), QPoint(left, cStemHeight), QPoint(fStemX, 0),
                         QPoint(rightOfStem, cStemHeight), QPoint(right, cStemHeight),
                         QPoint(right, bottom), QPoint(0, bottom)});
    const int body = bottom - cStemHeight;
    return QPolygon({QPoint(0, 0), QPoint(right, 0), QPoint(right, body), QPoint(rightOfStem, body),
                     QPoint(fStemX, bottom), QPoint(left, body), QPoint(0, body)});
}
