#include "core/files/TSpillBuffer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TSpillBuffer::TSpillBuffer(qsizetype pPieceBytes) : fPieceBytes(pPieceBytes)
{
    fHead.reserve(fPieceBytes);
}

TSpillBuffer::~TSpillBuffer()
{
    if (fFile >= 0)
        ::close(fFile);
}

void TSpillBuffer::Append(QByteArrayView pBytes)
{
    fHead.append(pBytes);
    if (fHead.size() >= fPieceBytes && !fKeepInMemory)
        Spill();
}

void TSpillBuffer::Clear()
{
    // resize, unlike clear, keeps the piece's memory.
    fHead.resize(0);
    fSpilled = 0;
    fKeepInMemory = false;
    fError.clear();
    if (fFile >= 0 && ::ftruncate(fFile, 0) != 0)
    {
        ::close(fFile);
        fFile = -1;
    }
}

bool TSpillBuffer::OpenFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    // A file without a name: it goes with the process, however that ends.
    fFile = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fFile >= 0)
        return true;
    // Not every file system has such files: a named one, taken away from its folder at once.
    QByteArray pattern = folder + "/remitra-spill-XXXXXX";
    fFile = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fFile < 0)
        return false;
    ::unlink(pattern.constData());
    return true;
}

void TSpillBuffer::Spill()
{
    if (fFile < 0 && !OpenFile())
    {
        fKeepInMemory = true;
        return;
    }
    qsizetype written = 0;
    while (written < fHead.size())
    {
        const ssize_t done = ::pwrite(fFile, fHead.constData() + written,
                                      std::size_t(fHead.size() - written), fSpilled + written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            // What reached the file lies beyond fSpilled and is never read.
            fKeepInMemory = true;
            return;
        }
        written += done;
    }
    fSpilled += fHead.size();
    fHead.resize(0);
}

bool TSpillBuffer::ReadAll(const std::function<void(QByteArrayView)>& pSink) const
{
    fError.clear();
    if (fSpilled > 0)
    {
        QByteArray piece(fPieceBytes, Qt::Uninitialized);
        for (qint64 at = 0; at < fSpilled;)
        {
            const ssize_t done =
                ::pread(fFile, piece.data(),
                        std::size_t(std::min<qint64>(piece.size(), fSpilled - at)), at);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
            {
                fError = done < 0 ? qt_error_string(errno)
                                  : QStringLiteral("Die Datei ist kürzer als geschrieben.");
                return false;
            }
            pSink(QByteArrayView(piece.constData(), done));
            at += done;
        }
    }
    if (!fHead.isEmpty())
        pSink(fHead);
    return true;
}
