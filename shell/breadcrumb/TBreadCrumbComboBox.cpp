/*
 * Provides the breadcrumb editor as an editable combo box whose list holds the paths stored as
 * typed under the current user's registry key. Show fills that list once, takes the host's glyph
 * and drawing area, and focuses the text with all of it selected. Escape, Return, Enter, choosing
 * an entry or focus leaving the box each post EndEdit to the host, and RememberTypedPath rewrites
 * the stored list.
 */
#include "shell/breadcrumb/TBreadCrumbComboBox.h"

#include "core/registry/TRegistry.h"
#include "shell/breadcrumb/TCustomBreadCrumbControl.h"
#include "shell/controls/TTypedPath.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellControlHelper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TBreadCrumbComboBox::TBreadCrumbComboBox(QWidget* pParent) : QComboBox(pParent)
{
    setEditable(true);
    // NoInsert keeps entered text out of the list, and the box stays hidden until Show.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(13);
    setVisible(false);
    // The filter lets the box see keys and focus changes of its edit before the edit handles them.
    lineEdit()->installEventFilter(this);
    TShellControlHelper::EnableAutoComplete(lineEdit(), true, true);
    AddTypedPathKeys(lineEdit(), false, this);
    connect(this, &QComboBox::activated, this, [this](int) { PostRelease(true); });
}

void TBreadCrumbComboBox::SetHost(TCustomBreadCrumbControl* pControl)
{
    fHost = pControl;
}

namespace
{
QString TypedPathsKey()
{
    return QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\TypedPaths");
}
} // namespace

QStringList TBreadCrumbComboBox::TypedPaths()
{
    QStringList paths;
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    // A missing key gives an empty list, and empty values are left out.
    if (!registry.OpenKeyReadOnly(TypedPathsKey()))
        return paths;
    for (const QString& name : registry.GetValueNames())
    {
        const QString value = registry.ReadString(name);
        if (!value.isEmpty())
            paths << value;
    }
    return paths;
}

void TBreadCrumbComboBox::RememberTypedPath(const QString& pPath)
{
    constexpr int cMaxTypedPaths = 25;
    if (pPath.trimmed().isEmpty())
        return;
    QStringList paths = TypedPaths();
    // For example, a stored list of b, a, c and the path a give a, b, c; the 26th entry and any
    // after it are cut.
    paths.removeAll(pPath);
    paths.prepend(pPath);
    while (paths.size() > cMaxTypedPaths)
        paths.removeLast();
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(TypedPathsKey(), true))
        return;
    // Every value is deleted and the list is written again as url1, url2 and so on, so the names
    // follow the new order.
    for (const QString& name : registry.GetValueNames())
        registry.DeleteValue(name);
    for (int i = 0; i < paths.size(); ++i)
        registry.WriteString(QStringLiteral("url%1").arg(i + 1), paths.at(i));
}

void TBreadCrumbComboBox::FillTypedPaths()
{
    // The list is filled once per box; later Show calls keep it.
    if (count() > 0)
        return;
    const QIcon folder = TQuorSystemImageList::GetInstance(si_small)->Icon(
        TQuorSystemImageList::GetFolderIconNumber(false));
    // Adding items can change the edit text, so the text is saved and put back.
    const QString text = currentText();
    for (const QString& path : TypedPaths())
        addItem(folder, path);
    setEditText(text);
}

void TBreadCrumbComboBox::Show()
{
    FillTypedPaths();
    if (fHost)
    {
        const int index = fHost->GlyphIndex();
        if (index >= 0 && fHost->Images())
            setItemIcon(-1, fHost->Images()->Icon(index));
        setGeometry(fHost->DrawingArea());
    }
    setVisible(true);
    raise();
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
}

QString TBreadCrumbComboBox::GetText()
{
    return currentText();
}

void TBreadCrumbComboBox::SetText(const QString& pText)
{
    setEditText(pText);
}

void TBreadCrumbComboBox::Hide()
{
    setVisible(false);
}

void TBreadCrumbComboBox::PostRelease(bool pApply)
{
    // Queued so the edit ends only after the current event is done. The host may be gone by the
    // time the call runs, and the QPointer copy then makes it do nothing.
    QPointer<TCustomBreadCrumbControl> host = fHost;
    QMetaObject::invokeMethod(
        this,
        [host, pApply]() {
            if (host)
                host->EndEdit(pApply);
        },
        Qt::QueuedConnection);
}

bool TBreadCrumbComboBox::EndingKey(int pKey)
{
    if (pKey == Qt::Key_Escape)
    {
        PostRelease(false);
        return true;
    }
    if (pKey == Qt::Key_Return || pKey == Qt::Key_Enter)
    {
        PostRelease(true);
        return true;
    }
    return false;
}

void TBreadCrumbComboBox::keyPressEvent(QKeyEvent* pEvent)
{
    // The box has the focus and hands the keys on to its edit past the edit's filter; a key it
    // left unused would go on to the window, where Return presses the dialog's default button.
    if (EndingKey(pEvent->key()))
    {
        pEvent->accept();
        return;
    }
    QComboBox::keyPressEvent(pEvent);
}

bool TBreadCrumbComboBox::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == lineEdit())
    {
        // Returning true swallows the ending key so the edit does not act on it. A focus loss
        // counts only while the popup list is closed.
        if (pEvent->type() == QEvent::KeyPress &&
            EndingKey(static_cast<QKeyEvent*>(pEvent)->key()))
            return true;
        else if (pEvent->type() == QEvent::FocusOut && isVisible() && !view()->isVisible())
        {
            // Focus moving into our own list is no leaving.
            QWidget* focus = QApplication::focusWidget();
            // Applies when the focus goes nowhere or outside this box and its children.
            if (!focus || (focus != this && !isAncestorOf(focus)))
                PostRelease(true);
        }
    }
    return QComboBox::eventFilter(pWatched, pEvent);
}
