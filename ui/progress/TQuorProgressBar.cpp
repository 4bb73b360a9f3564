#include "ui/progress/TQuorProgressBar.h"

#include "core/log/TApplicationHelper.h"

TQuorProgressBar::TQuorProgressBar(QWidget* pOwner) : QProgressBar(pOwner)
{
    setRange(0, fMax);
    setValue(0);
    setTextVisible(false);
}

void TQuorProgressBar::SetMax(int pMax)
{
    fMax = pMax;
    if (!fMarquee)
        setRange(minimum(), fMax);
}

void TQuorProgressBar::SetPosition(int pValue)
{
    fPosition = pValue;
    if (!fMarquee)
        setValue(qBound(minimum(), pValue, maximum()));
}

void TQuorProgressBar::StepIt()
{
    StepBy(fStep);
}

void TQuorProgressBar::StepIt(int pDelta, const QString&, const QString&)
{
    StepBy(pDelta);
}

void TQuorProgressBar::StepBy(int pDelta)
{
    SetMarquee(false);
    SetPosition(fPosition + pDelta);
    TApplicationHelper::ProcessPendingMessages();
}

void TQuorProgressBar::Show()
{
    SetPosition(0);
    fCancelled = false;
    setVisible(true);
}

void TQuorProgressBar::Close()
{
    SetPosition(0);
    setVisible(false);
}

void TQuorProgressBar::SetMarquee(bool pValue)
{
    if (fMarquee == pValue)
        return;
    fMarquee = pValue;
    // A range of 0..0 is the platform's busy indicator.
    if (fMarquee)
        setRange(0, 0);
    else
    {
        setRange(0, fMax);
        setValue(qBound(0, fPosition, fMax));
    }
}

void TQuorProgressBar::RemoveBorder()
{
    // The platform's bars have no sunken edge of their own; a frame comes only from the style,
    // which the bar keeps.
}
