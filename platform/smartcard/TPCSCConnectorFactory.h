#pragma once

#include <functional>
#include <memory>

class IPCSCConnector;

// Makes the connectors of the card readers: the PC/SC one unless a test installed its own.
class TPCSCConnectorFactory
{
public:
    using TCreate = std::function<std::unique_ptr<IPCSCConnector>()>;

    TPCSCConnectorFactory() = delete;

    static std::unique_ptr<IPCSCConnector> Create();
    static void Install(TCreate pCreate);
    // Back to the PC/SC connector.
    static void Reset();
};
