/*
 * Small helpers for forms: scaling lengths given at 96 dpi to the primary screen, focusing a
 * control only inside the active window, writing held modifiers as text, and turning typed letters
 * into upper case in a line edit. Each function works alone and keeps no state.
 */
#include "ui/forms/FormUtils.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <cmath>

int ScaleForDpi(const QObject* pComponent, int pValue)
{
    Q_UNUSED(pComponent);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the factor stays 1, so the value comes back unchanged.
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // At 144 dpi a value of 10 gives lround(10 * 144 / 96) = 15; lround rounds halves away from
    // zero.
    return static_cast<int>(std::lround(pValue * dpi / 96.0));
}

void FocusIfFormActive(QWidget* pControl)
{
    if (!pControl || !pControl->isEnabled() || !pControl->isVisible() ||
        pControl->focusPolicy() == Qt::NoFocus)
        return;
    if (pControl->window() == QApplication::activeWindow())
        pControl->setFocus();
}

QString ShiftStateToText(Qt::KeyboardModifiers pShift)
{
    QString result;
    if (pShift & Qt::AltModifier)
        result += QStringLiteral("Alt;");
    if (pShift & Qt::ShiftModifier)
        result += QStringLiteral("Shift;");
    if (pShift & Qt::ControlModifier)
        result += QStringLiteral("Ctrl;");
    return result;
}

void SetUpperCaseInput(QLineEdit* pEdit)
{
    // pEdit as context object ends the connection with the edit; textEdited fires only for user
    // edits, so the setText below does not call this lambda again.
    QObject::connect(pEdit, &QLineEdit::textEdited, pEdit, [pEdit](const QString& pText) {
        const QString upper = pText.toUpper();
        if (upper == pText)
            return;
        // setText puts the cursor at the end, so its position is kept and restored.
        const int cursor = pEdit->cursorPosition();
        pEdit->setText(upper);
        pEdit->setCursorPosition(cursor);
    });
}
