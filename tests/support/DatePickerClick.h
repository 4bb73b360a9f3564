#pragma once

#include <QDateEdit>
#include <QLineEdit>
#include <QtTest/QTest>

// One click of the left mouse button on the character at pIndex of a date picker's text, as a
// user clicks on the day, month or year.
inline void ClickDatePart(QDateEdit& pPicker, int pIndex)
{
    auto* text = pPicker.findChild<QLineEdit*>();
    Q_ASSERT(text);
    text->setCursorPosition(pIndex);
    const int cursor = text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    const int width = text->fontMetrics().horizontalAdvance(text->text().at(pIndex));
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier,
                      QPoint(cursor + width / 2, text->height() / 2));
}
