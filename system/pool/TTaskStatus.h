#pragma once

#include <QtGlobal>

// Life of a work item: queued, run, paused with its worker, and ended either way. Canceled is
// never overwritten by Completed.
enum class TTaskStatus : quint8
{
    Created,
    WaitingToRun,
    Running,
    Paused,
    Completed,
    Canceled
};
