#pragma once

#include <QDateEdit>

// The date picker of the program's windows: a date is typed as the user reads it. One click puts
// the part under the mouse (day, month or year) in place for typing, as a double click does, so
// "17022027" or "17.02.2027" typed after a click on the day gives 17.02.2027; a separator typed
// right after a part was filled by its digits does not skip the next part.
class TQuorDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TQuorDateEdit(QWidget* pParent = nullptr);
    TQuorDateEdit(QDate pDate, QWidget* pParent = nullptr);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    // The last digit filled a part and moved on to the next one.
    bool fMovedOnByDigit = false;
};
