#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QFile;

// Result codes of the content streams: 0 and above success, below 0 failure. A failure whose low
// 16 bits are 170 means that the source is busy for the moment.
constexpr qint32 STREAM_S_OK = 0;
constexpr qint32 STREAM_S_FALSE = 1;
constexpr qint32 STREAM_E_FAIL = static_cast<qint32>(0x80004005);
constexpr qint32 STREAM_E_BUSY = static_cast<qint32>(0x800700AA);
constexpr qint32 STREAM_E_ACCESSDENIED = static_cast<qint32>(0x80070005);

enum TStreamSeekOrigin : quint8
{
    soFromBeginning,
    soFromCurrent,
    soFromEnd
};

// The content of a namespace object as a stream of result-code calls.
class IContentStream
{
public:
    virtual ~IContentStream() = default;
    virtual qint32 Read(void* pBuffer, quint32 pCount, quint32* pRead) = 0;
    virtual qint32 Write(const void* pBuffer, quint32 pCount, quint32* pWritten) = 0;
    virtual qint32 Seek(qint64 pMove, TStreamSeekOrigin pOrigin, qint64* pNewPosition) = 0;
    virtual qint32 SetSize(qint64 pNewSize) = 0;
    virtual qint32 Commit() = 0;
    virtual qint32 Revert() = 0;
    // The size in bytes.
    virtual qint32 Stat(qint64* pSize) = 0;
    virtual std::shared_ptr<IContentStream> Clone() = 0;
};
using IContentStreamPtr = std::shared_ptr<IContentStream>;

// A file as content stream; a read or write that the system refuses as busy reports busy.
class TFileContentStream : public IContentStream
{
public:
    TFileContentStream(const QString& pFileName, bool pWritable);
    ~TFileContentStream() override;
    // Null when the file cannot be opened.
    static IContentStreamPtr Open(const QString& pFileName, bool pWritable = false);

    qint32 Read(void* pBuffer, quint32 pCount, quint32* pRead) override;
    qint32 Write(const void* pBuffer, quint32 pCount, quint32* pWritten) override;
    qint32 Seek(qint64 pMove, TStreamSeekOrigin pOrigin, qint64* pNewPosition) override;
    qint32 SetSize(qint64 pNewSize) override;
    qint32 Commit() override;
    qint32 Revert() override { return STREAM_S_OK; }
    qint32 Stat(qint64* pSize) override;
    IContentStreamPtr Clone() override;

private:
    QString fFileName;
    bool fWritable;
    int fHandle = -1;
};

// Repeats reads, writes and seeks that the wrapped stream reports as busy: at once, then after
// 10, 20, 30 ... ms, pRetryCount + 1 times at most, until a call succeeds. Everything else is
// passed on once.
class TRetryIfBusyStreamAdapter : public IContentStream
{
public:
    TRetryIfBusyStreamAdapter(IContentStreamPtr pStreamToWrap, int pRetryCount);

    qint32 Read(void* pBuffer, quint32 pCount, quint32* pRead) override;
    qint32 Write(const void* pBuffer, quint32 pCount, quint32* pWritten) override;
    qint32 Seek(qint64 pMove, TStreamSeekOrigin pOrigin, qint64* pNewPosition) override;
    qint32 SetSize(qint64 pNewSize) override { return fStream->SetSize(pNewSize); }
    qint32 Commit() override { return fStream->Commit(); }
    qint32 Revert() override { return fStream->Revert(); }
    qint32 Stat(qint64* pSize) override { return fStream->Stat(pSize); }
    // The wrapped stream's clone, not a new adapter.
    IContentStreamPtr Clone() override { return fStream->Clone(); }

    // The pause before a repeat; tests count instead of waiting.
    std::function<void(int pMilliseconds)> Sleep;

private:
    qint32 Retry(const std::function<qint32()>& pCall);

    IContentStreamPtr fStream;
    int fRetryCount;
};
