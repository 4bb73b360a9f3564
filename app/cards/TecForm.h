#pragma once

#include "ui/forms/TQUORForm.h"

#include <QString>

class QPushButton;
class QTimer;

// Waits for the swipe of a bank card through a stripe reader that types like a keyboard. Only
// digits and line ends reach the stripe parser; 750 ms after the last character the dialog ends
// with OK, with the card's bank code and account number when the characters were card data and
// with empty ones otherwise.
class TecForm : public TQUORForm
{
    Q_OBJECT

public:
    explicit TecForm(QWidget* pOwner = nullptr);

    QString BLZ() const { return fBLZ; }
    QString KtoNr() const { return fKtoNr; }
    QPushButton& CancelButton() { return *btn_ecabb; }
    QTimer& CloseTimerForTest() { return *CloseTimer; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    // The form sees every key before its controls; true when the key was taken.
    bool PreviewKey(QEvent* pEvent);
    void CloseTimerTimer();

    QPushButton* btn_ecabb = nullptr;
    QTimer* CloseTimer = nullptr;
    QString fBLZ;
    QString fKtoNr;
};
