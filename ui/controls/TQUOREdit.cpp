/*
 * Filters text through IsValidChar and the replacement map wherever text comes in: SetText,
 * typing, the paste key, and the context menu's paste, which PopupMenuWithPaste routes to Paste.
 * Focus gained by mouse sets a flag, and the next mouse release uses it to select everything.
 */
#include "ui/controls/TQUOREdit.h"

#include "core/log/TMessageManager.h"
#include "ui/graphics/Clipboard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

TQUOREdit::TQUOREdit(QWidget* pParent) : QLineEdit(pParent) {}

void TQUOREdit::SetText(const QString& pText)
{
    setText(TransformString(pText));
}

void TQUOREdit::SetEnabled(bool pEnabled)
{
    setEnabled(pEnabled);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, QApplication::palette(this).color(pEnabled ? QPalette::Base
                                                                               : QPalette::Button));
    setPalette(colors);
}

bool TQUOREdit::IsValidChar(QChar pChar) const
{
    // Control codes up to 26 always pass, so a narrow ValidChars does not drop a tab or a newline
    // from text that is set or pasted.
    return FValidChars.isEmpty() || pChar.unicode() <= 26 || FValidChars.contains(pChar);
}

QString TQUOREdit::TransformString(const QString& pStringToTransform) const
{
    QString result;
    result.reserve(pStringToTransform.size());
    for (const QChar character : pStringToTransform)
    {
        if (!IsValidChar(character))
            continue;
        // Validity is checked before replacement, so a replaced character must itself be valid.
        // With ValidChars "0123456789." and ',' mapped to '.', "1,5" becomes "15".
        const auto replacement = FCharacterReplacementMap.constFind(character);
        result +=
            replacement != FCharacterReplacementMap.constEnd() ? *replacement : QString(character);
    }
    return result;
}

void TQUOREdit::Paste()
{
    try
    {
        QString text;
        ClipboardGetText(QApplication::clipboard(), text);
        insert(TransformString(text));
    }
    catch (const std::exception& pException)
    {
        // Any std::exception thrown while reading or inserting is logged and goes no further.
        TMessageManager::Write(QStringLiteral("QUOREdit.Paste"), pException);
    }
}

void TQUOREdit::SelectAllWithoutExtension()
{
    // Works on whichever line edit has the focus, not on this one.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit)
        return;
    // "report.tar.gz" selects "report.tar". No dot (-1), or a leading dot as in ".profile",
    // selects all.
    const qsizetype dot = edit->text().lastIndexOf(u'.');
    if (dot <= 0)
        edit->selectAll();
    else
        edit->setSelection(0, static_cast<int>(dot));
}

void TQUOREdit::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Paste))
    {
        Paste();
        return;
    }
    const QString typed = pEvent->text();
    // Only a single printable character typed without Ctrl is checked. Keys with no text, control
    // codes and shortcuts go on to QLineEdit.
    if (typed.size() == 1 && !(pEvent->modifiers() & Qt::ControlModifier) &&
        typed.at(0).unicode() >= 32)
    {
        const QChar character = typed.at(0);
        if (!IsValidChar(character))
        {
            QApplication::beep();
            return;
        }
        const auto replacement = FCharacterReplacementMap.constFind(character);
        if (replacement != FCharacterReplacementMap.constEnd())
        {
            insert(*replacement);
            return;
        }
    }
    QLineEdit::keyPressEvent(pEvent);
}

void TQUOREdit::PopupMenuWithPaste(QLineEdit& pEdit, const QPoint& pPosition,
                                   const std::function<void()>& pPaste)
{
    QMenu* menu = pEdit.createStandardContextMenu();
    for (QAction* action : menu->actions())
        if (action->objectName() == QStringLiteral("edit-paste"))
        {
            // Drops QLineEdit's own paste handler, so the clipboard is read only through pPaste.
            action->disconnect();
            QObject::connect(action, &QAction::triggered, &pEdit, pPaste);
        }
    // popup does not block, so the menu frees itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(pPosition);
}

void TQUOREdit::contextMenuEvent(QContextMenuEvent* pEvent)
{
    PopupMenuWithPaste(*this, pEvent->globalPos(), [this] { Paste(); });
}

void TQUOREdit::focusInEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusInEvent(pEvent);
    // Only focus by mouse sets the flag. Focus by Tab keeps QLineEdit's own selection.
    fSelectAllOnClick = FEnterSelectAll && pEvent->reason() == Qt::MouseFocusReason;
}

void TQUOREdit::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QLineEdit::mouseReleaseEvent(pEvent);
    if (fSelectAllOnClick)
    {
        // The flag is cleared first, so only the first release after entering selects all. This
        // happens on release because the press has just placed the cursor.
        fSelectAllOnClick = false;
        selectAll();
    }
}
