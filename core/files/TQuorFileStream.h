#pragma once

#include "core/files/TEncoding.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// The library's file stream: opens a file with a Windows-style mode word (access and sharing),
// creates a missing folder for writing, carries a text encoding (UTF-8 unless set) and reads and
// writes text and text lines. Sharing is honoured among the program's own streams (see
// FileShareLock). Open failures raise EFOpenError or EFCreateError with the Windows error code.
class TQuorFileStream
{
public:
    static constexpr quint16 fmOpenRead = 0x0000;
    static constexpr quint16 fmOpenWrite = 0x0001;
    static constexpr quint16 fmOpenReadWrite = 0x0002;
    static constexpr quint16 fmShareCompat = 0x0000;
    static constexpr quint16 fmShareExclusive = 0x0010;
    static constexpr quint16 fmShareDenyWrite = 0x0020;
    static constexpr quint16 fmShareDenyRead = 0x0030;
    static constexpr quint16 fmShareDenyNone = 0x0040;
    // Creates the file or empties an existing one.
    static constexpr quint16 fmCreate = 0xFF00;

    // Opens an existing file for writing (appending: reading and writing, positioned at the end),
    // emptied unless appending; creates a missing one.
    TQuorFileStream(const QString& pFilename, bool pAppend);
    // Mode 0 opens for reading with all sharing allowed. Any other mode creates a missing folder
    // first, and an open for writing (not for reading and writing) creates a missing file.
    TQuorFileStream(const QString& pFilename, quint16 pMode);
    // Takes over an open descriptor; -1 raises EFOpenError with the last system error.
    explicit TQuorFileStream(int pHandle);
    ~TQuorFileStream();
    TQuorFileStream(const TQuorFileStream&) = delete;
    TQuorFileStream& operator=(const TQuorFileStream&) = delete;

    int Handle() const { return fHandle; }
    // Stops owning the descriptor: it stays open when the stream is destroyed.
    int ReleaseHandle();
    const QString& FileName() const { return fFileName; }
    qint64 Read(char* pBuffer, qint64 pCount);
    qint64 Write(const char* pBuffer, qint64 pCount);
    qint64 Write(const QByteArray& pBytes) { return Write(pBytes.constData(), pBytes.size()); }
    // At pOffset, leaving the position as it is, so that several threads may read at once: as
    // many bytes as asked for unless the file ends first; -1 when a read fails (errno says why).
    qint64 ReadAt(qint64 pOffset, char* pBuffer, qint64 pCount) const;
    // At pOffset, leaving the position as it is; bytes written, fewer when a write fails.
    qint64 WriteAt(qint64 pOffset, const char* pBuffer, qint64 pCount);
    qint64 Position() const;
    void SetPosition(qint64 pPosition);
    qint64 Size() const;
    // Truncates or extends the file; the position stays.
    void SetSize(qint64 pSize);

    // Not owned; the shared encodings live for the whole process.
    const TEncoding* Encoding() const { return fEncoding; }
    void SetEncoding(const TEncoding* pEncoding) { fEncoding = pEncoding; }

    // The bytes as they are; the Line forms add CR LF. Bytes written.
    int WriteAnsiString(const QByteArray& pString);
    int WriteAnsiStringLine(const QByteArray& pString);
    // The text in the stream's encoding; with pUseBOM at position 0 the encoding's preamble goes
    // first (not counted). Without an encoding nothing is written. Bytes written.
    int WriteWideString(const QString& pString, bool pUseBOM);
    // The line break always asks for the preamble, so an empty first line gets one.
    int WriteWideStringLine(const QString& pString, bool pUseBOM);

    // The rest of the stream (from 0 unless pFromPosition) as bytes or as UTF-16 code units;
    // bytes read.
    int ReadAnsiString(QByteArray& pString, bool pFromPosition = false);
    int ReadWideString(QString& pString, bool pFromPosition = false);
    // One line of bytes or of UTF-16 code units: LF or CR LF end it, a CR before anything else
    // stays in the line. Characters appended, or -1 at the end of the stream.
    int ReadAnsiStringLine(QByteArray& pString);
    int ReadWideStringLine(QString& pString);
    // One line in the stream's encoding (UTF-8, UTF-16 or single-byte ANSI by the shared objects
    // TEncoding::UTF8, Unicode and ASCII); at position 0 a byte-order mark is skipped. Any other
    // encoding raises "Unknown Encoding <class>". Characters, or -1 at the end.
    int ReadLine(QString& pString);

    void TerminateOperations() { fOperationsTerminated = true; }
    bool OperationsTerminated() const { return fOperationsTerminated.load(); }

private:
    void Open(const QString& pFilename, quint16 pMode);
    // Next byte through the read-ahead buffer; -1 at the end.
    int GetByte();
    // Gives unread buffered bytes back to the descriptor before any other operation.
    void DropBuffer();

    int fHandle = -1;
    // Holds the sharing locks; see FileShareLock.
    int fLockHandle = -1;
    QString fFileName;
    const TEncoding* fEncoding = TEncoding::UTF8();
    std::atomic<bool> fOperationsTerminated{false};
    QByteArray fBuffer;
    qsizetype fBufferPos = 0;
};
