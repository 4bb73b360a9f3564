#pragma once

#include "platform/bac/TBACTanChallenge.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class TFlickerWidget;

// The TAN question of the banking layer. It shows what the bank's procedure needs: its text,
// the flickering code for a chipTAN generator, the picture for a photoTAN or QR app, or for a
// confirmation in the bank's app only a wait with "Ich habe bestätigt". The TAN is shown as
// typed, since it serves once, and goes nowhere but to the caller.
class TTanDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TTanDialog(const TBACTanChallenge& pChallenge, QWidget* pParent = nullptr);

    // False when the user cancels. For a confirmation in the app true means confirmed, and
    // pTAN stays empty.
    static bool Ask(const TBACTanChallenge& pChallenge, QString& pTAN, QWidget* pParent = nullptr);

    QString TAN() const;

    // Parts of the window by kind; a part the kind does not show is null.
    QLabel& ChallengeLabel() { return *fChallengeLabel; }
    QPushButton& OkButton() { return *fOkButton; }
    QLineEdit* TanEdit() { return fTanEdit; }
    TFlickerWidget* Flicker() { return fFlicker; }
    QSlider* SpeedSlider() { return fSpeedSlider; }
    QSlider* WidthSlider() { return fWidthSlider; }
    QLabel* ImageLabel() { return fImageLabel; }
    // Says why the bank's flicker code or picture cannot be shown; null when it can.
    QLabel* ProblemLabel() { return fProblemLabel; }

private:
    void AddFlickerCode(const TBACTanChallenge& pChallenge, QVBoxLayout& pLayout);
    void AddImage(const TBACTanChallenge& pChallenge, QVBoxLayout& pLayout);
    void AddDecoupledWait(QVBoxLayout& pLayout);
    void AddProblem(const QString& pText, QVBoxLayout& pLayout);
    void UpdateOkButton();

    QLabel* fChallengeLabel = nullptr;
    QPushButton* fOkButton = nullptr;
    QLineEdit* fTanEdit = nullptr;
    TFlickerWidget* fFlicker = nullptr;
    QSlider* fSpeedSlider = nullptr;
    QSlider* fWidthSlider = nullptr;
    QLabel* fImageLabel = nullptr;
    QLabel* fProblemLabel = nullptr;
};
