#pragma once

#include <QtGlobal>

// The debit sequence a mandate is used in: once, first of a series, recurring, or last.
enum TMandateType : quint8
{
    mtOneOff,
    mtFirst,
    mtRecurrent,
    mtFinal,
};
