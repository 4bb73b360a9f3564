#include "ui/controls/TQuorDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace
{
// The characters a German user types between day, month and year.
bool IsSeparator(const QString& pText)
{
    return pText.size() == 1 && QStringLiteral(".,/- ").contains(pText.front());
}
} // namespace

TQuorDateEdit::TQuorDateEdit(QWidget* pParent) : QDateEdit(pParent)
{
    // The clicks land on the line edit inside the picker.
    lineEdit()->installEventFilter(this);
}

TQuorDateEdit::TQuorDateEdit(QDate pDate, QWidget* pParent) : TQuorDateEdit(pParent)
{
    setDate(pDate);
}

bool TQuorDateEdit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const bool handled = QDateEdit::eventFilter(pWatched, pEvent);
    if (pWatched == lineEdit() && pEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
    {
        fMovedOnByDigit = false;
        // A drag that selected text keeps its selection.
        if (!lineEdit()->hasSelectedText())
            setSelectedSection(currentSection());
    }
    return handled;
}

void TQuorDateEdit::keyPressEvent(QKeyEvent* pEvent)
{
    const QString text = pEvent->text();
    if (fMovedOnByDigit && IsSeparator(text))
    {
        // "17." : the day was complete with "7" and the month is already selected.
        fMovedOnByDigit = false;
        pEvent->accept();
        return;
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(pEvent);
    fMovedOnByDigit = text.size() == 1 && text.front().isDigit() && currentSection() != before;
}

void TQuorDateEdit::focusOutEvent(QFocusEvent* pEvent)
{
    fMovedOnByDigit = false;
    QDateEdit::focusOutEvent(pEvent);
}
