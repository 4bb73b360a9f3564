#pragma once

#include <QString>

#include <memory>

// An XML text parsed once for XPath 1.0 queries (libxml2). The parser reads no DTD, resolves no
// external entity and opens no network address, so bank data from anywhere is safe to query.
class TXPathDocument
{
public:
    // Raises EOleException when the text is not well-formed XML.
    explicit TXPathDocument(const QString& pXML);
    ~TXPathDocument();
    TXPathDocument(const TXPathDocument&) = delete;
    TXPathDocument& operator=(const TXPathDocument&) = delete;

    // The XPath string value of the expression: the text of the first selected node, a number or
    // a Boolean as text; empty when nothing is selected. Raises EOleException for a bad XPath.
    QString Text(const QString& pXPath) const;
    // The selected nodes serialised one after another; empty when nothing is selected. Raises
    // EOleException for a bad XPath or an expression that selects no node set.
    QString NodesXML(const QString& pXPath) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};
