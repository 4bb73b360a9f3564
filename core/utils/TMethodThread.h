#pragma once

#include "core/utils/TThread.h"

#include <QObject>

#include <functional>

template <typename T> using TProcedureEventGen = std::function<void(T aParam)>;
// The procedure form with an object argument that most callers use.
using TProcedureEvent = TProcedureEventGen<QObject*>;

// A self-freeing thread that runs one procedure, optionally with one argument, and ends. It starts
// when constructed; nobody joins it, and its pointer is valid only while it runs. An exception
// that escapes the procedure ends the thread and is written to the message log.
template <typename T = QObject*> class TMethodThread : public TThread
{
public:
    TMethodThread(TProc pMethod, T pMethodObjectParam)
        : TThread(true), fUnitMethod(std::move(pMethod)), fMethodObjectParam(pMethodObjectParam)
    {
        Launch();
    }

    TMethodThread(TProcedureEventGen<T> pMethod, T pMethodObjectParam)
        : TThread(true), fProcedureGen(std::move(pMethod)), fMethodObjectParam(pMethodObjectParam)
    {
        Launch();
    }

    static void Start(TProcedureEventGen<T> pMethod, T pMethodObjectParam)
    {
        new TMethodThread<T>(std::move(pMethod), pMethodObjectParam);
    }

protected:
    void Execute() override
    {
        if (fUnitMethod)
            fUnitMethod();
        if (fProcedureGen)
            fProcedureGen(fMethodObjectParam);
    }

private:
    void Launch()
    {
        SetFreeOnTerminate(true);
        TThread::Start();
    }

    TProc fUnitMethod;
    TProcedureEventGen<T> fProcedureGen;
    // Not owned.
    T fMethodObjectParam;
};
