/*
 * Turns typed or pasted text into a path and completes it against the file system. TypedPath
 * normalises the text. CompleteTypedPath lists the folder before the last slash and extends the
 * name after it. TTypedPathKeys is attached by AddTypedPathKeys and owned by the edit. It filters
 * key presses on the edit, on an optional key target and on the completer's popup, sending Tab to
 * completion and Return or Enter from the popup on to the edit.
 */
#include "shell/controls/TTypedPath.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>

QString TypedPath(const QString& pText)
{
    QString text = pText.trimmed();
    // Quotes are removed only when both ends carry the same kind, so text quoted as "/tmp/a"
    // becomes /tmp/a, while a quote at one end only stays.
    if (text.size() >= 2 && ((text.startsWith(u'"') && text.endsWith(u'"')) ||
                             (text.startsWith(u'\'') && text.endsWith(u'\''))))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
    {
        const QUrl url(text);
        // A file: address that is not local keeps its text unchanged.
        if (url.isLocalFile())
            text = url.toLocalFile();
    }
    if (text == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) keeps the slash, so ~/docs becomes the home path followed by /docs; ~user is not
    // expanded.
    if (text.startsWith(QLatin1String("~/")))
        return QDir::homePath() + text.mid(1);
    return text;
}

bool CompleteTypedPath(QLineEdit* pEdit, bool pFoldersOnly)
{
    if (!pEdit)
        return false;
    const QString typed = TypedPath(pEdit->text());
    const qsizetype slash = typed.lastIndexOf(u'/');
    // Text without a slash has no folder to list, so nothing is completed.
    if (slash < 0)
        return false;
    const QString folder = typed.left(slash + 1);
    const QString start = typed.mid(slash + 1);
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot;
    if (!pFoldersOnly)
        filters |= QDir::Files;
    // Hidden names are only listed once the typed part starts with a dot.
    if (start.startsWith(u'.'))
        filters |= QDir::Hidden;
    // An empty name part, as in "/usr/", completes nothing, since every entry would match.
    if (start.isEmpty())
        return false;
    QFileInfoList entries;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(filters, QDir::Name))
        if (entry.fileName().startsWith(start))
            entries.append(entry);
    if (entries.isEmpty())
        return false;
    // The first match is shrunk to the prefix it shares with each match; for "/usr/li" matching
    // lib, lib64 and libexec, common ends as "lib". The comparison is case-sensitive.
    QString common = entries.constFirst().fileName();
    for (const QFileInfo& entry : entries)
    {
        const QString name = entry.fileName();
        qsizetype same = 0;
        while (same < common.size() && same < name.size() && common.at(same) == name.at(same))
            ++same;
        common.truncate(same);
    }
    QString completed = folder + common;
    // The slash is added only for a single folder match, so the next Tab goes on inside it.
    if (entries.size() == 1 && entries.constFirst().isDir())
        completed += u'/';
    // False when nothing was added, for instance when "lib" was typed and is already the shared
    // prefix.
    if (completed.size() <= typed.size())
        return false;
    pEdit->setText(completed);
    return true;
}

namespace
{
// Watches the edit and its completion list for the keys above.
class TTypedPathKeys : public QObject
{
public:
    TTypedPathKeys(QLineEdit* pEdit, bool pFoldersOnly, QWidget* pKeyTarget)
        : QObject(pEdit), fEdit(pEdit), fFoldersOnly(pFoldersOnly)
    {
        pEdit->installEventFilter(this);
        if (pKeyTarget)
            pKeyTarget->installEventFilter(this);
        WatchPopup();
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // Only key presses matter; once the edit is destroyed the QPointer is null and every event
        // passes.
        if (pEvent->type() != QEvent::KeyPress || !fEdit)
            return false;
        // A completer set later brings its own list.
        WatchPopup();
        auto* key = static_cast<QKeyEvent*>(pEvent);
        // The keypad modifier is ignored, so keypad Enter counts as an unmodified key.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        QAbstractItemView* popup = fEdit->completer() ? fEdit->completer()->popup() : nullptr;
        const bool fromPopup = popup && pWatched == popup;
        if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
        {
            if (fromPopup && popup->currentIndex().isValid())
                return false; // the list takes the highlighted entry
            if (!CompleteTypedPath(fEdit, fFoldersOnly))
            {
                if (!fromPopup)
                    return false; // nothing to complete: Tab moves on
                // With the list open and nothing to complete, Tab only closes the list instead of
                // moving the focus.
                popup->hide();
                return true;
            }
            if (popup)
                popup->hide();
            return true;
        }
        if (fromPopup && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            modifiers == Qt::NoModifier)
        {
            // The highlighted entry stands in the edit already; the edit applies it as if the
            // list had not been open.
            popup->hide();
            // The rebuilt event reaches this filter again through the edit, but pWatched is then
            // the edit, so it passes to the edit's own handling.
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(fEdit, &again);
            return true;
        }
        return false;
    }

private:
    // fPopup is compared so the filter is installed once per list; a replaced list keeps its
    // filter.
    void WatchPopup()
    {
        QCompleter* completer = fEdit->completer();
        if (!completer || completer->popup() == fPopup)
            return;
        fPopup = completer->popup();
        fPopup->installEventFilter(this);
    }

    QPointer<QLineEdit> fEdit;
    QPointer<QAbstractItemView> fPopup;
    bool fFoldersOnly;
};
} // namespace

// The watcher is a child of the edit and ends with it; a null edit gets none.
void AddTypedPathKeys(QLineEdit* pEdit, bool pFoldersOnly, QWidget* pKeyTarget)
{
    if (pEdit)
        new TTypedPathKeys(pEdit, pFoldersOnly, pKeyTarget);
}
