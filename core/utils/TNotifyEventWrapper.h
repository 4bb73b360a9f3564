#pragma once

#include <functional>
#include <memory>
#include <utility>

// Lets a closure that takes no argument stand where an event with one argument is expected (the
// expiry event of a cache, for one): the event calls the wrapper, and the wrapper calls whichever
// closure it holds. The event made by MakeEvent owns its wrapper, so the wrapper lives exactly as
// long as some copy of the event does and no process-wide list has to keep it.
template <typename TResult, typename TParam> class TNotifyEventWrapper
{
public:
    using TClosureObjectParam = std::function<void(const TParam&)>;
    using TClosureNoParam = std::function<void()>;
    using TFuncNoParam = std::function<TResult()>;
    using TEvent = std::function<void(const TParam&)>;

    void SetClosureObjectParam(TClosureObjectParam pClosure)
    {
        fClosureObjectParam = std::move(pClosure);
    }
    void SetClosureNoParam(TClosureNoParam pClosure) { fClosureNoParam = std::move(pClosure); }
    void SetFuncNoParam(TFuncNoParam pFunc) { fFuncNoParam = std::move(pFunc); }

    // Calls the closure with the argument, else the one without argument, else the function
    // (dropping its result); a wrapper with none of them ignores the firing.
    void Invoke(const TParam& pSender) const
    {
        if (fClosureObjectParam)
            fClosureObjectParam(pSender);
        else if (fClosureNoParam)
            fClosureNoParam();
        else if (fFuncNoParam)
            fFuncNoParam();
    }

    // The event that runs pClosure once per firing, whatever argument the firing passes.
    static TEvent MakeEvent(TClosureNoParam pClosure)
    {
        auto wrapper = std::make_shared<TNotifyEventWrapper>();
        wrapper->SetClosureNoParam(std::move(pClosure));
        return [wrapper](const TParam& pSender) { wrapper->Invoke(pSender); };
    }

private:
    TClosureObjectParam fClosureObjectParam;
    TClosureNoParam fClosureNoParam;
    TFuncNoParam fFuncNoParam;
};
