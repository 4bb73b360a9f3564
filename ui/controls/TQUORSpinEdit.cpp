/*
 * Keeps the number in fValue, clamped to the bounds, and writes the text from it through
 * WriteText. fIsUpdateing marks the code's own updates, and TextEdited does nothing while it is
 * set. Typing parses the text into fValue. The buttons and the Up and Down keys step fValue and
 * rewrite the text. The check box is created on first use and greys the text while it is
 * unchecked.
 */
#include "ui/controls/TQUORSpinEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace
{
constexpr int cMaximum = std::numeric_limits<int>::max();

QString BoundsMessage(int pMinValue, int pMaxValue)
{
    return QStringLiteral("QUORSpinEdit MinValue (%1) is higher than MaxValue (%2)")
        .arg(pMinValue)
        .arg(pMaxValue);
}
} // namespace

TQUORSpinEdit::TQUORSpinEdit(QWidget* pParent) : QLineEdit(pParent)
{
    fUpButton = new QToolButton(this);
    fUpButton->setArrowType(Qt::UpArrow);
    fUpButton->setFocusPolicy(Qt::NoFocus);
    fUpButton->setAutoRepeat(true);
    fDownButton = new QToolButton(this);
    fDownButton->setArrowType(Qt::DownArrow);
    fDownButton->setFocusPolicy(Qt::NoFocus);
    fDownButton->setAutoRepeat(true);
    connect(fUpButton, &QToolButton::clicked, this, &TQUORSpinEdit::ClickUp);
    connect(fDownButton, &QToolButton::clicked, this, &TQUORSpinEdit::ClickDown);
    connect(this, &QLineEdit::textEdited, this, &TQUORSpinEdit::TextEdited);
    fValue = FMinValue;
    WriteText();
    UpdateLayout();
}

int TQUORSpinEdit::Clamp(qint64 pValue) const
{
    // Clamping in 64 bits lets a sum past the int range narrow correctly: 2147483647 plus 1
    // becomes FMaxValue instead of wrapping.
    return static_cast<int>(std::clamp<qint64>(pValue, FMinValue, FMaxValue));
}

void TQUORSpinEdit::SetValue(int pValue)
{
    const int clamped = Clamp(pValue);
    fValue = clamped;
    // A corrected value must not overwrite what the user is typing.
    if (clamped == pValue || !hasFocus())
        WriteText();
}

void TQUORSpinEdit::SetMinValue(int pValue)
{
    if (pValue != 0 && FMaxValue != 0 && pValue > FMaxValue)
        throw EQUORSpinEditException(BoundsMessage(pValue, FMaxValue));
    FMinValue = pValue;
    if (fValue < FMinValue)
        SetValue(FMinValue);
}

void TQUORSpinEdit::SetMaxValue(int pValue)
{
    const int value = pValue == 0 ? cMaximum : pValue;
    if (value < FMinValue)
        throw EQUORSpinEditException(BoundsMessage(FMinValue, value));
    FMaxValue = value;
    if (fValue > FMaxValue)
        SetValue(FMaxValue);
}

void TQUORSpinEdit::SetIncrement(int pValue)
{
    // Keeps FIncrement above 0, since WriteText divides by it.
    if (pValue <= 0)
        return;
    FIncrement = pValue;
    WriteText();
}

void TQUORSpinEdit::SetShowIncrementDividedValue(bool pValue)
{
    fShowIncrementDividedValue = pValue;
    WriteText();
}

void TQUORSpinEdit::SetShowCheckBox(bool pValue)
{
    FShowCheckBox = pValue;
    // The check box is created only when first shown, and hiding it keeps it.
    if (pValue)
        EnsureCheckBox();
    if (FCheckBox)
        FCheckBox->setVisible(pValue);
    UpdateLayout();
    UpdateColors();
}

void TQUORSpinEdit::SetChecked(bool pValue)
{
    FChecked = pValue;
    if (FCheckBox)
        FCheckBox->setChecked(pValue);
    UpdateColors();
}

void TQUORSpinEdit::EnsureCheckBox()
{
    if (FCheckBox)
        return;
    FCheckBox = new QCheckBox(this);
    FCheckBox->setFocusPolicy(Qt::NoFocus);
    FCheckBox->setChecked(FChecked);
    // clicked comes only from the user, not from setChecked, so SetChecked emits no Changed and
    // calls no OnCheckBoxClick.
    connect(FCheckBox, &QCheckBox::clicked, this, [this](bool pChecked) {
        FChecked = pChecked;
        UpdateColors();
        DoCheckBoxClick();
        emit Changed();
    });
}

void TQUORSpinEdit::DoCheckBoxClick()
{
    if (OnCheckBoxClick)
        OnCheckBoxClick(this);
}

bool TQUORSpinEdit::IsValidChar(QChar pChar) const
{
    if (pChar.isDigit())
        return true;
    const char16_t code = pChar.unicode();
    // Other control codes pass, but a carriage return is refused, so Enter beeps and never reaches
    // QLineEdit.
    if (code < 32 && code != u'\r')
        return true;
    // A '.' is accepted, but toLongLong then fails and the text counts as 0. A '-' is accepted
    // only when negative values are allowed.
    return pChar == u'.' || (pChar == u'-' && FMinValue < 0);
}

qint64 TQUORSpinEdit::NumberInText() const
{
    bool ok = false;
    const qint64 number = text().toLongLong(&ok);
    return ok ? number : 0;
}

void TQUORSpinEdit::TextEdited(const QString& pText)
{
    if (fIsUpdateing)
        return;
    if (pText.isEmpty())
        fValue = Clamp(0);
    else if (pText != QStringLiteral("-"))
    {
        qint64 number = NumberInText();
        if (fShowIncrementDividedValue)
            number *= FIncrement;
        SetValue(static_cast<int>(std::min<qint64>(number, cMaximum)));
    }
    emit Changed();
}

void TQUORSpinEdit::ClickUp()
{
    // Stepping puts the value in use, so an unchecked box is checked first.
    if (FShowCheckBox && !FChecked)
        SetChecked(true);
    fIsUpdateing = true;
    // Uncorrected text below the minimum goes to the minimum instead of stepping. With MinValue 10
    // and "3" typed, fValue is already 10, and up gives 10, not 11.
    if (NumberInText() < FMinValue)
        fValue = FMinValue;
    else if (static_cast<qint64>(fValue) < FMaxValue)
        fValue = Clamp(static_cast<qint64>(fValue) + FIncrement);
    fIsUpdateing = false;
    WriteText();
    emit Changed();
}

void TQUORSpinEdit::ClickDown()
{
    if (FShowCheckBox && !FChecked)
        SetChecked(true);
    fIsUpdateing = true;
    if (NumberInText() > FMaxValue)
        fValue = FMaxValue;
    else if (fValue > FMinValue)
        fValue = Clamp(static_cast<qint64>(fValue) - FIncrement);
    fIsUpdateing = false;
    WriteText();
    emit Changed();
}

void TQUORSpinEdit::WriteText()
{
    // The flag is restored rather than cleared, so a caller that set it keeps it set.
    const bool updating = fIsUpdateing;
    fIsUpdateing = true;
    // Integer division truncates toward zero: 37 with Increment 10 shows "3", and -37 shows "-3".
    setText(QString::number(fShowIncrementDividedValue ? fValue / FIncrement : fValue));
    fIsUpdateing = updating;
}

void TQUORSpinEdit::keyPressEvent(QKeyEvent* pEvent)
{
    // Shift steps ten increments at once, so 50 with Increment 5.
    const int step = (pEvent->modifiers() & Qt::ShiftModifier) ? 10 * FIncrement : FIncrement;
    if (pEvent->key() == Qt::Key_Up)
    {
        fValue = NumberInText() < FMinValue ? FMinValue : Clamp(qint64(fValue) + step);
        WriteText();
        emit Changed();
        return;
    }
    if (pEvent->key() == Qt::Key_Down)
    {
        fValue = NumberInText() > FMaxValue ? FMaxValue : Clamp(qint64(fValue) - step);
        WriteText();
        emit Changed();
        return;
    }
    const QString typed = pEvent->text();
    if (!typed.isEmpty() && !(pEvent->modifiers() & Qt::ControlModifier) &&
        !IsValidChar(typed.at(0)))
    {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(pEvent);
}

void TQUORSpinEdit::focusOutEvent(QFocusEvent* pEvent)
{
    // Leaving the edit rewrites the text from fValue, which corrects out-of-range typing. A lone
    // '-' is left when negative values are allowed.
    if (text() != QStringLiteral("-") || FMinValue >= 0)
        WriteText();
    QLineEdit::focusOutEvent(pEvent);
}

void TQUORSpinEdit::resizeEvent(QResizeEvent* pEvent)
{
    QLineEdit::resizeEvent(pEvent);
    UpdateLayout();
}

void TQUORSpinEdit::changeEvent(QEvent* pEvent)
{
    QLineEdit::changeEvent(pEvent);
    if (pEvent->type() == QEvent::EnabledChange)
    {
        fUpButton->setEnabled(isEnabled());
        fDownButton->setEnabled(isEnabled());
        if (FCheckBox)
            FCheckBox->setEnabled(isEnabled());
    }
}

void TQUORSpinEdit::UpdateLayout()
{
    // A height of 22 gives buttons 18 wide and 10 high, stacked from y 1 at the right edge.
    const int buttonHeight = std::max(1, height() / 2 - 1);
    const int buttonWidth = std::max(12, static_cast<int>(height() * 0.8 + 0.5));
    const int left = width() - buttonWidth - 1;
    fUpButton->setGeometry(left, 1, buttonWidth, buttonHeight);
    fDownButton->setGeometry(left, 1 + buttonHeight, buttonWidth, buttonHeight);
    int textLeft = 0;
    if (FCheckBox && FShowCheckBox)
    {
        const int boxWidth = FCheckBox->sizeHint().width();
        FCheckBox->setGeometry(2, (height() - FCheckBox->sizeHint().height()) / 2, boxWidth,
                               FCheckBox->sizeHint().height());
        textLeft = boxWidth + 2;
    }
    setTextMargins(textLeft, 0, buttonWidth + 2, 0);
}

void TQUORSpinEdit::UpdateColors()
{
    QPalette colors = palette();
    const QPalette application = QApplication::palette(this);
    // While unchecked, the text takes the disabled colour, showing that the value is not in use.
    colors.setColor(QPalette::Text, FShowCheckBox && !FChecked
                                        ? application.color(QPalette::Disabled, QPalette::Text)
                                        : application.color(QPalette::Active, QPalette::Text));
    setPalette(colors);
}
