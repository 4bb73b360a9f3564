/*
 * Builds the about dialog in its constructor, then lets the caller fill in the mail address,
 * product page, extra notices and bitness through setters. Each setter updates its label's text
 * and visibility. The link rows are plain labels watched by this dialog's event filter. A left
 * click hands LinkAddress's result to the URL opener, which can be injected and defaults to
 * THelp::OpenUrl. A right click first stores the link through RememberLink, then pops up the
 * copy/open menu that reads what was stored.
 */
#include "ui/about/TQuorAboutForm.h"

#include "core/files/Files.h"
#include "core/log/TApplicationHelper.h"
#include "core/options/TQuorGlobalOptions.h"
#include "core/utils/TSystem.h"
#include "core/utils/TVersion.h"
#include "ui/forms/FormUtils.h"
#include "ui/forms/THelp.h"
#include "ui/product/QuorProduct.h"
#include "ui/splash/ApplicationIcon.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDate>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
// Only the file version, used in the mail subject and the support query; the version label shows
// fiVersionAll instead.
QString FileVersion()
{
    return TVersion::GetFileInfo(fiFileVersion, QString(), false);
}

// The maker's name drawn as its word mark.
QPixmap MakerLogo(const QWidget* pWidget)
{
    QFont font = pWidget->font();
    font.setBold(true);
    font.setPixelSize(ScaleForDpi(pWidget, 20));
    const QString text = QStringLiteral("QUOR");
    const QFontMetrics metrics(font);
    const qreal ratio = pWidget->devicePixelRatioF();
    // The pixmap size is in device pixels: the logical size times the ratio. Setting the ratio
    // afterwards makes it draw at logical size. For example, a 60x24 box at ratio 2 gives a 120x48
    // pixmap shown as 60x24.
    QPixmap pixmap(QSize(metrics.horizontalAdvance(text) + 2, metrics.height()) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A transparent fill means only the text lands on the dialog's background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(0x1b, 0x4f, 0x72));
    painter.drawText(QRect(0, 0, metrics.horizontalAdvance(text) + 2, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    return pixmap;
}
} // namespace

TQuorAboutForm::TQuorAboutForm(QWidget* pParent, TUrlOpener pUrlOpener)
    : QDialog(pParent), fUrlOpener(std::move(pUrlOpener))
{
    // Calling an empty std::function throws std::bad_function_call, so every link click and "Open
    // URL" needs a real opener.
    if (!fUrlOpener)
        fUrlOpener = &THelp::OpenUrl;
    const QString title = TApplicationHelper::Title();
    setWindowTitle(QCoreApplication::translate("TQuorAboutForm", "About %1").arg(title));

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->setSpacing(ScaleForDpi(this, 16));
    outer->addLayout(top);

    fProgramIcon = new QLabel(this);
    const int iconSize = ScaleForDpi(this, 48);
    fProgramIcon->setPixmap(ApplicationIconPixmap(iconSize, devicePixelRatioF()));
    fProgramIcon->setFixedSize(iconSize, iconSize);
    top->addWidget(fProgramIcon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    top->addLayout(column, 1);

    fProductNameLabel = new QLabel(title, this);
    QFont nameFont = fProductNameLabel->font();
    nameFont.setBold(true);
    // Scales the default point size by 1.6; for example, 9 pt becomes 14.4 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    fProductNameLabel->setFont(nameFont);
    fProductNameLabel->setWordWrap(true);
    column->addWidget(fProductNameLabel);
    column->addSpacing(ScaleForDpi(this, 5));

    auto* versionRow = new QHBoxLayout();
    versionRow->setSpacing(ScaleForDpi(this, 10));
    fVersionLabel = new QLabel(this);
    fOutDatedLabel = new QLabel(QCoreApplication::translate("TQuorAboutForm", "OUTDATED"), this);
    QFont boldFont = fOutDatedLabel->font();
    boldFont.setBold(true);
    fOutDatedLabel->setFont(boldFont);
    TQuorGlobalOptions* options = TQuorGlobalOptions::Instance();
    // The flag is read once, at construction, and the label stays hidden when no global options
    // instance exists.
    fOutDatedLabel->setVisible(options && options->SoftwareIsOutDated());
    versionRow->addWidget(fVersionLabel);
    versionRow->addWidget(fOutDatedLabel);
    versionRow->addStretch(1);
    column->addLayout(versionRow);
    // Must run after fVersionLabel exists. Since fShowBitness is still false here, the label shows
    // only the version until SetShowBitness is called.
    UpdateVersionLabel();

    column->addSpacing(ScaleForDpi(this, 8));
    QDateTime written = GetFileLastWriteDateTime(TSystem::GetExecutingFile());
    // The year comes from the executable's last write time, or the current year when that time is
    // invalid.
    const int year = written.isValid() ? written.date().year() : QDate::currentDate().year();
    fCopyright =
        new QLabel(QCoreApplication::translate(
                       "TQuorAboutForm", "Copyright \u00a9 %1 QUOR Software. All rights reserved.")
                       .arg(year),
                   this);
    fCopyright->setWordWrap(true);
    column->addWidget(fCopyright);
    column->addSpacing(ScaleForDpi(this, 12));

    auto* links = new QGridLayout();
    links->setHorizontalSpacing(ScaleForDpi(this, 12));
    links->setVerticalSpacing(ScaleForDpi(this, 4));
    links->setColumnStretch(1, 1);
    column->addLayout(links);
    // Starts empty; SetEMail supplies both the shown text and the address LinkAddress puts into
    // the mailto link.
    fEMail = MakeLink(QString());
    fSupport = MakeLink(QCoreApplication::translate("TQuorAboutForm", "Contact"));
    // Shows only the host of the maker's site, while a click opens the full address from
    // LinkAddress.
    fWWW = MakeLink(QUrl(MakerWebSite()).host());
    fProductHomeLabel =
        new QLabel(QCoreApplication::translate("TQuorAboutForm", "Product Page:"), this);
    fProductHomeLink = MakeLink(QString());
    links->addWidget(new QLabel(QStringLiteral("E-Mail:"), this), 0, 0);
    links->addWidget(fEMail, 0, 1);
    links->addWidget(new QLabel(QStringLiteral("Support:"), this), 1, 0);
    links->addWidget(fSupport, 1, 1);
    links->addWidget(new QLabel(QStringLiteral("Internet:"), this), 2, 0);
    links->addWidget(fWWW, 2, 1);
    links->addWidget(fProductHomeLabel, 3, 0);
    links->addWidget(fProductHomeLink, 3, 1);
    // Stays hidden until SetProductHomeLink receives a non-empty label.
    fProductHomeLabel->hide();
    fProductHomeLink->hide();

    fAdditionalCopyrightsMemo = new QPlainTextEdit(this);
    fAdditionalCopyrightsMemo->setReadOnly(true);
    fAdditionalCopyrightsMemo->setFixedHeight(ScaleForDpi(this, 90));
    fAdditionalCopyrightsMemo->hide();
    column->addSpacing(ScaleForDpi(this, 10));
    column->addWidget(fAdditionalCopyrightsMemo);

    outer->addSpacing(ScaleForDpi(this, 12));
    auto* bottom = new QHBoxLayout();
    auto* company = new QVBoxLayout();
    company->setSpacing(0);
    fLogo = new QLabel(this);
    fLogo->setPixmap(MakerLogo(this));
    fLabelCompany = new QLabel(QStringLiteral("QUOR Software"), this);
    company->addWidget(fLogo);
    company->addWidget(fLabelCompany);
    bottom->addLayout(company);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    fCloseBtn = buttons->addButton(QCoreApplication::translate("TQuorAboutForm", "Close"),
                                   QDialogButtonBox::RejectRole);
    fCloseBtn->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons, 0, Qt::AlignBottom);
    outer->addLayout(bottom);

    // Both actions read fields that RememberLink set, so the menu must only pop up after
    // RememberLink; eventFilter keeps that order.
    fLinkPopupMenu = new QMenu(this);
    fLinkPopupMenu->addAction(QCoreApplication::translate("TQuorAboutForm", "Copy URL"), this,
                              [this] { QApplication::clipboard()->setText(fLastLinkTarget); });
    fLinkPopupMenu->addAction(QCoreApplication::translate("TQuorAboutForm", "Open URL"), this,
                              [this] { fUrlOpener(fLastLinkOpenCommand); });

    setMinimumWidth(ScaleForDpi(this, 420));
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized and follows
    // rows being shown or hidden.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

// Looks like a hyperlink (underline, link colour, hand cursor) but is an ordinary label. PlainText
// keeps any text from being read as markup, and the installed filter is the only thing that makes
// it react to clicks.
QLabel* TQuorAboutForm::MakeLink(const QString& pText)
{
    auto* link = new QLabel(pText, this);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    link->setTextFormat(Qt::PlainText);
    link->installEventFilter(this);
    return link;
}

void TQuorAboutForm::SetEMail(const QString& pValue)
{
    fEMailAddress = pValue;
    fEMail->setText(pValue);
}

void TQuorAboutForm::SetProductHomeLink(const QString& pLabel, const QString& pUrl)
{
    fProductHomeLinkLabel = pLabel;
    fProductHomeLinkUrl = pUrl;
    // The URL is never shown; it is kept only for LinkAddress.
    fProductHomeLink->setText(pLabel);
    const bool visible = !pLabel.isEmpty();
    fProductHomeLabel->setVisible(visible);
    fProductHomeLink->setVisible(visible);
}

void TQuorAboutForm::SetAdditionalCopyRightText(const QString& pValue)
{
    fAdditionalCopyrightsMemo->setPlainText(pValue);
    // The memo keeps the text exactly as given; only the visibility test uses the trimmed copy.
    fAdditionalCopyrightsMemo->setVisible(!pValue.trimmed().isEmpty());
}

void TQuorAboutForm::SetShowBitness(bool pValue)
{
    fShowBitness = pValue;
    UpdateVersionLabel();
}

// Rebuilds the whole text each time, so switching bitness off removes the edition suffix again.
void TQuorAboutForm::UpdateVersionLabel()
{
    QString text =
        QStringLiteral("Version %1").arg(TVersion::GetFileInfo(fiVersionAll, QString(), false));
    if (fShowBitness)
        text += QStringLiteral("   ") + TApplicationHelper::GetEditionText();
    fVersionLabel->setText(text);
}

// Matches by pointer against the four link labels; any other label gives an empty string.
QString TQuorAboutForm::LinkAddress(const QLabel* pLink) const
{
    if (pLink == fEMail)
        return QStringLiteral("mailto:%1?subject=Help request for %2 version %3")
            .arg(fEMailAddress, TApplicationHelper::Title(), FileVersion());
    // For example, product id 42 and file version 3.1 give the contact page followed by
    // "?language=EN&article_no=42&version_no=3.1".
    if (pLink == fSupport)
        return MakerWebSite() + QStringLiteral("/customers/contact.php") +
               QStringLiteral("?language=EN&article_no=%1&version_no=%2")
                   .arg(GetProductId())
                   .arg(FileVersion());
    if (pLink == fWWW)
        return MakerWebSite();
    if (pLink == fProductHomeLink)
        return fProductHomeLinkUrl;
    return {};
}

// "Copy URL" copies the visible text, and "Open URL" opens the full address. For the web link,
// that means only the host is copied while the full site is opened.
void TQuorAboutForm::RememberLink(const QLabel* pLink)
{
    fLastLinkTarget = pLink->text();
    fLastLinkOpenCommand = LinkAddress(pLink);
}

bool TQuorAboutForm::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    auto* link = qobject_cast<QLabel*>(pWatched);
    // Only the four link labels are handled here; every other object and event goes to the base
    // filter.
    if (link && (link == fEMail || link == fSupport || link == fWWW || link == fProductHomeLink))
    {
        // Reacts on release of the left button only. Returning true consumes the event so nothing
        // else handles the click.
        if (pEvent->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
        {
            fUrlOpener(LinkAddress(link));
            return true;
        }
        if (pEvent->type() == QEvent::ContextMenu)
        {
            RememberLink(link);
            // popup does not block, so the menu's actions run later, against the link remembered
            // just before.
            fLinkPopupMenu->popup(static_cast<QContextMenuEvent*>(pEvent)->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
