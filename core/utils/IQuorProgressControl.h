#pragma once

#include <QString>

// A progress display that long operations drive without knowing whether a bar, a panel or a dialog
// shows it; they also poll it to learn whether the user cancelled.
class IQuorProgressControl
{
public:
    virtual ~IQuorProgressControl() = default;
    virtual int GetMax() const = 0;
    virtual QString GetCaption() const = 0;
    virtual void SetMax(int pMax) = 0;
    virtual void SetCaption(const QString& pCaption) = 0;
    virtual void StepIt() = 0;
    virtual void StepIt(int pDelta, const QString& pNewTextLine1, const QString& pNewTextLine2) = 0;
    virtual void StepBy(int pDelta) = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual void Cancel() = 0;
    virtual bool IsCancelled() const = 0;
};
