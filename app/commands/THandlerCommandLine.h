#pragma once

#include "app/commands/IHandlerCommandLine.h"
#include "app/commands/TCommandLineFacts.h"
#include "core/cmdline/TCommandLineItem.h"

#include <QList>

// The command dialect: registers its switches with the process's command-line parser (the
// switches of the start moment act during construction), checks every "command" with its
// sub-switches when the create moment fires, turns each into a command object and runs them in
// order through the events. Every refusal is a critical parser error or a command exception, both
// of which leave their exit code behind.
class THandlerCommandLine : public IHandlerCommandLine
{
public:
    explicit THandlerCommandLine(TCommandLineFacts pFacts = TCommandLineFacts::FromDatabase());

    bool Execute() override;

    TAccountEvent GetAccountEvent() const override { return fAccountEvent; }
    TBalanceEvent GetBalanceEvent() const override { return fBalanceEvent; }
    TClearHistoryEvent GetClearHistoryEvent() const override { return fClearHistoryEvent; }
    TClearOpenEvent GetClearOpenEvent() const override { return fClearOpenEvent; }
    TImportEvent GetImportEvent() const override { return fImportEvent; }
    TJustSendEvent GetJustSendEvent() const override { return fJustSendEvent; }
    TSendEvent GetSendEvent() const override { return fSendEvent; }
    TSettingsEvent GetSettingsEvent() const override { return fSettingsEvent; }
    TWriteEvent GetWriteEvent() const override { return fWriteEvent; }
    void SetAccountEvent(const TAccountEvent& pEvent) override { fAccountEvent = pEvent; }
    void SetBalanceEvent(const TBalanceEvent& pEvent) override { fBalanceEvent = pEvent; }
    void SetClearHistoryEvent(const TClearHistoryEvent& pEvent) override
    {
        fClearHistoryEvent = pEvent;
    }
    void SetClearOpenEvent(const TClearOpenEvent& pEvent) override { fClearOpenEvent = pEvent; }
    void SetImportEvent(const TImportEvent& pEvent) override { fImportEvent = pEvent; }
    void SetJustSendEvent(const TJustSendEvent& pEvent) override { fJustSendEvent = pEvent; }
    void SetSendEvent(const TSendEvent& pEvent) override { fSendEvent = pEvent; }
    void SetSettingsEvent(const TSettingsEvent& pEvent) override { fSettingsEvent = pEvent; }
    void SetWriteEvent(const TWriteEvent& pEvent) override { fWriteEvent = pEvent; }

    static void SetExitCode(quint16 pExitCode);

    // Start-up and library switches that belong to other parts of the program; the dialect passes
    // over them (and over the value of those that take one) instead of refusing them as unknown.
    static bool IsForeignSwitch(const QString& pParameter);
    static bool IsForeignSwitchWithValue(const QString& pParameter);

private:
    void RegisterSwitches();
    void HandleUnknownParameter(const QString& pParameter, int pPosition);
    bool CheckCommand(const ICommandLineItemPtr& pItem);
    void BuildCommand(const ICommandLineItemPtr& pItem);
    void CheckImport(const QList<ICommandLineItemPtr>& pChildren);
    void CheckSend(const QList<ICommandLineItemPtr>& pChildren);
    void CheckWrite(const QList<ICommandLineItemPtr>& pChildren);
    void CheckAccount(const QList<ICommandLineItemPtr>& pChildren);
    void CheckJustSend(const QList<ICommandLineItemPtr>& pChildren);
    // The checked path: raises the critical error of an unusable path. pCategory fcDTA or fcSEPA
    // for an output path, anything else for an input file.
    QString CheckedPath(const QString& pPath, bool pOutput, TCommandFileCategory pCategory) const;
    void Dispatch(const IBaseCommandPtr& pCommand);

    TCommandLineFacts fFacts;
    QList<IBaseCommandPtr> fCommands;
    bool fRemainOpen = false;
    TAccountEvent fAccountEvent;
    TBalanceEvent fBalanceEvent;
    TClearHistoryEvent fClearHistoryEvent;
    TClearOpenEvent fClearOpenEvent;
    TImportEvent fImportEvent;
    TJustSendEvent fJustSendEvent;
    TSendEvent fSendEvent;
    TSettingsEvent fSettingsEvent;
    TWriteEvent fWriteEvent;
};
