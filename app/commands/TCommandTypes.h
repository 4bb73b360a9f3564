#pragma once

#include "core/rtl/TSet.h"

#include <QtGlobal>

// The kinds of commands of the command dialect and the values their sub-switches take.
enum TCommandType : quint8
{
    ctInvalid,
    ctAccount,
    ctBalance,
    ctClearHistory,
    ctClearOpen,
    ctImport,
    ctJustSend,
    ctSend,
    ctSettings,
    ctWrite
};

enum TCommandFileCategory : quint8
{
    fcFile,
    fcDB,
    fcDTA,
    fcSEPA,
    fcImportSettings
};

enum TCommandMandateType : quint8
{
    mtSingle,
    mtMulti
};

// Which import values were given on the command line and so override stored import settings.
enum TUsedImportSwitch : quint8
{
    uisBookingType,
    uisMandateType,
    uisSeparateAccounts,
    uisTable
};
using TUsedImportSwitches = TSet<TUsedImportSwitch, 4>;
