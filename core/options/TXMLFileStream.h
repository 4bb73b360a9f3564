#pragma once

#include "core/options/TXMLAttributes.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

// A small forward-only XML writer that streams elements, attributes and text straight into a
// UTF-8 file without a document in memory, for large exports. File errors raise EOSError.
class TXMLFileStream
{
public:
    TXMLFileStream(const QString& pFileName, bool pAppend, const QString& pEncoding);
    ~TXMLFileStream();

    void StartDocument();
    // Flushes and closes the file; raises EOSError when the rest cannot be written.
    void EndDocument();
    void StartElement(const QString& pTag, const TXMLAttributes* pAttributes = nullptr);
    void EndElement(const QString& pTag);
    void Characters(const QString& pText);
    void AddElement(const QString& pTag, const TXMLAttributes* pAttributes = nullptr);
    void AddElement(const QString& pTag, const QString& pContent,
                    const TXMLAttributes* pAttributes);
    void ProcessingInstruction(const QString& pTarget, const QString& pData);
    // An empty element with the attributes "Low" and "High": the 32-bit halves of a file time.
    void WriteFileTimeToXMLFile(const QString& pNodeName, quint64 pValue);
    // An element pListName with one "pattern" element per pattern.
    void WritePatternsToXMLFile(const QString& pListName, const QStringList& pPatterns);

    bool EmptyShortForm() const { return fEmptyShortForm; }
    void SetEmptyShortForm(bool pValue) { fEmptyShortForm = pValue; }
    bool IncludeProlog() const { return fIncludeProlog; }
    void SetIncludeProlog(bool pValue) { fIncludeProlog = pValue; }
    bool Indent() const { return fIndent; }
    void SetIndent(bool pValue) { fIndent = pValue; }
    bool StandAlone() const { return fStandAlone; }
    void SetStandAlone(bool pValue) { fStandAlone = pValue; }
    const QString& Version() const { return fVersion; }
    void SetVersion(const QString& pValue) { fVersion = pValue; }
    const QString& Encoding() const { return fEncoding; }
    const QString& FileName() const { return fFileName; }

private:
    void Write(const QString& pText);
    void LineBreak();
    void CloseOpenTag();

    std::unique_ptr<QFile> fStream;
    bool fAppend;
    QString fLastTag;
    bool fOpenTag = false;
    bool fEmptyShortForm = false;
    bool fIncludeProlog = true;
    bool fIndent = false;
    bool fStandAlone = false;
    QString fVersion = QStringLiteral("1.0");
    QString fEncoding;
    QString fFileName;
};
