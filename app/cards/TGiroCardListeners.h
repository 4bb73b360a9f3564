#pragma once

#include "app/cards/TGiroCardReader.h"

#include <memory>
#include <vector>

// One watching reader object per card reader of the computer, in the order of the PC/SC reader
// list. The readers are counted once, at construction: a reader attached later is watched only
// after the program has started again.
class TGiroCardListeners
{
public:
    TGiroCardListeners();
    ~TGiroCardListeners();
    TGiroCardListeners(const TGiroCardListeners&) = delete;
    TGiroCardListeners& operator=(const TGiroCardListeners&) = delete;

    // Hands the list's events to every reader and starts them; nothing without readers.
    void Start();
    void Stop();
    bool IsRunning() const { return fRunning; }
    int Count() const { return int(fReaders.size()); }
    TGiroCardReader& Reader(int pIndex) { return *fReaders.at(size_t(pIndex)); }

    TGiroCardReaderEvent OnReadGiroCard;
    TGiroCardNotifyEvent OnReadGiroCardError;
    TGiroCardNotifyEvent OnReaderError;

private:
    std::vector<std::unique_ptr<TGiroCardReader>> fReaders;
    bool fRunning = false;
};
