#pragma once

#include <QtGlobal>

// The answer of a modal window as a number: the platform's numbers for the standard buttons, and
// 100 and up for the custom buttons of a task dialog.
using TModalResult = qint32;

constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;
// The first number of the custom buttons that are numbered by their place in the list.
constexpr TModalResult mrFirstCustomButton = 100;
