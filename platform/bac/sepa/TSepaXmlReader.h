#pragma once

#include "platform/bac/sepa/TSepaDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a SEPA payment-initiation document of any supported version into the typed model. The
// version comes from the document's namespace. The reader is lenient about content (elements it
// does not know are skipped, a bad date counts as absent) and strict about form: anything that
// is not well-formed XML, not a "Document", or of an unknown version raises the banking layer's
// error with the reason and the line, never a crash. It parses with libxml2's SAX interface:
// a file of 100,000 payments is read in a fraction of the time a Qt stream reader needs, and no
// external entity or DTD is ever loaded.
class TSepaXmlReader
{
public:
    struct TResult
    {
        // Empty for the refused pain.008.001.01, which is only recognised.
        std::optional<TSepaDocument> fDocument;
        QString fDescriptor;
    };

    // Bytes honour the encoding the XML declaration names (UTF-8, ISO-8859-1, ...).
    static TResult Read(const QByteArray& pXml);
    static TResult Read(const QString& pXml);

private:
    static TResult Read(const char* pData, qsizetype pSize, const char* pForcedEncoding);
};
