#pragma once

#include "core/utils/IQuorProgressControl.h"

#include <QProgressBar>

// A progress bar that long operations drive directly; it can run as a marquee while the amount of
// work is unknown. Each step lets the application handle pending events, so the window stays
// responsive and a Cancel button can be pressed.
class TQuorProgressBar : public QProgressBar, public IQuorProgressControl
{
    Q_OBJECT
    Q_PROPERTY(bool Marquee READ Marquee WRITE SetMarquee)

public:
    explicit TQuorProgressBar(QWidget* pOwner = nullptr);

    int GetMax() const override { return fMax; }
    QString GetCaption() const override { return fCaption; }
    void SetMax(int pMax) override;
    void SetCaption(const QString& pCaption) override { fCaption = pCaption; }
    void StepIt() override;
    void StepIt(int pDelta, const QString& pNewTextLine1, const QString& pNewTextLine2) override;
    void StepBy(int pDelta) override;
    // Position 0, not cancelled, visible.
    void Show() override;
    // Position 0, hidden.
    void Close() override;
    void Cancel() override { fCancelled = true; }
    bool IsCancelled() const override { return fCancelled; }

    int Step() const { return fStep; }
    void SetStep(int pValue) { fStep = pValue; }
    int Position() const { return fPosition; }
    void SetPosition(int pValue);
    bool Marquee() const { return fMarquee; }
    void SetMarquee(bool pValue);
    // The desktop shows no progress on task-bar buttons here; the setting is kept for callers.
    bool ShowInTaskbar() const { return fShowInTaskbar; }
    void SetShowInTaskbar(bool pValue) { fShowInTaskbar = pValue; }
    // Kept for callers: the bars here have no sunken edge to remove.
    void RemoveBorder();

private:
    int fMax = 100;
    int fPosition = 0;
    int fStep = 1;
    bool fMarquee = false;
    bool fCancelled = false;
    bool fShowInTaskbar = true;
    QString fCaption;
};
