#pragma once

// Readies building bookings on worker threads beside the user-interface thread. Filling a
// booking's records reads process-wide objects that are made on first request: the options, the
// current own account, the bank directory with its list, the country table and the banking
// bridge. Made on the user-interface thread beforehand, they are only read on the workers, which
// several threads may do at once. Building touches neither the database nor a window, except for
// looking up a stored mandate (TMandateManager), which stays on the user-interface thread, and
// the reinstall message of a broken bank component, which a worker only logs.
class TConcurrentBuilding
{
public:
    // On the user-interface thread, before the workers start: makes those objects and waits for
    // the bank list, so that no worker asks the component for a bank the list knows. False when
    // the current own account cannot be loaded: the workers would load it themselves, from the
    // database, so the bookings are then built on the calling thread.
    static bool Prepare();
};
