#pragma once

#include <memory>

class ICreditorAccountData;

// What the raw-input records ask of the current own account and of the program options, in one
// place: whether there is a current account, whether it may leave the BIC out, the pain version
// an own account writes, and whether a missing BIC is derived from the bank code anyway.
class TCurrentAccountFacts
{
public:
    // A current own account is loaded; asking does not load one.
    static bool HasCurrentAccount();
    // A current own account is loaded and accepts an empty BIC.
    static bool BICCanBeOmitted();
    // A current own account is loaded and needs a BIC.
    static bool BICRequired();
    // The current own account writes pain.001.001.03; asking loads the current account, and a
    // failure to load it reaches the caller.
    static bool CurrentAccountUsesPain00100103();
    // pAccount is an own account with its settings and writes pain.001.001.03.
    static bool UsesPain00100103(const std::shared_ptr<ICreditorAccountData>& pAccount);
    // The option that derives a missing BIC from the bank code even where it may be left out.
    static bool ResolveBICFromBLZ();
};
