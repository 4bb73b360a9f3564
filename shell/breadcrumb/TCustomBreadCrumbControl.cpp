/*
 * Implements a breadcrumb path bar: a row of crumbs built from a slash-separated path, an optional
 * combo button at the right, and an edit mode that replaces the row with a text editor. Changes to
 * items, size, font, style or settings go through RequestLayout, which marks metrics stale and
 * schedules a repaint. The painter then runs LayoutPass during paint, or UpdateMetrics runs it on
 * a scratch image when hit testing or focus needs positions first. Mouse and key input funnel into
 * HitUpdate and PreProcessKey, which set crumb and combo zone states. BeginEdit and EndEdit own
 * the editor; applying an edit either rebuilds the row through SetPath or opens a file.
 */
#include "shell/breadcrumb/TCustomBreadCrumbControl.h"

#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/TDialog.h"
#include "shell/breadcrumb/TBreadCrumbComboBox.h"
#include "shell/breadcrumb/TBreadCrumbPainters.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellContextMenu.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

TCustomBreadCrumbControl::TCustomBreadCrumbControl(QWidget* pParent) : QWidget(pParent)
{
    // The collection calls CreateItem through this lambda each time it adds a crumb, so every item
    // comes from CreateItem.
    FItems = std::make_unique<TBreadCrumbItems>(
        this, [this](TCustomBreadCrumbControl*) { return CreateItem(); });
    // Declares that paint covers the whole widget, so Qt does not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button still arrive, and HitUpdate turns them into hot states.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setBackgroundRole(QPalette::Base);
    // A painter exists from construction on, so paint and UpdateMetrics have a hook to call.
    ChoosePainter();
}

TCustomBreadCrumbControl::~TCustomBreadCrumbControl()
{
    // Once this is set, RequestLayout and SetFocus do nothing; the editor is moved out of FEditor
    // before Hide, so the control already sees no editor while it hides.
    fDestroying = true;
    if (FEditor)
    {
        IBreadCrumbEditorPtr editor = std::move(FEditor);
        editor->Hide();
    }
}

QString TCustomBreadCrumbControl::Version() const
{
    return QString::fromLatin1(metaObject()->className()) + QStringLiteral(" V10.3.0.812");
}

void TCustomBreadCrumbControl::SetItems(const TBreadCrumbItems& pValue)
{
    // A running edit is cancelled unapplied; only caption, image index and button flag are copied
    // from pValue.
    EndEdit(false);
    FItems->Clear();
    for (int i = 0; i < pValue.Count(); ++i)
    {
        TBreadCrumbItem* item = FItems->Add();
        item->SetCaption(pValue[i]->Caption());
        item->SetImageIndex(pValue[i]->ImageIndex());
        item->SetHasButton(pValue[i]->HasButton());
    }
}

void TCustomBreadCrumbControl::ItemsChanged()
{
    // The generation lets HitUpdate notice that a crumb's click handler rebuilt the row under it.
    ++fItemsGeneration;
    // Outside ParsePath, any item change cancels a running edit and marks the cached path stale;
    // during ParsePath, FPath is the source of the items and stays as it is.
    if (FEditor && !FParsingPath)
        EndEdit(false);
    if (!FParsingPath)
        FNeedPath = true;
    if (FSelectedIndex >= FItems->Count())
        FSelectedIndex = -1;
    RequestLayout();
}

QString TCustomBreadCrumbControl::Path()
{
    return GetPath();
}

QString TCustomBreadCrumbControl::GetPath()
{
    if (FNeedPath)
    {
        // The empty first crumb stands for the root of the file system.
        FPath.clear();
        // Crumbs "", "home", "user" give "/home/user/", and crumbs "a", "b" give "a/b/"; a caption
        // that already ends in a slash gets no second one, and later empty captions add nothing.
        if (FItems->Count() > 0 && FItems->Item(0)->Caption().isEmpty())
            FPath = QStringLiteral("/");
        for (int i = 0; i < FItems->Count(); ++i)
        {
            const QString caption = FItems->Item(i)->Caption();
            if (caption.isEmpty())
                continue;
            FPath += caption;
            if (!FPath.endsWith(QLatin1Char('/')))
                FPath += QLatin1Char('/');
        }
        FNeedPath = false;
    }
    return FPath;
}

void TCustomBreadCrumbControl::SetPath(const QString& pValue)
{
    // With more than one crumb, a path that SamePath matches to the current one leaves the row and
    // its states untouched; with one crumb or none, the row is always rebuilt.
    if (FItems->Count() > 1 && SamePath(pValue, GetPath()))
        return;
    // The given text becomes the cached path as typed, and Path returns it unchanged until the
    // items change again.
    FPath = pValue;
    FNeedPath = false;
    try
    {
        ParsePath();
    }
    catch (const ENodewalkError& e)
    {
        // Through the dialog service, so that a run without a display or a test sees the text
        // instead of a box that waits for a click.
        if (GetShowErrorMessages())
            TDialog::ShowError(e.Message() + QStringLiteral(": ") + pValue, dtError,
                               TQuorDialogButtons{dbOk}, drOk);
        else
            TMessageManager::Write(Version() + QStringLiteral(": ") + e.Message() +
                                       QStringLiteral(": ") + pValue,
                                   mlDebug);
    }
}

void TCustomBreadCrumbControl::ParsePath()
{
    // FParsingPath keeps ItemsChanged from cancelling an edit or marking the path stale while the
    // row is rebuilt.
    FParsingPath = true;
    EndEdit(false);
    FItems->Clear();
    ResetState();
    // The row always starts with an uncaptioned crumb, and each non-empty part after splitting
    // adds a captioned one; empty parts add nothing.
    FItems->Add();
    for (const QString& part : TQuorPathList::SplitPathByDelimiter(FPath, QStringLiteral("/")))
        if (!part.isEmpty())
            FItems->Add()->SetCaption(part);
    FParsingPath = false;
}

std::unique_ptr<TBreadCrumbItem> TCustomBreadCrumbControl::CreateItem()
{
    return std::make_unique<TBreadCrumbItem>(this);
}

void TCustomBreadCrumbControl::SetEditMode(bool pValue)
{
    if (pValue)
        BeginEdit();
    else
        EndEdit(true);
}

void TCustomBreadCrumbControl::SetButtonDown(bool pValue)
{
    FButtonDown = pValue;
    RequestLayout();
}

int TCustomBreadCrumbControl::GlyphIndex() const
{
    // Without an image list the result is -1; with one but no crumbs, the default index; otherwise
    // the last crumb's image, or the default when that is negative.
    if (!FImages || FItems->Count() == 0)
        return FImages ? FDefaultImageIndex : -1;
    int index = FItems->Last()->ImageIndex();
    if (index < 0)
        index = FDefaultImageIndex;
    return index;
}

TBreadCrumbItem* TCustomBreadCrumbControl::ItemFocused() const
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Item(i)->Focused())
            return FItems->Item(i);
    return nullptr;
}

void TCustomBreadCrumbControl::SetStyle(TBreadCrumbStyle pValue)
{
    FStyle = pValue;
    ChoosePainter();
}

void TCustomBreadCrumbControl::ChoosePainter()
{
    // Every look is available here: the desktop style always styles the widgets.
    FActualStyle = FStyle;
    // Each call builds a new painter and drops the previous one, then forces a new layout, since
    // each look measures crumbs in its own way.
    switch (FActualStyle)
    {
    case bsClassic:
        FLocalStyleHook = std::make_unique<TBreadCrumbPaintWindowsClassicStyle>(this);
        break;
    case bsWindowsThemed:
        FLocalStyleHook = std::make_unique<TBreadCrumbPaintWindowsStyle>(this);
        break;
    case bsBreadCrumbThemed:
        FLocalStyleHook = std::make_unique<TBreadCrumbPaintNativeStyle>(this);
        break;
    case bsSkinned:
        FLocalStyleHook = std::make_unique<TBreadCrumbPaintSkinnedStyle>(this);
        break;
    }
    RequestLayout();
}

void TCustomBreadCrumbControl::SetDefaultImageIndex(int pValue)
{
    FDefaultImageIndex = pValue;
    update();
}

void TCustomBreadCrumbControl::SetImages(TQuorSystemImageList* pValue)
{
    FImages = pValue;
    RequestLayout();
}

void TCustomBreadCrumbControl::SetBorderStyle(TBorderStyle pValue)
{
    FBorderStyle = pValue;
    RequestLayout();
}

void TCustomBreadCrumbControl::SetTextMargin(int pValue)
{
    FTextMargin = pValue;
    RequestLayout();
}

void TCustomBreadCrumbControl::SetReservedSpace(int pValue)
{
    // Negative values are ignored and keep the previous reserve.
    if (pValue < 0)
        return;
    FReservedSpace = pValue;
    RequestLayout();
}

void TCustomBreadCrumbControl::SetReadOnly(bool pValue)
{
    FReadOnly = pValue;
    // A read-only row has no combo button, and clicks then never start editing.
    SetHasComboButton(!pValue);
}

void TCustomBreadCrumbControl::SetHasComboButton(bool pValue)
{
    FHasComboButton = pValue;
    FComboState = pValue ? zsNormal : zsHidden;
    RequestLayout();
}

void TCustomBreadCrumbControl::SetUseSystemFont(bool pValue)
{
    fUseSystemFont = pValue;
    if (pValue)
        setFont(QApplication::font());
    // A default height below 1 leaves the height unchanged (see AdjustHeight).
    AdjustHeight(GetDefaultHeight());
}

void TCustomBreadCrumbControl::AdjustHeight(int pHeight)
{
    if (pHeight < 1)
        return;
    setFixedHeight(pHeight);
    if (FImages)
        FImages = TQuorSystemImageList::GetInstance(pHeight - 4 >= 32 ? pHeight - 4 : 16);
}

QSize TCustomBreadCrumbControl::sizeHint() const
{
    // When the default height is 0 or less, the hint falls back to the font height plus 10.
    const int height = const_cast<TCustomBreadCrumbControl*>(this)->GetDefaultHeight();
    return QSize(300, height > 0 ? height : fontMetrics().height() + 10);
}

QSize TCustomBreadCrumbControl::minimumSizeHint() const
{
    return QSize(60, sizeHint().height());
}

void TCustomBreadCrumbControl::RequestLayout()
{
    // Once destruction has begun, nothing is scheduled on the widget.
    if (fDestroying)
        return;
    FNeedMetrics = true;
    update();
}

void TCustomBreadCrumbControl::UpdateMetrics()
{
    // Measures without waiting for a paint; skipped when metrics are fresh, no painter exists, or
    // the editor is up, where Paint would return early anyway.
    if (!FNeedMetrics || !FLocalStyleHook || FEditor)
        return;
    // At least 1x1 so QPainter has a valid device even for a zero-size widget; what Paint draws
    // here is thrown away, and only the layout it stores remains.
    QImage scratch(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    FLocalStyleHook->Paint(painter);
}

QImage TCustomBreadCrumbControl::ComboGlyph() const
{
    return {};
}

void TCustomBreadCrumbControl::LayoutPass(const QRect& pArea)
{
    QRect area = pArea;
    TBreadCrumbStyleHook* painter = FLocalStyleHook.get();
    if (FHasComboButton)
    {
        int width = 0;
        painter->MeasureComboButton(width);
        // The combo takes the right end of the area: area right 299 and width 20 give a rect from
        // x 279 to 299, and the crumbs end at 278.
        FComboRect = QRect(QPoint(area.right() + 1 - width - 1, area.top()), area.bottomRight());
        area.setRight(FComboRect.left() - 1);
    }
    else
        FComboRect = QRect();

    const int count = FItems->Count();
    int total = 0;
    // The first pass measures every crumb at full size; total sums caption, button and one
    // separator pixel per crumb.
    for (int i = count - 1; i >= 0; --i)
    {
        TBreadCrumbItem* item = FItems->Item(i);
        // Crumbs without text or without a button get hidden zones; an active caption or a focused
        // button keeps its state, and the rest drop back to normal.
        if (item->Caption().isEmpty())
            item->FCaptionState = zsHidden;
        else if (item->FCaptionState != zsActive)
            item->FCaptionState = zsNormal;
        if (!item->HasButton())
            item->FButtonState = zsHidden;
        else if (!item->Focused())
            item->FButtonState = zsNormal;
        int captionWidth = 0;
        int buttonWidth = 0;
        painter->MeasureItem(item, captionWidth, buttonWidth);
        item->FCaptionWidth = captionWidth;
        item->FButtonWidth = buttonWidth;
        item->FCaptionTrimmed = false;
        total += captionWidth + buttonWidth + 1;
    }

    FOverflowCount = 0;
    const int available = area.width() - FReservedSpace + 1;
    int overflowWidth = 0;
    int i = 0;
    // The second pass, from the first crumb, collapses crumbs into overflow while the row is too
    // wide, but always leaves FOverflowMinItemCount crumbs. Each step removes the crumb's full
    // width and the previous overflow width, then adds the crumb re-measured as overflow, so only
    // the last overflowed crumb's width stays counted.
    while (i < count - FOverflowMinItemCount && total + overflowWidth > available)
    {
        TBreadCrumbItem* item = FItems->Item(i);
        total -= item->FCaptionWidth + item->FButtonWidth + 1 + overflowWidth;
        item->FState = isOverflow;
        item->FCaptionState = zsHidden;
        // A hot button stays hot so the chevron under the pointer keeps its highlight.
        if (item->FButtonState != zsHot)
            item->FButtonState = zsNormal;
        int captionWidth = 0;
        int buttonWidth = 0;
        painter->MeasureItem(item, captionWidth, buttonWidth);
        item->FCaptionWidth = captionWidth;
        item->FButtonWidth = buttonWidth;
        overflowWidth = captionWidth + buttonWidth + 1;
        total += overflowWidth;
        ++i;
        FOverflowCount = i;
    }

    // The third pass, if the row still does not fit, narrows captions wider than
    // FOverflowMinItemWidth but never below it: available 300, total 340 and a caption of 120 give
    // a trimmed caption of 80 and a total of 300.
    while (i < count && total > available)
    {
        TBreadCrumbItem* item = FItems->Item(i);
        if (item->FCaptionWidth > FOverflowMinItemWidth)
        {
            const int trimmed =
                std::max(available - (total - item->FCaptionWidth), FOverflowMinItemWidth);
            total += trimmed - item->FCaptionWidth;
            item->FCaptionWidth = trimmed;
            item->FCaptionTrimmed = true;
        }
        ++i;
    }

    int x = area.left();
    auto place = [&](TBreadCrumbItem* pItem) {
        const int width = pItem->FCaptionWidth + pItem->FButtonWidth + 1;
        pItem->FBoundsRect = QRect(x, area.top(), width, area.height());
        x += width;
    };
    // Only the last overflowed crumb gets a place, leftmost; the earlier ones get hidden zones,
    // zero widths and empty bounds.
    if (FOverflowCount > 0)
    {
        place(FItems->Item(FOverflowCount - 1));
        for (int k = 0; k < FOverflowCount - 1; ++k)
        {
            TBreadCrumbItem* item = FItems->Item(k);
            item->FState = ::isHidden;
            item->FCaptionWidth = 0;
            item->FButtonWidth = 0;
            item->FCaptionState = zsHidden;
            item->FButtonState = zsHidden;
            item->FBoundsRect = QRect();
        }
    }
    // The shown crumbs return to the normal state and are laid out left to right after the
    // overflow crumb.
    for (int k = FOverflowCount; k < count; ++k)
    {
        TBreadCrumbItem* item = FItems->Item(k);
        item->FState = isNormal;
        place(item);
    }
    FNeedMetrics = false;
}

void TCustomBreadCrumbControl::paintEvent(QPaintEvent*)
{
    if (!FLocalStyleHook)
        return;
    QPainter painter(this);
    FLocalStyleHook->Paint(painter);
}

void TCustomBreadCrumbControl::DoDrawBackground(const QRect& pRect, bool& pDefaultDraw)
{
    // Handlers receive the canvas of the running paint, which is null outside Paint.
    if (OnDrawBackground)
        OnDrawBackground(this, fCanvas, pRect, pDefaultDraw);
}

void TCustomBreadCrumbControl::DoDrawGlyphButton(const QRect& pRect, TBreadCrumbZoneState pState,
                                                 bool& pDefaultDraw, const QImage& pGlyph)
{
    if (OnDrawButton)
        OnDrawButton(this, fCanvas, pRect, pState, pGlyph, pDefaultDraw);
}

void TCustomBreadCrumbControl::DoDrawItem(TBreadCrumbItem* pItem, bool& pDefaultDraw)
{
    if (OnDrawItem)
        OnDrawItem(this, fCanvas, pItem, pDefaultDraw);
}

void TCustomBreadCrumbControl::HitUpdate(const QPoint& pPoint)
{
    if (FEditor)
        return;
    // Hit testing needs current positions, so stale metrics are computed off-screen first.
    UpdateMetrics();
    const bool clicked = fClicked;
    const bool menu = FButtonDown;
    TBreadCrumbItem* hit = FItems->GetItemAtPos(pPoint.x(), pPoint.y());
    FSelectedIndex = hit ? FItems->IndexOf(hit) : -1;

    bool comboClick = false;
    if (FComboState != zsHidden)
    {
        TBreadCrumbZoneState state = zsNormal;
        if (FComboRect.contains(pPoint))
            state = clicked || menu ? zsDown : zsHot;
        if (state != FComboState)
        {
            FComboState = state;
            update(FComboRect);
            comboClick = state == zsDown && clicked;
        }
    }
    // A press taken by a crumb or the combo is cleared here, so the release does not also start
    // editing in mouseReleaseEvent.
    if (hit || comboClick)
        fClicked = false;
    if (comboClick)
    {
        DoComboClick();
        return;
    }
    // While FButtonDown is set, pointer moves off the crumbs change nothing.
    if (menu && !hit)
        return;

    const quint64 generation = fItemsGeneration;
    bool passClicked = clicked;
    // Crumbs are tested from last to first, down to the overflow crumb; only the first crumb that
    // reports a hit gets the press, and the rest see a plain move.
    for (int i = FItems->Count() - 1; i >= std::max(FOverflowCount - 1, 0); --i)
    {
        if (FItems->Item(i)->HitTest(pPoint, passClicked, menu))
            passClicked = false;
        // A click may have rebuilt the row; the old crumbs are gone.
        if (generation != fItemsGeneration || FEditor)
            return;
    }
}

void TCustomBreadCrumbControl::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(pEvent);
    fClicked = true;
    FLastMousePos = pEvent->position().toPoint();
    HitUpdate(FLastMousePos);
}

void TCustomBreadCrumbControl::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(pEvent);
    FLastMousePos = pEvent->position().toPoint();
    // States are updated at the release point first. A press no crumb or combo took is still
    // pending, and if the pointer is still inside it counts as a click on the empty area: OnClick
    // fires and, unless read-only, editing starts.
    HitUpdate(FLastMousePos);
    const bool wasClicked = fClicked;
    fClicked = false;
    if (wasClicked && rect().contains(FLastMousePos) && !FEditor)
    {
        if (OnClick)
            OnClick(this);
        if (!FReadOnly)
            BeginEdit();
    }
}

void TCustomBreadCrumbControl::mouseMoveEvent(QMouseEvent* pEvent)
{
    // Repeated moves to the same point are ignored to skip needless hit tests.
    TrackPointer(pEvent->position().toPoint());
}

void TCustomBreadCrumbControl::enterEvent(QEnterEvent* pEvent)
{
    if (!FEditor)
    {
        FHot = true;
        update();
    }
    QWidget::enterEvent(pEvent);
}

void TCustomBreadCrumbControl::leaveEvent(QEvent* pEvent)
{
    if (!FEditor)
        MouseLeft();
    QWidget::leaveEvent(pEvent);
}

void TCustomBreadCrumbControl::MouseLeft()
{
    FHot = false;
    FSelectedIndex = -1;
    // (-1,-1) makes TrackPointer handle the next move at any point inside.
    FLastMousePos = QPoint(-1, -1);
    for (int i = 0; i < FItems->Count(); ++i)
        FItems->Item(i)->Reset();
    if (FComboState != zsHidden)
        FComboState = zsNormal;
    update();
}

// Unlike MouseLeft, this also clears FButtonDown and forces a new layout.
void TCustomBreadCrumbControl::ResetState()
{
    FSelectedIndex = -1;
    FButtonDown = false;
    FHot = false;
    for (int i = 0; i < FItems->Count(); ++i)
        FItems->Item(i)->Reset();
    if (FComboState != zsHidden)
        FComboState = zsNormal;
    RequestLayout();
}

void TCustomBreadCrumbControl::FocusCrumb(int pIndex)
{
    FSelectedIndex = pIndex;
    // FSelectedIndex is set even when GetButton gives no crumb; with FButtonDown the crumb's
    // button goes down, otherwise it only takes focus.
    TBreadCrumbItem* item = FItems->GetButton(pIndex);
    if (!item)
        return;
    if (FButtonDown)
        item->SetButtonState(zsDown);
    else
        item->SetFocused(true);
}

bool TCustomBreadCrumbControl::PreProcessKey(int pKey)
{
    if (FEditor)
        return false;
    const int count = FItems->Count();
    switch (pKey)
    {
    case Qt::Key_Left: {
        // Left moves to the previous crumb, and wraps to the last one from the first crumb or when
        // the previous crumb's button is not normal, such as the hidden crumbs before the overflow
        // crumb.
        if (FSelectedIndex < 0 || FSelectedIndex >= count)
            return false;
        FItems->Item(FSelectedIndex)->SetFocused(false);
        int index = FSelectedIndex - 1;
        if (index < 0 || FItems->Item(index)->ButtonState() != zsNormal)
            index = count - 1;
        FocusCrumb(index);
        return true;
    }
    // Up and Down press the selected crumb's button when it has a visible one; with no valid
    // selection they go to the base class, and on a crumb without a visible button they act as
    // Right.
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (FSelectedIndex >= 0 && FSelectedIndex < count)
        {
            TBreadCrumbItem* item = FItems->Item(FSelectedIndex);
            if (item->HasButton() && item->ButtonState() != zsHidden)
            {
                item->SetButtonState(zsDown);
                return true;
            }
        }
        else
            return false;
        [[fallthrough]];
    case Qt::Key_Right: {
        if (FSelectedIndex >= count || count == 0)
            return false;
        if (FSelectedIndex >= 0)
            FItems->Item(FSelectedIndex)->SetFocused(false);
        // Right moves on and wraps from the last crumb to the overflow crumb, or to the first
        // crumb when nothing overflows; with no selection (-1) it goes to index 0.
        int index = FSelectedIndex + 1;
        if (index >= count)
            index = std::max(FOverflowCount - 1, 0);
        FocusCrumb(index);
        return true;
    }
    default:
        return false;
    }
}

void TCustomBreadCrumbControl::keyPressEvent(QKeyEvent* pEvent)
{
    // Keys the row does not use reach the base class.
    if (!PreProcessKey(pEvent->key()))
        QWidget::keyPressEvent(pEvent);
}

void TCustomBreadCrumbControl::SetFocus()
{
    if (fDestroying)
        return;
    const bool hadFocus = hasFocus();
    setFocus(Qt::OtherFocusReason);
    if (FEditor)
        return;
    // If the widget already had focus and a crumb holds it, that crumb is simply focused again;
    // otherwise the layout is made current and focus goes to the overflow crumb, or the first.
    if (TBreadCrumbItem* focused = ItemFocused(); hadFocus && focused)
    {
        focused->SetFocused(true);
        return;
    }
    UpdateMetrics();
    FocusCrumb(std::max(FOverflowCount - 1, 0));
}

void TCustomBreadCrumbControl::TrackPointer(const QPoint& pPoint)
{
    if (pPoint == FLastMousePos)
        return;
    FLastMousePos = pPoint;
    HitUpdate(pPoint);
}

void TCustomBreadCrumbControl::focusInEvent(QFocusEvent* pEvent)
{
    QWidget::focusInEvent(pEvent);
    if (FEditor || fDestroying)
        return;
    // A crumb is picked here only on tab navigation when none is focused; after a click, HitUpdate
    // sets the states.
    if (TBreadCrumbItem* focused = ItemFocused())
        focused->SetFocused(true);
    else if (pEvent->reason() == Qt::TabFocusReason || pEvent->reason() == Qt::BacktabFocusReason)
    {
        UpdateMetrics();
        FocusCrumb(std::max(FOverflowCount - 1, 0));
    }
}

void TCustomBreadCrumbControl::focusOutEvent(QFocusEvent* pEvent)
{
    QWidget::focusOutEvent(pEvent);
    // While the drop-down is shown, the selected crumb keeps its focus look.
    if (DropDownVisible())
        return;
    if (TBreadCrumbItem* item = FItems->GetButton(FSelectedIndex))
        item->SetFocused(false);
}

void TCustomBreadCrumbControl::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    RequestLayout();
}

void TCustomBreadCrumbControl::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    // A font change resizes the row to the new default height, and both font and style changes
    // need new measurements.
    if (pEvent->type() == QEvent::FontChange)
        AdjustHeight(GetDefaultHeight());
    if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
        RequestLayout();
}

bool TCustomBreadCrumbControl::event(QEvent* pEvent)
{
    // Only the combo button has its own tooltip, and only while the pointer stays in its
    // rectangle; every other tooltip goes to the base class.
    if (pEvent->type() == QEvent::ToolTip && !FEditor && FComboState != zsHidden)
    {
        auto* help = static_cast<QHelpEvent*>(pEvent);
        if (FComboRect.contains(help->pos()) && !FComboButtonHint.isEmpty())
        {
            QToolTip::showText(help->globalPos(), FComboButtonHint, this, FComboRect);
            return true;
        }
    }
    return QWidget::event(pEvent);
}

void TCustomBreadCrumbControl::DoComboClick()
{
    if (OnComboClick)
        OnComboClick(this);
    if (!FReadOnly)
        BeginEdit();
}

void TCustomBreadCrumbControl::DoBreadCrumbClick(TBreadCrumbItem* pItem, bool pButton,
                                                 bool pClicked)
{
    if (OnBreadCrumbClick)
        OnBreadCrumbClick(this, pItem, pButton, pClicked);
}

QString TCustomBreadCrumbControl::GetEditText()
{
    // Editing starts from the cached path text, including its trailing slash.
    return GetPath();
}

void TCustomBreadCrumbControl::ExpandEditText(const QString& pText, QString& pResult)
{
    // The text is used as typed, without expansion.
    pResult = pText;
}

void TCustomBreadCrumbControl::DoBeginEdit()
{
    if (OnBeginEdit)
        OnBeginEdit(this);
}

void TCustomBreadCrumbControl::DoEndEdit(QString& pEditText, bool& pApply)
{
    if (OnEndEdit)
        OnEndEdit(this, pEditText, pApply);
}

void TCustomBreadCrumbControl::BeginEdit()
{
    if (FEditor)
        return;
    // Hover and button states are cleared before the editor covers the row.
    ResetState();
    FEditor = CreateEditor();
    // When CreateEditor returns none, no edit mode starts.
    if (!FEditor)
        return;
    try
    {
        FEditor->SetHost(this);
        FEditor->SetText(GetEditText());
    }
    catch (...)
    {
        // If setup throws, the editor is dropped so the control does not stay in edit mode, and
        // the exception is passed on.
        FEditor.reset();
        throw;
    }
    DoBeginEdit();
    // The begin-edit handler may end the edit itself, so FEditor is checked again before showing.
    if (FEditor)
        FEditor->Show();
    update();
}

void TCustomBreadCrumbControl::EndEdit(bool pApply)
{
    if (!FEditor)
        return;
    // Moving the editor out first means SetPath and ItemsChanged, called below, see no editor and
    // return early from EndEdit.
    IBreadCrumbEditorPtr editor = std::move(FEditor);
    FEditor.reset();
    bool done = true;
    QString editText;
    ExpandEditText(editor->GetText(), editText);
    // Text that IsSearchMsPath accepts is never applied, whatever the caller asked for.
    if (IsSearchMsPath(editText))
        pApply = false;
    try
    {
        // The handler may change the text and the apply flag.
        DoEndEdit(editText, pApply);
        if (pApply)
        {
            IItemIdListPtr list = TQuorItemIdList::Create(editText);
            // Unless the text names a valid absolute non-folder item without a URL protocol, it
            // becomes the row's path; such an item is opened with its default command instead.
            if (!list || list->IsInvalid() || !list->IsAbsolute() || list->IsFolder() ||
                HasUrlProtocol(editText))
                SetPath(editText);
            else
            {
                // A file: it is opened and the row stays where it was.
                TNodewalk cursor(list);
                if (OnBeforeOpenFile)
                    cursor.OnBeforeShellCommand = [this](TNodewalk*, const QString& pCommand,
                                                         TQuorPathList* pPaths,
                                                         bool& pAllowExecute) {
                        // The handler gets the command and the first listed path, or an empty
                        // string when there is none, and may block execution.
                        OnBeforeOpenFile(pCommand,
                                         pPaths && pPaths->Count() ? pPaths->Strings(0) : QString(),
                                         pAllowExecute);
                    };
                TShellContextMenu menu(cursor, this);
                menu.InvokeDefaultContextMenuCommand({list->Path()});
            }
            // After a file is opened, the row's path differs from the typed text, so done is false
            // and the editor stays open with focus.
            done = GetPath() == editText;
            // Text with a URL protocol, or one naming a valid absolute item, is added to the combo
            // box history.
            if (HasUrlProtocol(editText) || (list && !list->IsInvalid() && list->IsAbsolute()))
                TBreadCrumbComboBox::RememberTypedPath(editText);
            if (!done)
                FEditor = editor;
        }
    }
    catch (...)
    {
        // On an exception the editor is released and the row laid out again before the exception
        // is passed on.
        ReleaseEditor(editor);
        RequestLayout();
        throw;
    }
    if (done)
    {
        ReleaseEditor(editor);
        RequestLayout();
        // Focus returns to the row only when it is shown and can take focus.
        if (isVisible() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::OtherFocusReason);
    }
    else if (QWidget* box = editor->GetControl())
        box->setFocus(Qt::OtherFocusReason);
}

void TCustomBreadCrumbControl::ReleaseEditor(IBreadCrumbEditorPtr pEditor)
{
    if (!pEditor)
        return;
    // Hidden at once, so the row shows again straight away even though the editor is released
    // later.
    pEditor->Hide();
    // The editor may be the one calling us; it goes only once its own handler has returned.
    QMetaObject::invokeMethod(
        this, [pEditor]() mutable { pEditor.reset(); }, Qt::QueuedConnection);
}
