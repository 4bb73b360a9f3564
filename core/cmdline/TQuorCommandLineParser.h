#pragma once

#include "core/cmdline/TCommandLineItem.h"

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IItemIdList;

using TCommandLineEvent = std::function<void(const QString& pParameter, int pPosition)>;
using TItemIdListFoundEvent = std::function<void(const QString& pParameter, int pPosition,
                                                 const std::shared_ptr<IItemIdList>& pItemIdList)>;
using TSysCharSet = QSet<QChar>;

// The program's switch registry. Parts of the program register switches with the moments of the
// program's life at which they are acted on; firing a moment walks the process's parameters, runs
// the commands of the switches present and hands every other parameter to the events.
class IQuorCommandLineParser
{
public:
    virtual ~IQuorCommandLineParser() = default;

    virtual void RegisterCmdLineSwitch(const QString& pParameter, const TParameterCommand& pCommand,
                                       const TTimeMoments& pTimeMoments, TValueExpected pHasValue,
                                       bool pIsParent, const TValidateEvent& pValidate = {}) = 0;
    virtual void RegisterCmdLineSwitch(const QStringList& pParameters,
                                       const TParameterCommand& pCommand,
                                       const TTimeMoments& pTimeMoments, TValueExpected pHasValue,
                                       bool pIsParent, const TValidateEvent& pValidate = {}) = 0;
    // Walks the parameters for the moment; 0, or the exit code of the critical error that
    // stopped the walk.
    virtual int FireMoment(TTimeMoment pTimeMoment) = 0;
    // The event for a parameter that is not known serves one walk only: FireMoment clears it.
    virtual void SetOnParameterNotKnown(const TCommandLineEvent& pEvent) = 0;
    virtual void SetOnFileFound(const TCommandLineEvent& pEvent) = 0;
    virtual void SetOnFolderFound(const TCommandLineEvent& pEvent) = 0;
    virtual void SetOnItemIdListFound(const TItemIdListFoundEvent& pEvent) = 0;
    virtual TSysCharSet GetSwitchIndicators() const = 0;
    virtual void SetSwitchIndicators(const TSysCharSet& pValue) = 0;
};
using IQuorCommandLineParserPtr = std::shared_ptr<IQuorCommandLineParser>;

class TQuorCommandLineParser : public IQuorCommandLineParser
{
    struct TPassKey
    {
    };

public:
    // The one instance of the process, created on first use; creating it registers the standard
    // switches, which act at once.
    static IQuorCommandLineParserPtr GetInstance();
    // Ends the instance as the process's end does: fires tmFinalize when a switch uses it (creating
    // the instance first when there is none), then releases it. The next GetInstance starts anew.
    static void ReleaseInstance();

    explicit TQuorCommandLineParser(TPassKey);

    void RegisterCmdLineSwitch(const QString& pParameter, const TParameterCommand& pCommand,
                               const TTimeMoments& pTimeMoments, TValueExpected pHasValue,
                               bool pIsParent, const TValidateEvent& pValidate = {}) override;
    void RegisterCmdLineSwitch(const QStringList& pParameters, const TParameterCommand& pCommand,
                               const TTimeMoments& pTimeMoments, TValueExpected pHasValue,
                               bool pIsParent, const TValidateEvent& pValidate = {}) override;
    int FireMoment(TTimeMoment pTimeMoment) override;
    bool IsTimeMomentUsed(TTimeMoment pTimeMoment) const;
    void SetOnParameterNotKnown(const TCommandLineEvent& pEvent) override;
    void SetOnFileFound(const TCommandLineEvent& pEvent) override;
    void SetOnFolderFound(const TCommandLineEvent& pEvent) override;
    void SetOnItemIdListFound(const TItemIdListFoundEvent& pEvent) override;
    TSysCharSet GetSwitchIndicators() const override { return fSwitchIndicators; }
    void SetSwitchIndicators(const TSysCharSet& pValue) override { fSwitchIndicators = pValue; }

private:
    // The first registration whose name the parameter gives after an indicator; null for none.
    std::shared_ptr<TCommandLineItem> FindSwitch(const QString& pParameter) const;
    bool Matches(const QString& pParameter, const TCommandLineItem& pItem) const;
    // Whether a value follows the item at parameter pIndex; raises for a missing mandatory value.
    bool ValueFollows(const ICommandLineItem& pItem, int pIndex, int pCount) const;
    // Takes parameter pIndex as the item's value; true when the value is not empty, so that the
    // walk passes over it.
    static bool TakeValue(ICommandLineItem& pItem, int pIndex);
    void HandleNonSwitch(const QString& pParameter, int pPosition);
    void HandleUnusedOptionalValue(const ICommandLineItem& pItem);
    // Acts on a switch registered for tmInitialize, once for every occurrence.
    void WalkForSwitch(const std::shared_ptr<TCommandLineItem>& pItem);
    static void ResetWithChildren(TCommandLineItem& pItem);

    TCommandLineEvent fOnInvalidParameter;
    TCommandLineEvent fOnFolderFound;
    TCommandLineEvent fOnFileFound;
    TItemIdListFoundEvent fOnItemIdListFound;
    TSysCharSet fSwitchIndicators;
    QList<std::shared_ptr<TCommandLineItem>> fList;
};
