/*
 * Builds the wizard's pages and the control that steps through them. Each TWizardPage is a header
 * with title and subtitle above a body. TWizardControl keeps its pages in fPages at the same
 * indices as in its stacked widget, and redraws them as the route map list. Button and route-map
 * clicks run through Guarded, so an Exception becomes an error dialog and the wizard stays where
 * it was. Every change of page goes through SetActivePage, which fires the changing, exit, changed
 * and enter events in that order and then redraws the route map.
 */
#include "files/importwizard/TWizardControl.h"

#include "core/errors/Exceptions.h"
#include "core/utils/TDialog.h"
#include "ui/forms/FormUtils.h"
#include "ui/forms/THelp.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
// Sizes in unscaled pixels; each goes through ScaleForDpi before use.
constexpr int cRouteMapWidth = 145;
constexpr int cRouteMapItemHeight = 22;
constexpr int cButtonBarHeight = 42;

// The buttons' and the route map's work ends here when it fails: the user sees the message and
// the wizard stays on its page.
void Guarded(const std::function<void()>& pWork)
{
    // Only Exception is caught; any other throw propagates out of Guarded.
    try
    {
        pWork();
    }
    catch (const Exception& e)
    {
        TDialog::ShowError(e, QString());
    }
}
} // namespace

TWizardPage::TWizardPage(const QString& pCaption, const QString& pTitle, const QString& pSubtitle,
                         QWidget* pParent)
    : QWidget(pParent), fCaption(pCaption)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Header"));
    header->setAutoFillBackground(true);
    // The header is filled with the palette's button colour so it stands apart from the body;
    // setAutoFillBackground above is what makes the Window role get painted.
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, headerPalette.color(QPalette::Button));
    header->setPalette(headerPalette);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 8, 12, 8);
    fTitleLabel = new QLabel(pTitle, header);
    QFont titleFont = fTitleLabel->font();
    titleFont.setPixelSize(ScaleForDpi(this, 16));
    titleFont.setBold(true);
    fTitleLabel->setFont(titleFont);
    fSubtitleLabel = new QLabel(pSubtitle, header);
    QFont subtitleFont = fSubtitleLabel->font();
    subtitleFont.setPixelSize(ScaleForDpi(this, 11));
    fSubtitleLabel->setFont(subtitleFont);
    fSubtitleLabel->setWordWrap(true);
    headerLayout->addWidget(fTitleLabel);
    headerLayout->addWidget(fSubtitleLabel);
    layout->addWidget(header);

    fBody = new QWidget(this);
    fBodyLayout = new QVBoxLayout(fBody);
    fBodyLayout->setContentsMargins(0, 3, 0, 0);
    layout->addWidget(fBody, 1);
    // Registers the member's default help context with THelp, so a page has one even if
    // SetHelpContext is never called.
    SetHelpContext(fHelpContext);
}

void TWizardPage::SetHelpContext(int pContext)
{
    fHelpContext = pContext;
    THelp::SetHelpContext(this, pContext);
}

QString TWizardPage::Title() const
{
    return fTitleLabel->text();
}

void TWizardPage::SetTitle(const QString& pTitle)
{
    fTitleLabel->setText(pTitle);
}

QString TWizardPage::Subtitle() const
{
    return fSubtitleLabel->text();
}

void TWizardPage::SetSubtitle(const QString& pSubtitle)
{
    fSubtitleLabel->setText(pSubtitle);
}

TWizardControl::TWizardControl(QWidget* pParent) : QWidget(pParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* pages = new QHBoxLayout;
    pages->setSpacing(0);
    fRouteMap = new QListWidget(this);
    fRouteMap->setObjectName(QStringLiteral("RouteMap"));
    fRouteMap->setFixedWidth(ScaleForDpi(this, cRouteMapWidth));
    fRouteMap->setCursor(Qt::PointingHandCursor);
    fRouteMap->setFrameShape(QFrame::NoFrame);
    fRouteMap->setStyleSheet(
        QStringLiteral("QListWidget { padding-left: 4px; } "
                       "QListWidget::item:selected { background: rgb(38, 183, 129); }"));
    pages->addWidget(fRouteMap);
    fStack = new QStackedWidget(this);
    pages->addWidget(fStack, 1);
    layout->addLayout(pages, 1);

    auto* buttonBar = new QWidget(this);
    buttonBar->setFixedHeight(ScaleForDpi(this, cButtonBarHeight));
    auto* buttons = new QHBoxLayout(buttonBar);
    buttons->setContentsMargins(8, 4, 8, 4);
    fHelpButton = new QPushButton(QStringLiteral("Hilfe (F1)"), buttonBar);
    fBackButton = new QPushButton(QStringLiteral("&< Zurück"), buttonBar);
    fNextButton = new QPushButton(QStringLiteral("&Weiter >"), buttonBar);
    fCancelButton = new QPushButton(QStringLiteral("Abbrechen (Esc)"), buttonBar);
    fNextButton->setDefault(true);
    for (QPushButton* button : {fHelpButton, fBackButton, fNextButton})
        button->setMinimumWidth(ScaleForDpi(this, 75));
    fCancelButton->setMinimumWidth(ScaleForDpi(this, 100));
    buttons->addWidget(fHelpButton);
    buttons->addStretch(1);
    buttons->addWidget(fBackButton);
    buttons->addWidget(fNextButton);
    buttons->addWidget(fCancelButton);
    layout->addWidget(buttonBar);

    // Help runs only when OnHelp is set; the other buttons always run their method, which checks
    // its own button's enabled state.
    connect(fNextButton, &QPushButton::clicked, this, [this] { Guarded([this] { Next(); }); });
    connect(fBackButton, &QPushButton::clicked, this, [this] { Guarded([this] { Back(); }); });
    connect(fCancelButton, &QPushButton::clicked, this, [this] { Guarded([this] { Cancel(); }); });
    connect(fHelpButton, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            Guarded(OnHelp);
    });
    connect(fRouteMap, &QListWidget::itemClicked, this, [this](QListWidgetItem* pItem) {
        // The row is taken here and handed on, and RouteMapClicked checks it again before acting.
        const int row = fRouteMap->row(pItem);
        Guarded([this, row] { RouteMapClicked(row); });
    });
}

void TWizardControl::AddPage(TWizardPage* pPage)
{
    // Appending goes through InsertPage, so fPages and the stack stay in step.
    InsertPage(PageCount(), pPage);
}

void TWizardControl::InsertPage(int pIndex, TWizardPage* pPage)
{
    // The same index is used in fPages and in fStack, so a page's index is the same in both.
    fPages.insert(pIndex, pPage);
    fStack->insertWidget(pIndex, pPage);
    UpdateRouteMap();
}

void TWizardControl::RemovePage(TWizardPage* pPage)
{
    // A page that is not in the wizard is ignored.
    if (!fPages.removeOne(pPage))
        return;
    fStack->removeWidget(pPage);
    // Without a parent, the page is no longer deleted along with the control.
    pPage->setParent(nullptr);
    // Only the pointer is cleared; no exit or enter event runs, and no other page becomes active
    // here.
    if (fActivePage == pPage)
        fActivePage = nullptr;
    UpdateRouteMap();
}

int TWizardControl::PageIndex(const TWizardPage* pPage) const
{
    return static_cast<int>(fPages.indexOf(const_cast<TWizardPage*>(pPage)));
}

void TWizardControl::SetActivePage(TWizardPage* pPage)
{
    // A null page or the page already active fires no events.
    if (!pPage || pPage == fActivePage)
        return;
    TWizardPage* previous = fActivePage;
    if (OnActivePageChanging)
        OnActivePageChanging(previous, pPage);
    if (previous && previous->OnExitPage)
        previous->OnExitPage();
    fActivePage = pPage;
    fStack->setCurrentWidget(pPage);
    // Back depends only on the index: it stays enabled even when every earlier page is
    // unreachable, and then Back finds no target and does nothing.
    fBackButton->setEnabled(PageIndex(pPage) > 0);
    if (OnActivePageChanged)
        OnActivePageChanged();
    if (pPage->OnEnterPage)
        pPage->OnEnterPage();
    UpdateRouteMap();
}

TWizardPage* TWizardControl::FindStep(int pFrom, int pDirection) const
{
    // Walks from the page next to pFrom in the given direction. For example, with four pages,
    // pFrom 1 and pDirection 1, a disabled page 2 is skipped and page 3 is returned. Null comes
    // back when the end is reached.
    for (int i = pFrom + pDirection; i >= 0 && i < PageCount(); i += pDirection)
    {
        TWizardPage* page = fPages.at(i);
        if (page->PageEnabled() && page->EnableJumpToPage())
            return page;
    }
    return nullptr;
}

void TWizardControl::Next()
{
    // The enabled check also holds when Next is called directly rather than through the button.
    if (!fActivePage || !fNextButton->isEnabled())
        return;
    TWizardPage* current = fActivePage;
    bool stop = false;
    if (current->OnNextButtonClick)
        current->OnNextButtonClick(stop);
    // The handler may have closed the window or replaced the page.
    if (stop || fActivePage != current)
        return;
    // The wizard-wide handler runs before FindStep, so any page flags it changes decide the
    // target.
    if (OnNextButtonClick)
        OnNextButtonClick();
    // With no reachable page ahead, for example on the last page, the wizard stays put.
    if (TWizardPage* target = FindStep(PageIndex(current), 1))
        SetActivePage(target);
}

void TWizardControl::Back()
{
    if (!fActivePage || !fBackButton->isEnabled())
        return;
    bool stop = false;
    if (fActivePage->OnBackButtonClick)
        fActivePage->OnBackButtonClick(stop);
    if (stop)
        return;
    // Unlike Next, there is no check that the handler replaced the page; the search starts from
    // whichever page is active after the handler.
    if (TWizardPage* target = FindStep(PageIndex(fActivePage), -1))
        SetActivePage(target);
}

void TWizardControl::Cancel()
{
    if (!fCancelButton->isEnabled())
        return;
    bool stop = false;
    // Cancel also works with no active page; then only OnCancel runs.
    if (fActivePage && fActivePage->OnCancelButtonClick)
        fActivePage->OnCancelButtonClick(stop);
    if (!stop && OnCancel)
        OnCancel();
}

void TWizardControl::RouteMapClicked(int pRow)
{
    // Clicks that arrive while the list is being rebuilt, or while it is disabled, are dropped.
    if (fUpdatingRouteMap || !fRouteMap->isEnabled())
        return;
    TWizardPage* page = Page(pRow);
    // Clicking the active page or a page that cannot be reached falls through to a redraw, which
    // puts the selection and bold font back on the active page.
    if (page && page != fActivePage && page->PageEnabled() && page->EnableJumpToPage())
        SetActivePage(page);
    else
        UpdateRouteMap();
}

void TWizardControl::UpdateRouteMap()
{
    fUpdatingRouteMap = true;
    // Clearing and refilling the list would otherwise emit its item and selection signals. clear()
    // deletes the old items, so no item pointer outlives this call.
    const QSignalBlocker blocker(fRouteMap);
    fRouteMap->clear();
    for (TWizardPage* page : fPages)
    {
        auto* item = new QListWidgetItem(page->Caption(), fRouteMap);
        // Only the height counts; the list sets the item's width.
        item->setSizeHint(QSize(0, ScaleForDpi(this, cRouteMapItemHeight)));
        const bool reachable = page->PageEnabled() && page->EnableJumpToPage();
        Qt::ItemFlags flags = Qt::ItemIsSelectable;
        // Every item is selectable, but only reachable pages are enabled, along with the active
        // page, so that page is never shown greyed out even when it may not be jumped to.
        if (reachable || page == fActivePage)
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        if (page == fActivePage)
        {
            item->setSelected(true);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
    }
    fUpdatingRouteMap = false;
}
