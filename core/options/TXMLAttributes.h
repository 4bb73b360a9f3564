#pragma once

#include <QString>

// The attribute text of one start tag for TXMLFileStream: each attribute as a blank, the name,
// "=" and the escaped value in double quotes. Names are not checked.
class TXMLAttributes
{
public:
    void AddAttribute(const QString& pName, const QString& pValue);
    void Clear() { fData.clear(); }
    const QString& Data() const { return fData; }

    // Text escaping shared with the stream: "&" always; "<" and ">" when the text holds either;
    // with pAttribute also double quotes. U+FFFF is removed.
    static QString Escape(const QString& pText, bool pAttribute);

private:
    QString fData;
};
