#pragma once

#include "core/rtl/TSet.h"

#include <QtGlobal>

// The kinds, buttons, answers and icons of the dialog service. The ordinals are part of the
// contract: answers are stored as numbers in the options, and button sets as bit masks.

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

enum TQuorDialogIcon : quint8
{
    diBlank,
    diHand,
    diWarning,
    diQuestion,
    diError,
    diInformation,
    diExclamation,
    diAsterisk,
    diUser,
    diStop,
    diShield,
    diShieldError,
    diShieldOk,
    diShieldWarning
};

// The options of the open and save dialogs, by their platform names.
enum TOpenOption : quint8
{
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption, 22>;
