#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QString>
#include <QtTest/QTest>

// Renames pFrom in the folder pFolder to pTo in the open Qt file dialog pDialog, as a user does:
// the item is chosen in the dialog's list, its name editor opened and the new name typed with
// Return. The dialog's model knows every folder from the root down, and an index can point
// elsewhere once the list is sorted again: only an editor that holds pFrom of pFolder is typed
// into, so nothing else can be renamed. False when that item or its editor was not found.
inline bool RenameInFileDialog(QWidget* pDialog, const QString& pFolder, const QString& pFrom,
                               const QString& pTo)
{
    QAbstractItemView* view = nullptr;
    for (const char* name : {"listView", "treeView"})
        if (auto* found = pDialog->findChild<QAbstractItemView*>(QString::fromLatin1(name));
            found && found->isVisible())
            view = found;
    auto* proxy = view ? qobject_cast<QSortFilterProxyModel*>(view->model()) : nullptr;
    auto* files = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
    if (!files)
        return false;
    const QString path = pFolder + u'/' + pFrom;
    const auto isTheFile = [&](const QModelIndex& pIndex) {
        return pIndex.isValid() && files->filePath(proxy->mapToSource(pIndex)) == path;
    };
    QPersistentModelIndex item;
    for (int wait = 0; wait < 500 && !item.isValid(); ++wait)
    {
        QTest::qWait(10);
        for (int row = 0; row < proxy->rowCount(view->rootIndex()); ++row)
            if (const QModelIndex index = proxy->index(row, 0, view->rootIndex());
                isTheFile(index))
                item = index;
    }
    if (!item.isValid())
        return false;
    view->setFocus();
    view->setCurrentIndex(item);
    view->edit(item);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor || editor->parentWidget() != view->viewport() || editor->text() != pFrom ||
        !isTheFile(item) || !isTheFile(view->currentIndex()))
        return false;
    editor->selectAll();
    QTest::keyClicks(editor, pTo);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}
