/*
 * Holds the process's one switch registry and walks the process's parameters for a moment of the
 * program's life. Each registration becomes an item in registration order, and one registered for
 * tmInitialize is acted on at once by WalkForSwitch. FireMoment goes through parameters 1 ..
 * ParamCount: a switch registered for the moment takes its value, gathers the child switches after
 * it, is validated, runs its command and is reset afterwards. Every parameter that is no switch
 * goes to the folder, file, item-id-list or unknown events. A critical parser exception ends a
 * walk; any other one is logged and the walk goes on.
 */
#include "core/cmdline/TQuorCommandLineParser.h"

#include "core/cmdline/ECommandLineParserException.h"
#include "core/cmdline/TCommandLineParser.h"
#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/IShellServices.h"

namespace
{
// Empty until the first GetInstance, and again after ReleaseInstance.
IQuorCommandLineParserPtr& Instance()
{
    static IQuorCommandLineParserPtr instance;
    return instance;
}

// The shell item a parameter names, or null when it names none.
std::shared_ptr<IItemIdList> ParseItemIdList(const QString& pParameter)
{
    const std::shared_ptr<IShellServices> shell = IShellServices::Service();
    return shell ? shell->ParseItemIdList(pParameter) : nullptr;
}

QString Dequoted(const QString& pText)
{
    // Strips one pair of enclosing quotes only: "\"a b\"" gives "a b", and a lone quote stays as
    // it is.
    if (pText.size() >= 2 && pText.startsWith(u'"') && pText.endsWith(u'"'))
        return pText.mid(1, pText.size() - 2);
    return pText;
}

// Clears the one-walk event however the walk ends.
class TClearOnExit
{
public:
    explicit TClearOnExit(TCommandLineEvent& pEvent) : fEvent(pEvent) {}
    // Assigning nullptr empties the std::function, so the event no longer fires.
    ~TClearOnExit() { fEvent = nullptr; }

private:
    TCommandLineEvent& fEvent;
};
} // namespace

IQuorCommandLineParserPtr TQuorCommandLineParser::GetInstance()
{
    IQuorCommandLineParserPtr& instance = Instance();
    if (!instance)
    {
        // Stored before the standard switches are registered: their commands run at once and
        // may ask for the parser themselves.
        instance = std::make_shared<TQuorCommandLineParser>(TPassKey{});
        TCommandLineParser::RegisterStandardSwitches(*instance);
    }
    return instance;
}

void TQuorCommandLineParser::ReleaseInstance()
{
    // The cast holds because Instance only ever holds the parser GetInstance made; the result of
    // the tmFinalize walk is not used here.
    const auto parser = std::static_pointer_cast<TQuorCommandLineParser>(GetInstance());
    if (parser->IsTimeMomentUsed(tmFinalize))
        parser->FireMoment(tmFinalize);
    Instance().reset();
}

TQuorCommandLineParser::TQuorCommandLineParser(TPassKey)
    : fSwitchIndicators{QChar(u'-'), QChar(u'/')}
{}

void TQuorCommandLineParser::RegisterCmdLineSwitch(const QString& pParameter,
                                                   const TParameterCommand& pCommand,
                                                   const TTimeMoments& pTimeMoments,
                                                   TValueExpected pHasValue, bool pIsParent,
                                                   const TValidateEvent& pValidate)
{
    // The item is in the list before the tmInitialize walk, so FindSwitch sees it from then on; of
    // two items with one name, the earlier one always wins.
    auto item = std::make_shared<TCommandLineItem>(pTimeMoments, pValidate, pCommand, pIsParent,
                                                   pHasValue, pParameter);
    fList << item;
    if (pTimeMoments.Contains(tmInitialize))
        WalkForSwitch(item);
}

void TQuorCommandLineParser::RegisterCmdLineSwitch(const QStringList& pParameters,
                                                   const TParameterCommand& pCommand,
                                                   const TTimeMoments& pTimeMoments,
                                                   TValueExpected pHasValue, bool pIsParent,
                                                   const TValidateEvent& pValidate)
{
    // Each name becomes an item of its own that shares the command, moments, value rule and
    // validation.
    for (const QString& parameter : pParameters)
        RegisterCmdLineSwitch(parameter, pCommand, pTimeMoments, pHasValue, pIsParent, pValidate);
}

bool TQuorCommandLineParser::IsTimeMomentUsed(TTimeMoment pTimeMoment) const
{
    for (const auto& item : fList)
        if (item->GetTimeMoments().Contains(pTimeMoment))
            return true;
    return false;
}

void TQuorCommandLineParser::SetOnParameterNotKnown(const TCommandLineEvent& pEvent)
{
    fOnInvalidParameter = pEvent;
}

void TQuorCommandLineParser::SetOnFileFound(const TCommandLineEvent& pEvent)
{
    fOnFileFound = pEvent;
}

void TQuorCommandLineParser::SetOnFolderFound(const TCommandLineEvent& pEvent)
{
    fOnFolderFound = pEvent;
}

void TQuorCommandLineParser::SetOnItemIdListFound(const TItemIdListFoundEvent& pEvent)
{
    fOnItemIdListFound = pEvent;
}

bool TQuorCommandLineParser::Matches(const QString& pParameter, const TCommandLineItem& pItem) const
{
    // A bare indicator never matches, since the size must be above 1. Example: with the default
    // indicators, "/HELP" matches an item named "help".
    return pParameter.size() > 1 && fSwitchIndicators.contains(pParameter.at(0)) &&
           QStringView(pParameter).mid(1).compare(pItem.GetParameter(), Qt::CaseInsensitive) == 0;
}

std::shared_ptr<TCommandLineItem>
TQuorCommandLineParser::FindSwitch(const QString& pParameter) const
{
    for (const auto& item : fList)
        if (Matches(pParameter, *item))
            return item;
    return nullptr;
}

bool TQuorCommandLineParser::ValueFollows(const ICommandLineItem& pItem, int pIndex,
                                          int pCount) const
{
    // pIndex <= pCount checks that a parameter exists there, and a parameter that is itself a
    // registered switch is never taken as a value. Example: for "-out -v" with both registered, an
    // optional value of -out is absent, while a mandatory one raises the critical error with exit
    // code 160.
    switch (pItem.GetHasValue())
    {
    case veNo:
        return false;
    case veOptional:
        return pIndex <= pCount && !FindSwitch(TProcessParameters::ParamStr(pIndex));
    case veYes:
        if (pIndex <= pCount && !FindSwitch(TProcessParameters::ParamStr(pIndex)))
            return true;
        throw ECommandLineParserCriticalException(QStringLiteral("Mandatory value missing"), 160);
    }
    return false;
}

bool TQuorCommandLineParser::TakeValue(ICommandLineItem& pItem, int pIndex)
{
    // The value is stored even when it is empty; returning false then leaves that parameter for
    // the walk to handle as a parameter of its own.
    pItem.SetValue(Dequoted(TProcessParameters::ParamStr(pIndex)));
    return !pItem.GetValue().isEmpty();
}

void TQuorCommandLineParser::HandleNonSwitch(const QString& pParameter, int pPosition)
{
    // A parameter may reach both the folder and the file event. The item-id-list event comes only
    // when neither fired, and the unknown event only when nothing took the parameter.
    bool called = false;
    // Through the file routines, so that a network path is found below its share's mount point.
    if (fOnFolderFound && DirectoryExists(pParameter))
    {
        fOnFolderFound(pParameter, pPosition);
        called = true;
    }
    if (fOnFileFound && FileExists(pParameter))
    {
        fOnFileFound(pParameter, pPosition);
        called = true;
    }
    if (!called && fOnItemIdListFound)
    {
        if (const auto itemIdList = ParseItemIdList(pParameter))
        {
            fOnItemIdListFound(pParameter, pPosition, itemIdList);
            called = true;
        }
    }
    if (!called && fOnInvalidParameter)
        fOnInvalidParameter(pParameter, pPosition);
}

void TQuorCommandLineParser::HandleUnusedOptionalValue(const ICommandLineItem& pItem)
{
    // An optional value the command did not mark as used goes back to the events at its own
    // parameter index, one after the switch.
    if (pItem.GetHasValue() == veOptional && !pItem.GetValue().isEmpty() &&
        !pItem.GetWasOptionalValueUsed())
        HandleNonSwitch(pItem.GetValue(), pItem.GetPosition() + 1);
}

void TQuorCommandLineParser::ResetWithChildren(TCommandLineItem& pItem)
{
    pItem.Reset();
    // Children are gathered only under parents, so a plain item has none to reset.
    if (!pItem.GetIsParent())
        return;
    for (const auto& child : pItem.GetChildren())
        std::static_pointer_cast<TCommandLineItem>(child)->Reset();
    // The list is emptied so that the next walk gathers children anew.
    pItem.SetChildren({});
}

int TQuorCommandLineParser::FireMoment(TTimeMoment pTimeMoment)
{
    // Cleared on every way out, the early return for a critical error included.
    TClearOnExit clearUnknownEvent(fOnInvalidParameter);
    const int count = TProcessParameters::ParamCount();
    int i = 1;
    while (i <= count)
    {
        const QString parameter = TProcessParameters::ParamStr(i);
        const auto item = FindSwitch(parameter);
        try
        {
            if (!item)
            {
                // Parameters that are no switch reach the events whatever moment is fired.
                HandleNonSwitch(parameter, i);
                ++i;
                continue;
            }
            // Whatever happens to this switch, its walk state must not reach the next walk.
            struct TResetOnExit
            {
                TCommandLineItem& item;
                ~TResetOnExit() { ResetWithChildren(item); }
            } resetItem{*item};

            item->SetPosition(i);
            int next = i + 1;
            if (item->GetTimeMoments().Contains(pTimeMoment))
            {
                // Example: for "-log out.txt -v", where -log is a parent with an optional value,
                // out.txt becomes the value and the children are looked for from parameter 3.
                if (ValueFollows(*item, next, count) && TakeValue(*item, next))
                    ++next;
                // Only a parent may stand on its own here; a child switch met outside a parent's
                // run of children ends the walk with exit code 87.
                if (!item->GetIsParent())
                    throw ECommandLineParserCriticalException(
                        QStringLiteral("Child-switch without parent detected"), 87);

                while (next <= count)
                {
                    const auto child = FindSwitch(TProcessParameters::ParamStr(next));
                    // The run of children ends at the first parameter that is no switch or is
                    // another parent.
                    if (!child || child->GetIsParent())
                        break;
                    std::shared_ptr<TCommandLineItem> found = child;
                    // A child item whose position is already set, such as a child given twice
                    // under one parent, is copied without its validation, so each occurrence keeps
                    // its own position and value.
                    if (child->GetPosition() != -1)
                        found = std::make_shared<TCommandLineItem>(
                            child->GetTimeMoments(), TValidateEvent(), child->GetCommand(),
                            child->GetIsParent(), child->GetHasValue(), child->GetParameter());
                    found->SetPosition(next);
                    ++next;
                    if (ValueFollows(*found, next, count) && TakeValue(*found, next))
                        ++next;
                    // The list GetChildren returns gets the new child appended and is stored back,
                    // so the children keep the order of the parameters.
                    item->SetChildren(item->GetChildren() << found);
                }

                // Validation runs after the children are gathered, so it can look at them as well
                // as at the value.
                const TValidateEvent validate = item->GetValidate();
                if (validate && !validate(item))
                    throw ECommandLineParserCriticalException(
                        QStringLiteral("Commandline arguments invalid for parameter:\"%1\"")
                            .arg(item->GetParameter()),
                        160);
                if (const TParameterCommand command = item->GetCommand())
                    command(item);

                HandleUnusedOptionalValue(*item);
                for (const auto& child : item->GetChildren())
                    HandleUnusedOptionalValue(*child);
            }
            else if (ValueFollows(*item, item->GetPosition() + 1, count))
            {
                // A switch registered for another moment is not acted on, but its value is stepped
                // over so that it does not reach the events; a missing mandatory value still
                // raises in ValueFollows.
                ++next;
            }
            // Resumes after the last parameter the switch used: the switch itself, its value, its
            // children and their values.
            i = next;
        }
        catch (const ECommandLineParserCriticalException& e)
        {
            TCommonMessageManager::WriteError(e.Message());
            // By now the item has been reset, and the unknown event is cleared on the way out.
            return e.ExitCode();
        }
        catch (const ECommandLineParserException& e)
        {
            TCommonMessageManager::WriteError(e.Message());
            // Goes on one past the switch, so its value and any children are walked again as
            // parameters of their own.
            ++i;
        }
    }
    return 0;
}

void TQuorCommandLineParser::WalkForSwitch(const std::shared_ptr<TCommandLineItem>& pItem)
{
    // Walks for this one item only: other parameters are passed over and no events fire.
    const int count = TProcessParameters::ParamCount();
    int i = 1;
    while (i <= count)
    {
        if (!Matches(TProcessParameters::ParamStr(i), *pItem))
        {
            ++i;
            continue;
        }
        try
        {
            struct TResetOnExit
            {
                TCommandLineItem& item;
                ~TResetOnExit() { item.Reset(); }
            } resetItem{*pItem};

            pItem->SetPosition(i);
            // From here i points past the switch, so an exception thrown later still moves the
            // walk forward.
            ++i;
            const bool taken = ValueFollows(*pItem, i, count) && TakeValue(*pItem, i);
            // No children are gathered here, so only a parent may be registered for tmInitialize;
            // a plain item ends the walk with exit code 87.
            if (!pItem->GetIsParent())
                throw ECommandLineParserCriticalException(
                    QStringLiteral("Child-switches are not allowed in TimeMoment tmInitialize"),
                    87);
            const TValidateEvent validate = pItem->GetValidate();
            if (validate && !validate(pItem))
                throw ECommandLineParserCriticalException(
                    QStringLiteral("Commandline arguments invalid for parameter:\"%1\"")
                        .arg(pItem->GetParameter()),
                    160);
            if (const TParameterCommand command = pItem->GetCommand())
                command(pItem);
            HandleUnusedOptionalValue(*pItem);
            // The value is stepped over only after the command has run.
            if (taken)
                ++i;
        }
        catch (const ECommandLineParserCriticalException& e)
        {
            TCommonMessageManager::WriteError(e.Message());
            // With no result to return, the critical error's exit code is stored in TExitCode.
            TExitCode::Set(e.ExitCode());
            return;
        }
        catch (const ECommandLineParserException& e)
        {
            TCommonMessageManager::WriteError(e.Message());
        }
    }
}
