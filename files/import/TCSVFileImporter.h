#pragma once

#include "files/import/TFileImporter.h"

#include <QChar>

#include <memory>
#include <mutex>

class TEncoding;
class TQuorFileStream;

// Imports a CSV or other separated text file: one booking per line (a quoted field may hold line
// breaks), fields split at the settings' column separator, German amounts such as "1.234,56"
// cleaned of their thousand separators before they are read.
class TCSVFileImporter : public TFileImporter
{
public:
    explicit TCSVFileImporter(std::shared_ptr<IImportSettings> pImportSettings);
    ~TCSVFileImporter() override;

    // Reads the file piece by piece (encoding by byte-order mark, else UTF-8 when the bytes are
    // valid UTF-8, else Windows-1252) and keeps where its records lie, not their text; drops the
    // rows to skip (all but the title row in preview mode). Raises EImportException for a file
    // that cannot be read, is binary or too large, and EImportNotEnoughRowsException when no row
    // is left. The file stays open until the importer goes; the import refuses it when it
    // changed in between.
    void Prepare() override;

    // The fields of one line: split at pSeparator outside double quotes; enclosing quotes are
    // removed and doubled quotes inside stand for one.
    static QStringList SplitLine(QStringView pLine, QChar pSeparator);
    // The field pIndex of pLine as SplitLine reads it, null past the line's last field. A field
    // read from quotes is put together in pScratch; any other is a part of pLine.
    static QStringView FieldOf(QStringView pLine, QChar pSeparator, int pIndex,
                               QString& pScratch);
    // Text of a file's bytes: by byte-order mark, else UTF-8 when valid, else Windows-1252.
    static QString DecodeText(const QByteArray& pBytes);

    // No record holds more than a few fields of the longest kind (cMaxFieldLength): longer ones
    // are refused before anything of them is split or checked.
    static constexpr qsizetype cMaxLineLength = 1024 * 1024;
    // The file is read in pieces of this many bytes (longer where a line runs over a piece's
    // end), so that a large file never lies in memory whole.
    static constexpr qint64 cReadPiece = 256 * 1024;

protected:
    void DoImport() override;

private:
    // How the file's bytes are text: chosen once for the whole file by Prepare.
    enum class TTextKind
    {
        Utf8,
        Utf8WithMark,
        Utf16LE,
        Utf16BE,
        Ansi
    };
    // A record of the file: its place in the text of its block. A record with a line break in a
    // quoted field (Broken) is read with each of its line breaks made one "\n".
    struct TRecord
    {
        qint32 Start = 0;
        qint32 Length = 0;
        // 1-based line of the file where the record starts.
        int Row = 0;
        bool Broken = false;
    };
    // Whole records of the file read and decoded together: the file is not held in memory, only
    // the places of its records, and a block's bytes are read again while its records are
    // imported.
    struct TBlock
    {
        qint64 ByteStart = 0;
        qint64 ByteEnd = 0;
        // Characters of the block's text, to see that the file did not change since Prepare.
        qsizetype CharCount = 0;
        // Index in fRecords of the block's first record.
        int FirstRecord = 0;
    };
    class TScanner;
    // The kind of a file by its byte-order mark, else by whether all its bytes are UTF-8.
    static TTextKind KindOf(const TEncoding* pMark, bool pUtf8);
    // The text of bytes of the file in pKind that begin at the text's start (pAtStart) or after a
    // line break, into pText: pieces decoded one by one give the text the whole file gives.
    static void DecodePiece(TTextKind pKind, QByteArrayView pBytes, bool pAtStart, QString& pText);
    struct TBlockCache;

    // Appends the file's bytes from pOffset on, at most pCount, to pBytes: from the head a
    // preview read, else from the file. Any thread.
    void ReadBytes(qint64 pOffset, qint64 pCount, QByteArray& pBytes) const;
    // The text of a block into pText, read through pBytes; raises EImportException when the file
    // changed since Prepare.
    void BlockText(int pBlock, QByteArray& pBytes, QString& pText) const;
    // The text of a block, from the blocks kept for the threads that read the rows; valid until
    // the thread asks for another block.
    const QString& CachedBlockText(int pBlock);
    // Reads block pBlock into the cache, unless every place of it is being read (false); pLock,
    // which holds the cache's lock, is let go meanwhile.
    bool ReadIntoCache(std::unique_lock<std::mutex>& pLock, int pBlock);
    // The block that holds record pIndex.
    int BlockOf(int pIndex) const;
    // The text of record pIndex in its block's text; a broken record is put together in pScratch.
    QStringView RecordText(int pIndex, const QString& pBlockText, QString& pScratch) const;
    // A broken record's text as the rows read it, put together in pScratch.
    static QStringView JoinedLines(QStringView pText, QString& pScratch);
    // What the rows' amounts are read by: the amount's column or constant, and the separator.
    struct TAmountKey
    {
        int Index = 0;
        QString Constant;
        QChar Separator;
        bool operator==(const TAmountKey&) const = default;
    };
    TAmountKey AmountKey() const;
    // The amounts of the records noted one after the other, for the decision on the decimal
    // separator.
    struct TNotedAmounts;
    // Reads and checks the first pSize bytes: their encoding, their records (those from
    // pFirstKept on are kept) and the blocks of these; a preview stops after pStopAfter records
    // (0: never). The amounts of the first pNoteAmounts records kept are noted in fNotedAmounts
    // (none without). Returns the number of records read.
    int Scan(qint64 pSize, int pFirstKept, int pStopAfter, int pNoteAmounts);
    // Raises EImportException when the file is no longer as Prepare read it.
    void RefuseIfChanged() const;

    std::unique_ptr<TQuorFileStream> fStream;
    // What a preview reads of the file; the file is closed then.
    QByteArray fHead;
    bool fFromHead = false;
    // Size and time of the last change when Prepare began to read.
    qint64 fFileSize = -1;
    qint64 fFileTime = 0;
    TTextKind fKind = TTextKind::Utf8;
    qint64 fTextStart = 0;
    QList<TRecord> fRecords;
    QList<TBlock> fBlocks;
    std::unique_ptr<TBlockCache> fCache;
    // Noted by Prepare while it read the file, taken by the import.
    std::unique_ptr<TNotedAmounts> fNotedAmounts;
};
