#pragma once

#include "system/enum/TQuorSelectionList.h"
#include "system/shell/IItemIdList.h"

#include <QColor>
#include <QTreeWidgetItem>

class TNodewalk;
class TQuorShellTree;
class TQuorShellChangeNotifier;

enum TQuorShellItemFlag : quint16
{
    sitIsFolder = 1u << 0,
    sitCompressed = 1u << 1,
    sitEncrypted = 1u << 2,
    sitIsSlow = 1u << 3,
    sitIsRoot = 1u << 4,
    sitSticky = 1u << 5,
    sitExpandIfHasChildren = 1u << 6,
    sitCustomCaption = 1u << 7,
    sitDummy = 1u << 8
};
using TQuorShellItemFlags = quint16;

// Bits of TextStyle.
enum TQuorFontStyle : quint8
{
    fsBold = 1u << 0,
    fsItalic = 1u << 1,
    fsUnderline = 1u << 2,
    fsStrikeOut = 1u << 3
};

// One folder of the shell tree: the item-id lists of its object, its flags, its colour and its
// check state. The children of a folder exist only once it was expanded; until then the node shows
// the expand mark when the folder has subfolders.
class TQuorShellTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    TQuorShellTreeNode();
    ~TQuorShellTreeNode() override;

    TQuorShellTree* TreeView() const;
    TQuorShellTreeNode* Parent() const;
    TQuorShellTreeNode* Child(int pIndex) const;
    TQuorShellTreeNode* getFirstChild() const { return Child(0); }
    TQuorShellTreeNode* GetLastChild() const { return Child(childCount() - 1); }
    TQuorShellTreeNode* getNextSibling() const;
    TQuorShellTreeNode* getPrevSibling() const;
    // Depth below the roots: 0 for a root.
    int Level() const;
    int Index() const;
    TQuorShellChangeNotifier* ShellChangeNotifier() const;

    IItemIdListPtr RelativeItemIdList() const { return fRelativeItemIdList; }
    IItemIdListPtr AbsoluteItemIdList() const { return fAbsoluteItemIdList; }
    void SetItemIdLists(const IItemIdListPtr& pRelative, const IItemIdListPtr& pAbsolute);
    TQuorShellFolder SpecialFolder() const;
    bool IsFolder() const;
    bool IsCompressed() const { return Flags() & sitCompressed; }
    bool IsEncrypted() const { return Flags() & sitEncrypted; }
    // The path of the absolute list; empty without list and for virtual folders.
    QString FullPath() const;
    QString Text() const { return text(0); }
    void SetText(const QString& pText) { setText(0, pText); }

    TQuorShellItemFlags Flags() const { return fFlags; }
    void SetFlags(TQuorShellItemFlags pFlags) { fFlags = pFlags; }
    bool HasFlag(TQuorShellItemFlag pFlag) const { return fFlags & pFlag; }
    void Include(TQuorShellItemFlag pFlag) { fFlags |= pFlag; }
    void Exclude(TQuorShellItemFlag pFlag) { fFlags &= ~TQuorShellItemFlags(pFlag); }
    int Tag() const { return fTag; }
    void SetTag(int pValue) { fTag = pValue; }

    // Whether the expand mark shows; the children themselves may not be read yet.
    bool HasChildren() const;
    void SetHasChildren(bool pValue);
    bool Expanded() const { return isExpanded(); }
    // Expands with the hourglass; with pRecurse every folder below as well.
    void Expand(bool pRecurse);
    void Collapse() { setExpanded(false); }
    void DeleteChildren();
    // The tree's RefreshNode with full details.
    void Refresh(bool pRecursive);

    QColor TextColor() const { return fTextColor; }
    void SetTextColor(const QColor& pValue);
    quint8 TextStyle() const { return fTextStyle; }
    void SetTextStyle(quint8 pValue);
    // Shown dimmed: cut to the clipboard, hidden or ghosted.
    bool Cut() const { return fCut; }
    void SetCut(bool pValue);
    int ImageIndex() const { return fImageIndex; }
    int SelectedIndex() const { return fSelectedIndex; }
    int OverlayIndex() const { return fOverlayIndex; }
    void SetImageIndex(int pValue);
    void SetSelectedIndex(int pValue);
    void SetOverlayIndex(int pValue) { fOverlayIndex = pValue; }

    // The state index as check state; -1 (not known yet) is read from the selection list now.
    TQuorSelectionState CheckState();
    void SetCheckState(TQuorSelectionState pValue);
    int StateIndex() const { return fStateIndex; }
    void SetStateIndex(int pValue) { fStateIndex = pValue; }
    bool Checked() { return CheckState() == ssChecked; }
    // The user's check: selects or deselects the folder in the link's selection list and carries
    // the state up and down the tree.
    void SetChecked(bool pValue);

    // Same parent and a cursor: the shell's order; else the order of the absolute lists.
    int Compare(const TQuorShellTreeNode* pOther, TNodewalk* pCursor) const;
    int Compare(const IItemIdListPtr& pAbsoluteItemIdList) const;
    // The object was renamed or moved: takes the new list, or goes when the new path no longer
    // passes the tree's filter. Returns false when the node was deleted.
    bool SetNewItemIdList(const IItemIdListPtr& pAbsoluteItemIdList);

    QVariant data(int pColumn, int pRole) const override;
    // The tree's order of siblings, used when a folder's children are sorted.
    bool operator<(const QTreeWidgetItem& pOther) const override;

private:
    friend class TQuorShellTree;

    IItemIdListPtr fRelativeItemIdList;
    IItemIdListPtr fAbsoluteItemIdList;
    QColor fTextColor;
    quint8 fTextStyle = 0;
    int fTag = 0;
    TQuorShellItemFlags fFlags = 0;
    int fStateIndex = -1;
    int fImageIndex = -1;
    int fSelectedIndex = -1;
    int fOverlayIndex = -1;
    bool fCut = false;
    // The folder has a change watch of its own (it was opened).
    bool fWatched = false;
};
