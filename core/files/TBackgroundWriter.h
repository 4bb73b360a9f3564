#pragma once

#include <QByteArrayList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QIODevice;

// Writes parts to a device on a thread of its own, in the order they were handed over, so that
// the thread that makes them goes on meanwhile: handing a file its bytes costs the system time of
// its own, and so does joining many small pieces. A part is a list of pieces, joined there and
// written at once. At most a few parts wait; handing over one more waits for room, so memory
// stays bounded. The first failed write ends the writing: nothing after it is written, and Write
// and Finish report it.
class TBackgroundWriter
{
public:
    // pDevice must outlive the writer and be used by no one else until Finish returns.
    explicit TBackgroundWriter(QIODevice& pDevice, int pMostWaiting = 4);
    ~TBackgroundWriter();
    TBackgroundWriter(const TBackgroundWriter&) = delete;
    TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;

    // Hands pPart over; false when a write failed before, or after Finish: pPart is then not
    // written.
    bool Write(QByteArrayList pPart);
    // Returns when every part handed over is written, or one could not be: then false. The device
    // is the caller's again, with the error of the failed write.
    bool Finish();
    // The system's error number of the failed write (errno); ENOSPC for a write cut short
    // without one, which on a regular file means a full disk.
    int Error() const { return fError; }
    // The buffer of a part of one piece written already, handed over moved (held nowhere else),
    // emptied with its room kept, for the caller to fill with a later part; empty without one.
    // A large buffer made anew for every part would be fresh memory for the system to map and
    // clear each time.
    QByteArray Spare();

private:
    void Run();

    QIODevice& fDevice;
    const std::size_t fMostWaiting;
    std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<QByteArrayList> fWaiting;
    QByteArray fSpare;
    bool fFinishing = false;
    bool fFailed = false;
    int fError = 0;
    std::thread fThread;
};
