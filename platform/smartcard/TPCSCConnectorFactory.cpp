/*
 * Creates connectors through a replaceable function held in a function-local static; Install sets
 * it for tests, and Reset empties it so Create falls back to TPCSCConnector.
 */
#include "platform/smartcard/TPCSCConnectorFactory.h"

#include "platform/smartcard/TPCSCConnector.h"

namespace
{
TPCSCConnectorFactory::TCreate& Installed()
{
    static TPCSCConnectorFactory::TCreate create;
    return create;
}
} // namespace

std::unique_ptr<IPCSCConnector> TPCSCConnectorFactory::Create()
{
    if (Installed())
        return Installed()();
    return std::make_unique<TPCSCConnector>();
}

void TPCSCConnectorFactory::Install(TCreate pCreate)
{
    Installed() = std::move(pCreate);
}

void TPCSCConnectorFactory::Reset()
{
    Installed() = nullptr;
}
