#pragma once

#include <QtGlobal>

// Whether moving to a child section of the options store may create that section.
enum TCreationOption : quint8
{
    coNever,
    coIfNotExists,
    coAlways
};
