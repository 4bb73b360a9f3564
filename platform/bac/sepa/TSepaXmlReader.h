#pragma once

#include "platform/bac/sepa/TSepaDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a SEPA payment-initiation document of any supported version into the typed model. The
// version comes from the document's namespace. The reader is lenient about content (elements it
// does not know are skipped, a bad date counts as absent) and strict about form: anything that
// is not well-formed XML, not a "Document", or of an unknown version raises the banking layer's
// error with the reason and the line, never a crash or another exception. It refuses what would
// change a payment on its way through: a document type declaration (where entities that expand
// a small file to gigabytes are declared), an element of another namespace, a value given twice,
// an amount with more than two decimals, and counts or control sums that do not fit the orders.
// It parses with libxml2's SAX interface in pieces, so that reading needs little more memory
// than the document it builds.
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
    // The file read piece by piece; it is never in memory as a whole.
    static TResult ReadFile(const QString& pPath);
};
