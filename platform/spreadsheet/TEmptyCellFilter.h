#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Takes the cells and rows that hold nothing out of a worksheet's XML as it streams by, so that a
// sheet formatted down to its last row costs the XML parser nothing for the rows it only claims.
// A cell without content (<c .../> or <c ...></c>) and a row that holds nothing else
// (<row .../>, or a row whose cells were all taken out) are dropped; every other byte passes as it
// stands, comments and character data included. The XML arrives in chunks cut anywhere; the
// filter holds back only the start tags whose fate is not yet known. It expects UTF-8, the
// encoding every spreadsheet program writes; Feed's caller passes other encodings by.
class TEmptyCellFilter
{
public:
    // Appends to pOutput what passes of pInput.
    void Feed(QByteArrayView pInput, QByteArray& pOutput);
    // The end of the input: whatever is held back passes, so an unfinished document stays
    // unfinished for the parser.
    void Finish(QByteArray& pOutput);

private:
    enum TState : quint8
    {
        stText,
        stMarkupName, // after "<", until the name shows what the markup is
        stHeldTag,    // a start or end tag of a cell or row, held until its ">"
        stPassedTag,  // any other tag, passed through until its ">"
        stComment,
        stCharacterData
    };
    enum TTagKind : quint8
    {
        tkCell,
        tkRow,
        tkCellEnd,
        tkRowEnd
    };

    void FlushHeld(QByteArray& pOutput);
    void NameComplete(char pDelimiter, QByteArray& pOutput);
    void TagComplete(QByteArray& pOutput);

    TState fState = stText;
    TTagKind fTagKind = tkCell;
    // The quote that opened the attribute value the scan stands in; 0 outside values.
    char fQuote = 0;
    // The "-" or "]" just read in a row, towards the end of a comment or character data.
    int fEndMarks = 0;
    // The markup read so far. It and fHeld are emptied with truncate(0), which keeps their
    // buffers: clear() would free them, and a sheet has millions of tags.
    QByteArray fTag;
    // Start tags of a row and a cell (and the white space after them) that may still be dropped;
    // where each begins in it, -1 when it holds none.
    QByteArray fHeld;
    qsizetype fHeldRow = -1;
    qsizetype fHeldCell = -1;
};
