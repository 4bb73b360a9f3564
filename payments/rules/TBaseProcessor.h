#pragma once

#include "payments/rules/ECanNotProcessException.h"
#include "payments/rules/IBaseProcessor.h"

#include <QString>

// The common part of every processor: input, settings, output and the fault set, the filter of
// ignorable faults and the abort rule. A concrete processor supplies DoProcess.
template <typename TData, typename TSettings>
class TBaseProcessor : public virtual IBaseProcessor<TData, TSettings>
{
public:
    using IProcessor = IBaseProcessor<TData, TSettings>;

    TBaseProcessor() { Reset(); }

    bool GetCanProcess() const override
    {
        return fErrors.IsEmpty() || !fSettings || !fSettings->GetAbortOnErrors();
    }
    TErrors GetErrors() const override { return fErrors; }
    bool GetHasErrors() const override { return !fErrors.IsEmpty(); }
    std::shared_ptr<TData> GetInput() const override { return fInput; }
    std::shared_ptr<TData> GetOutput() const override { return fOutput; }
    std::shared_ptr<TSettings> GetSettings() const override { return fSettings; }

    virtual void Reset()
    {
        fErrors.Clear();
        fErrors.Include(deEmpty);
    }

    void Assign(const IProcessor& pSource) override
    {
        fErrors = pSource.GetErrors();
        fInput = pSource.GetInput();
        fOutput = pSource.GetOutput();
        fSettings = pSource.GetSettings();
    }

    void FillRawData(const std::shared_ptr<TData>& pData,
                     const std::shared_ptr<TSettings>& pSettings) override
    {
        fInput = pData;
        fSettings = pSettings;
        if (fInput && fSettings)
            RemoveError(deEmpty);
        else
            AddError(deEmpty);
    }

    void Process() override
    {
        if (!fInput || !fSettings)
        {
            fOutput.reset();
            throw ECanNotProcessException(QStringLiteral("Input data or settings missing."));
        }
        ClearErrors();
        DoProcess();
        if (GetCanProcess())
            return;
        fOutput.reset();
        throw ECanNotProcessException(
            QStringLiteral("Data can not be imported. Has errors and should abort on errors."));
    }

protected:
    virtual void DoProcess() = 0;

    // Faults the settings list as ignorable never enter the set.
    void AddError(TError pError)
    {
        if (fSettings && fSettings->GetIgnorableErrors().Contains(pError))
            return;
        fErrors.Include(pError);
    }
    // As AddError for each, in one set operation: processors add whole sets for every booking.
    void AddErrors(const TErrors& pErrors)
    {
        fErrors += fSettings ? pErrors - fSettings->GetIgnorableErrors() : pErrors;
    }
    // Only the notices that a normalisation changed a value: the real faults of an input record
    // are found again on the output record, the notices would otherwise be lost.
    void AddChangeNotices(const TErrors& pErrors)
    {
        static const TErrors notices{
            deNameAltered,       deEndToEndId,         deExecutionDateNotRecognized,
            dePurposeDTAAltered, dePurposeSEPAAltered, deBankUnsupportedSEPAVersionAltered};
        AddErrors(pErrors * notices);
    }
    void RemoveError(TError pError) { fErrors.Exclude(pError); }
    void RemoveErrors(const TErrors& pErrors) { fErrors -= pErrors; }
    void ClearErrors() { fErrors.Clear(); }

    TErrors fErrors;
    std::shared_ptr<TData> fInput;
    std::shared_ptr<TData> fOutput;
    std::shared_ptr<TSettings> fSettings;
};
