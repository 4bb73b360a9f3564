#pragma once

#include <QList>

#include <memory>

class IBACAccount1;

// The banking component's newer contact interface. A contact that offers it keeps its own account
// list and can be saved, deleted and synchronised by itself; whether a contact offers it decides
// how its accounts are found. Ask a contact with std::dynamic_pointer_cast.
class IBACContact3
{
public:
    virtual ~IBACContact3() = default;

    // Writes the contact to the component's store.
    virtual void Save() = 0;
    // Removes the contact from the component's store.
    virtual void Delete() = 0;
    // Fetches bank and user parameter data and the accounts from the bank; pFailed is set when
    // that did not succeed. pReserved is always 0.
    virtual void Synchronize(int pReserved, bool& pFailed) = 0;
    virtual QList<std::shared_ptr<IBACAccount1>> Accounts() const = 0;
};
