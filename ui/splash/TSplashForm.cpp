/*
 * Paints a frameless start-up card, a rounded white face with a gradient band, and lays labels
 * over it at 96 dpi coordinates that ScaleForDpi converts for the screen. Text setters repaint at
 * once. Dragging anywhere on the card moves it and a plain click hides it. An event filter turns
 * the "-" and "x" labels into hide and quit buttons and the address label into a double-click
 * link. The destruction timer frees the form through deleteLater when it fires.
 */
#include "ui/splash/TSplashForm.h"

#include "core/log/TApplicationHelper.h"
#include "core/utils/TVersion.h"
#include "ui/forms/FormUtils.h"
#include "ui/forms/THelp.h"
#include "ui/product/QuorProduct.h"
#include "ui/splash/ApplicationIcon.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>

namespace
{
const QColor cGrey(0x80, 0x80, 0x80);
const QColor cAccentDark(0x1b, 0x4f, 0x72);
const QColor cAccentLight(0x2e, 0x86, 0xc1);
// The coloured band on the left that carries the application icon, in 96 dpi pixels.
constexpr int cBandWidth = 176;

// Each label takes its height in 96 dpi pixels and its colour through the palette's WindowText
// role; plain text keeps a title containing "<" from being read as markup.
QLabel* MakeLabel(QWidget* pParent, int pPixelHeight, const QColor& pColor, bool pBold = false)
{
    auto* label = new QLabel(pParent);
    QFont font = label->font();
    font.setPixelSize(ScaleForDpi(pParent, pPixelHeight));
    font.setBold(pBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, pColor);
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Gives the hover effect of the window buttons: black while the pointer is over them, grey
// otherwise.
void SetColor(QLabel* pLabel, const QColor& pColor)
{
    QPalette palette = pLabel->palette();
    palette.setColor(QPalette::WindowText, pColor);
    pLabel->setPalette(palette);
}
} // namespace

TSplashForm::TSplashForm(QWidget* pParent)
    : QWidget(pParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The corners outside the rounded card are never painted by paintEvent, and this attribute
    // lets what lies behind show through them.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(ScaleForDpi(this, PictureSize().width()),
                 ScaleForDpi(this, PictureSize().height()));
    fUrl = MakerWebSite();

    // Every geometry below is given in 96 dpi pixels of the 512 by 307 picture and scaled here, so
    // the whole layout grows together at higher scaling.
    const auto place = [this](QWidget* pWidget, int pLeft, int pTop, int pWidth, int pHeight) {
        pWidget->setGeometry(ScaleForDpi(this, pLeft), ScaleForDpi(this, pTop),
                             ScaleForDpi(this, pWidth), ScaleForDpi(this, pHeight));
    };

    fApplicationIcon = new QLabel(this);
    fApplicationIcon->setPixmap(ApplicationIconPixmap(ScaleForDpi(this, 128), devicePixelRatioF()));
    place(fApplicationIcon, 24, 72, 128, 128);

    fLabelTitle = MakeLabel(this, 16, Qt::black, true);
    // A title of several words may take two lines, so the status line leaves it room.
    fLabelTitle->setWordWrap(true);
    // The text column starts 24 pixels right of the band, at 200, and its width of 300 ends at
    // 500, inside the 512-wide card.
    place(fLabelTitle, cBandWidth + 24, 92, 300, 44);
    fLabelTitle->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    fLabelStatus = MakeLabel(this, 12, cGrey);
    place(fLabelStatus, cBandWidth + 24, 144, 300, 18);
    fLabelOptional = MakeLabel(this, 12, cGrey);
    place(fLabelOptional, cBandWidth + 24, 166, 300, 18);
    fLabelVersion = MakeLabel(this, 12, cGrey);
    place(fLabelVersion, cBandWidth + 24, 240, 300, 18);
    fLabelNotice = MakeLabel(this, 11, cGrey);
    place(fLabelNotice, cBandWidth + 24, 262, 300, 16);
    // Shows only the host of the address; the full address is in the tooltip, and a double click
    // opens it through the event filter.
    fPanelUrlClick = MakeLabel(this, 11, cAccentLight);
    place(fPanelUrlClick, cBandWidth + 24, 280, 300, 16);
    fPanelUrlClick->setCursor(Qt::PointingHandCursor);
    fPanelUrlClick->setToolTip(fUrl);
    fPanelUrlClick->installEventFilter(this);

    fLabelMinimize = MakeLabel(this, 12, cGrey, true);
    fLabelMinimize->setText(QStringLiteral("-"));
    fLabelMinimize->setAlignment(Qt::AlignCenter);
    place(fLabelMinimize, 468, 6, 16, 16);
    fLabelClose = MakeLabel(this, 12, cGrey, true);
    fLabelClose->setText(QStringLiteral("x"));
    fLabelClose->setAlignment(Qt::AlignCenter);
    place(fLabelClose, 488, 6, 16, 16);
    for (QLabel* label : {fLabelMinimize, fLabelClose})
    {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    fDestructionTimer = new QTimer(this);
    fDestructionTimer->setSingleShot(true);
    // Deleting later lets pending events and callers still on the stack finish with the form
    // first.
    connect(fDestructionTimer, &QTimer::timeout, this, [this] { deleteLater(); });

    fLabelStatus->setText(QStringLiteral("Loading..."));
    fLabelTitle->setText(TApplicationHelper::Title());
    fLabelVersion->setText(QStringLiteral("Version") + QStringLiteral(": ") +
                           TVersion::GetFileInfo(fiProductVersion, QString(), false));
    fLabelNotice->setText(QStringLiteral("\u00a9 QUOR Software"));
    fPanelUrlClick->setText(QUrl(fUrl).host());
}

QString TSplashForm::Title() const
{
    return fLabelTitle->text();
}

void TSplashForm::SetTitle(const QString& pValue)
{
    SetLabelText(fLabelTitle, pValue);
}

QString TSplashForm::StatusMessage() const
{
    return fLabelStatus->text();
}

void TSplashForm::SetStatusMessage(const QString& pValue)
{
    SetLabelText(fLabelStatus, pValue);
}

QString TSplashForm::Information() const
{
    return fLabelOptional->text();
}

void TSplashForm::SetInformation(const QString& pValue)
{
    SetLabelText(fLabelOptional, pValue);
}

QString TSplashForm::VersionText() const
{
    return fLabelVersion->text();
}

// Only a visible form is repainted; a hidden one just keeps the text for when it is shown.
void TSplashForm::SetLabelText(QLabel* pLabel, const QString& pValue)
{
    pLabel->setText(pValue);
    if (isVisible())
        repaint();
}

void TSplashForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const qreal radius = ScaleForDpi(this, 10);
    QPainterPath card;
    // Inset by half a pixel so the one-pixel outline drawn last falls on whole pixels instead of
    // being split across two.
    card.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(card, Qt::white);
    painter.save();
    // Clipping to the card rounds the band's left corners; save and restore drop the clip again
    // before the outline is drawn around the whole card.
    painter.setClipPath(card);
    QLinearGradient band(0, 0, 0, area.height());
    band.setColorAt(0, cAccentLight);
    band.setColorAt(1, cAccentDark);
    painter.fillRect(QRectF(0, 0, ScaleForDpi(this, cBandWidth), area.height()), band);
    painter.restore();
    painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1));
    painter.drawPath(card);
}

void TSplashForm::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    fPressed = true;
    fDragged = false;
    // The offset from the pointer to the window's top-left corner is kept so the window moves with
    // the pointer without jumping to it.
    fDragOffset = pEvent->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TSplashForm::mouseMoveEvent(QMouseEvent* pEvent)
{
    // Only a left-button press sets fPressed; once it is set, any move, even of one pixel, counts
    // as a drag and suppresses the hide on release.
    if (!fPressed)
        return;
    if (!fDragged)
        setCursor(Qt::SizeAllCursor);
    fDragged = true;
    move(pEvent->globalPosition().toPoint() - fDragOffset);
}

void TSplashForm::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // A release of another button, or one without a press seen here, is ignored.
    if (!fPressed || pEvent->button() != Qt::LeftButton)
        return;
    fPressed = false;
    unsetCursor();
    // A click without a drag puts the splash out of the way.
    if (!fDragged)
        hide();
}

bool TSplashForm::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Only the two window-button labels and the address label are filtered; all other events go on
    // to the base class.
    if (pWatched == fLabelMinimize || pWatched == fLabelClose)
    {
        auto* label = static_cast<QLabel*>(pWatched);
        switch (pEvent->type())
        {
        case QEvent::Enter:
            SetColor(label, Qt::black);
            break;
        case QEvent::Leave:
            SetColor(label, cGrey);
            break;
        case QEvent::MouseButtonRelease:
            // The "x" asks the application to terminate and still hides the splash at once; the
            // "-" only hides it.
            if (label == fLabelClose)
                TApplicationHelper::Terminate();
            hide();
            return true;
        // Swallowing the press as well keeps the splash's own mouse handling from seeing half of a
        // click.
        case QEvent::MouseButtonPress:
            return true;
        default:
            break;
        }
    }
    else if (pWatched == fPanelUrlClick && pEvent->type() == QEvent::MouseButtonDblClick)
    {
        // A single click does nothing; only a double click on the address label opens the site.
        THelp::OpenUrl(fUrl);
        return true;
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
