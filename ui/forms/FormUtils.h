#pragma once

#include <QString>
#include <Qt>

class QLineEdit;
class QObject;
class QWidget;

// A length given in pixels at 96 dpi, for the screen's logical resolution. The component is not
// consulted; it names what the value is for.
int ScaleForDpi(const QObject* pComponent, int pValue);
// Focuses the control only when it can take the focus and its window is the active one, so that
// a background window never steals the focus.
void FocusIfFormActive(QWidget* pControl);
// "Alt;", "Shift;", "Ctrl;" in this order for the modifiers held; empty for none.
QString ShiftStateToText(Qt::KeyboardModifiers pShift);
// Letters typed into the edit appear in upper case, the cursor staying where it was.
void SetUpperCaseInput(QLineEdit* pEdit);
