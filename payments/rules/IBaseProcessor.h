#pragma once

#include "payments/records/TError.h"

#include <memory>

// One processing step over one record: it takes a record and the settings that govern the step
// and leaves a new record and the faults found on the way. Callers fill, process, then read the
// output and the faults.
template <typename TData, typename TSettings> class IBaseProcessor
{
public:
    virtual ~IBaseProcessor() = default;

    // No faults, or faults while the settings allow going on.
    virtual bool GetCanProcess() const = 0;
    virtual TErrors GetErrors() const = 0;
    virtual bool GetHasErrors() const = 0;
    virtual std::shared_ptr<TData> GetInput() const = 0;
    virtual std::shared_ptr<TData> GetOutput() const = 0;
    virtual std::shared_ptr<TSettings> GetSettings() const = 0;
    virtual void Assign(const IBaseProcessor& pSource) = 0;
    virtual void FillRawData(const std::shared_ptr<TData>& pData,
                             const std::shared_ptr<TSettings>& pSettings) = 0;
    // Raises ECanNotProcessException without input or settings, and when faults are left while
    // the settings abort on faults (the faults stay readable then).
    virtual void Process() = 0;
};
