#pragma once

#include "payments/storage/EDatabaseError.h"

// A row that a record set changes or deletes by its key is no longer in its table: another user
// (another program instance on the same file) deleted it meanwhile. Raised instead of reporting a
// change that reached no row as written.
class ERowDeletedError : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};
