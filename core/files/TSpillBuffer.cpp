#include "core/files/TSpillBuffer.h"

#include "core/files/EStreamError.h"
#include "core/files/TQuorFileStream.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TSpillBuffer::TSpillBuffer(qsizetype pPieceBytes) : fPieceBytes(pPieceBytes)
{
    fHead.reserve(fPieceBytes);
}

TSpillBuffer::~TSpillBuffer() = default;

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
    try
    {
        if (fFile)
            fFile->SetSize(0);
    }
    catch (const EStreamError&)
    {
        fFile.reset();
    }
}

bool TSpillBuffer::OpenFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    // A file without a name: it goes with the process, however that ends.
    int handle = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle < 0)
    {
        // Not every file system has such files: a named one, taken away from its folder at once.
        QByteArray pattern = folder + "/remitra-spill-XXXXXX";
        handle = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (handle < 0)
            return false;
        ::unlink(pattern.constData());
    }
    fFile = std::make_unique<TQuorFileStream>(handle);
    return true;
}

void TSpillBuffer::Spill()
{
    if (!fFile && !OpenFile())
    {
        fKeepInMemory = true;
        return;
    }
    // What reached the file of a write that failed lies beyond fSpilled and is never read.
    if (fFile->WriteAt(fSpilled, fHead.constData(), fHead.size()) != fHead.size())
    {
        fKeepInMemory = true;
        return;
    }
    fSpilled += fHead.size();
    fHead.resize(0);
}

bool TSpillBuffer::ReadAll(const std::function<void(QByteArrayView)>& pSink) const
{
    fError.clear();
    QByteArray piece(fSpilled > 0 ? fPieceBytes : 0, Qt::Uninitialized);
    for (qint64 at = 0; at < fSpilled;)
    {
        const qint64 count = std::min<qint64>(piece.size(), fSpilled - at);
        const qint64 got = fFile->ReadAt(at, piece.data(), count);
        if (got != count)
        {
            fError = got < 0 ? qt_error_string(errno)
                             : QStringLiteral("Die Datei ist kürzer als geschrieben.");
            return false;
        }
        pSink(QByteArrayView(piece.constData(), got));
        at += got;
    }
    if (!fHead.isEmpty())
        pSink(fHead);
    return true;
}
