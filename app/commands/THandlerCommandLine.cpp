/*
 * Turns the command-line switches into command objects and hands them to the program's events. The
 * constructor registers switches on the shared parser. loglevel, nogui and remainopen act at the
 * initialize moment. command acts at the create moment, with CheckCommand as its check and
 * BuildCommand as its handler. The sub-switches are registered only so the parser knows them.
 * Execute fires the create moment, which validates command items and appends built commands to
 * fCommands, and then dispatches those commands in order. Every refusal throws a parser exception
 * that carries a message and an exit code, such as 105 for an unknown switch.
 */
#include "app/commands/THandlerCommandLine.h"

#include "app/commands/ECommandException.h"
#include "app/commands/TCommandWords.h"
#include "core/cmdline/ECommandLineParserException.h"
#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/cmdline/TQuorCommandLineParser.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/eventlog/TEventLogMessageHandler.h"
#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/files/RegularFile.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TFileMessageHandler.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartSEPADocumentData.h"

#include <QFileInfo>

namespace
{
QString Category()
{
    return QStringLiteral("Command-Exec");
}

// Every refusal goes through here as a parser exception carrying message and exit code; being
// noreturn lets checks such as CheckedType end right after the call.
[[noreturn]] void Refuse(const QString& pMessage, int pExitCode)
{
    throw ECommandLineParserCriticalException(pMessage, pExitCode);
}

// Compares without regard to case against a Latin-1 word, so "WRITE" equals "write".
bool Same(const QString& pText, const char* pValue)
{
    return pText.compare(QLatin1String(pValue), Qt::CaseInsensitive) == 0;
}

QString InvalidValue(const QString& pValue, const QString& pSwitch)
{
    return QString::fromLatin1(TCommandWords::InvalidValue).arg(pValue, pSwitch);
}

// True for any of the nine commands, including those that have no checks of their own, such as
// balance.
bool IsCommand(const QString& pKind)
{
    for (const char* command : TCommandWords::Commands)
        if (Same(pKind, command))
            return true;
    return false;
}

QString MandatoryMissing()
{
    return QStringLiteral("Mandatory switch(es) missing for switch \"command\".");
}

QString ValueInvalid(const QString& pSubSwitch)
{
    return QStringLiteral("The value of parameter \"%1\" is invalid.").arg(pSubSwitch);
}

// Names the sub-switch as the parser gives it and the command as "command <kind>", e.g. Invalid
// parameter "table" for command "command send", with exit code 141.
[[noreturn]] void RefuseSubSwitch(const ICommandLineItemPtr& pChild, const QString& pCommand)
{
    Refuse(QStringLiteral("Invalid parameter \"%1\" for command \"%2\".")
               .arg(pChild->GetParameter(), QStringLiteral("command ") + pCommand),
           141);
}

// Serves both checking and building: "transfer" and "debit" in any case map to booking types, and
// anything else refuses with 111.
TBookingType CheckedType(const QString& pValue)
{
    if (Same(pValue, "transfer"))
        return btTransfer;
    if (Same(pValue, "debit"))
        return btDebit;
    Refuse(QStringLiteral("Invalid Type parameter \"%1\" for command \"%2\".")
               .arg(pValue, QStringLiteral("type")),
           111);
}

// The id must not be blank and must be at most 35 characters, counted untrimmed. With pAsDocument
// it must also parse as SEPA document data without errors. Failure refuses with 107.
void CheckPmtInfId(const QString& pValue, bool pAsDocument)
{
    bool valid = !pValue.trimmed().isEmpty() && pValue.size() <= 35;
    if (valid && pAsDocument)
    {
        TSmartSEPADocumentData document;
        document.FillRawData(pValue);
        valid = !document.GetHasErrors();
    }
    if (!valid)
        Refuse(ValueInvalid(QStringLiteral("pmtinfid")), 107);
}

bool IsFileReadable(const QString& pPath)
{
    return FileExists(pPath) && QFileInfo(pPath).isReadable();
}

// Matches /name or -name against a list, case-insensitively; a bare word, or a lone "/" or "-",
// never matches. E.g. "-DebugLog" matches "DEBUGLOG".
template <size_t N> bool IsSwitchIn(const QString& pParameter, const char* const (&pNames)[N])
{
    if (pParameter.size() < 2 || (pParameter.at(0) != u'/' && pParameter.at(0) != u'-'))
        return false;
    const QString name = pParameter.mid(1);
    for (const char* candidate : pNames)
        if (Same(name, candidate))
            return true;
    return false;
}
} // namespace

// Both lists count as foreign, so a value-taking start-up switch passes as well.
bool THandlerCommandLine::IsForeignSwitch(const QString& pParameter)
{
    return IsSwitchIn(pParameter, TCommandWords::ForeignSwitches) ||
           IsSwitchIn(pParameter, TCommandWords::ForeignSwitchesWithValue);
}

bool THandlerCommandLine::IsForeignSwitchWithValue(const QString& pParameter)
{
    return IsSwitchIn(pParameter, TCommandWords::ForeignSwitchesWithValue);
}

// Keeps the facts for the checks and registers the switches on the shared parser at once, so
// constructing the handler has that side effect.
THandlerCommandLine::THandlerCommandLine(TCommandLineFacts pFacts) : fFacts(std::move(pFacts))
{
    RegisterSwitches();
}

void THandlerCommandLine::SetExitCode(quint16 pExitCode)
{
    TExitCode::Set(pExitCode);
}

// Foreign switches pass. So does the word right after a value-taking foreign switch: in "/USERNAME
// bob", "bob" is let through because the parameter before it is "/USERNAME". The look back starts
// at position 2. Anything else refuses with 105.
void THandlerCommandLine::HandleUnknownParameter(const QString& pParameter, int pPosition)
{
    if (IsForeignSwitch(pParameter))
        return;
    if (pPosition > 1 && IsForeignSwitchWithValue(TProcessParameters::ParamStr(pPosition - 1)))
        return;
    Refuse(QString::fromLatin1(TCommandWords::UnknownSwitch).arg(pParameter), 105);
}

// The three start-up switches act at the initialize moment. command is checked and built at the
// create moment. Its sub-switches have no handler and are read from the command item's children.
void THandlerCommandLine::RegisterSwitches()
{
    const auto parser = TQuorCommandLineParser::GetInstance();
    const TTimeMoments start{tmInitialize};
    const TTimeMoments create{tmCreate};

    parser->RegisterCmdLineSwitch(
        QStringLiteral("loglevel"),
        [](const ICommandLineItemPtr& pItem) {
            // The log appends to Remitra.log in the documents folder at the level given, and its
            // first line records the command line of the run.
            auto handler = std::make_shared<TFileMessageHandler>();
            handler->SetAppend(fmhmAppend);
            // The documents library is the documents folder here. Without one the log is not
            // written rather than dropped into whatever folder the run started in.
            const QString documents = GetSpecialFolderPath(SF_PERSONAL);
            if (documents.isEmpty())
                return;
            handler->SetFilePath(TPath::Combine(documents, QStringLiteral("Remitra.log")));
            handler->SetMessageLevel(TMessageLevel(pItem->GetValue().trimmed().toInt()));
            // Registered only after path and level are set, so the information line below already
            // reaches this file.
            TMessageManager::Enregister(handler);
            TCommonMessageManager::WriteInformation(QStringLiteral("Command line call: ") +
                                                        TProcessParameters::CommandLineForLog(),
                                                    Category());
        },
        start, veYes, true,
        [](const ICommandLineItemPtr& pItem) {
            // Only whole numbers 1 to 5 pass: " 3 " passes after trimming, while "0" or "x" fail.
            bool ok = false;
            const int level = pItem->GetValue().trimmed().toInt(&ok);
            return ok && level >= 1 && level <= 5;
        });
    parser->RegisterCmdLineSwitch(
        QStringLiteral("nogui"),
        [](const ICommandLineItemPtr&) {
            // Turns the GUI off globally and sends messages to the event log at the error level.
            TGlobalOptions::GetInstance()->SetNOGUI(true);
            auto handler = std::make_shared<TEventLogMessageHandler>();
            handler->SetMessageLevel(mlError);
            TMessageManager::Enregister(handler);
        },
        start, veNo, true);
    parser->RegisterCmdLineSwitch(
        QStringLiteral("remainopen"),
        [this](const ICommandLineItemPtr&) {
            // Refuses only if nogui's handler has already run; either way, Execute's result
            // ignores remainopen under nogui.
            if (TGlobalOptions::GetInstance()->NOGUI())
                Refuse(QStringLiteral("Parameter NoGUI not compatible with specified command(s)."),
                       103);
            fRemainOpen = true;
        },
        start, veNo, true);
    // BuildCommand reads children.first() for account and justsend without testing, and relies on
    // CheckCommand having accepted the item.
    parser->RegisterCmdLineSwitch(
        QStringLiteral("command"),
        [this](const ICommandLineItemPtr& pItem) { BuildCommand(pItem); }, create, veYes, true,
        [this](const ICommandLineItemPtr& pItem) { return CheckCommand(pItem); });
    for (const char* name : TCommandWords::CommandSwitchesWithValue)
        parser->RegisterCmdLineSwitch(QString::fromLatin1(name), {}, create, veYes, false);
    for (const char* name : TCommandWords::CommandSwitchesAlone)
        parser->RegisterCmdLineSwitch(QString::fromLatin1(name), {}, create, veNo, false);
}

// Input paths must name a readable regular file, else 201. Output paths must be valid file paths,
// else 501. An output path without an extension that names a folder, existing or ending in "/",
// gets the export file name appended; the DTA name is used for fcDTA.
QString THandlerCommandLine::CheckedPath(const QString& pPath, bool pOutput,
                                         TCommandFileCategory pCategory) const
{
    const QString refusal = pOutput ? QStringLiteral("File path \"%1\" invalid.").arg(pPath)
                                    : QString::fromLatin1(TCommandWords::FileNotFound).arg(pPath);
    const int code = pOutput ? 501 : 201;
    // A relative path is taken from the folder the command was started in, as a shell user
    // means it; the program never changes its current folder, and the path is made absolute
    // here, before anything else could.
    if (pPath.trimmed().isEmpty())
        Refuse(refusal, code);
    const QString path = TPath::MakeCanonic(pPath.trimmed());
    if (!pOutput)
    {
        if (!IsFileReadable(path))
            Refuse(refusal, code);
        // A pipe or a device is refused before anything opens it: a pipe would hold the run
        // until someone writes to it, a device such as /dev/zero never ends.
        if (const QString reason = NoRegularFileReason(path); !reason.isEmpty())
            Refuse(reason, code);
        return path;
    }
    // A path ending in the delimiter names a folder: its own name is what must be valid.
    const bool namesFolder = pPath.trimmed().endsWith(u'/');
    const QString checked = path.endsWith(u'/') && path.size() > 1 ? path.chopped(1) : path;
    // Any change made by GetValidFilePath means the path was not valid as written, so it is
    // refused.
    if (TPath::GetValidFilePath(checked) != checked)
        Refuse(refusal, code);
    // E.g. "/out/", or an existing folder "/out", with the export name "pay.xml" becomes
    // "/out/pay.xml"; "/out.xml" stays as given.
    if (TPath::ExtractFileExtension(checked).isEmpty() && !FileExists(checked) &&
        (DirectoryExists(checked) || namesFolder))
    {
        const auto name = pCategory == fcDTA ? fFacts.ExportFileNameDTA : fFacts.ExportFileName;
        const QString fileName = name ? name() : QString();
        // Without a file name of the account the folder stays a folder, and the write gives
        // the file its default name.
        if (fileName.trimmed().isEmpty())
            return checked + u'/';
        return TPath::Combine(checked, fileName);
    }
    return path;
}

// account takes exactly one sub-switch, name, whose value is not blank and names an existing
// account; without the facts function no account is found. Missing or wrong sub-switch gives 108,
// more than one 106, blank 107, unknown account 301.
void THandlerCommandLine::CheckAccount(const QList<ICommandLineItemPtr>& pChildren)
{
    if (pChildren.isEmpty())
        Refuse(MandatoryMissing(), 108);
    if (pChildren.size() > 1)
        Refuse(InvalidValue(QStringLiteral("account"), QStringLiteral("command")), 106);
    if (pChildren.first()->GetParameter() != u"name")
        Refuse(MandatoryMissing(), 108);
    const QString name = pChildren.first()->GetValue();
    if (name.trimmed().isEmpty())
        Refuse(ValueInvalid(QStringLiteral("name")), 107);
    if (!fFacts.AccountExists || !fFacts.AccountExists(name))
        Refuse(QStringLiteral("No account by the name of \"%1\" exists.").arg(name), 301);
}

// justsend takes exactly one sub-switch, sepa, whose value is not blank and names a readable
// regular file, with the same codes as account plus 201 from the path check.
void THandlerCommandLine::CheckJustSend(const QList<ICommandLineItemPtr>& pChildren)
{
    if (pChildren.isEmpty())
        Refuse(MandatoryMissing(), 108);
    if (pChildren.size() > 1)
        Refuse(InvalidValue(QStringLiteral("justsend"), QStringLiteral("command")), 106);
    if (pChildren.first()->GetParameter() != u"sepa")
        Refuse(MandatoryMissing(), 108);
    if (pChildren.first()->GetValue().trimmed().isEmpty())
        Refuse(ValueInvalid(QStringLiteral("sepa")), 107);
    CheckedPath(pChildren.first()->GetValue(), false, fcSEPA);
}

// Checks each sub-switch as it comes; none is mandatory and repeats are not refused.
void THandlerCommandLine::CheckImport(const QList<ICommandLineItemPtr>& pChildren)
{
    bool debit = false;
    bool mandateType = false;
    for (const ICommandLineItemPtr& child : pChildren)
    {
        const QString name = child->GetParameter();
        const QString value = child->GetValue();
        if (name == u"db")
        {
            if (value.trimmed().isEmpty())
                Refuse(ValueInvalid(QStringLiteral("db")), 107);
        }
        else if (name == u"dta" || name == u"file" || name == u"sepa" || name == u"importsettings")
        {
            CheckedPath(value, false, fcFile);
        }
        else if (name == u"mandatetype")
        {
            if (!Same(value, "single") && !Same(value, "multi"))
                Refuse(QStringLiteral("Invalid MandateType parameter \"%1\" for command \"%2\".")
                           .arg(value, QStringLiteral("command import")),
                       121);
            mandateType = true;
        }
        else if (name == u"separateaccounts")
        {}
        else if (name == u"table")
        {
            if (value.trimmed().isEmpty())
                Refuse(QStringLiteral("No value found after parameter Table."), 204);
        }
        else if (name == u"type")
        {
            debit = CheckedType(value) == btDebit;
        }
        else
        {
            RefuseSubSwitch(child, QStringLiteral("import"));
        }
    }
    // A debit for an account that converts to IBAN needs a mandate type: "/type debit" without
    // "/mandatetype" refuses with 122. Without the facts function, no mandate type is demanded.
    if (debit && !mandateType && fFacts.CurrentAccountConvertsToIBAN &&
        fFacts.CurrentAccountConvertsToIBAN())
        Refuse(QStringLiteral("Parameter MandateType is required for debits."), 122);
}

// Every sub-switch is optional; as must be sepa or dta, and pmtinfid is checked for blankness and
// length only.
void THandlerCommandLine::CheckSend(const QList<ICommandLineItemPtr>& pChildren)
{
    for (const ICommandLineItemPtr& child : pChildren)
    {
        const QString name = child->GetParameter();
        if (name == u"as")
        {
            if (!Same(child->GetValue(), "sepa") && !Same(child->GetValue(), "dta"))
                Refuse(InvalidValue(QStringLiteral("send"), QStringLiteral("command")), 106);
        }
        else if (name == u"transactionlog")
        {}
        else if (name == u"pmtinfid")
        {
            CheckPmtInfId(child->GetValue(), false);
        }
        else if (name == u"type")
        {
            CheckedType(child->GetValue());
        }
        else
        {
            RefuseSubSwitch(child, QStringLiteral("send"));
        }
    }
}

// Only one output may be named, so a second dta or sepa refuses with 109. The path is checked as a
// write target, and pmtinfid must also parse as document data.
void THandlerCommandLine::CheckWrite(const QList<ICommandLineItemPtr>& pChildren)
{
    bool outputGiven = false;
    for (const ICommandLineItemPtr& child : pChildren)
    {
        const QString name = child->GetParameter();
        if (name == u"dta" || name == u"sepa")
        {
            if (outputGiven)
                Refuse(
                    QStringLiteral("The parameter \"%1\" must not be used after the parameter "
                                   "\"%2\".")
                        .arg(name, name == u"dta" ? QStringLiteral("sepa") : QStringLiteral("dta")),
                    109);
            outputGiven = true;
            CheckedPath(child->GetValue(), true, name == u"dta" ? fcDTA : fcSEPA);
        }
        else if (name == u"transactionlog" || name == u"allaccounts")
        {}
        else if (name == u"pmtinfid")
        {
            CheckPmtInfId(child->GetValue(), true);
        }
        else if (name == u"type")
        {
            CheckedType(child->GetValue());
        }
        else
        {
            RefuseSubSwitch(child, QStringLiteral("write"));
        }
    }
}

// balance, clearhistory, clearopen and settings get no checks here, so their sub-switches go
// unexamined. An unknown command refuses with 106. Failures throw, so true is the only result.
bool THandlerCommandLine::CheckCommand(const ICommandLineItemPtr& pItem)
{
    const QString kind = pItem->GetValue();
    const QList<ICommandLineItemPtr> children = pItem->GetChildren();
    if (Same(kind, "account"))
        CheckAccount(children);
    else if (Same(kind, "import"))
        CheckImport(children);
    else if (Same(kind, "justsend"))
        CheckJustSend(children);
    else if (Same(kind, "send"))
        CheckSend(children);
    else if (Same(kind, "write"))
        CheckWrite(children);
    else if (!IsCommand(kind))
        Refuse(InvalidValue(kind, QStringLiteral("command")), 106);
    return true;
}

// Appends one command per accepted item in the order handled. File paths pass through CheckedPath
// again to get their final absolute form.
void THandlerCommandLine::BuildCommand(const ICommandLineItemPtr& pItem)
{
    const QString kind = pItem->GetValue();
    const QList<ICommandLineItemPtr> children = pItem->GetChildren();
    IBaseCommandPtr command;
    if (Same(kind, "account"))
    {
        auto account = std::make_shared<TAccountCommand>();
        account->SetName(children.first()->GetValue());
        command = account;
    }
    else if (Same(kind, "balance"))
    {
        command = std::make_shared<TBalanceCommand>();
    }
    else if (Same(kind, "clearhistory"))
    {
        command = std::make_shared<TClearHistoryCommand>();
    }
    else if (Same(kind, "clearopen"))
    {
        command = std::make_shared<TClearOpenCommand>();
    }
    else if (Same(kind, "settings"))
    {
        command = std::make_shared<TSettingsCommand>();
    }
    else if (Same(kind, "justsend"))
    {
        auto justSend = std::make_shared<TJustSendCommand>();
        justSend->SetFilePath(CheckedPath(children.first()->GetValue(), false, fcSEPA));
        command = justSend;
    }
    else if (Same(kind, "import"))
    {
        auto import = std::make_shared<TImportCommand>();
        for (const ICommandLineItemPtr& child : children)
        {
            const QString name = child->GetParameter();
            const QString value = child->GetValue();
            // Each source switch overwrites category and source, so the last one wins. A db value
            // is kept as given without a path check.
            if (name == u"db")
            {
                import->SetFileCategory(fcDB);
                import->SetSource(value);
            }
            else if (name == u"dta" || name == u"file" || name == u"sepa")
            {
                import->SetFileCategory(name == u"dta" ? fcDTA : name == u"file" ? fcFile : fcSEPA);
                import->SetSource(CheckedPath(value, false, fcFile));
            }
            else if (name == u"importsettings")
            {
                import->SetFileCategory(fcImportSettings);
                import->SetSource(CheckedPath(value, false, fcFile));
                // Stored settings are taken whole: nothing given after them applies.
                break;
            }
            else if (name == u"mandatetype")
            {
                import->SetMandateType(Same(value, "single") ? mtSingle : mtMulti);
            }
            else if (name == u"separateaccounts")
            {
                import->SetSeparateAccounts(true);
            }
            else if (name == u"table")
            {
                import->SetTable(value);
            }
            else if (name == u"type")
            {
                import->SetBookingType(CheckedType(value));
            }
        }
        command = import;
    }
    else if (Same(kind, "send"))
    {
        auto send = std::make_shared<TSendCommand>();
        for (const ICommandLineItemPtr& child : children)
        {
            const QString name = child->GetParameter();
            // "dta" gives fcDTA, and the other accepted value gives fcSEPA; without as, the
            // category is left untouched.
            if (name == u"as")
                send->SetFileCategory(Same(child->GetValue(), "dta") ? fcDTA : fcSEPA);
            else if (name == u"transactionlog")
                send->SetTransactionLog(true);
            else if (name == u"pmtinfid")
                send->SetPmtInfId(child->GetValue());
            else if (name == u"type")
                send->SetBookingType(CheckedType(child->GetValue()));
        }
        command = send;
    }
    else if (Same(kind, "write"))
    {
        auto write = std::make_shared<TWriteCommand>();
        for (const ICommandLineItemPtr& child : children)
        {
            const QString name = child->GetParameter();
            if (name == u"dta" || name == u"sepa")
            {
                const TCommandFileCategory category = name == u"dta" ? fcDTA : fcSEPA;
                write->SetFileCategory(category);
                write->SetDestination(CheckedPath(child->GetValue(), true, category));
            }
            else if (name == u"transactionlog")
            {
                write->SetTransactionLog(true);
            }
            else if (name == u"allaccounts")
            {
                write->SetAllAccounts(true);
            }
            else if (name == u"pmtinfid")
            {
                write->SetPmtInfId(child->GetValue());
            }
            else if (name == u"type")
            {
                write->SetBookingType(CheckedType(child->GetValue()));
            }
        }
        command = write;
    }
    // Each kind that CheckCommand accepts has a branch above, so a command is always built.
    Q_ASSERT(command);
    fCommands.append(command);
}

// Hands the command, cast to its kind's interface, to that kind's event. A missing event throws
// EAccessViolation, e.g. "No WriteCommand handler present."
void THandlerCommandLine::Dispatch(const IBaseCommandPtr& pCommand)
{
    auto missing = [](const char* pKind) {
        return EAccessViolation(
            QStringLiteral("No %1Command handler present.").arg(QString::fromLatin1(pKind)));
    };
    switch (pCommand->GetCommand())
    {
    case ctAccount:
        if (!fAccountEvent)
            throw missing("Account");
        fAccountEvent(std::dynamic_pointer_cast<IAccountCommand>(pCommand));
        return;
    case ctBalance:
        if (!fBalanceEvent)
            throw missing("Balance");
        fBalanceEvent(std::dynamic_pointer_cast<IBalanceCommand>(pCommand));
        return;
    case ctClearHistory:
        if (!fClearHistoryEvent)
            throw missing("ClearHistory");
        fClearHistoryEvent(std::dynamic_pointer_cast<IClearHistoryCommand>(pCommand));
        return;
    case ctClearOpen:
        if (!fClearOpenEvent)
            throw missing("ClearOpen");
        fClearOpenEvent(std::dynamic_pointer_cast<IClearOpenCommand>(pCommand));
        return;
    case ctImport:
        if (!fImportEvent)
            throw missing("Import");
        fImportEvent(std::dynamic_pointer_cast<IImportCommand>(pCommand));
        return;
    case ctJustSend:
        if (!fJustSendEvent)
            throw missing("JustSend");
        fJustSendEvent(std::dynamic_pointer_cast<IJustSendCommand>(pCommand));
        return;
    case ctSend:
        if (!fSendEvent)
            throw missing("Send");
        fSendEvent(std::dynamic_pointer_cast<ISendCommand>(pCommand));
        return;
    case ctSettings:
        if (!fSettingsEvent)
            throw missing("Settings");
        fSettingsEvent(std::dynamic_pointer_cast<ISettingsCommand>(pCommand));
        return;
    case ctWrite:
        if (!fWriteEvent)
            throw missing("Write");
        fWriteEvent(std::dynamic_pointer_cast<IWriteCommand>(pCommand));
        return;
    case ctInvalid:
        break;
    }
    Q_ASSERT(false);
}

bool THandlerCommandLine::Execute()
{
    const auto parser = TQuorCommandLineParser::GetInstance();
    parser->SetOnParameterNotKnown([this](const QString& pParameter, int pPosition) {
        HandleUnknownParameter(pParameter, pPosition);
    });
    // A non-zero result from the create moment becomes the exit code, and nothing is dispatched.
    const int created = parser->FireMoment(tmCreate);
    if (created != 0)
    {
        TExitCode::Set(created);
        return true;
    }
    const bool silent = TGlobalOptions::GetInstance()->NOGUI();
    try
    {
        // Without any command the run is refused unless remainopen keeps it open. Under nogui,
        // balance, send and settings are refused before any command runs.
        if (fCommands.isEmpty() && !fRemainOpen)
            throw EParameterMissingCommand();
        if (silent)
            for (const IBaseCommandPtr& command : fCommands)
                if (command->GetCommand() == ctBalance || command->GetCommand() == ctSend ||
                    command->GetCommand() == ctSettings)
                    throw EParameterNoGUINotCompatible();
        for (const IBaseCommandPtr& command : fCommands)
        {
            TCommonMessageManager::WriteDetail(
                QStringLiteral("Executing command ") + command->GetCommandName(), Category());
            Dispatch(command);
            // A command that sets a non-zero exit code stops the ones after it.
            if (TExitCode::Get() != 0)
                break;
        }
    }
    catch (const ECommandException&)
    {
        // A command exception stops the remaining commands, and the result is the same as for a
        // run that is not to stay open.
        return true;
    }
    // False only when remainopen was given without nogui: "/remainopen" alone gives false, while
    // "/nogui /command clearopen" gives true.
    return !(fRemainOpen && !silent);
}
