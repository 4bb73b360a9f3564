/*
 * Implements a Qt tree item that stands for one shell object. It holds the object's relative and
 * absolute item-id lists, flag bits, display attributes and a check-state index, and it answers
 * the view's data queries by building the icon, colour and font from them. Work that touches the
 * whole tree is passed to the owning TQuorShellTree, found through treeWidget(): populating,
 * deleting, refreshing, computing check states and ordering. When the node is not in such a tree,
 * those calls do nothing or fall back to the base item. Setters of shown state call
 * emitDataChanged so the view repaints, and the check state stays -1 until the first CheckState
 * call computes it.
 */
#include "shell/tree/TQuorShellTreeNode.h"

#include "shell/controls/TQuorSelectionStateImageList.h"
#include "shell/tree/TQuorShellTree.h"
#include "shellui/TQuorSystemImageList.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellChangeNotifier.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

TQuorShellTreeNode::TQuorShellTreeNode() : QTreeWidgetItem(NodeType)
{
    // Qt's own check box is not enabled, because the check state is painted as part of the
    // decoration in data().
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
             Qt::ItemIsDropEnabled);
}

TQuorShellTreeNode::~TQuorShellTreeNode()
{
    // A root stops being watched with it. Nodes deleted through their parent have no tree any
    // more; the tree forgets its own pointers to nodes before it deletes them.
    if (TQuorShellTree* tree = TreeView())
    {
        // Only a root with an absolute list unregisters itself, and not while the tree reports
        // IsDestroying.
        if ((fFlags & sitIsRoot) && fAbsoluteItemIdList && tree->ChangeNotifier() &&
            !tree->IsDestroying())
            tree->ChangeNotifier()->RemoveItemIdList(fAbsoluteItemIdList);
    }
}

TQuorShellTree* TQuorShellTreeNode::TreeView() const
{
    // Null when the item is in no widget or the widget is not a TQuorShellTree.
    return qobject_cast<TQuorShellTree*>(treeWidget());
}

TQuorShellTreeNode* TQuorShellTreeNode::Parent() const
{
    // Null for a top-level item, whose parent() is null, and for a parent of another item class.
    return dynamic_cast<TQuorShellTreeNode*>(parent());
}

TQuorShellTreeNode* TQuorShellTreeNode::Child(int pIndex) const
{
    // An out-of-range index gives null, so GetLastChild on a childless node (index -1) returns
    // null.
    if (pIndex < 0 || pIndex >= childCount())
        return nullptr;
    return dynamic_cast<TQuorShellTreeNode*>(child(pIndex));
}

TQuorShellTreeNode* TQuorShellTreeNode::getNextSibling() const
{
    // For the last child, index + 1 is past the end, and child() and topLevelItem() return null
    // there.
    if (QTreeWidgetItem* owner = parent())
        return dynamic_cast<TQuorShellTreeNode*>(
            owner->child(owner->indexOfChild(const_cast<TQuorShellTreeNode*>(this)) + 1));
    QTreeWidget* tree = treeWidget();
    if (!tree)
        return nullptr;
    return dynamic_cast<TQuorShellTreeNode*>(
        tree->topLevelItem(tree->indexOfTopLevelItem(const_cast<TQuorShellTreeNode*>(this)) + 1));
}

TQuorShellTreeNode* TQuorShellTreeNode::getPrevSibling() const
{
    const int index = Index();
    // A first child, or a node in no tree (Index is -1), has no previous sibling.
    if (index <= 0)
        return nullptr;
    if (QTreeWidgetItem* owner = parent())
        return dynamic_cast<TQuorShellTreeNode*>(owner->child(index - 1));
    QTreeWidget* tree = treeWidget();
    return tree ? dynamic_cast<TQuorShellTreeNode*>(tree->topLevelItem(index - 1)) : nullptr;
}

int TQuorShellTreeNode::Level() const
{
    int level = 0;
    // Counts ancestors; for example, a child of a root's child yields 2.
    for (QTreeWidgetItem* owner = parent(); owner; owner = owner->parent())
        ++level;
    return level;
}

int TQuorShellTreeNode::Index() const
{
    auto* self = const_cast<TQuorShellTreeNode*>(this);
    if (QTreeWidgetItem* owner = parent())
        return owner->indexOfChild(self);
    QTreeWidget* tree = treeWidget();
    // -1 when the node is neither under a parent nor in a widget.
    return tree ? tree->indexOfTopLevelItem(self) : -1;
}

TQuorShellChangeNotifier* TQuorShellTreeNode::ShellChangeNotifier() const
{
    TQuorShellTree* tree = TreeView();
    return tree ? tree->ChangeNotifier() : nullptr;
}

void TQuorShellTreeNode::SetItemIdLists(const IItemIdListPtr& pRelative,
                                        const IItemIdListPtr& pAbsolute)
{
    fRelativeItemIdList = pRelative;
    fAbsoluteItemIdList = pAbsolute;
}

TQuorShellFolder TQuorShellTreeNode::SpecialFolder() const
{
    // No list, or an invalid one, reports SF_INVALID without asking the list.
    if (!fAbsoluteItemIdList || fAbsoluteItemIdList->IsInvalid())
        return SF_INVALID;
    return fAbsoluteItemIdList->SpecialFolder();
}

bool TQuorShellTreeNode::IsFolder() const
{
    // Nodes without a parent (the roots) count as folders whatever their flags say.
    return (fFlags & sitIsFolder) || !parent();
}

QString TQuorShellTreeNode::FullPath() const
{
    return fAbsoluteItemIdList ? fAbsoluteItemIdList->Path() : QString();
}

bool TQuorShellTreeNode::HasChildren() const
{
    // The indicator policy stands in for children not read yet: an unexpanded folder has no
    // children but shows ShowIndicator.
    return childCount() > 0 || childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

void TQuorShellTreeNode::SetHasChildren(bool pValue)
{
    // False falls back to showing the mark only when real children exist.
    setChildIndicatorPolicy(pValue ? QTreeWidgetItem::ShowIndicator
                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TQuorShellTreeNode::Expand(bool pRecurse)
{
    // Paired with restoreOverrideCursor at the end; Qt stacks override cursors, so the recursive
    // calls each restore their own.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The children of a quick-access entry are never offered: the entry stands for its target.
    TQuorShellTreeNode* owner = Parent();
    // Top-level nodes, and children of any folder other than quick access, get the mark forced on;
    // children of a quick-access folder keep their policy.
    if (!owner || owner->SpecialFolder() != SF_QUICKACCESS)
        SetHasChildren(true);
    setExpanded(true);
    // Only when the item still reports collapsed after setExpanded does the node ask the tree to
    // fill it directly.
    if (TQuorShellTree* tree = TreeView(); tree && !isExpanded())
        tree->PopulateNode(this);
    // Lets the view paint and handle queued events before the recursion goes deeper.
    QApplication::processEvents();
    // The recursion skips placeholder children flagged sitDummy.
    if (pRecurse)
        for (int i = 0; i < childCount(); ++i)
            if (TQuorShellTreeNode* node = Child(i); node && !node->HasFlag(sitDummy))
                node->Expand(true);
    QGuiApplication::restoreOverrideCursor();
}

void TQuorShellTreeNode::DeleteChildren()
{
    if (TQuorShellTree* tree = TreeView())
    {
        // Deletes from last to first through the tree, so the tree drops its pointers to each
        // node; DeleteNode must remove the child from this node, or the loop never ends.
        while (childCount() > 0)
            tree->DeleteNode(Child(childCount() - 1));
        return;
    }
    // Outside a tree, takeChildren detaches all children before they are deleted.
    qDeleteAll(takeChildren());
}

void TQuorShellTreeNode::Refresh(bool pRecursive)
{
    if (TQuorShellTree* tree = TreeView())
        tree->RefreshNode(this, pRecursive, true);
}

void TQuorShellTreeNode::SetTextColor(const QColor& pValue)
{
    fTextColor = pValue;
    emitDataChanged();
}

void TQuorShellTreeNode::SetTextStyle(quint8 pValue)
{
    fTextStyle = pValue;
    emitDataChanged();
}

void TQuorShellTreeNode::SetCut(bool pValue)
{
    // Cut and the image indices skip unchanged values to spare a repaint; text colour and style
    // always emit.
    if (fCut == pValue)
        return;
    fCut = pValue;
    emitDataChanged();
}

void TQuorShellTreeNode::SetImageIndex(int pValue)
{
    if (fImageIndex == pValue)
        return;
    fImageIndex = pValue;
    emitDataChanged();
}

void TQuorShellTreeNode::SetSelectedIndex(int pValue)
{
    if (fSelectedIndex == pValue)
        return;
    fSelectedIndex = pValue;
    emitDataChanged();
}

TQuorSelectionState TQuorShellTreeNode::CheckState()
{
    // -1 means not computed yet. The tree's result is stored through SetCheckState, which, since
    // the old value is -1, does not notify the tree.
    if (fStateIndex < 0)
        if (TQuorShellTree* tree = TreeView())
            SetCheckState(tree->ComputeCheckState(this));
    // Without a tree the index stays -1, which reads as ssUnused.
    return fStateIndex < 0 ? ssUnused : TQuorSelectionState(fStateIndex);
}

void TQuorShellTreeNode::SetCheckState(TQuorSelectionState pValue)
{
    if (fStateIndex == int(pValue))
        return;
    const int old = fStateIndex;
    fStateIndex = int(pValue);
    emitDataChanged();
    // Only changes from an already known state reach DoCheckStateChanged, not the first
    // computation.
    if (old >= 0)
        if (TQuorShellTree* tree = TreeView())
            tree->DoCheckStateChanged(this);
}

void TQuorShellTreeNode::SetChecked(bool pValue)
{
    TQuorShellTree* tree = TreeView();
    // Nodes whose state index is at most ssDisabled cannot be checked by the user.
    if (!tree || !tree->GetShellLink() || !tree->GetShellLink()->GetSelectionList() ||
        fStateIndex <= int(ssDisabled))
        return;
    TQuorSelectionList* selection = tree->GetShellLink()->GetSelectionList();
    // Set before the list changes, then replaced below by what the list reports.
    SetCheckState(pValue ? ssChecked : ssUnChecked);
    selection->BeginUpdate();
    try
    {
        if (pValue)
            selection->AddPIDLToSelection(fAbsoluteItemIdList);
        else
            selection->RemovePIDLFromSelection(fAbsoluteItemIdList);
    }
    catch (...)
    {
        // EndUpdate is called on the exception path too, so the list's update bracket stays
        // balanced before the exception is rethrown.
        selection->EndUpdate();
        throw;
    }
    selection->EndUpdate();
    // The list has the last word: a folder may end up grayed rather than checked.
    SetCheckState(tree->ComputeCheckState(this));
    // Ancestors are recomputed first, then the new state is pushed down to the descendants.
    tree->UpdateAncestorCheckStates(Parent());
    tree->PropagateCheckState(this, pValue);
}

int TQuorShellTreeNode::Compare(const TQuorShellTreeNode* pOther, TNodewalk* pCursor) const
{
    // A null node sorts after any node.
    if (!pOther)
        return 1;
    // Example: a folder and a file under the same parent give -1, so the folder comes first
    // whatever the names.
    if (pCursor && parent() == pOther->parent())
    {
        // The shell's order of a folder: folders first, then names by the locale, as the views.
        const bool folder1 = IsFolder();
        const bool folder2 = pOther->IsFolder();
        if (folder1 != folder2)
            return folder1 ? -1 : 1;
        return QString::localeAwareCompare(text(0), pOther->text(0));
    }
    // Different parents, or no cursor, fall back to comparing absolute lists in display order.
    return Compare(pOther->fAbsoluteItemIdList);
}

int TQuorShellTreeNode::Compare(const IItemIdListPtr& pAbsoluteItemIdList) const
{
    // A node without a list orders before anything.
    if (!fAbsoluteItemIdList)
        return -1;
    return fAbsoluteItemIdList->CompareTo(pAbsoluteItemIdList, ilcDisplay);
}

bool TQuorShellTreeNode::SetNewItemIdList(const IItemIdListPtr& pAbsoluteItemIdList)
{
    fAbsoluteItemIdList = pAbsoluteItemIdList;
    // The relative list is the last part of the new absolute list; a null list clears both.
    fRelativeItemIdList = pAbsoluteItemIdList ? pAbsoluteItemIdList->GetLastPart() : nullptr;
    TQuorShellTree* tree = TreeView();
    if (!tree)
        return true;
    TNodewalk cursor(tree->Nodewalk());
    cursor.SetAbsoluteItemIdList(pAbsoluteItemIdList);
    // When the filter rejects the new path, the tree deletes this node; after a false return the
    // caller must not touch it.
    if (!cursor.FilterMatch())
    {
        tree->DeleteNode(this);
        return false;
    }
    // A custom caption survives the rename; otherwise the tree builds the caption from the cursor.
    if (!HasFlag(sitCustomCaption))
        setText(0, tree->GetNodeCaption(cursor));
    return true;
}

QVariant TQuorShellTreeNode::data(int pColumn, int pRole) const
{
    TQuorShellTree* tree = TreeView();
    // Columns other than 0, and nodes outside a TQuorShellTree, get the base item's data.
    if (pColumn != 0 || !tree)
        return QTreeWidgetItem::data(pColumn, pRole);
    switch (pRole)
    {
    case Qt::DecorationRole: {
        if (fFlags & sitDummy)
            return {};
        // const_cast lets this const method cache the system image index on first paint; later
        // paints skip the lookup.
        auto* self = const_cast<TQuorShellTreeNode*>(this);
        // Painting never waits for more than the icon: the placeholder of the kind of object.
        if (fImageIndex < 0 && fAbsoluteItemIdList && !fAbsoluteItemIdList->IsInvalid())
            self->fImageIndex =
                TQuorSystemImageList::GetIndexFromItemIdList(fAbsoluteItemIdList, false);
        // The selected image is used only for the current item and only when a selected index was
        // set.
        const bool selected = tree->currentItem() == this && fSelectedIndex >= 0;
        QPixmap icon = TQuorSystemImageList::GetInstance(si_small)->Pixmap(selected ? fSelectedIndex
                                                                                    : fImageIndex);
        if (fCut && !icon.isNull())
        {
            // The dimmed copy keeps the device pixel ratio, so high-DPI icons keep their logical
            // size when drawn at half opacity.
            QPixmap dimmed(icon.size());
            dimmed.setDevicePixelRatio(icon.devicePixelRatio());
            dimmed.fill(Qt::transparent);
            QPainter painter(&dimmed);
            painter.setOpacity(0.5);
            painter.drawPixmap(0, 0, icon);
            painter.end();
            icon = dimmed;
        }
        TQuorSelectionStateImageList* states = tree->StateImages();
        if (!states)
            return icon;
        // The check box is drawn left of the icon, in one picture, so that its area is the
        // leading part of the decoration.
        const QSize stateSize = states->ImageSize();
        const int iconSide = tree->iconSize().height();
        // Example: a 16×16 state image and a 20-pixel icon give a 36×20 picture, with the box
        // drawn at y = (20 - 16) / 2 = 2.
        QPixmap both(stateSize.width() + iconSide, std::max(stateSize.height(), iconSide));
        both.fill(Qt::transparent);
        QPainter painter(&both);
        // No box is drawn for an unknown state (-1) or for ssUnused.
        if (fStateIndex >= 0 && fStateIndex != ssUnused)
            painter.drawPixmap(0, (both.height() - stateSize.height()) / 2,
                               states->Image(fStateIndex));
        if (!icon.isNull())
            painter.drawPixmap(
                QRect(stateSize.width(), (both.height() - iconSide) / 2, iconSide, iconSide), icon);
        painter.end();
        return both;
    }
    case Qt::ForegroundRole: {
        QColor color = fTextColor;
        // Precedence: cut beats encrypted, which beats compressed, which beats fTextColor; an
        // invalid colour returns an empty variant so the view uses its default.
        if ((fFlags & sitCompressed) && tree->ShowOption(soColorCompressed))
            color = Qt::blue;
        if ((fFlags & sitEncrypted) && tree->ShowOption(soColorEncrypted))
            color = Qt::darkGreen;
        if (fCut)
            return tree->palette().brush(QPalette::Disabled, QPalette::Text);
        if (color.isValid())
            return QBrush(color);
        return {};
    }
    case Qt::FontRole: {
        // Style 0 returns nothing, so the tree's own font is used unchanged.
        if (!fTextStyle)
            return {};
        QFont font = tree->font();
        font.setBold(fTextStyle & fsBold);
        font.setItalic(fTextStyle & fsItalic);
        font.setUnderline(fTextStyle & fsUnderline);
        font.setStrikeOut(fTextStyle & fsStrikeOut);
        return font;
    }
    case Qt::BackgroundRole:
        // The node under a drag gets the highlight background.
        if (tree->DropItem() == this)
            return tree->palette().brush(QPalette::Highlight);
        return {};
    case Qt::ToolTipRole:
        return fAbsoluteItemIdList ? fAbsoluteItemIdList->DisplayPath() : QVariant();
    default:
        return QTreeWidgetItem::data(pColumn, pRole);
    }
}

bool TQuorShellTreeNode::operator<(const QTreeWidgetItem& pOther) const
{
    // A non-shell item, or no tree, falls back to the base comparison of texts.
    auto* other = dynamic_cast<const TQuorShellTreeNode*>(&pOther);
    TQuorShellTree* tree = TreeView();
    if (!other || !tree)
        return QTreeWidgetItem::operator<(pOther);
    return tree->NodeLessThan(this, other);
}
