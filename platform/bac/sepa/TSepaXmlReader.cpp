#include "platform/bac/sepa/TSepaXmlReader.h"

#include "core/errors/Exceptions.h"
#include "platform/bac/BACError.h"
#include "platform/bac/sepa/TSepaPaths.h"

#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace
{
using TSetter = std::function<void(const QString& pPath, const QString& pValue)>;
using THook = std::function<bool(QXmlStreamReader& pReader)>;

// Reads the content of the element the reader stands on, up to its end tag, and hands every
// leaf element's text and every attribute to pSet with its path below pBase. pHook may take
// over a child element of the first level (it then reads it to its end and returns true).
void ReadSubtree(QXmlStreamReader& pReader, const QString& pBase, const TSetter& pSet,
                 const THook& pHook = {})
{
    struct TFrame
    {
        qsizetype fPathLength;
        bool fHasChild;
    };
    std::vector<TFrame> stack;
    QString path = pBase;
    QString text;
    while (!pReader.atEnd())
    {
        switch (pReader.readNext())
        {
        case QXmlStreamReader::StartElement: {
            if (stack.empty() && pHook && pHook(pReader))
                continue;
            if (!stack.empty())
                stack.back().fHasChild = true;
            stack.push_back({path.size(), false});
            if (!path.isEmpty())
                path += u'/';
            path += pReader.name();
            text.clear();
            const QXmlStreamAttributes attributes = pReader.attributes();
            for (const QXmlStreamAttribute& attribute : attributes)
                if (attribute.namespaceUri().isEmpty())
                    pSet(path + QStringLiteral("/@") + attribute.name().toString(),
                         attribute.value().toString());
            break;
        }
        case QXmlStreamReader::Characters:
            text += pReader.text();
            break;
        case QXmlStreamReader::EndElement: {
            if (stack.empty())
                return;
            const TFrame frame = stack.back();
            stack.pop_back();
            if (!frame.fHasChild)
                pSet(path, text);
            path.truncate(frame.fPathLength);
            text.clear();
            break;
        }
        default:
            break;
        }
    }
}

[[noreturn]] void RaiseAt(const QXmlStreamReader& pReader, const QString& pReason)
{
    RaiseBACError(QStringLiteral("SEPA document, line %1, column %2: %3")
                      .arg(pReader.lineNumber())
                      .arg(pReader.columnNumber())
                      .arg(pReason));
}

void ReadPaymentInfo(QXmlStreamReader& pReader, TSepaDocument& pDocument)
{
    const TSepaVersionInfo& info = pDocument.Info();
    TSepaPaymentInfo& block = pDocument.fPaymentInfos.emplace_back();
    const QLatin1String txName(info.fTxName);
    const TSetter setTransaction = [&block, &info](const QString& pPath, const QString& pValue) {
        TSepaPaths::SetValue(block.fTransactions.back(), info, pPath, pValue,
                             TSepaPaths::pmReading);
    };
    ReadSubtree(
        pReader, QString(),
        [&block, &info](const QString& pPath, const QString& pValue) {
            TSepaPaths::SetPaymentInfoValue(block, info, pPath, pValue, TSepaPaths::pmReading);
        },
        [&](QXmlStreamReader& pTxReader) {
            if (pTxReader.name() != txName)
                return false;
            TSepaTransaction& transaction = block.fTransactions.emplace_back();
            transaction.fCurrency.clear(); // as the file says
            ReadSubtree(pTxReader, QString(), setTransaction);
            return true;
        });
}
} // namespace

TSepaXmlReader::TResult TSepaXmlReader::Read(const QByteArray& pXml)
{
    QXmlStreamReader reader(pXml);
    return Read(reader);
}

TSepaXmlReader::TResult TSepaXmlReader::Read(const QString& pXml)
{
    QXmlStreamReader reader(pXml);
    return Read(reader);
}

TSepaXmlReader::TResult TSepaXmlReader::Read(QXmlStreamReader& pReader)
{
    TResult result;
    try
    {
        if (!pReader.readNextStartElement())
            RaiseAt(pReader, QStringLiteral("the text holds no XML element%1")
                                 .arg(pReader.hasError()
                                          ? QStringLiteral(" (") + pReader.errorString() + u')'
                                          : QString()));
        if (pReader.name() != u"Document")
            RaiseAt(pReader, QStringLiteral("not a SEPA document: the root element is <%1>, not "
                                            "<Document>")
                                 .arg(pReader.name()));
        const QString ns = pReader.namespaceUri().toString();
        result.fDescriptor = TSepaVersionInfo::DescriptorOfNamespace(ns);
        if (result.fDescriptor.isEmpty())
            RaiseAt(pReader, QStringLiteral("the namespace \"%1\" names no pain version").arg(ns));
        if (result.fDescriptor == QLatin1String(TSepaVersionInfo::RefusedDebitDescriptor))
            return result;
        const std::optional<TSepaVersion> version =
            TSepaVersionInfo::FromDescriptor(result.fDescriptor);
        if (!version)
            RaiseAt(pReader,
                    QStringLiteral("the pain version %1 is not supported").arg(result.fDescriptor));

        TSepaDocument document(*version);
        const TSepaVersionInfo& info = document.Info();
        if (pReader.readNextStartElement())
        {
            if (pReader.name() != QLatin1String(info.fRootName))
                RaiseAt(pReader, QStringLiteral("expected <%1> below <Document>, found <%2>")
                                     .arg(info.RootName(), pReader.name()));
            while (pReader.readNextStartElement())
            {
                if (pReader.name() == u"GrpHdr")
                    ReadSubtree(pReader, QStringLiteral("GrpHdr"),
                                [&document, &info](const QString& pPath, const QString& pValue) {
                                    TSepaPaths::SetHeaderValue(document.fGroupHeader, info, pPath,
                                                               pValue, TSepaPaths::pmReading);
                                });
                else if (pReader.name() == u"PmtInf")
                    ReadPaymentInfo(pReader, document);
                else
                    pReader.skipCurrentElement();
            }
        }
        while (!pReader.atEnd() && !pReader.hasError())
            pReader.readNext();
        if (pReader.hasError())
            RaiseAt(pReader, pReader.errorString());
        result.fDocument = std::move(document);
        return result;
    }
    catch (const EOleException& e)
    {
        if (e.Message().startsWith(QLatin1String("SEPA document, line")))
            throw;
        RaiseAt(pReader, e.Message());
    }
}
