#pragma once

#include "shell/tree/TQuorShellTree.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/support/WaitUntil.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// A tree rooted at the test's own work folder, which holds a few folders to browse.
class ShellTreeTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        for (const char* folder : {"Archiv/2025", "Archiv/2026/Januar", "Export", "Import"})
            ASSERT_TRUE(QDir(Work()).mkpath(QString::fromUtf8(folder)));
    }

    // A tree over the work folder, filled and showing its root's folders.
    std::unique_ptr<TQuorShellTree> RootedTree()
    {
        auto tree = std::make_unique<TQuorShellTree>();
        tree->SetRootedAtFileSystemFolder(Work());
        tree->FillRoots();
        return tree;
    }

    static QStringList ChildTexts(const TQuorShellTreeNode* pNode)
    {
        QStringList texts;
        for (int i = 0; pNode && i < pNode->childCount(); ++i)
            texts.append(pNode->Child(i)->Text());
        return texts;
    }
    static TQuorShellTreeNode* ChildNamed(const TQuorShellTreeNode* pNode, const QString& pName)
    {
        for (int i = 0; pNode && i < pNode->childCount(); ++i)
            if (pNode->Child(i)->Text() == pName)
                return pNode->Child(i);
        return nullptr;
    }
    TQuorShellTreeNode* Node(TQuorShellTree& pTree, const QString& pRelative)
    {
        return pTree.FindNode(TQuorItemIdList::Parse(Work() + "/" + pRelative), fmLocate);
    }
    // Waits for the file-system watch to report and the tree to act on it.
    static bool WaitFor(const std::function<bool()>& pCondition)
    {
        return RunEventsUntil(pCondition);
    }
    static void KeyClick(QWidget* pWidget, int pKey, Qt::KeyboardModifiers pModifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, pKey, pModifiers);
        QApplication::sendEvent(pWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, pKey, pModifiers);
        QApplication::sendEvent(pWidget, &release);
    }
};
