/*
 * Shows item counts, the elapsed time, an estimate of the time left and a bar inside a group box.
 * StepBy drives it: it starts the clock on the first step, raises the maximum when the position
 * would pass it, and then sets the position. Redraws of the position are throttled by fRefreshRate
 * except at the maximum. Redraw recomputes all four values from fMin, fMax, fPosition and the tick
 * source, and lets pending events run while the window shows, so the labels update inside a busy
 * loop.
 */
#include "ui/progress/TProgressPanel.h"

#include "core/log/TApplicationHelper.h"
#include "core/rtl/NumberText.h"
#include "core/utils/TSystem.h"
#include "ui/forms/FormUtils.h"
#include "ui/progress/TQuorProgressBar.h"

#include <QGridLayout>
#include <QLabel>

namespace
{
QString WithColon(const QString& pCaption)
{
    return pCaption + u':';
}

QString Count(qint64 pValue)
{
    return FormatFloat(QStringLiteral("#,##0"), double(pValue));
}
} // namespace

TProgressPanel::TProgressPanel(QWidget* pOwner)
    : QGroupBox(pOwner), fTickSource([] { return TSystem::TickCount(); })
{
    setTitle(QStringLiteral("Progress"));
    fCaptionLeft = new QLabel(WithColon(QStringLiteral("Items left")), this);
    fCaptionDone = new QLabel(WithColon(QStringLiteral("Items done")), this);
    fCaptionTimeLeft = new QLabel(WithColon(QStringLiteral("Time left")), this);
    fCaptionTimeNeeded = new QLabel(WithColon(QStringLiteral("Time elapsed")), this);
    fValueLeft = new QLabel(QStringLiteral("0"), this);
    fValueDone = new QLabel(QStringLiteral("0"), this);
    fValueTimeLeft = new QLabel(QStringLiteral("00:00"), this);
    fValueTimeNeeded = new QLabel(QStringLiteral("00:00"), this);
    fBar = new TQuorProgressBar(this);
    // The maximum stays 0 until SetMax or StepBy raises it.
    fBar->SetMax(0);

    // Two halves of equal width, as the time captions start at the middle of the panel; each half
    // has its caption column and its value column.
    fGrid = new QGridLayout(this);
    fGrid->setContentsMargins(ScaleForDpi(this, 8), ScaleForDpi(this, 4), ScaleForDpi(this, 7),
                              ScaleForDpi(this, 8));
    fGrid->setHorizontalSpacing(ScaleForDpi(this, 4));
    fGrid->setVerticalSpacing(0);
    fGrid->addWidget(fCaptionLeft, 0, 0);
    fGrid->addWidget(fValueLeft, 0, 1);
    fGrid->addWidget(fCaptionDone, 1, 0);
    fGrid->addWidget(fValueDone, 1, 1);
    fGrid->addWidget(fCaptionTimeLeft, 0, 3);
    fGrid->addWidget(fValueTimeLeft, 0, 4);
    fGrid->addWidget(fCaptionTimeNeeded, 1, 3);
    fGrid->addWidget(fValueTimeNeeded, 1, 4);
    // Column 2 is an empty spacer between the halves, and columns 1 and 4 take the spare width.
    fGrid->setColumnMinimumWidth(2, ScaleForDpi(this, 8));
    fGrid->setColumnStretch(1, 1);
    fGrid->setColumnStretch(4, 1);
    // Row 2 is a gap above the bar, which spans all five columns.
    fGrid->setRowMinimumHeight(2, ScaleForDpi(this, 4));
    fGrid->addWidget(fBar, 3, 0, 1, 5);
    setMinimumWidth(ScaleForDpi(this, 281));
    Realign();
}

void TProgressPanel::SetTickSource(TTickSource pTickSource)
{
    fTickSource = std::move(pTickSource);
}

void TProgressPanel::Realign()
{
    const Qt::Alignment alignment =
        (fValueAlign == vaLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    for (QLabel* value : {fValueLeft, fValueDone, fValueTimeLeft, fValueTimeNeeded})
        value->setAlignment(alignment);
}

void TProgressPanel::SetValueAlign(TValueAlign pValue)
{
    fValueAlign = pValue;
    Realign();
}

QString TProgressPanel::CaptionLeft() const
{
    return fCaptionLeft->text();
}

void TProgressPanel::SetCaptionLeft(const QString& pValue)
{
    fCaptionLeft->setText(pValue);
    Realign();
}

QString TProgressPanel::CaptionDone() const
{
    return fCaptionDone->text();
}

void TProgressPanel::SetCaptionDone(const QString& pValue)
{
    fCaptionDone->setText(pValue);
    Realign();
}

QString TProgressPanel::CaptionTimeLeft() const
{
    return fCaptionTimeLeft->text();
}

void TProgressPanel::SetCaptionTimeLeft(const QString& pValue)
{
    fCaptionTimeLeft->setText(pValue);
    Realign();
}

QString TProgressPanel::CaptionTimeNeeded() const
{
    return fCaptionTimeNeeded->text();
}

void TProgressPanel::SetCaptionTimeNeeded(const QString& pValue)
{
    fCaptionTimeNeeded->setText(pValue);
    Realign();
}

QString TProgressPanel::LeftText() const
{
    return fValueLeft->text();
}

QString TProgressPanel::DoneText() const
{
    return fValueDone->text();
}

QString TProgressPanel::TimeLeftText() const
{
    return fValueTimeLeft->text();
}

QString TProgressPanel::TimeElapsedText() const
{
    return fValueTimeNeeded->text();
}

void TProgressPanel::SetMax(int pMax)
{
    fMax = pMax;
    fBar->SetMax(pMax);
    // The items-left label is refreshed at once; the other values wait for the next Redraw.
    fValueLeft->setText(Count(qint64(fMax) - fPosition));
}

void TProgressPanel::SetMin(int pValue)
{
    fMin = pValue;
    fBar->setMinimum(pValue);
}

void TProgressPanel::SetPosition(int pValue)
{
    // A position past the maximum is dropped; StepBy raises the maximum first so its steps are
    // kept.
    if (pValue > fMax)
        return;
    fPosition = pValue;
    // Once started, updates closer together than fRefreshRate ms only store the position. Reaching
    // the maximum always redraws, so the final state shows.
    if (fStarted && Now() - fLastRefresh < quint64(qMax(0, fRefreshRate)) && fPosition != fMax)
        return;
    Redraw();
}

void TProgressPanel::Redraw()
{
    const quint64 now = Now();
    fLastRefresh = now;
    fValueLeft->setText(Count(qint64(fMax) - fPosition));
    fValueDone->setText(Count(qint64(fPosition) - fMin));
    fBar->SetPosition(fPosition);

    // Elapsed time counts from Start; before Start, both times show 00:00.
    const qint64 elapsedMs = fStarted ? qint64(now - fStartTick) : 0;
    qint64 leftSeconds = 0;
    // Scales the elapsed time by the share done: 10 s for 25 of 0..100 gives 40 s in total, so 30
    // s left. The start position gets no estimate, since it would divide by zero.
    if (fStarted && fPosition != 0 && fPosition != fMin)
    {
        const double total =
            double(elapsedMs) * double(qint64(fMax) - fMin) / double(qint64(fPosition) - fMin);
        leftSeconds = qRound64((total - double(elapsedMs)) / 1000.0);
    }
    fValueTimeLeft->setText(FormatDuration(leftSeconds, fShowHoursIfRequired));
    fValueTimeNeeded->setText(FormatDuration(elapsedMs / 1000, fShowHoursIfRequired));
    Realign();
    // Lets repaints and the Cancel click through while the window shows; a hidden panel processes
    // no events.
    if (isVisible() && parentWidget() && parentWidget()->isVisible())
        TApplicationHelper::ProcessPendingMessages();
}

// Negative values show as 00:00. 3725 s shows as 02:05, or as 01:02:05 with the flag; hours appear
// only above 3600 s and wrap at 24.
QString TProgressPanel::FormatDuration(qint64 pSeconds, bool pShowHoursIfRequired)
{
    const qint64 seconds = qMax<qint64>(0, pSeconds);
    const auto two = [](qint64 pValue) {
        return QStringLiteral("%1").arg(pValue, 2, 10, QChar(u'0'));
    };
    // "nn" is the minute of the hour, as in a time of day.
    const QString minutesAndSeconds = two(seconds / 60 % 60) + u':' + two(seconds % 60);
    if (pShowHoursIfRequired && seconds > 3600)
        return two(seconds / 3600 % 24) + u':' + minutesAndSeconds;
    return minutesAndSeconds;
}

void TProgressPanel::Start()
{
    fStarted = true;
    fStartTick = Now();
    fPosition = 0;
    Redraw();
    // Redraw has already set it to now. Pinning it to the start tick makes the next throttle
    // interval count from Start.
    fLastRefresh = fStartTick;
}

void TProgressPanel::Show()
{
    show();
    Start();
}

void TProgressPanel::Close()
{
    // The taskbar state has nothing to clear here; the panel stays as it is until it is reset.
}

// Clears the counts and labels but leaves fStarted and the start tick, so the next StepBy goes on
// with the same clock.
void TProgressPanel::Reset()
{
    fMax = 0;
    fPosition = 0;
    fBar->SetMax(0);
    fBar->SetPosition(0);
    fValueLeft->setText(QStringLiteral("0"));
    fValueDone->setText(QStringLiteral("0"));
    fValueTimeLeft->setText(QStringLiteral("00:00"));
    fValueTimeNeeded->setText(QStringLiteral("00:00"));
}

void TProgressPanel::StepIt()
{
    // Steps by the panel's own fStep, whereas TProgressDialog::StepIt steps by 1.
    StepBy(fStep);
}

void TProgressPanel::StepIt(int pDelta, const QString&, const QString&)
{
    StepBy(pDelta);
}

void TProgressPanel::StepBy(int pValue)
{
    // Any step ends the marquee unless fAlwaysWait keeps it running.
    if (!fAlwaysWait)
        SetWait(false);
    if (!fStarted)
        Start();
    // The maximum is raised before SetPosition so the step is not dropped: at 10 of 10, a step of
    // 3 makes the maximum 13.
    const int position = fPosition + pValue;
    if (position > fMax)
        SetMax(position);
    SetPosition(position);
}

void TProgressPanel::SetWait(bool pValue)
{
    if (fWait == pValue)
        return;
    fWait = pValue;
    fBar->SetMarquee(pValue);
    // Events are processed so the marquee shows before the caller goes on working.
    if (pValue)
        TApplicationHelper::ProcessPendingMessages();
}

void TProgressPanel::SetShowInTaskbar(bool pValue)
{
    fShowInTaskbar = pValue;
    fBar->SetShowInTaskbar(pValue);
}
