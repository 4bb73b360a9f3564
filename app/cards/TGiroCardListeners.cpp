/*
 * Builds one reader object per attached card reader and starts and stops them together.
 */
#include "app/cards/TGiroCardListeners.h"

#include "platform/smartcard/TPCSCConnectorFactory.h"

TGiroCardListeners::TGiroCardListeners()
{
    int count = 0;
    {
        // The counting reader is destroyed before the watching readers are made.
        const TGiroCardReader counter(TPCSCConnectorFactory::Create());
        count = int(counter.CardReaders().size());
    }
    for (int index = 0; index < count; ++index)
    {
        auto reader = std::make_unique<TGiroCardReader>(TPCSCConnectorFactory::Create());
        reader->SetReaderNum(index);
        fReaders.push_back(std::move(reader));
    }
}

TGiroCardListeners::~TGiroCardListeners()
{
    Stop();
}

void TGiroCardListeners::Start()
{
    if (fReaders.empty())
        return;
    for (const auto& reader : fReaders)
    {
        // Handlers are copied at Start; ones set afterwards reach the readers only at the next
        // Start.
        reader->OnReadGiroCard = OnReadGiroCard;
        reader->OnReadGiroCardError = OnReadGiroCardError;
        reader->OnReaderError = OnReaderError;
        reader->Start();
    }
    fRunning = true;
}

void TGiroCardListeners::Stop()
{
    if (fReaders.empty())
        return;
    for (const auto& reader : fReaders)
        reader->Stop();
    fRunning = false;
}
