#include "ui/controls/TBalloonHint.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>

TBalloonHint::TBalloonHint(QWidget* pOwner) : QFrame(pOwner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fBalloonHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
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
    layout->setContentsMargins(8, 6, 10, 8);
    layout->addWidget(fIcon, 0, 0, Qt::AlignTop);
    layout->addWidget(fHeader, 0, 1);
    layout->addWidget(fText, 1, 1);

    fHideTimer = new QTimer(this);
    fHideTimer->setSingleShot(true);
    connect(fHideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void TBalloonHint::ShowHint(QWidget& pAnchor, const QString& pHeader, const QString& pText,
                            int pHideAfterMs)
{
    fHeader->setText(pHeader);
    fText->setText(pText);
    // A notice that is all header has no empty line below it.
    fText->setVisible(!pText.isEmpty());
    adjustSize();
    move(pAnchor.mapToGlobal(QPoint(0, 0)) - QPoint(0, height()));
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
