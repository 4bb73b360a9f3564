#pragma once

#include "core/utils/IQuorProgressControl.h"

#include <QGroupBox>

#include <functional>

class QGridLayout;
class QLabel;
class TQuorProgressBar;

enum TValueAlign : quint8
{
    vaLeft,
    vaRight
};

// A group box with a progress bar, the counts of items left and done, and the time left and
// elapsed. Labels are redrawn at most once per RefreshRate milliseconds, except for the step that
// reaches the maximum, so that a fast loop does not spend its time drawing.
class TProgressPanel : public QGroupBox, public IQuorProgressControl
{
    Q_OBJECT

public:
    using TTickSource = std::function<quint64()>;

    explicit TProgressPanel(QWidget* pOwner = nullptr);

    int GetMax() const override { return fMax; }
    QString GetCaption() const override { return title(); }
    void SetMax(int pMax) override;
    void SetCaption(const QString& pCaption) override { setTitle(pCaption); }
    void StepIt() override;
    void StepIt(int pDelta, const QString& pNewTextLine1, const QString& pNewTextLine2) override;
    void StepBy(int pValue) override;
    // Shows the panel and starts it.
    void Show() override;
    void Close() override;
    void Cancel() override { fCancelled = true; }
    bool IsCancelled() const override { return fCancelled; }

    void Start();
    void Reset();

    int Max() const { return fMax; }
    int Min() const { return fMin; }
    void SetMin(int pValue);
    int Step() const { return fStep; }
    void SetStep(int pValue) { fStep = pValue; }
    int Position() const { return fPosition; }
    // A value above Max is ignored.
    void SetPosition(int pValue);
    QString CaptionLeft() const;
    void SetCaptionLeft(const QString& pValue);
    QString CaptionDone() const;
    void SetCaptionDone(const QString& pValue);
    QString CaptionTimeLeft() const;
    void SetCaptionTimeLeft(const QString& pValue);
    QString CaptionTimeNeeded() const;
    void SetCaptionTimeNeeded(const QString& pValue);
    int RefreshRate() const { return fRefreshRate; }
    void SetRefreshRate(int pValue) { fRefreshRate = pValue; }
    TValueAlign ValueAlign() const { return fValueAlign; }
    void SetValueAlign(TValueAlign pValue);
    bool Wait() const { return fWait; }
    // A marquee while the amount of work is not known; the next step ends it.
    void SetWait(bool pValue);
    bool AlwaysWait() const { return fAlwaysWait; }
    void SetAlwaysWait(bool pValue) { fAlwaysWait = pValue; }
    bool ShowHoursIfRequired() const { return fShowHoursIfRequired; }
    void SetShowHoursIfRequired(bool pValue) { fShowHoursIfRequired = pValue; }
    bool ShowInTaskbar() const { return fShowInTaskbar; }
    void SetShowInTaskbar(bool pValue);
    bool Started() const { return fStarted; }

    // The texts as shown: items left, items done, time left, time elapsed.
    QString LeftText() const;
    QString DoneText() const;
    QString TimeLeftText() const;
    QString TimeElapsedText() const;
    TQuorProgressBar* Bar() const { return fBar; }

    // Milliseconds of a monotonic clock; tests set their own.
    void SetTickSource(TTickSource pTickSource);
    // A duration in seconds as "nn:ss", or "hh:nn:ss" above one hour when hours are to be shown.
    static QString FormatDuration(qint64 pSeconds, bool pShowHoursIfRequired);

private:
    void Redraw();
    void Realign();
    quint64 Now() const { return fTickSource(); }

    TTickSource fTickSource;
    int fMax = 0;
    int fMin = 0;
    int fStep = 1;
    int fPosition = 0;
    int fRefreshRate = 400;
    TValueAlign fValueAlign = vaLeft;
    bool fWait = false;
    bool fAlwaysWait = false;
    bool fShowHoursIfRequired = true;
    bool fShowInTaskbar = true;
    bool fCancelled = false;
    bool fStarted = false;
    quint64 fStartTick = 0;
    quint64 fLastRefresh = 0;
    QGridLayout* fGrid = nullptr;
    QLabel* fCaptionLeft = nullptr;
    QLabel* fCaptionDone = nullptr;
    QLabel* fCaptionTimeLeft = nullptr;
    QLabel* fCaptionTimeNeeded = nullptr;
    QLabel* fValueLeft = nullptr;
    QLabel* fValueDone = nullptr;
    QLabel* fValueTimeLeft = nullptr;
    QLabel* fValueTimeNeeded = nullptr;
    TQuorProgressBar* fBar = nullptr;
};
