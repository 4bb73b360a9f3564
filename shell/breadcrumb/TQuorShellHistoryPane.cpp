/*
 * A strip of four image buttons (back, forward, history menu, parent) over a TPidlHistory that
 * records each valid folder the shell link reports. Back, forward and menu choices move the
 * history position and report the new folder to the link. The parent button asks the link to go
 * up. Button images come from a custom image list or are drawn from arrow glyphs in four colors
 * each. UpdateButtons must run after each history change to enable only the moves the history
 * allows.
 */
#include "shell/breadcrumb/TQuorShellHistoryPane.h"

#include "shell/controls/TQuorImageFromImageList.h"
#include "ui/graphics/TQuorImageList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace
{
// Arrows every desktop font carries.
const char16_t SymbolBack = u'\u2190';
// Each symbol is drawn once per state color, giving four images per button.
const char16_t SymbolForward = u'\u2192';
const char16_t SymbolDropDown = u'\u25BE';
const char16_t SymbolUp = u'\u2191';
} // namespace

TQuorShellHistoryPane::TQuorShellHistoryPane(QWidget* pParent)
    : QWidget(pParent), fHistory(std::make_unique<TPidlHistory>())
{
    fColorDisabled = DefaultColorDisabled(palette());
    fColorHot = DefaultColorHot(palette());
    fColorNormal = DefaultColorNormal(palette());
    fColorPressed = DefaultColorPressed(palette());
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeButton = [&](const char* pName, void (TQuorShellHistoryPane::*pAction)()) {
        auto* button = new TQuorImageFromImageList(this);
        button->setObjectName(QString::fromLatin1(pName));
        button->OnClick = [this, pAction](QObject*) { (this->*pAction)(); };
        layout->addWidget(button);
        return button;
    };
    fNavigateBackward = makeButton("MoveBackButton", &TQuorShellHistoryPane::MoveBack);
    fNavigateBackward->setToolTip(tr("Zurück"));
    fNavigateForward = makeButton("MoveForwardButton", &TQuorShellHistoryPane::MoveForward);
    fNavigateForward->setToolTip(tr("Vorwärts"));
    fDropDown = makeButton("HistoryButton", &TQuorShellHistoryPane::ShowHistoryMenu);
    fDropDown->setToolTip(tr("Zuletzt besuchte Ordner"));
    fNavigateUp = makeButton("ParentButton", &TQuorShellHistoryPane::MoveUp);
    fNavigateUp->setToolTip(tr("Übergeordneter Ordner"));
    // 25 pixels high, the buttons side by side; a fresh widget's own height would be far more.
    resize(25 + 10 + 3 * 25, 25);
    RebuildImages();
    UpdateButtons();
}

TQuorShellHistoryPane::~TQuorShellHistoryPane()
{
    // The link holds this pane as a control, so it is removed before the pane goes away.
    if (fShellLink)
        fShellLink->UnregisterShellControl(this);
}

QSize TQuorShellHistoryPane::sizeHint() const
{
    const int h = std::max(height(), 25);
    // Same layout as the constructor. Example: h = 30 gives 40 + 90 = 130 wide.
    return QSize(h + 10 + 3 * h, h);
}

void TQuorShellHistoryPane::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // Images are square at the pane's height, so every resize draws them again.
    RebuildImages();
}

void TQuorShellHistoryPane::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::EnabledChange)
        UpdateButtons();
    else if (pEvent->type() == QEvent::PaletteChange)
        RebuildImages();
}

QColor TQuorShellHistoryPane::DefaultColorNormal(const QPalette& pPalette)
{
    return pPalette.color(QPalette::Active, QPalette::WindowText);
}

QColor TQuorShellHistoryPane::DefaultColorHot(const QPalette& pPalette)
{
    return pPalette.color(QPalette::Highlight);
}

QColor TQuorShellHistoryPane::DefaultColorPressed(const QPalette& pPalette)
{
    return pPalette.color(QPalette::Highlight).darker(130);
}

QColor TQuorShellHistoryPane::DefaultColorDisabled(const QPalette& pPalette)
{
    return pPalette.color(QPalette::Disabled, QPalette::WindowText);
}

void TQuorShellHistoryPane::SetColor(QColor& pField, const QColor& pValue, const QColor& pDefault)
{
    pField = pValue;
    // Custom draw stays on only for a color that differs from the palette's default; setting the
    // default back turns it off.
    fCustomDraw = pValue != pDefault;
    RebuildImages();
}

void TQuorShellHistoryPane::SetColorNormal(const QColor& pValue)
{
    SetColor(fColorNormal, pValue, DefaultColorNormal(palette()));
}

void TQuorShellHistoryPane::SetColorHot(const QColor& pValue)
{
    SetColor(fColorHot, pValue, DefaultColorHot(palette()));
}

void TQuorShellHistoryPane::SetColorPressed(const QColor& pValue)
{
    SetColor(fColorPressed, pValue, DefaultColorPressed(palette()));
}

void TQuorShellHistoryPane::SetColorDisabled(const QColor& pValue)
{
    SetColor(fColorDisabled, pValue, DefaultColorDisabled(palette()));
}

void TQuorShellHistoryPane::SetCustomDraw(bool pValue)
{
    if (fCustomDraw == pValue)
        return;
    fCustomDraw = pValue;
    RebuildImages();
}

void TQuorShellHistoryPane::SetImageList(TQuorImageList* pValue)
{
    fCustomImages = pValue;
    // A custom image list turns auto size on, so FitWidth stops pinning the width.
    SetAutoSize(pValue != nullptr);
    RebuildImages();
}

void TQuorShellHistoryPane::SetAutoSize(bool pValue)
{
    if (fAutoSize == pValue)
        return;
    fAutoSize = pValue;
    fCustomDraw = !fCustomDraw;
    RebuildImages();
}

void TQuorShellHistoryPane::FitWidth()
{
    if (fAutoSize)
    {
        // Auto size removes the fixed width that an earlier FitWidth set.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    int width = 0;
    for (QWidget* button : {static_cast<QWidget*>(fNavigateBackward),
                            static_cast<QWidget*>(fNavigateForward),
                            static_cast<QWidget*>(fDropDown), static_cast<QWidget*>(fNavigateUp)})
        if (!button->isHidden())
            width += button->width();
    // Example: all four buttons visible at h = 25 give 35 + 25 + 25 + 25 = 110.
    setFixedWidth(width);
}

void TQuorShellHistoryPane::RebuildImages()
{
    const int h = std::max(height(), 16);
    // From 30 pixels up the own colors are always used, whatever custom draw was set to.
    if (h >= 30)
        fCustomDraw = true;
    TQuorImageList* images = fCustomImages;
    // A custom list with images is used as it is and must hold four images per button in the same
    // order.
    if (!images || images->Count() == 0)
    {
        const QList<QColor> colors =
            fCustomDraw ? QList<QColor>{fColorNormal, fColorHot, fColorPressed, fColorDisabled}
                        : QList<QColor>{DefaultColorNormal(palette()), DefaultColorHot(palette()),
                                        DefaultColorPressed(palette()),
                                        DefaultColorDisabled(palette())};
        fImageList = std::make_unique<TQuorImageList>(QSize(h, h));
        QFont symbolFont = font();
        // The glyph is two thirds of the height, at least 8 pixels. Example: h = 25 gives 16.
        symbolFont.setPixelSize(std::max(h * 2 / 3, 8));
        for (char16_t symbol : {SymbolBack, SymbolForward, SymbolDropDown, SymbolUp})
            for (const QColor& color : colors)
            {
                QPixmap picture(h, h);
                picture.fill(Qt::transparent);
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::TextAntialiasing);
                painter.setFont(symbolFont);
                painter.setPen(color);
                painter.drawText(picture.rect(), Qt::AlignCenter, QString(QChar(symbol)));
                painter.end();
                fImageList->Add(picture);
            }
        images = fImageList.get();
    }
    // Four images a button, in the order the buttons stand.
    int index = 0;
    for (TQuorImageFromImageList* button :
         {fNavigateBackward, fNavigateForward, fDropDown, fNavigateUp})
    {
        button->SetImageList(images);
        button->SetImageIndex(index);
        button->SetHotImageIndex(index + 1);
        button->SetPressedImageIndex(index + 2);
        button->SetDisabledImageIndex(index + 3);
        button->setFixedSize(button == fNavigateBackward ? h + 10 : h, h);
        index += 4;
    }
    FitWidth();
}

void TQuorShellHistoryPane::UpdateButtons()
{
    const bool enabled = isEnabled();
    const IItemIdListPtr current = fHistory->CurrentItemIDList();
    fNavigateForward->setEnabled(enabled && fHistory->IsMovePossible(1));
    // Back needs a position above the first entry. The history menu needs at least two entries,
    // and the parent button needs a current folder below the namespace root.
    fNavigateBackward->setEnabled(enabled && fHistory->Position() > 0 &&
                                  fHistory->IsMovePossible(-1));
    fNavigateUp->setEnabled(enabled && current && current->Depth() > 0);
    fDropDown->setEnabled(enabled && fHistory->Count() > 1);
}

void TQuorShellHistoryPane::Clear()
{
    const IItemIdListPtr current = fHistory->CurrentItemIDList();
    fHistory->Clear();
    // The current folder stays as the only entry, so back and forward are off afterwards.
    if (current)
        fHistory->Add(current);
    UpdateButtons();
}

void TQuorShellHistoryPane::MoveBack()
{
    // Enabled state is the guard, so a click on a disabled button moves nothing.
    if (!fNavigateBackward->isEnabled())
        return;
    fHistory->MoveBack(1);
    UpdateButtons();
    if (fShellLink)
        fShellLink->PathChanged(this, fHistory->CurrentItemIDList());
    if (OnMoveBackward)
        OnMoveBackward(this);
}

void TQuorShellHistoryPane::MoveForward()
{
    if (!fNavigateForward->isEnabled())
        return;
    fHistory->MoveForward(1);
    UpdateButtons();
    if (fShellLink)
        fShellLink->PathChanged(this, fHistory->CurrentItemIDList());
    if (OnMoveForward)
        OnMoveForward(this);
}

void TQuorShellHistoryPane::MoveUp()
{
    if (!fShellLink || !fNavigateUp->isEnabled())
        return;
    // The history is not moved here; the new folder comes back through the link's PathChanged and
    // is added then.
    fShellLink->GoUp(this);
    if (OnMoveUp)
        OnMoveUp(this);
}

QMenu* TQuorShellHistoryPane::HistoryMenu()
{
    if (!fHistoryList)
        fHistoryList = new QMenu(this);
    return fHistoryList;
}

void TQuorShellHistoryPane::RebuildHistoryMenu()
{
    QMenu* menu = HistoryMenu();
    menu->clear();
    const int current = fHistory->Position();
    for (int i = 0; i < fHistory->Count(); ++i)
    {
        const IItemIdListPtr entry = fHistory->Items(i);
        // Each action remembers its history index, so the menu order does not matter when it is
        // chosen.
        auto* action = new QAction(entry ? entry->DisplayName(dnfInFolder) : QString(), menu);
        action->setData(i);
        if (i == current)
        {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            menu->setDefaultAction(action);
        }
        connect(action, &QAction::triggered, this, [this, i]() { ChooseHistoryEntry(i); });
        // Newest first.
        menu->insertAction(menu->actions().value(0), action);
    }
}

void TQuorShellHistoryPane::ShowHistoryMenu()
{
    RebuildHistoryMenu();
    HistoryMenu()->popup(mapToGlobal(QPoint(0, height())));
}

void TQuorShellHistoryPane::ChooseHistoryEntry(int pPosition)
{
    // The former position is read first so the matching back or forward callback fires; choosing
    // the current entry fires neither.
    const int former = fHistory->Position();
    if (pPosition < 0 || pPosition >= fHistory->Count())
        return;
    fHistory->SetPosition(pPosition);
    if (fShellLink)
        fShellLink->PathChanged(this, fHistory->CurrentItemIDList());
    if (pPosition < former && OnMoveBackward)
        OnMoveBackward(this);
    else if (pPosition > former && OnMoveForward)
        OnMoveForward(this);
    UpdateButtons();
}

void TQuorShellHistoryPane::SetShellLink(TQuorShellLink* pLink)
{
    // Nothing happens unless Relink succeeded and left a link.
    if (!TQuorShellLink::Relink(this, fShellLink, pLink) || !fShellLink)
        return;
    // The link's folder is added before Clear, so it stays as the only history entry.
    PathChanged(fShellLink->CurrentFolderItemidList());
    Clear();
}

void TQuorShellHistoryPane::PathChanged(const IItemIdListPtr& pPIDL)
{
    // Null and invalid lists never enter the history.
    if (!pPIDL || pPIDL->IsInvalid())
        return;
    fHistory->Add(pPIDL);
    UpdateButtons();
}
