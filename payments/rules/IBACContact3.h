#pragma once

// The banking component's newer contact interface. A contact that offers it keeps its own account
// list and can be saved, deleted and synchronised by itself; whether a contact offers it decides
// how its accounts are found. Ask a contact with std::dynamic_pointer_cast.
class IBACContact3
{
public:
    virtual ~IBACContact3() = default;
};
