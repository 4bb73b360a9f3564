/*
 * Runs a byte-level state machine over worksheet XML that arrives in chunks. Feed finds each "<"
 * and reads the markup name one byte at a time. It then holds the tag (cell and row start and end
 * tags), passes it through to its ">", or copies a comment or character data up to its end mark.
 * Held start tags and the white space after them wait in fHeld. Other text or markup flushes them
 * to the output, while a matching end tag truncates fHeld back to where the dropped cell or row
 * began. fState, fTag, fQuote and fEndMarks carry a tag cut between chunks into the next call, so
 * Finish must follow the last Feed.
 */
#include "platform/spreadsheet/TEmptyCellFilter.h"

#include <cstring>

namespace
{
// Longer names are none of the four the filter holds back.
constexpr qsizetype cLongestName = 8;
// A cell or row tag longer than this is no writer's; it passes instead of being held.
constexpr qsizetype cLongestHeldTag = 64 * 1024;

// Only XML's four white-space bytes; UTF-8 bytes of multibyte characters are all 0x80 or above, so
// they never match here.
bool IsWhiteSpace(char pByte)
{
    return pByte == ' ' || pByte == '\t' || pByte == '\r' || pByte == '\n';
}

// True for empty text too, so an empty stretch between two tags never flushes what is held.
bool IsAllWhiteSpace(QByteArrayView pText)
{
    for (const char byte : pText)
        if (!IsWhiteSpace(byte))
            return false;
    return true;
}

// Where the tag or instruction that pText starts inside ends (just after its ">"), -1 when it
// does not end in pText; pQuote carries the open attribute quote across calls.
qsizetype TagEnd(QByteArrayView pText, char& pQuote)
{
    for (qsizetype i = 0; i < pText.size(); ++i)
    {
        const char byte = pText[i];
        // Inside a quoted value a ">" is data and only the matching quote closes it: in v="a>b"
        // the scan ends at the ">" after the closing quote.
        if (pQuote != 0)
        {
            if (byte == pQuote)
                pQuote = 0;
        }
        else if (byte == '"' || byte == '\'')
            pQuote = byte;
        else if (byte == '>')
            return i + 1;
    }
    return -1;
}
} // namespace

// Passes the held tags unchanged and forgets both positions; it is called as soon as a held row or
// cell proves to have content, so the output keeps the input's order.
void TEmptyCellFilter::FlushHeld(QByteArray& pOutput)
{
    pOutput += fHeld;
    fHeld.truncate(0);
    fHeldRow = -1;
    fHeldCell = -1;
}

void TEmptyCellFilter::NameComplete(char pDelimiter, QByteArray& pOutput)
{
    // fTag ends with the delimiter byte, so this strips "<" and that byte: "</row>" gives "/row".
    const QByteArrayView name = QByteArrayView(fTag).sliced(1, fTag.size() - 2);
    fQuote = 0;
    if (name == "c" || name == "row" || name == "/c" || name == "/row")
    {
        fTagKind = name == "c" ? tkCell : name == "row" ? tkRow : name == "/c" ? tkCellEnd : tkRowEnd;
        fState = stHeldTag;
        // The ">" is already in fTag, so TagEnd will never see it; the tag is completed here.
        if (pDelimiter == '>')
            TagComplete(pOutput);
        return;
    }
    FlushHeld(pOutput);
    pOutput += fTag;
    fTag.truncate(0);
    // With any other delimiter, attributes follow and are copied as a passed tag; fQuote was reset
    // above.
    fState = pDelimiter == '>' ? stText : stPassedTag;
}

void TEmptyCellFilter::TagComplete(QByteArray& pOutput)
{
    // A tag ending in "/>" has no content; a self-closing cell or row is dropped simply by
    // appending it nowhere.
    const bool selfClosing = fTag.size() >= 2 && fTag[fTag.size() - 2] == '/';
    switch (fTagKind)
    {
    case tkCell:
        if (selfClosing)
            break;
        // A second cell start while one is held: the held part passes and this cell passes unheld.
        // FlushHeld set fHeldCell to -1, so the cell's end tag will pass as well.
        if (fHeldCell >= 0)
        {
            FlushHeld(pOutput);
            pOutput += fTag;
            break;
        }
        // The offset before the cell tag: truncating there drops the tag and what followed it, but
        // keeps the row and any white space before it.
        fHeldCell = fHeld.size();
        fHeld += fTag;
        break;
    case tkRow:
        if (selfClosing)
            break;
        FlushHeld(pOutput);
        // FlushHeld just emptied fHeld, so the row starts at offset 0.
        fHeldRow = 0;
        fHeld += fTag;
        break;
    case tkCellEnd:
        if (fHeldCell >= 0)
        {
            // Only white space has come since the cell start, since anything else would have
            // flushed it. The cell is empty: its start tag, that white space and this end tag all
            // vanish.
            fHeld.truncate(fHeldCell);
            fHeldCell = -1;
            break;
        }
        FlushHeld(pOutput);
        pOutput += fTag;
        break;
    case tkRowEnd:
        // If a cell start is still held, the row is not known to be empty. Otherwise every cell in
        // it was dropped, and the row goes too.
        if (fHeldRow >= 0 && fHeldCell < 0)
        {
            fHeld.truncate(fHeldRow);
            fHeldRow = -1;
            break;
        }
        FlushHeld(pOutput);
        pOutput += fTag;
        break;
    }
    fTag.truncate(0);
    fState = stText;
}

void TEmptyCellFilter::Feed(QByteArrayView pInput, QByteArray& pOutput)
{
    qsizetype i = 0;
    const qsizetype size = pInput.size();
    while (i < size)
    {
        switch (fState)
        {
        case stText: {
            // memchr jumps straight to the next markup, so the text before it is handled as one
            // piece.
            const void* found = std::memchr(pInput.data() + i, '<', size_t(size - i));
            const qsizetype end = found ? static_cast<const char*>(found) - pInput.data() : size;
            const QByteArrayView text = pInput.sliced(i, end - i);
            // White space after held tags is held with them, so an empty cell's indentation
            // vanishes with it. Any other text proves content and releases them.
            if (!fHeld.isEmpty() && IsAllWhiteSpace(text))
                fHeld += text;
            else if (!text.isEmpty())
            {
                FlushHeld(pOutput);
                pOutput += text;
            }
            i = end;
            if (found)
            {
                fTag.truncate(0);
                fTag += '<';
                fState = stMarkupName;
                ++i;
            }
            break;
        }
        case stMarkupName: {
            const char byte = pInput[i++];
            fTag += byte;
            // Waits for a third byte, since "<!" and "<?" alone do not show what follows.
            if (fTag.size() == 2 && (byte == '!' || byte == '?'))
                break;
            if (fTag[1] == '!' || fTag[1] == '?')
            {
                // Comments and character data may hold anything, tags included.
                constexpr QByteArrayView comment("<!--");
                constexpr QByteArrayView characterData("<![CDATA[");
                const bool isComment = fTag == comment;
                const bool isCharacterData = fTag == characterData;
                // While fTag is still a prefix of "<!--" or "<![CDATA[", reading goes on. This
                // check comes before the name-length limit, which the nine-byte CDATA opener would
                // exceed.
                if (!isComment && !isCharacterData && fTag[1] == '!' &&
                    (comment.startsWith(fTag) || characterData.startsWith(fTag)))
                    break;
                FlushHeld(pOutput);
                pOutput += fTag;
                fTag.truncate(0);
                fQuote = 0;
                fEndMarks = 0;
                // Processing instructions, "<!DOCTYPE" and any other "<!" markup pass as tags up
                // to their ">". If this byte is already ">", as in "<!>", the state goes straight
                // back to text.
                fState = isComment ? stComment : isCharacterData ? stCharacterData : stPassedTag;
                if (byte == '>' && fState == stPassedTag)
                    fState = stText;
                break;
            }
            // A "/" right after "<" belongs to an end tag's name and is not a delimiter.
            const bool endTagSlash = fTag.size() == 2 && byte == '/';
            if (!endTagSlash && (IsWhiteSpace(byte) || byte == '/' || byte == '>'))
                NameComplete(byte, pOutput);
            else if (fTag.size() > cLongestName)
            {
                // Nine bytes without a delimiter means a name longer than "c", "row", "/c" or
                // "/row", so the tag passes as it stands.
                FlushHeld(pOutput);
                pOutput += fTag;
                fTag.truncate(0);
                fQuote = 0;
                fState = stPassedTag;
            }
            break;
        }
        case stHeldTag: {
            const QByteArrayView rest = pInput.sliced(i);
            const qsizetype end = TagEnd(rest, fQuote);
            // A held tag grows in fTag across chunks, and fQuote keeps a ">" inside an attribute
            // value from ending it.
            fTag += rest.first(end < 0 ? rest.size() : end);
            i += end < 0 ? rest.size() : end;
            if (end >= 0)
                TagComplete(pOutput);
            else if (fTag.size() > cLongestHeldTag)
            {
                // Too long to hold: what was gathered passes and the rest streams as a passed tag.
                // fQuote is kept because the scan stands mid-tag.
                FlushHeld(pOutput);
                pOutput += fTag;
                fTag.truncate(0);
                fState = stPassedTag;
            }
            break;
        }
        case stPassedTag: {
            const QByteArrayView rest = pInput.sliced(i);
            const qsizetype end = TagEnd(rest, fQuote);
            pOutput += rest.first(end < 0 ? rest.size() : end);
            i += end < 0 ? rest.size() : end;
            if (end >= 0)
                fState = stText;
            break;
        }
        case stComment:
        case stCharacterData: {
            // "-->" ends a comment, "]]>" character data.
            const char mark = fState == stComment ? '-' : ']';
            const qsizetype start = i;
            while (i < size)
            {
                const char byte = pInput[i++];
                // Two or more marks followed by ">" end it, so "--->" also closes a comment;
                // fEndMarks carries the count across chunks.
                if (byte == '>' && fEndMarks >= 2)
                {
                    fState = stText;
                    break;
                }
                fEndMarks = byte == mark ? fEndMarks + 1 : 0;
            }
            // Every byte read passes unchanged, the end mark included.
            pOutput += pInput.sliced(start, i - start);
            break;
        }
        }
    }
}

void TEmptyCellFilter::Finish(QByteArray& pOutput)
{
    // A tag cut off at the end of the input passes as far as it came.
    FlushHeld(pOutput);
    pOutput += fTag;
    fTag.truncate(0);
    fState = stText;
}
