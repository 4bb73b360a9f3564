#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class TQuorFileStream;

// Bytes collected in order and read back in that order once they are all there, of which memory
// holds only the last piece: the pieces before it wait in a temporary file that no folder lists
// and only its owner may read, so the memory does not grow with the amount. Should no such file be
// possible, or a write to it fail, the bytes stay in memory from then on: none is ever lost.
class TSpillBuffer
{
public:
    explicit TSpillBuffer(qsizetype pPieceBytes = 64 * 1024);
    ~TSpillBuffer();
    TSpillBuffer(const TSpillBuffer&) = delete;
    TSpillBuffer& operator=(const TSpillBuffer&) = delete;

    void Append(QByteArrayView pBytes);
    // Forgets every byte; the file, when there is one, is used again.
    void Clear();
    qint64 Size() const { return fSpilled + fHead.size(); }
    // Hands every byte to pSink in order, a piece at a time. False when the file could not be read
    // back (ErrorString says why); pSink may then have had some of the bytes.
    bool ReadAll(const std::function<void(QByteArrayView)>& pSink) const;
    const QString& ErrorString() const { return fError; }

private:
    // Moves fHead to the end of the file; keeps it when that is not possible.
    void Spill();
    bool OpenFile();

    const qsizetype fPieceBytes;
    QByteArray fHead;
    std::unique_ptr<TQuorFileStream> fFile;
    // The bytes in the file, all before those of fHead.
    qint64 fSpilled = 0;
    bool fKeepInMemory = false;
    mutable QString fError;
};
