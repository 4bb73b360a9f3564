/*
 * Each call creates a new TBACSepaMessage, handed out through the IBACSepaMessage1 interface.
 */
#include "platform/bac/CoBACSepaMessage.h"

#include "platform/bac/TBACSepaMessage.h"

std::shared_ptr<IBACSepaMessage1> CoBACSepaMessage::Create()
{
    return std::make_shared<TBACSepaMessage>();
}
