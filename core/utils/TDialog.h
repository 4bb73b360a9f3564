#pragma once

#include "core/rtl/TSet.h"

#include <QString>

#include <memory>

enum TQuorDialogType : quint8
{
    dtWarning,
    dtError,
    dtInformation,
    dtConfirmation,
    dtCustom
};

enum TQuorDialogButton : quint8
{
    dbNone,
    dbOk,
    dbCancel,
    dbAbort,
    dbRetry,
    dbIgnore,
    dbYes,
    dbNo,
    dbClose,
    dbHelp,
    dbTryAgain,
    dbContinue,
    dbYesToAll,
    dbNoToAll
};
using TQuorDialogButtons = TSet<TQuorDialogButton, 14>;

// The ordinals are stored as the remembered answers of silenced questions.
enum TQuorDialogResult : quint8
{
    drNone,
    drOk,
    drCancel,
    drRetry,
    drAbort,
    drIgnore,
    drYes,
    drNo,
    drClose,
    drHelp,
    drNoToAll,
    drYesToAll
};

// The dialog service as the core library sees it. The user-interface library implements it (and
// handles calls from worker threads itself); the program installs that implementation at start-up.
// It is not asked in silent runs.
class IQuorDialogService
{
public:
    virtual ~IQuorDialogService() = default;
    virtual TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                                   TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                   TQuorDialogResult pDefaultButton) = 0;
    virtual TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                        TQuorDialogButtons pButtons,
                                        TQuorDialogResult pDefaultButton) = 0;
};

// How the core library informs and asks the user. Until a service is installed, and in silent runs
// ("NOGUI", "EMBEDDING") whatever service is installed, the answer is the default button and the
// text goes to standard error, so a question such as "delete a whole drive?" is refused when nobody
// can be asked.
class TDialog
{
public:
    TDialog() = delete;

    // Shows the upper text as title line and the lower text as body; returns the button pressed.
    static TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                                  TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                  TQuorDialogResult pDefaultButton);
    // Shows the message as an error without a title.
    static TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                       TQuorDialogButtons pButtons,
                                       TQuorDialogResult pDefaultButton);

    // Null restores the console default.
    static void SetService(std::shared_ptr<IQuorDialogService> pService);
    static std::shared_ptr<IQuorDialogService> Service();
};
