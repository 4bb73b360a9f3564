// The user's commands on the shell tree: verbs, context menu, keys, mouse, new folders, renaming,
// check boxes, and dragging and dropping files.

#include "shell/tree/TQuorShellTree.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/TDialog.h"
#include "core/utils/TQuorFileOperation.h"
#include "shell/controls/TQuorSelectionStateImageList.h"
#include "shell/controls/TRenameRetry.h"
#include "shellui/TShellControlHelper.h"
#include "system/enum/TQuorSelectionList.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TQuorShellChangeNotifier.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace
{
// A folder hovered this long during a drag opens.
constexpr qint64 AutoExpandDelayMs = 2000;
// How near the edges a drag scrolls, and how often.
constexpr int ScrollEdgeVertical = 20;
constexpr qint64 ScrollIntervalMs = 100;

QString DefaultNewFolderName()
{
    return QStringLiteral("Neuer Ordner");
}

// Picks one drop action from the allowed set, in this order: Ctrl+Shift asks for a link, Shift
// alone for a move, Ctrl alone for a copy, then the proposed action, then copy, move and link in
// turn. Each key rule applies only if its action is allowed, and otherwise falls through. Example:
// Ctrl+Shift with only copy and move allowed skips the link rule and matches the Shift rule,
// giving a move. With no keys, proposed link and allowed copy|move, the result is copy.
Qt::DropAction ChooseAction(Qt::DropActions pAllowed, Qt::DropAction pProposed,
                            Qt::KeyboardModifiers pKeys)
{
    if ((pKeys & Qt::ControlModifier) && (pKeys & Qt::ShiftModifier) && (pAllowed & Qt::LinkAction))
        return Qt::LinkAction;
    if ((pKeys & Qt::ShiftModifier) && (pAllowed & Qt::MoveAction))
        return Qt::MoveAction;
    if ((pKeys & Qt::ControlModifier) && (pAllowed & Qt::CopyAction))
        return Qt::CopyAction;
    if (pAllowed & pProposed)
        return pProposed;
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
        if (pAllowed & action)
            return action;
    return Qt::IgnoreAction;
}

// Trailing slashes are stripped, keeping a lone "/", and the text before the last slash is
// returned. "/a/b/" becomes "/a/b" and yields "/a"; "/a" has its slash at index 0 and yields "/";
// a name without any slash also yields "/". DropOnNode compares this with the drop folder to skip
// moves that change nothing.
QString ParentOf(const QString& pPath)
{
    QString path = pPath;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const int slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}
} // namespace

// ---- verbs and context menu ---------------------------------------------------------------

void TQuorShellTree::PrepareCursorForCommands(TNodewalk& pCursor)
{
    // Called before every verb or menu, because the read-only state can change between calls.
    // Without a rename hook, the menu's rename entry cannot open the label editor. With the hook,
    // rename always edits the current selection.
    if (fReadOnly)
        pCursor.OnRename = nullptr;
    else
        pCursor.OnRename = [this](TNodewalk*) { StartLabelEdit(Selected()); };
    pCursor.AsyncContextMenuOperations = AutomaticRefresh();
    pCursor.ReadOnly = fReadOnly;
    pCursor.ShowContextMenuOnTop = ShowContextMenuOnTop();
}

void TQuorShellTree::ReportOperation(TQuorShellOperations pOperation, const QStringList& pFiles,
                                     const QString& pDestination)
{
    // An empty list reports nothing, not even to OnOperation.
    if (pFiles.isEmpty())
        return;
    // For a rename the first file is the old path and the destination is the new one. The
    // selection list is updated before OnOperation runs, so the handler already sees the renamed
    // path.
    if ((pOperation & sopRename) && fShellLink && fShellLink->GetSelectionList())
        fShellLink->GetSelectionList()->PathWasRenamed(pFiles.first(), pDestination);
    if (OnOperation)
        OnOperation(this, pOperation, pFiles, pDestination);
}

bool TQuorShellTree::InvokeCommandOnSelected(TShellAction pCommand)
{
    // The action is turned into its verb string, so both overloads share the verb path below.
    return InvokeCommandOnSelected(ShellActionToVerb(pCommand));
}

bool TQuorShellTree::InvokeCommandOnSelected(const QString& pVerb)
{
    // Returns false when nothing is selected; otherwise it is false only when the shell command
    // fails.
    TQuorShellTreeNode* selected = Selected();
    if (!selected)
        return false;
    PrepareCursorForCommands(*fNodewalk);
    // For paste, the clipboard files are read before the command runs. AfterVerb later checks
    // whether the first of them still exists to tell a copy from a move.
    const bool paste = pVerb.compare(QLatin1String("paste"), Qt::CaseInsensitive) == 0;
    const QStringList files = paste ? TShellControlHelper::GetFilenamesFromClipboard()
                                    : QStringList{selected->FullPath()};
    bool result = true;
    if (IsValidNode(selected))
    {
        fNodewalk->SetAbsoluteItemIdList(selected->AbsoluteItemIdList());
        TShellContextMenu menu(*fNodewalk, this);
        result = menu.InvokeContextMenuCommand(pVerb);
        // A failed command shows a dialog only when error messages are on and the menu supplied a
        // text.
        if (!result && ShowErrorMessages() && !menu.LastError().isEmpty())
            TDialog::ShowError(menu.LastError(), dtError, TQuorDialogButtons{dbOk}, drOk);
    }
    if (!result)
        return false;
    // The bookkeeping runs only after a command that succeeded.
    AfterVerb(pVerb, selected->FullPath(), files);
    return true;
}

void TQuorShellTree::AfterVerb(const QString& pVerb, const QString& pSelectedPath,
                               const QStringList& pFiles)
{
    // Verbs are compared in lower case, so "Delete" and "delete" take the same branch.
    const QString verb = pVerb.toLower();
    if (verb == QLatin1String("delete"))
    {
        // With automatic refresh off, no change notice will remove the node, so the tree deletes
        // it itself. The node is found again by path, because the selection may have moved.
        if (!AutomaticRefresh())
            if (TQuorShellTreeNode* node =
                    FindNode(TQuorItemIdList::Parse(pSelectedPath), fmLocate))
                DeleteNode(node);
        ReportOperation(sopDelete | sopRemove, {pSelectedPath}, QString());
    }
    else if (verb == QLatin1String("paste"))
    {
        // Pending messages are handled and the tree is refreshed before checking, so the file
        // system changes from the paste are visible. Example: clipboard ["/a/x"] pasted into "/b";
        // if "/a/x" is gone afterwards, the paste is reported as sopMove|sopPaste|sopAdd with
        // destination "/b".
        ProcessPendingMessages();
        SmartRefresh();
        const bool stillThere = !pFiles.isEmpty() && PathExists(pFiles.first());
        ReportOperation((stillThere ? sopCopy : sopMove) | sopPaste | sopAdd, pFiles,
                        pSelectedPath);
    }
    else if (verb == QLatin1String("cut"))
    {
        // Cut only marks the node; nothing moves until a later paste.
        if (TQuorShellTreeNode* selected = Selected())
            selected->SetCut(true);
    }
}

// Returns the verb chosen in the menu, or an empty string when there is no valid selection, the
// cursor fails, or nothing is picked.
QString TQuorShellTree::ShowContextMenu(const QPoint& pScreenPoint)
{
    TQuorShellTreeNode* selected = Selected();
    if (!IsValidNode(selected))
        return {};
    PrepareCursorForCommands(*fNodewalk);
    // The clipboard and the selected path are captured before the menu opens, because the chosen
    // command can change both.
    const QStringList clipboardFiles = TShellControlHelper::GetFilenamesFromClipboard();
    const QString selectedPath = selected->FullPath();
    QString verb;
    try
    {
        fNodewalk->SetAbsoluteItemIdList(selected->AbsoluteItemIdList());
        TShellContextMenu menu(*fNodewalk, this);
        verb = menu.ShowContextMenu(pScreenPoint);
    }
    catch (const ENodewalkError&)
    {
        // When the cursor cannot reach the object, its parent is re-read so the tree matches the
        // file system again, and no verb is returned.
        if (TQuorShellTreeNode* parent = selected->Parent())
            RefreshNode(parent, false, false);
        return {};
    }
    const QString lower = verb.toLower();
    if (lower == QLatin1String("empty"))
    {
        // "empty" refreshes the selected node and its linked controls in full, since the command
        // changes the contents rather than the node itself.
        if (TQuorShellTreeNode* node = Selected())
            RefreshNode(node, false, true);
        if (fShellLink)
            fShellLink->Refresh(this, rfFull, nullptr);
    }
    else if (lower == QLatin1String("delete") || lower == QLatin1String("cut") ||
             lower == QLatin1String("paste"))
        AfterVerb(verb, selectedPath,
                  lower == QLatin1String("paste") ? clipboardFiles : QStringList{selectedPath});
    return verb;
}

void TQuorShellTree::contextMenuEvent(QContextMenuEvent* pEvent)
{
    TQuorShellTreeNode* selected = Selected();
    TQuorShellTreeNode* under = GetNodeAt(pEvent->pos());
    // Right-clicking a dummy placeholder row does nothing at all.
    if (under && under->HasFlag(sitDummy))
        return;
    // The menu always acts on the selected node, not on the row under the pointer. Without a valid
    // selection, or with the shell menu turned off, the base class handles the event.
    if (!IsValidNode(selected) || !fShellContextMenu)
    {
        QTreeWidget::contextMenuEvent(pEvent);
        return;
    }
    QPoint where = pEvent->globalPos();
    // A menu opened from the keyboard appears at the bottom-right corner of the selected row
    // rather than at the event position.
    if (pEvent->reason() == QContextMenuEvent::Keyboard)
        where = viewport()->mapToGlobal(visualItemRect(selected).bottomRight());
    ShowContextMenu(where);
}

// ---- keyboard and mouse -------------------------------------------------------------------

void TQuorShellTree::keyPressEvent(QKeyEvent* pEvent)
{
    // While a label edit is open, every key goes straight to the base class, so Delete, F2 or
    // Ctrl+V cannot act on the tree.
    if (fEditingNode)
    {
        QTreeWidget::keyPressEvent(pEvent);
        return;
    }
    // Only Shift, Ctrl and Alt are kept, so the keypad flag does not spoil the exact comparisons.
    // ctrl means Ctrl alone: Ctrl+Shift+C does not copy.
    const Qt::KeyboardModifiers mods =
        pEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    TQuorShellTreeNode* selected = Selected();
    switch (pEvent->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::AltModifier)
        {
            InvokeCommandOnSelected(QStringLiteral("properties"));
            return;
        }
        break;
    case Qt::Key_Alt:
        // A bare Alt press is swallowed and never reaches the base class.
        return;
    case Qt::Key_Space:
        if (fShellLink && fCheckboxes && selected)
        {
            ToggleCheckBox(selected);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (mods == Qt::AltModifier)
        {
            MoveInHistory(pEvent->key() == Qt::Key_Left ? -1 : 1);
            return;
        }
        break;
    case Qt::Key_Delete:
        // Level 0 nodes are roots, so Delete never removes a root from the keyboard.
        if (!fReadOnly && selected && selected->Level() > 0)
        {
            InvokeCommandOnSelected(QStringLiteral("delete"));
            return;
        }
        break;
    case Qt::Key_A:
        if (ctrl)
        {
            // Ctrl+A is consumed even without a linked control.
            if (fShellLink)
                fShellLink->SelectAll(this);
            return;
        }
        break;
    case Qt::Key_C:
        if (ctrl)
        {
            InvokeCommandOnSelected(QStringLiteral("copy"));
            return;
        }
        break;
    case Qt::Key_V:
        if (ctrl)
        {
            // In read-only mode Ctrl+V and Ctrl+X are still consumed, so the base class never sees
            // them.
            if (!fReadOnly)
                InvokeCommandOnSelected(QStringLiteral("paste"));
            return;
        }
        break;
    case Qt::Key_X:
        if (ctrl)
        {
            if (!fReadOnly)
                InvokeCommandOnSelected(QStringLiteral("cut"));
            return;
        }
        break;
    case Qt::Key_Asterisk:
        // Only the keypad asterisk matches here; the main keyboard asterisk falls through to the
        // base class.
        if ((pEvent->modifiers() & Qt::KeypadModifier) && selected)
        {
            selected->Expand(true);
            scrollToItem(selected);
            return;
        }
        break;
    case Qt::Key_F2:
        if (selected)
        {
            InvokeCommandOnSelected(QStringLiteral("rename"));
            return;
        }
        break;
    case Qt::Key_F5:
        // F5 refreshes this tree and then every linked control.
        FullRefresh();
        if (fShellLink)
            fShellLink->Refresh(this, rfFull, nullptr);
        return;
    case Qt::Key_F10:
        // Shift+F10 opens the menu below the selected row, like the keyboard menu key in
        // contextMenuEvent.
        if (mods == Qt::ShiftModifier && fShellContextMenu && selected)
        {
            ShowContextMenu(viewport()->mapToGlobal(visualItemRect(selected).bottomRight()));
            return;
        }
        break;
    default:
        break;
    }
    // Moving by keyboard waits for the keys to rest before the other controls follow.
    fCurrentChangeDelay = fChangeDelay;
    QTreeWidget::keyPressEvent(pEvent);
}

void TQuorShellTree::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint pos = pEvent->position().toPoint();
    // The back and forward buttons are always consumed. They move in the history only when pressed
    // alone and without modifiers.
    if (pEvent->button() == Qt::BackButton || pEvent->button() == Qt::ForwardButton)
    {
        if (pEvent->buttons() == pEvent->button() && pEvent->modifiers() == Qt::NoModifier)
            MoveInHistory(pEvent->button() == Qt::BackButton ? -1 : 1);
        return;
    }
    TQuorShellTreeNode* node = GetNodeAt(pos);
    // A left click on empty space or an invalid node is consumed, so it neither clears nor changes
    // the selection.
    if (pEvent->button() == Qt::LeftButton && !IsValidNode(node))
        return;
    // A click inside the check box toggles it without selecting the row. CheckBoxRect returns an
    // empty rectangle when there are no state images, so no click can match then.
    if (pEvent->button() == Qt::LeftButton && fCheckboxes && fShellLink &&
        CheckBoxRect(node).contains(pos))
    {
        ToggleCheckBox(node);
        return;
    }
    // Mouse selection reaches the linked controls at once, unlike keyboard moves, which wait for
    // fChangeDelay. The button is kept for the drag that may follow.
    fCurrentChangeDelay = 0;
    fDragButton = pEvent->button();
    QTreeWidget::mousePressEvent(pEvent);
}

void TQuorShellTree::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    TQuorShellTreeNode* node = GetNodeAt(pEvent->position().toPoint());
    // Only a double-click on the row that is already selected takes the special path below.
    if (pEvent->button() == Qt::LeftButton && IsValidNode(node) && node == Selected())
    {
        TQuorShellTreeNode* parent = node->Parent();
        const bool belowControls = parent && parent->SpecialFolder() == SF_CONTROLS;
        // Files, when files are shown, and items directly under the controls folder run their
        // default verb instead of expanding.
        if ((ShowFiles() && !node->IsFolder()) || belowControls)
        {
            InvokeCommandOnSelected(QStringLiteral("default"));
            return;
        }
        // A collapsed folder with no known children is filled first, so the base class has items
        // to show when it expands it.
        if (!node->isExpanded() && !node->HasChildren())
            PopulateNode(node);
    }
    QTreeWidget::mouseDoubleClickEvent(pEvent);
}

// ---- new folders and renaming -------------------------------------------------------------

void TQuorShellTree::CreateDir(const QString& pPath, const QString& pFolderName, bool pEditMode)
{
    // An empty path does nothing. Example: path "/home/u" with an empty name becomes "/home/u/"
    // plus the default name.
    if (pPath.isEmpty())
        return;
    try
    {
        QString path = pPath;
        if (!path.endsWith(u'/'))
            path += u'/';
        const QString name = pFolderName.isEmpty() ? DefaultNewFolderName() : pFolderName;
        // Names containing a slash, and "." or "..", are refused, so the folder always lands
        // directly inside pPath.
        if (name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String(".."))
            throw EInvalidArgument(QStringLiteral("„%1“ ist kein gültiger Ordnername.").arg(name));
        // ForceDirectories also creates any missing folders above the new one.
        if (!ForceDirectories(path + name))
            throw ENodewalkError(
                QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(path + name));
        // The parent folder is selected by path, then expanded and refreshed, so the new child
        // exists as a node before it is searched for.
        SetSelectedFolder(path);
        TQuorShellTreeNode* parent = Selected();
        // If the parent cannot be selected, the folder stays created but nothing is selected or
        // edited.
        if (!parent)
            return;
        parent->SetHasChildren(true);
        if (!parent->isExpanded())
            parent->Expand(false);
        RefreshNode(parent, false, true);
        // The new child is found by a case-insensitive match on its shown text and is the only one
        // selected. In edit mode it gets focus and an open label editor.
        for (int i = 0; i < parent->childCount(); ++i)
            if (TQuorShellTreeNode* child = parent->Child(i);
                child && child->text(0).compare(name, Qt::CaseInsensitive) == 0)
            {
                SetSelected(child);
                if (pEditMode)
                {
                    setFocus();
                    StartLabelEdit(child);
                }
                break;
            }
    }
    catch (const std::exception& error)
    {
        // The errors caught here are shown only when error messages are on; otherwise they are
        // dropped silently.
        if (ShowErrorMessages())
            TDialog::ShowError(QString::fromUtf8(error.what()), dtError, TQuorDialogButtons{dbOk},
                               drOk);
    }
}

bool TQuorShellTree::StartLabelEdit(TQuorShellTreeNode* pNode)
{
    // The editor is refused for an invalid node, in read-only mode, and while another edit is
    // open, so at most one edit runs at a time.
    if (!IsValidNode(pNode) || fReadOnly || fEditingNode)
        return false;
    // A separate cursor built from fNodewalk asks whether the object can be renamed, leaving the
    // position of the shared cursor unchanged.
    TNodewalk cursor(fNodewalk.get());
    cursor.SetAbsoluteItemIdList(pNode->AbsoluteItemIdList());
    if (!cursor.CanRename())
        return false;
    // fEditingNode must be set before editItem, because the edit override opens editors only for
    // this node.
    fEditingNode = pNode;
    fEditingOldText = pNode->text(0);
    // The editable flag exists only while the edit lasts; closeEditor removes it again.
    pNode->setFlags(pNode->flags() | Qt::ItemIsEditable);
    editItem(pNode, 0);
    // If no editor opened, the flag and the editing state are undone and false is returned.
    if (!isPersistentEditorOpen(pNode) && state() != QAbstractItemView::EditingState)
    {
        pNode->setFlags(pNode->flags() & ~Qt::ItemIsEditable);
        fEditingNode = nullptr;
        return false;
    }
    return true;
}

bool TQuorShellTree::edit(const QModelIndex& pIndex, EditTrigger pTrigger, QEvent* pEvent)
{
    // Only StartLabelEdit opens the editor, after it asked the object whether it can be renamed.
    if (!fEditingNode || itemFromIndex(pIndex) != fEditingNode)
        return false;
    return QTreeWidget::edit(pIndex, pTrigger, pEvent);
}

void TQuorShellTree::closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint pHint)
{
    // fEditingNode is cleared before anything else, because StartLabelEdit refuses while it is set
    // and RenameNode may need to reopen an editor.
    QTreeWidget::closeEditor(pEditor, pHint);
    TQuorShellTreeNode* node = fEditingNode;
    fEditingNode = nullptr;
    if (!node)
        return;
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    const QString oldText = fEditingOldText;
    // A reverted edit, or a name of only blanks, puts the old text back and reports a cancel.
    // Example: old "Docs" and typed "  " show "Docs" again.
    if (pHint == QAbstractItemDelegate::RevertModelCache || node->text(0).trimmed().isEmpty())
    {
        node->setText(0, oldText);
        if (OnEditCanceled)
            OnEditCanceled(this, node);
        return;
    }
    // An unchanged name renames nothing.
    if (node->text(0) == oldText)
        return;
    RenameNode(node, oldText);
}

void TQuorShellTree::RenameNode(TQuorShellTreeNode* pNode, const QString& pOldText)
{
    TNodewalk cursor(fNodewalk.get());
    // This cursor reports its own errors, whatever ShowErrorMessages is set to. Any exception
    // during the rename counts as a failed rename.
    cursor.ShowErrorMessages = true;
    const QString oldPath = pNode->FullPath();
    QString newName = pNode->text(0);
    bool renamed = false;
    try
    {
        cursor.SetAbsoluteItemIdList(pNode->AbsoluteItemIdList());
        renamed = cursor.RenameObject(newName);
    }
    catch (const std::exception&)
    {
        renamed = false;
    }
    if (!renamed)
    {
        // Nothing was renamed, so the tree keeps showing the object's real name; the name typed
        // waits in a new editor for the user to correct it.
        const QString typed = pNode->text(0);
        // The old name goes back into the row at once. The retry reopens an editor holding the
        // typed text through a persistent index, which stays valid if rows move, and through
        // StartLabelEdit, which runs its usual checks again.
        pNode->setText(0, pOldText);
        TRenameRetry::Reopen(this, QPersistentModelIndex(indexFromItem(pNode)), typed,
                             [this](const QModelIndex& pIndex) {
                                 auto* node =
                                     dynamic_cast<TQuorShellTreeNode*>(itemFromIndex(pIndex));
                                 return node && StartLabelEdit(node);
                             });
        return;
    }
    pNode->setText(0, newName);
    const bool wasExpanded = pNode->isExpanded();
    // The watches below were made for the old name.
    ForgetNode(pNode);
    // The node takes its new item-id lists from the cursor. Its children are dropped and read
    // again later, and folders get a watch under the new name.
    pNode->SetItemIdLists(cursor.ItemIdList(), cursor.AbsoluteItemIdList());
    pNode->DeleteChildren();
    if (pNode->IsFolder())
        Watch(pNode);
    // Setting the icon indexes to -1 makes both icons be looked up again for the new name.
    pNode->SetImageIndex(-1);
    pNode->fSelectedIndex = -1;
    // With automatic refresh off, or for an expanded root, the node is refreshed here, since no
    // change notice will do it.
    if (!AutomaticRefresh() || (!pNode->Parent() && wasExpanded))
        RefreshNode(pNode, true, true);
    // Re-sorting the parent moves the renamed node to the place its new name sorts to.
    if (TQuorShellTreeNode* parent = pNode->Parent())
        Resort(parent);
    // The old path and the new full path are reported; the linked controls follow only when the
    // node is selected.
    ReportOperation(sopRename, {oldPath}, pNode->FullPath());
    if (Selected() == pNode)
        NotifyShellLink(pNode);
    if (wasExpanded)
        pNode->Expand(false);
}

// ---- check boxes --------------------------------------------------------------------------

QRect TQuorShellTree::CheckBoxRect(const TQuorShellTreeNode* pNode) const
{
    // Without state images, or for a null node, an empty rectangle comes back, and it contains no
    // point.
    if (!fStateImages || !pNode)
        return {};
    const QRect row = visualItemRect(pNode);
    const QSize box = fStateImages->ImageSize();
    // The decoration starts after the style's item margin; the box is its leading part.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The rectangle starts at the row's left edge, is centred vertically and is as wide as the
    // margin plus the box. Example: row height 22 and a 16×16 box give a top 3 pixels below the
    // row's top and a height of 16.
    return QRect(row.left(), row.top() + (row.height() - box.height()) / 2, margin + box.width(),
                 box.height());
}

// Used for a root that is not a file system folder. With local paths selected, a root that has a
// real path (and is not the desktop) reports its own state, and any other root shows grayed. With
// no local selection it is unchecked if it has a path, else disabled.
TQuorSelectionState TQuorShellTree::RootCheckState() const
{
    TQuorSelectionList* selection = fShellLink ? fShellLink->GetSelectionList() : nullptr;
    const TQuorShellFolder rootedAt = RootedAt();
    const QString rootPath = GetSpecialFolderPath(rootedAt);
    const bool hasPath = !rootPath.isEmpty() && rootedAt != SF_DESKTOP;
    if (selection && selection->IsLocalPathSelected())
    {
        if (hasPath)
        {
            bool sub = false;
            return selection->IsPathSelected(rootPath, sub);
        }
        return ssGrayed;
    }
    return hasPath ? ssUnChecked : ssDisabled;
}

TQuorSelectionState TQuorShellTree::ComputeCheckState(TQuorShellTreeNode* pNode) const
{
    TQuorSelectionList* selection = fShellLink ? fShellLink->GetSelectionList() : nullptr;
    // Nodes without a selection list, dummy nodes and nodes without an item-id list can never be
    // checked.
    if (!selection || !pNode || pNode->HasFlag(sitDummy) || !pNode->AbsoluteItemIdList())
        return ssDisabled;
    if (!pNode->Parent() && pNode == RootNode() && !IsRootedAtFileSystemFolder())
        return RootCheckState();
    const IItemIdListPtr list = pNode->AbsoluteItemIdList();
    // The network and drives folders are never checked themselves. They show grayed while some
    // path below them is selected, and disabled otherwise.
    if (list->IsSpecialFolder(SF_NETWORK))
        return selection->IsUNCPathSelected() ? ssGrayed : ssDisabled;
    if (list->IsSpecialFolder(SF_DRIVES))
        return selection->IsLocalPathSelected() ? ssGrayed : ssDisabled;
    // For any other node the selection list decides; if asking it throws, the box is disabled.
    try
    {
        bool sub = false;
        return selection->IsPIDLSelected(list, sub);
    }
    catch (const std::exception&)
    {
        return ssDisabled;
    }
}

// Runs only with check boxes and a linked control. A state that is unset (negative), unused,
// checked or unchecked is recomputed; any other state stays unless pFull asks for a full update.
void TQuorShellTree::UpdateCheckStateDuringDetails(TQuorShellTreeNode* pNode, bool pFull)
{
    if (!fCheckboxes || !fShellLink)
        return;
    const int state = pNode->StateIndex();
    if (state < 0 || state == ssUnused || pFull || state == ssChecked || state == ssUnChecked)
        pNode->SetCheckState(ComputeCheckState(pNode));
}

void TQuorShellTree::DoCheckStateChanged(TQuorShellTreeNode* pNode)
{
    // The handler receives the state computed from the selection list, not the one stored in the
    // node.
    if (OnCheckStateChanged && pNode)
        OnCheckStateChanged(this, pNode->Index(), pNode->FullPath(), ComputeCheckState(pNode));
}

void TQuorShellTree::ToggleCheckBox(TQuorShellTreeNode* pNode)
{
    if (!IsValidNode(pNode) || !fShellLink || !fCheckboxes)
        return;
    // The wait cursor is removed on every path: an exception from SetChecked restores it and is
    // then thrown again, so the override cursor stack stays balanced.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try
    {
        pNode->SetChecked(!pNode->Checked());
    }
    catch (...)
    {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
}

void TQuorShellTree::RefreshCheckStates(TQuorShellTreeNode* pNode)
{
    if (!fShellLink || !fCheckboxes)
        return;
    // A null node means every root, each with its whole branch.
    if (!pNode)
    {
        for (TQuorShellTreeNode* root : Roots())
            RefreshCheckStates(root);
        return;
    }
    if (!pNode->HasFlag(sitDummy) && pNode->StateIndex() != ssDisabled)
        pNode->SetCheckState(ComputeCheckState(pNode));
    else if (pNode->StateIndex() == ssDisabled)
        pNode->SetCheckState(ComputeCheckState(pNode));
    // Every existing child is visited depth-first; children that were never loaded are not.
    for (int i = 0; i < pNode->childCount(); ++i)
        if (TQuorShellTreeNode* child = pNode->Child(i))
            RefreshCheckStates(child);
}

void TQuorShellTree::UpdateAncestorCheckStates(TQuorShellTreeNode* pNode)
{
    // Checking a folder changes only its own branch and the folders above it; each of those
    // reads its state from the selection list again.
    for (TQuorShellTreeNode* node = pNode; node; node = node->Parent())
        node->SetCheckState(ComputeCheckState(node));
}

// Only expanded nodes that have children pass their state on, so collapsed branches keep their
// stored states. Without a selection list nothing happens.
void TQuorShellTree::PropagateCheckState(TQuorShellTreeNode* pNode, bool pChecked)
{
    if (!pNode || pNode->childCount() == 0 || !pNode->isExpanded() || !fShellLink ||
        !fShellLink->GetSelectionList())
        return;
    TQuorSelectionList* selection = fShellLink->GetSelectionList();
    // The changes are batched between BeginUpdate and EndUpdate. EndUpdate runs on the exception
    // path too, and each nested call brackets its own batch.
    selection->BeginUpdate();
    try
    {
        for (int i = 0; i < pNode->childCount(); ++i)
        {
            TQuorShellTreeNode* child = pNode->Child(i);
            if (!child || child->HasFlag(sitDummy))
                continue;
            const QString path = child->FullPath();
            if (pChecked)
            {
                // A child with an empty path still shows the new box state but is neither added to
                // nor removed from the selection.
                if (!path.isEmpty())
                    selection->AddPathToSelection(path);
                child->SetCheckState(ssChecked);
            }
            else
            {
                if (!path.isEmpty())
                    selection->RemovePathFromSelection(path);
                child->SetCheckState(ssUnChecked);
            }
            PropagateCheckState(child, pChecked);
        }
    }
    catch (...)
    {
        selection->EndUpdate();
        throw;
    }
    selection->EndUpdate();
}

// ---- drag and drop ------------------------------------------------------------------------

void TQuorShellTree::startDrag(Qt::DropActions)
{
    TQuorShellTreeNode* node = Selected();
    // A root is never dragged: it is a place, not an object that could be moved.
    if (!fOleDragDrop || !IsValidNode(node) || !node->Parent())
        return;
    TQuorShellTreeNode* parent = node->Parent();
    fNodewalk->SetAbsoluteItemIdList(node->AbsoluteItemIdList());
    Qt::DropActions allowed;
    // The allowed actions come from what the object itself can do, narrowed by the copy mode.
    // Example: an object that can copy and move, in a mode that allows only copy, allows copy
    // alone.
    const quint32 attributes =
        fNodewalk->GetAttributes(SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK);
    if (attributes & SFGAO_CANCOPY)
        allowed |= Qt::CopyAction;
    if (attributes & SFGAO_CANMOVE)
        allowed |= Qt::MoveAction;
    if (attributes & SFGAO_CANLINK)
        allowed |= Qt::LinkAction;
    allowed &= CopyModeDropActions(fCopyMode);
    const QString path = node->FullPath();
    QMimeData* data =
        path.isEmpty() ? nullptr : TShellControlHelper::GetDataObjectForMultiFiles({path});
    // The handler sees the data object before the check below, and that data may be null when the
    // path is empty.
    if (OnBeforeShellDrag)
        OnBeforeShellDrag(this, node, data);
    // With no data or no allowed action the drag never starts. The data is still owned here, so it
    // is deleted, and the parent is refreshed.
    if (!data || !allowed)
    {
        delete data;
        RefreshNode(parent, false, true);
        return;
    }
    // The file names are read before exec, because QDrag takes ownership of the mime data.
    const QStringList files = TShellControlHelper::GetFileNamesFromDataObject(data);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(node->data(0, Qt::DecorationRole).value<QPixmap>());
    // exec blocks until the drop ends. With no keys and a proposed copy, the default action is
    // copy if allowed, else move, else link.
    const Qt::DropAction result = drag->exec(allowed, ChooseAction(allowed, Qt::CopyAction, {}));
    fDragButton = Qt::NoButton;
    ProcessPendingMessages();
    // The parent is refreshed only if it still belongs to this tree after the drop.
    if (parent->treeWidget() == this)
        RefreshNode(parent, true, true);
    switch (result)
    {
    case Qt::CopyAction:
        ReportOperation(sopCopy | sopDrag, files, QString());
        break;
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
        // A move done by the source or by the target is reported as a removal here.
        ReportOperation(sopMove | sopDrag | sopRemove, files, QString());
        break;
    case Qt::LinkAction:
        // A link changes nothing at the source, so only the drag is reported.
        ReportOperation(sopDrag, files, QString());
        break;
    case Qt::IgnoreAction:
    case Qt::ActionMask:
        break;
    }
}

QStringList TQuorShellTree::DroppedFiles(const QMimeData* pData)
{
    // The file names are read once per drag and then cached, so each move event does not parse the
    // mime data again. Null data caches an empty list.
    if (!fDroppedFilesRead)
    {
        fDroppedFiles =
            pData ? TShellControlHelper::GetFileNamesFromDataObject(pData) : QStringList();
        fDroppedFilesRead = true;
    }
    return fDroppedFiles;
}

void TQuorShellTree::ClearDropItem()
{
    // fDropItem is cleared before the old item is repainted, so the repaint already sees no drop
    // target.
    if (TQuorShellTreeNode* old = fDropItem)
    {
        fDropItem = nullptr;
        old->emitDataChanged();
    }
    // Resetting the mode and keys makes the next dragMoveEvent treat its first event as a change.
    fDropCopyMode = cmNone;
    fDropKeyState = {};
}

void TQuorShellTree::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // A new drag forgets the cached list, and the scroll timer starts now, so the first scroll
    // waits a full interval.
    fDroppedFiles.clear();
    fDroppedFilesRead = false;
    fLastAutoScroll = QDateTime::currentMSecsSinceEpoch();
    // A drag carrying no file names is refused, as is every drag when dragging is off.
    if (!fOleDragDrop || DroppedFiles(pEvent->mimeData()).isEmpty())
    {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
}

TQuorCopyMode TQuorShellTree::DropTargetMode(TQuorShellTreeNode* pNode,
                                             const QStringList& pFiles) const
{
    // Only a folder that exists as a directory on disk can take files.
    if (!IsValidNode(pNode) || !pNode->IsFolder())
        return cmNone;
    const QString target = pNode->FullPath();
    if (target.isEmpty() || !DirectoryExists(target))
        return cmNone;
    // A folder never goes into itself or into a folder below it.
    for (const QString& file : pFiles)
    {
        // Example: source "/a/b/" becomes "/a/b"; the target "/a/b/c" starts with "/a/b/" and is
        // refused, while "/a/bc" does not and is allowed.
        const QString source = file.endsWith(u'/') ? file.chopped(1) : file;
        if (target == source || target.startsWith(source + u'/'))
            return cmNone;
    }
    // Every other target gets the tree's copy mode.
    return fCopyMode;
}

void TQuorShellTree::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // A read-only tree refuses every drop.
    if (fReadOnly)
    {
        pEvent->setDropAction(Qt::IgnoreAction);
        pEvent->ignore();
        return;
    }
    const QPoint pos = pEvent->position().toPoint();
    TQuorShellTreeNode* node = GetNodeAt(pos);
    // A dummy row counts as empty space.
    if (node && node->HasFlag(sitDummy))
        node = nullptr;
    const QStringList files = DroppedFiles(pEvent->mimeData());
    // Target and mode are recomputed only when the row or the keys change. The hover time is reset
    // only when the row changes, so pressing keys does not delay the auto-expand.
    if (node != fDropItem || pEvent->modifiers() != fDropKeyState)
    {
        TQuorShellTreeNode* old = fDropItem;
        fDropItem = node;
        fDropKeyState = pEvent->modifiers();
        fDropCopyMode = DropTargetMode(node, files);
        if (node && OnShellDragOver)
            OnShellDragOver(this, node, files, pEvent->modifiers(), pos, fDropCopyMode);
        if (old != node)
        {
            fDropItemHighlightedAt = QDateTime::currentMSecsSinceEpoch();
            if (old)
                old->emitDataChanged();
            if (node)
                node->emitDataChanged();
        }
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The view scrolls at most one step per interval, only inside the edge band. Example: with a
    // viewport height of 300, y = 290 is above 280 and scrolls down one step.
    if (now - fLastAutoScroll >= ScrollIntervalMs)
    {
        const int height = viewport()->height();
        QScrollBar* bar = verticalScrollBar();
        if (pos.y() < ScrollEdgeVertical && bar->value() > bar->minimum())
            bar->setValue(bar->value() - bar->singleStep());
        else if (pos.y() > height - ScrollEdgeVertical && bar->value() < bar->maximum())
            bar->setValue(bar->value() + bar->singleStep());
        fLastAutoScroll = now;
    }
    // A folder with children that is hovered longer than the delay expands, letting the drag reach
    // its subfolders.
    if (node && now - fDropItemHighlightedAt > AutoExpandDelayMs && node->HasChildren() &&
        !node->isExpanded())
        node->Expand(false);
    // Over empty space or a place that takes nothing the drag is refused, so the source never
    // removes its files for a drop that did not happen.
    const Qt::DropActions allowed = CopyModeDropActions(fDropCopyMode) & pEvent->possibleActions();
    const Qt::DropAction action =
        ChooseAction(allowed, pEvent->proposedAction(), pEvent->modifiers());
    if (!node || action == Qt::IgnoreAction)
    {
        pEvent->setDropAction(Qt::IgnoreAction);
        pEvent->ignore();
        return;
    }
    pEvent->setDropAction(action);
    pEvent->accept();
}

void TQuorShellTree::dragLeaveEvent(QDragLeaveEvent* pEvent)
{
    ClearDropItem();
    pEvent->accept();
}

void TQuorShellTree::dropEvent(QDropEvent* pEvent)
{
    // The target and mode come from the last move event; the action is chosen again with the keys
    // held at the drop.
    TQuorShellTreeNode* node = fDropItem;
    const QStringList files = DroppedFiles(pEvent->mimeData());
    const Qt::DropActions allowed = CopyModeDropActions(fDropCopyMode) & pEvent->possibleActions();
    const Qt::DropAction action =
        ChooseAction(allowed, pEvent->proposedAction(), pEvent->modifiers());
    if (!node || action == Qt::IgnoreAction || files.isEmpty())
    {
        ClearDropItem();
        pEvent->ignore();
        return;
    }
    bool execute = true;
    // The handler can cancel the drop by setting execute to false.
    if (OnBeforeShellDrop)
        OnBeforeShellDrop(this, node, files, execute, fDropKeyState);
    if (!execute)
    {
        ClearDropItem();
        pEvent->setDropAction(Qt::IgnoreAction);
        pEvent->ignore();
        return;
    }
    // The drop mark is cleared on every path, whether the drop succeeded or not.
    const bool done = DropOnNode(node, files, action);
    ClearDropItem();
    if (!done)
    {
        // A failed drop reports no action, so the source keeps its files.
        pEvent->setDropAction(Qt::IgnoreAction);
        pEvent->ignore();
        return;
    }
    pEvent->setDropAction(action);
    pEvent->accept();
}

bool TQuorShellTree::DropOnNode(TQuorShellTreeNode* pNode, const QStringList& pFiles,
                                Qt::DropAction pAction)
{
    const QString destination = pNode->FullPath();
    bool success = false;
    // Each file is linked through its own cursor. Every file is tried even after a failure,
    // because AddLinkTo is called before success is read; the result is true only if all links
    // succeed.
    if (pAction == Qt::LinkAction)
    {
        success = true;
        for (const QString& file : pFiles)
        {
            TNodewalk cursor(fNodewalk.get());
            cursor.SetFullPath(file);
            TShellContextMenu menu(cursor, this);
            success = menu.AddLinkTo(destination) && success;
        }
    }
    else
    {
        // Example: moving "/d/x" onto "/d" is skipped. If every file is skipped the drop fails and
        // nothing is reported.
        QStringList sources;
        for (const QString& file : pFiles)
            // Moving a file into the folder it is in already changes nothing.
            if (!(pAction == Qt::MoveAction && ParentOf(file) == destination))
                sources.append(file);
        if (sources.isEmpty())
            return false;
        TQuorFileOperation operation;
        operation.SetOperation(pAction == Qt::MoveAction ? otMove : otCopy);
        operation.SetSourceFiles(sources);
        operation.SetDestination(destination);
        // The copy or move is done with undo allowed.
        operation.SetOptions(TQuorShowOptions{soAllowUndo});
        success = operation.Execute();
    }
    // Pending messages are handled before the result is checked, so file system changes arrive
    // first.
    ProcessPendingMessages();
    if (!success)
        return false;
    TQuorShellOperations operation = sopDrop;
    // A link is reported as a move only when its first file no longer exists; otherwise it is
    // reported as a drop alone.
    if (pAction == Qt::CopyAction)
        operation |= sopCopy;
    else if (pAction == Qt::MoveAction || !PathExists(pFiles.first()))
        operation |= sopMove;
    ReportOperation(operation, pFiles, destination);
    // The target is refreshed only if it is still in this tree and has children.
    if (pNode->treeWidget() == this && pNode->HasChildren())
        RefreshNode(pNode, true, true);
    return true;
}
