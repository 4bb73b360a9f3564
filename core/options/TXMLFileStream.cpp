/*
 * Writes XML forward-only into a file. StartDocument opens or appends to the file and may write
 * the prolog, element calls append markup as they come, and EndDocument flushes and closes the
 * file. A start tag stays open (fOpenTag) until the next call decides how to close it: with ">" if
 * children or text follow, or with "/>" for an empty element. fLastTag lets EndElement tell
 * whether the open tag is its own. Any output before StartDocument or after EndDocument raises
 * EOSError.
 */
#include "core/options/TXMLFileStream.h"

#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"

void TXMLAttributes::AddAttribute(const QString& pName, const QString& pValue)
{
    // Each attribute starts with its own blank, so the text can follow the tag name directly:
    // AddAttribute("Low", "5") appends ` Low="5"`.
    fData += u' ' + pName + QStringLiteral("=\"") + Escape(pValue, true) + u'"';
}

QString TXMLAttributes::Escape(const QString& pText, bool pAttribute)
{
    QString text = pText;
    text.remove(QChar(0xFFFF));
    // "&" is replaced before the others, so the "&" of the entities added next is not escaped a
    // second time.
    text.replace(u'&', QStringLiteral("&amp;"));
    // "<" and ">" are escaped together, and only when either one occurs: "a>b" becomes "a&gt;b",
    // while "a&b" becomes only "a&amp;b".
    if (text.contains(u'<') || text.contains(u'>'))
    {
        text.replace(u'<', QStringLiteral("&lt;"));
        text.replace(u'>', QStringLiteral("&gt;"));
    }
    if (pAttribute)
        text.replace(u'"', QStringLiteral("&quot;"));
    return text;
}

TXMLFileStream::TXMLFileStream(const QString& pFileName, bool pAppend, const QString& pEncoding)
    : fAppend(pAppend), fEncoding(pEncoding), fFileName(pFileName)
{}

TXMLFileStream::~TXMLFileStream()
{
    try
    {
        EndDocument();
    }
    catch (const EOSError&)
    {
        // A destructor cannot report; callers that need to know end the document themselves.
    }
}

void TXMLFileStream::Write(const QString& pText)
{
    if (!fStream)
        throw EOSError(
            QStringLiteral("TXMLFileStream: no document started for \"%1\"").arg(fFileName), 6);
    // Text is always encoded as UTF-8. fEncoding appears only in the prolog.
    const QByteArray bytes = pText.toUtf8();
    // A short write counts as a failure, just like an error.
    if (fStream->write(bytes) != bytes.size())
        throw EOSError(QStringLiteral("TXMLFileStream: cannot write \"%1\": %2")
                           .arg(fFileName, fStream->errorString()),
                       29);
}

void TXMLFileStream::LineBreak()
{
    // Line breaks are CRLF and appear only when indenting is on. No indentation spaces are ever
    // written.
    if (fIndent)
        Write(QStringLiteral("\r\n"));
}

void TXMLFileStream::CloseOpenTag()
{
    if (fOpenTag)
    {
        Write(QStringLiteral(">"));
        fOpenTag = false;
    }
}

void TXMLFileStream::StartDocument()
{
    // A second StartDocument first flushes and closes the file that is still open.
    EndDocument();
    ForceDirectories(AbsoluteFolderOf(fFileName));
    // This is checked before opening, because opening in append mode creates the file. The prolog
    // goes into a new or truncated file, but not into one that already existed and is being
    // appended to.
    const bool existed = FileExists(fFileName);
    fStream = std::make_unique<QFile>(ApiPath(fFileName));
    if (!fStream->open(fAppend ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)))
    {
        const QString error = fStream->errorString();
        // The unopened file is dropped, so later writes raise "no document started" instead of
        // writing to a closed device.
        fStream.reset();
        throw EOSError(
            QStringLiteral("TXMLFileStream: cannot open \"%1\": %2").arg(fFileName, error), 5);
    }
    // A tag left open in an earlier document must not be closed into the new file.
    fOpenTag = false;
    if (fIncludeProlog && (!fAppend || !existed))
    {
        Write(QStringLiteral("<?xml version=\"%1\" encoding=\"%2\" standalone=\"%3\"?>")
                  .arg(fVersion, fEncoding,
                       fStandAlone ? QStringLiteral("yes") : QStringLiteral("no")));
        LineBreak();
    }
}

void TXMLFileStream::EndDocument()
{
    if (!fStream)
        return;
    // The last buffered part reaches the disk only here; a full disk must not pass as a complete
    // file.
    const bool flushed = fStream->flush();
    // The error text is read before close and reset, which would lose it.
    const QString error = fStream->errorString();
    fStream->close();
    fStream.reset();
    fOpenTag = false;
    if (!flushed)
        throw EOSError(
            QStringLiteral("TXMLFileStream: cannot write \"%1\": %2").arg(fFileName, error), 29);
}

void TXMLFileStream::StartElement(const QString& pTag, const TXMLAttributes* pAttributes)
{
    if (fOpenTag)
    {
        // An open start tag means this element is its parent's first child. The parent tag is
        // closed with ">" and a line break is placed before the child.
        CloseOpenTag();
        LineBreak();
    }
    QString text = u'<' + pTag;
    if (pAttributes)
        text += pAttributes->Data();
    Write(text);
    // Only the most recent start tag is kept, not a stack of them.
    fLastTag = pTag;
    fOpenTag = true;
}

void TXMLFileStream::Characters(const QString& pText)
{
    CloseOpenTag();
    Write(TXMLAttributes::Escape(pText, false));
}

void TXMLFileStream::EndElement(const QString& pTag)
{
    // Three cases. Without an open tag (after text or children), the result is "</tag>". When the
    // open tag is pTag and the short form is on, "<tag" becomes "<tag/>". Otherwise the result is
    // "<tag></tag>".
    if (!fOpenTag)
        Write(QStringLiteral("</") + pTag + u'>');
    else if (pTag == fLastTag && fEmptyShortForm)
        Write(QStringLiteral("/>"));
    else
        Write(QStringLiteral("></") + pTag + u'>');
    fOpenTag = false;
    LineBreak();
}

void TXMLFileStream::AddElement(const QString& pTag, const TXMLAttributes* pAttributes)
{
    StartElement(pTag, pAttributes);
    EndElement(pTag);
}

void TXMLFileStream::AddElement(const QString& pTag, const QString& pContent,
                                const TXMLAttributes* pAttributes)
{
    StartElement(pTag, pAttributes);
    try
    {
        Characters(pContent);
    }
    catch (...)
    {
        // The element is still closed before the exception passes on.
        EndElement(pTag);
        throw;
    }
    EndElement(pTag);
}

void TXMLFileStream::ProcessingInstruction(const QString& pTarget, const QString& pData)
{
    // An open start tag is closed first, so an instruction written after StartElement lands inside
    // that element.
    CloseOpenTag();
    Write(QStringLiteral("<?") + pTarget + u' ' + pData + QStringLiteral("?>"));
    LineBreak();
}

void TXMLFileStream::WriteFileTimeToXMLFile(const QString& pNodeName, quint64 pValue)
{
    TXMLAttributes attributes;
    // Low holds bits 0–31 and High holds bits 32–63. For example, 0x100000002 gives Low="2"
    // High="1".
    attributes.AddAttribute(QStringLiteral("Low"), QString::number(pValue & 0xFFFFFFFFu));
    attributes.AddAttribute(QStringLiteral("High"), QString::number(pValue >> 32));
    AddElement(pNodeName, &attributes);
}

void TXMLFileStream::WritePatternsToXMLFile(const QString& pListName, const QStringList& pPatterns)
{
    StartElement(pListName);
    for (const QString& pattern : pPatterns)
        AddElement(QStringLiteral("pattern"), pattern, nullptr);
    EndElement(pListName);
}
