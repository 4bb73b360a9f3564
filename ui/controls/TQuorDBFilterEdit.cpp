#include "ui/controls/TQuorDBFilterEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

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
    if (code >= 1 && code <= 27)
        return true;
    if (code > 255)
        return false;
    return fValidChars.test(code);
}

void TQuorDBFilterEdit::Paste()
{
    const QString before = text();
    paste();
    QString cleaned = text();
    if (cleaned.isEmpty())
        return;
    if (!IsValidChar(u' '))
        cleaned = cleaned.trimmed();
    if (FRemoveSpaces)
        cleaned.remove(u' ');
    for (qsizetype i = 0; i < cleaned.size();)
    {
        const QChar character = cleaned.at(i);
        if (IsValidChar(character))
        {
            ++i;
            continue;
        }
        if (!FRemoveInvalidChars)
        {
            setText(before);
            return;
        }
        cleaned.remove(character);
    }
    setText(cleaned);
}

void TQuorDBFilterEdit::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Paste))
    {
        Paste();
        return;
    }
    const QString typed = pEvent->text();
    if (typed.size() == 1 && !(pEvent->modifiers() & Qt::ControlModifier) &&
        typed.at(0).unicode() >= 32 && !IsValidChar(typed.at(0)))
    {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(pEvent);
}

void TQuorDBFilterEdit::paintEvent(QPaintEvent* pEvent)
{
    QLineEdit::paintEvent(pEvent);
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
    painter.drawText(area.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, fWaterMark);
}
