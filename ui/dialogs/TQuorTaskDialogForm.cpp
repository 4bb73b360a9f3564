/*
 * Builds the task dialog window from a TTaskDialogProperties: an optional icon beside a column
 * with the bold title, the message text and any command links, and below them the check box and a
 * button box. Every button goes through AddButton, which records its modal result in fResults and
 * makes a click end exec with that result; ButtonFor reads the same map back. The constructor also
 * picks fEscapeResult, which reject uses so that Escape and the close box answer only when the
 * dialog has a way out. After exec, CheckState reports the check box, false when none was shown.
 */
#include "ui/dialogs/TQuorTaskDialogForm.h"

#include "core/log/TApplicationHelper.h"
#include "ui/forms/FormUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
// Widths of the text column in 96 dpi pixels: wide enough that a sentence is not broken after
// every few words, narrow enough that a long message stays readable.
constexpr int cMinTextWidth = 340;
constexpr int cMaxTextWidth = 520;
constexpr int cIconSize = 32;

// Pairs one task dialog button with the standard button that shows it and the modal result it
// answers.
struct TCommonButton
{
    TQuorDialogButton Button;
    QDialogButtonBox::StandardButton Standard;
    TModalResult Result;
};

// The standard buttons a task dialog knows; the other members of a button set are dropped.
const QList<TCommonButton>& CommonButtons()
{
    // The list order is only the order in which buttons are added; QDialogButtonBox lays them out
    // in the platform's own order.
    static const QList<TCommonButton> buttons = {
        {dbOk, QDialogButtonBox::Ok, mrOk},          {dbYes, QDialogButtonBox::Yes, mrYes},
        {dbNo, QDialogButtonBox::No, mrNo},          {dbCancel, QDialogButtonBox::Cancel, mrCancel},
        {dbRetry, QDialogButtonBox::Retry, mrRetry}, {dbClose, QDialogButtonBox::Close, mrClose}};
    return buttons;
}

// Width in pixels of the longest line of pText in the label's current font, so the larger bold
// title must get its font before it is measured; lines are split only at '\n' here, not by
// wrapping.
int TextWidth(const QLabel* pLabel, const QString& pText)
{
    const QFontMetrics metrics(pLabel->font());
    int widest = 0;
    for (const QString& line : pText.split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}
} // namespace

TQuorTaskDialogForm::TQuorTaskDialogForm(const TTaskDialogProperties& pProperties, QWidget* pParent)
    : QDialog(pParent)
{
    // An empty caption falls back to the application title.
    setWindowTitle(pProperties.DialogCaption.isEmpty() ? TApplicationHelper::Title()
                                                       : pProperties.DialogCaption);
    // The layout's size constraint at the end fixes the window's size, so a grip would only
    // suggest a resize that cannot happen.
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->setSpacing(ScaleForDpi(this, 12));
    outer->addLayout(top);

    fIconLabel = new QLabel(this);
    // Without an icon the label stays a hidden child outside the layout, so the text column starts
    // at the left edge.
    const QIcon icon = IconFor(pProperties.IconType);
    if (!icon.isNull())
    {
        const int size = ScaleForDpi(this, cIconSize);
        fIconLabel->setPixmap(icon.pixmap(size, size));
        fIconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        top->addWidget(fIconLabel, 0, Qt::AlignTop);
    }
    else
        fIconLabel->hide();

    auto* column = new QVBoxLayout();
    column->setSpacing(ScaleForDpi(this, 8));
    top->addLayout(column, 1);

    fTitleLabel = new QLabel(pProperties.MessageTitle, this);
    fTitleLabel->setTextFormat(Qt::PlainText);
    fTitleLabel->setWordWrap(true);
    QFont titleFont = fTitleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    fTitleLabel->setFont(titleFont);
    fTitleLabel->setVisible(!pProperties.MessageTitle.isEmpty());
    column->addWidget(fTitleLabel);

    fContentLabel = new QLabel(this);
    fContentLabel->setWordWrap(true);
    // Links become clickable only when a handler is given; otherwise the text stays plain and any
    // markup in it shows as typed.
    if (pProperties.OnHyperLinkClicked)
    {
        fContentLabel->setTextFormat(Qt::RichText);
        fContentLabel->setText(LinkText(pProperties.MessageText));
        fContentLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // Activated links go to the handler instead of being opened by Qt.
        fContentLabel->setOpenExternalLinks(false);
        // The handler is copied into the lambda, so the connection does not depend on pProperties
        // still existing after the constructor returns.
        const auto handler = pProperties.OnHyperLinkClicked;
        connect(fContentLabel, &QLabel::linkActivated, this,
                [handler](const QString& pLink) { handler(pLink); });
    }
    else
    {
        fContentLabel->setTextFormat(Qt::PlainText);
        fContentLabel->setText(pProperties.MessageText);
        fContentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    fContentLabel->setVisible(!pProperties.MessageText.isEmpty());
    column->addWidget(fContentLabel);

    // The labels wrap inside one fixed width, so the window's height follows its text.
    const int natural = qMax(TextWidth(fTitleLabel, pProperties.MessageTitle),
                             TextWidth(fContentLabel, pProperties.MessageText));
    // Example at 96 dpi: a longest line of 200 pixels gives a column of 340, one of 600 is cut to
    // 520 and wraps. An empty title or text still sets this width on its hidden label.
    const int textWidth =
        qBound(ScaleForDpi(this, cMinTextWidth), natural + 2, ScaleForDpi(this, cMaxTextWidth));
    fTitleLabel->setFixedWidth(textWidth);
    fContentLabel->setFixedWidth(textWidth);

    fButtonBox = new QDialogButtonBox(Qt::Horizontal, this);
    // Command links are used only when at least one custom button has a hint; then every custom
    // button becomes one, placed under the text and as wide as it, and none goes into the button
    // box.
    const bool commandLinks =
        pProperties.fCustomButtons && !pProperties.fCustomButtons->AllHintsEmpty();
    if (pProperties.fCustomButtons)
    {
        for (int i = 0; i < pProperties.fCustomButtons->Count(); ++i)
        {
            const TQuorDialogCustomButton custom = pProperties.fCustomButtons->Get(i);
            const bool isDefault = custom.ModalResult == pProperties.DefaultButton;
            if (commandLinks)
            {
                auto* link = new QCommandLinkButton(custom.Caption, custom.Hint, this);
                link->setFixedWidth(textWidth);
                column->addWidget(link);
                AddButton(link, custom.ModalResult, isDefault);
            }
            else
            {
                // Without hints the custom buttons sit in the button box together with the
                // standard ones.
                auto* button = fButtonBox->addButton(custom.Caption, QDialogButtonBox::ActionRole);
                AddButton(button, custom.ModalResult, isDefault);
            }
        }
    }

    TQuorDialogButtons common = pProperties.CommonButtons;
    // A dialog without any button could never be closed.
    bool anyCommon = false;
    for (const TCommonButton& known : CommonButtons())
        anyCommon = anyCommon || common.Contains(known.Button);
    // With none of the six known buttons in the set and no custom buttons, OK is added; a set
    // holding only dbAbort, which has no entry here, thus shows a single OK.
    if (!anyCommon && !pProperties.HasCustomButtons())
        common = TQuorDialogButtons{dbOk};
    for (const TCommonButton& known : CommonButtons())
    {
        if (!common.Contains(known.Button))
            continue;
        QPushButton* button = fButtonBox->addButton(known.Standard);
        AddButton(button, known.Result, known.Result == pProperties.DefaultButton);
    }
    // Cancel wins over Close; with neither, a dialog with exactly one button, such as an OK-only
    // message, lets Escape press that button, and with several other buttons Escape does nothing.
    if (common.Contains(dbCancel))
        fEscapeResult = mrCancel;
    else if (common.Contains(dbClose))
        fEscapeResult = mrClose;
    else if (fResults.size() == 1)
        fEscapeResult = fResults.constBegin().value();
    // Without an escape answer the close box is removed as well, since reject would ignore it.
    if (fEscapeResult == mrNone)
        setWindowFlag(Qt::WindowCloseButtonHint, false);

    auto* bottom = new QHBoxLayout();
    outer->addSpacing(ScaleForDpi(this, 6));
    outer->addLayout(bottom);
    if (!pProperties.CheckBoxMessage.isEmpty())
    {
        fCheckBox = new QCheckBox(pProperties.CheckBoxMessage, this);
        fCheckBox->setChecked(pProperties.CheckState);
        bottom->addWidget(fCheckBox);
    }
    bottom->addStretch(1);
    bottom->addWidget(fButtonBox);
    // The box is hidden when it holds no button, e.g. when every button is a command link and no
    // standard button was asked for.
    fButtonBox->setVisible(!fButtonBox->buttons().isEmpty());
    // Fixes the window to the layout's size hint, so the fixed text width and the wrapped text
    // decide the window's size.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TQuorTaskDialogForm::AddButton(QAbstractButton* pButton, TModalResult pModalResult,
                                    bool pIsDefault)
{
    // The button pointer is the key; ButtonFor and the single-button escape case read this map.
    fResults.insert(pButton, pModalResult);
    if (auto* push = qobject_cast<QPushButton*>(pButton))
    {
        // Without auto-default, moving focus between buttons does not change which one Enter
        // presses; only the chosen default answers Enter and gets the first focus.
        push->setAutoDefault(false);
        if (pIsDefault)
        {
            push->setDefault(true);
            push->setFocus();
        }
    }
    // done ends exec with the modal result, which is what exec then returns to the caller.
    connect(pButton, &QAbstractButton::clicked, this, [this, pModalResult] { done(pModalResult); });
}

bool TQuorTaskDialogForm::CheckState() const
{
    // False also when no check box was created.
    return fCheckBox && fCheckBox->isChecked();
}

QAbstractButton* TQuorTaskDialogForm::ButtonFor(TModalResult pModalResult) const
{
    // Linear scan; when two buttons share a modal result, which one is found depends on the hash's
    // order.
    for (auto it = fResults.constBegin(); it != fResults.constEnd(); ++it)
        if (it.value() == pModalResult)
            return it.key();
    return nullptr;
}

void TQuorTaskDialogForm::reject()
{
    // Escape and the close box both arrive here; with mrNone the call is swallowed and the dialog
    // stays open.
    if (fEscapeResult != mrNone)
        done(fEscapeResult);
}

QIcon TQuorTaskDialogForm::IconFor(TQuorDialogIcon pIcon)
{
    // Tries the desktop theme's icon by name and falls back to the style's standard message box
    // pixmap.
    const auto themed = [](const char* pName, QStyle::StandardPixmap pFallback) {
        return QIcon::fromTheme(QString::fromLatin1(pName),
                                QApplication::style()->standardIcon(pFallback));
    };
    switch (pIcon)
    {
    case diBlank:
    case diUser:
        return {};
    case diHand:
    case diError:
    case diStop:
        return themed("dialog-error", QStyle::SP_MessageBoxCritical);
    case diWarning:
    case diExclamation:
        return themed("dialog-warning", QStyle::SP_MessageBoxWarning);
    case diInformation:
    case diAsterisk:
        return themed("dialog-information", QStyle::SP_MessageBoxInformation);
    case diQuestion:
        return themed("dialog-question", QStyle::SP_MessageBoxQuestion);
    // Styles here draw no shield, so the plain kinds stand in when the theme has none.
    case diShield:
    case diShieldOk:
        return themed("security-high", QStyle::SP_MessageBoxInformation);
    case diShieldWarning:
        return themed("security-medium", QStyle::SP_MessageBoxWarning);
    case diShieldError:
        return themed("security-low", QStyle::SP_MessageBoxCritical);
    }
    // Reached only for a value outside the listed kinds; it gives no icon.
    return {};
}

QString TQuorTaskDialogForm::LinkText(const QString& pText)
{
    // Lazy link text with dot-matches-everything lets a link's text span lines while each link
    // ends at its first </a>; only double-quoted href values match.
    static const QRegularExpression link(
        QStringLiteral(R"re(<a\s+href\s*=\s*"([^"]*)"\s*>(.*?)</a>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Text outside links is HTML-escaped and its newlines become <br>, because rich text would
    // otherwise run the lines together.
    const auto plain = [](const QString& pPart) {
        return pPart.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
    };
    QString result;
    qsizetype last = 0;
    for (auto it = link.globalMatch(pText); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        // Example: 'a < b <a href="x">here</a>' gives 'a &lt; b <a href="x">here</a>'; the href
        // and the link text are escaped too.
        result += plain(pText.mid(last, match.capturedStart() - last));
        result += QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(match.captured(1).toHtmlEscaped(), plain(match.captured(2)));
        last = match.capturedEnd();
    }
    // Appends what follows the last link, or the whole text when there is no link.
    return result + plain(pText.mid(last));
}
