#pragma once

#include <QtGlobal>

// What happened to a key or value of a container, as its notification hooks are told.
enum TCollectionNotification : quint8
{
    cnAdded,
    cnRemoved,
    cnExtracted
};
