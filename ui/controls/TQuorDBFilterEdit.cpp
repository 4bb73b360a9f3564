/*
 * Filters what reaches a line edit through a 256-bit set of allowed one-byte codes. Typed keys,
 * input-method commits and pastes each pass IsValidChar. A refused character goes through
 * MapRange, which keeps it only when the transliteration spells it in allowed characters. Typing
 * maps just the inserted characters, in the context of the text they land in; pasting maps the
 * whole text and rolls back when something is lost. The watermark is drawn on top of the normal
 * painting.
 */
#include "ui/controls/TQuorDBFilterEdit.h"

#include "ui/controls/TQUOREdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

TQuorDBFilterEdit::TQuorDBFilterEdit(QWidget* pParent) : QLineEdit(pParent)
{
    SetValidChars(QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzÄÖÜäöüß"
                                 "0123456789.,&-/+*$%"));
}

QString TQuorDBFilterEdit::ValidChars() const
{
    QString result;
    for (int code = 0; code < 256; ++code)
        if (fValidChars.test(static_cast<std::size_t>(code)))
            result += QChar(code);
    return result;
}

void TQuorDBFilterEdit::SetValidChars(const QString& pValue)
{
    fValidChars.reset();
    for (const QChar character : pValue)
        fValidChars.set(character.unicode() & 0xFF);
}

void TQuorDBFilterEdit::SetWaterMark(const QString& pValue)
{
    fWaterMark = pValue;
    fCustomPaint = !pValue.isEmpty();
    update();
}

bool TQuorDBFilterEdit::IsValidChar(QChar pChar) const
{
    const char16_t code = pChar.unicode();
    // Codes 1 to 27 always pass, whatever the set holds, so these control characters are never
    // refused.
    if (code >= 1 && code <= 27)
        return true;
    if (code > 255)
        return false;
    return fValidChars.test(code);
}

namespace
{
// The characters pFrom to pTo of pWhole as an edit that takes pIsValid writes them: a character
// it refuses becomes its transliteration when the edit takes all of that, else it is left out
// and pComplete is cleared.
QString MapRange(const QString& pWhole, qsizetype pFrom, qsizetype pTo,
                 const std::function<bool(QChar)>& pIsValid,
                 const TQuorDBFilterEdit::TTransliteration& pTransliteration, bool& pComplete)
{
    QString result;
    result.reserve(pTo - pFrom);
    for (qsizetype i = pFrom; i < pTo; ++i)
    {
        const QChar character = pWhole.at(i);
        if (pIsValid(character))
        {
            result += character;
            continue;
        }
        // The whole text and the index go to the transliteration so that it can choose the case
        // from the neighbouring letters.
        const QString spelling = pTransliteration ? pTransliteration(pWhole, i) : QString();
        // A spelling counts only if every one of its characters is allowed; a partly valid
        // spelling drops the character entirely.
        if (!spelling.isEmpty() && std::all_of(spelling.begin(), spelling.end(), pIsValid))
            result += spelling;
        else
            pComplete = false;
    }
    return result;
}
} // namespace

QString TQuorDBFilterEdit::Mapped(const QString& pText, bool* pComplete) const
{
    bool complete = true;
    const QString result =
        MapRange(pText, 0, pText.size(), [this](QChar pChar) { return IsValidChar(pChar); },
                 fTransliteration, complete);
    if (pComplete)
        *pComplete = complete;
    return result;
}

QString TQuorDBFilterEdit::MappedAtCaret(const QString& pTyped) const
{
    // The spelling of a letter follows the word it is typed into, so it is mapped in place.
    QString whole = text();
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype length = hasSelectedText() ? selectedText().size() : 0;
    // Example: text "Ab" with the caret at 2 and "Ş" typed gives "AbŞ". Only the range 2 to 3 is
    // mapped, to "S" when the transliteration spells it so.
    whole.replace(start, length, pTyped);
    bool complete = true;
    return MapRange(whole, start, start + pTyped.size(),
                    [this](QChar pChar) { return IsValidChar(pChar); }, fTransliteration,
                    complete);
}

void TQuorDBFilterEdit::Paste()
{
    const QString before = text();
    // The clipboard goes in through QLineEdit first; the cleaning then works on the whole
    // resulting text, not just the pasted part.
    paste();
    QString cleaned = text();
    if (cleaned.isEmpty())
        return;
    // Leading and trailing blanks are trimmed only when the blank itself is not allowed.
    if (!IsValidChar(u' '))
        cleaned = cleaned.trimmed();
    if (FRemoveSpaces)
        cleaned.remove(u' ');
    bool complete = true;
    const QString mapped = Mapped(cleaned, &complete);
    // A paste that lost characters is reverted to the text before it, unless dropping them is
    // allowed.
    if (!complete && !FRemoveInvalidChars)
    {
        setText(before);
        return;
    }
    setText(mapped);
}

void TQuorDBFilterEdit::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Paste))
    {
        Paste();
        return;
    }
    const QString typed = pEvent->text();
    // Only a single printable character without Ctrl that the edit refuses is intercepted;
    // navigation, shortcuts and allowed characters reach QLineEdit unchanged.
    if (typed.size() == 1 && !(pEvent->modifiers() & Qt::ControlModifier) &&
        typed.at(0).unicode() >= 32 && !IsValidChar(typed.at(0)))
    {
        const QString mapped = MappedAtCaret(typed);
        // Nothing left after mapping means the key is refused audibly instead of silently
        // inserting nothing.
        if (mapped.isEmpty())
            QApplication::beep();
        else
            insert(mapped);
        return;
    }
    QLineEdit::keyPressEvent(pEvent);
}

void TQuorDBFilterEdit::inputMethodEvent(QInputMethodEvent* pEvent)
{
    // Letters composed with dead keys ("¨" then "e") arrive here, not as key presses.
    const QString commit = pEvent->commitString();
    // An all-valid commit, which includes an empty one while pre-editing, passes through
    // untouched.
    if (std::all_of(commit.begin(), commit.end(),
                    [this](QChar pChar) { return IsValidChar(pChar); }))
    {
        QLineEdit::inputMethodEvent(pEvent);
        return;
    }
    const QString mapped = MappedAtCaret(commit);
    if (mapped.isEmpty())
        QApplication::beep();
    // The event is rebuilt with the mapped commit, keeping the original pre-edit text, attributes
    // and replacement range.
    QInputMethodEvent event(pEvent->preeditString(), pEvent->attributes());
    event.setCommitString(mapped, pEvent->replacementStart(), pEvent->replacementLength());
    QLineEdit::inputMethodEvent(&event);
}

void TQuorDBFilterEdit::contextMenuEvent(QContextMenuEvent* pEvent)
{
    TQUOREdit::PopupMenuWithPaste(*this, pEvent->globalPos(), [this] { Paste(); });
}

void TQuorDBFilterEdit::paintEvent(QPaintEvent* pEvent)
{
    QLineEdit::paintEvent(pEvent);
    // The watermark shows only when one is set, the text is empty and the edit lacks focus.
    if (!fCustomPaint || !text().isEmpty() || hasFocus())
        return;
    QPainter painter(this);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(this->font().pointSizeF());
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // Drawn in italic, in the disabled text colour, at the edit's point size, 2 pixels in from the
    // left of the contents area.
    painter.drawText(area.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, fWaterMark);
}
