#include "ui/forms/FormUtils.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

int ScaleForDpi(const QObject* pComponent, int pValue)
{
    Q_UNUSED(pComponent);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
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
