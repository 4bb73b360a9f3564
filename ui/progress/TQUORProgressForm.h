#pragma once

#include <QDialog>

class QPushButton;
class TProgressPanel;

// The window of a progress dialog: the panel and an optional Cancel button. It has no close box;
// Escape presses Cancel while the button is enabled.
class TQUORProgressForm : public QDialog
{
    Q_OBJECT

public:
    TQUORProgressForm(TProgressPanel* pPanel, const QString& pCaptionCancel, QWidget* pParent);

    // Null without a Cancel caption.
    QPushButton* CancelButton() const { return fCancelButton; }
    TProgressPanel* Panel() const { return fPanel; }

    void reject() override;

private:
    TProgressPanel* fPanel;
    QPushButton* fCancelButton = nullptr;
};
