#pragma once

#include "core/options/IOptionsReaderWriter.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>

#include <memory>

class QFile;

// The options reader/writer over one XML document that is loaded from and saved to one file.
// Sections are elements, values are child elements (or, for "meta data" floats, attributes of
// the section); all look-ups compare names ignoring case and take the first match. The file is
// saved atomically: a crash while saving leaves the previous file intact.
class TXMLOptionsReaderWriter : public IOptionsReaderWriter
{
public:
    // An empty pXMLFileName keeps the document in memory; an empty pRootTagName names the root
    // element "TXMLOptionsReaderWriter". The file is loaded at once.
    TXMLOptionsReaderWriter(const QString& pXMLFileName, const QString& pRootTagName,
                            bool pExclusiveUsage, bool pRaiseFileReadWriteError,
                            int pNumberOfBackupFiles, bool pXMLIndent);
    ~TXMLOptionsReaderWriter() override;

    // Resets and loads the document from pXMLString instead of the file.
    void Assign(const QString& pXMLString);
    // The markup of the first child of the root element, indented when pLineBreak.
    QString GetXMLString(bool pLineBreak);

    const QString& XMLFileName() const { return fXMLFileName; }
    void SetXMLFileName(const QString& pValue);
    bool XMLIndent() const { return fXMLIndent; }
    void SetXMLIndent(bool pValue);
    bool UseCDATA() const { return fUseCDATA; }
    void SetUseCDATA(bool pValue);
    const QString& LastXMLParseError() const { return fLastXMLParseError; }
    int NumberOfBackupFiles() const { return fNumberOfBackupFiles; }
    void SetNumberOfBackupFiles(int pValue) { fNumberOfBackupFiles = pValue; }

    // The document as it stands; for tests and the XML-text helpers.
    const QDomDocument& Document() const { return fXMLDOMDocument; }

    // IOptionsReaderWriter
    bool ClearCollectionsOnReading() const override { return fClearCollectionsOnReading; }
    void SetClearCollectionsOnReading(bool pValue) override { fClearCollectionsOnReading = pValue; }
    bool RemoteConnected() const override;
    double LastReadAppVersion() const override { return fLastReadAppVersion; }
    TConvertExceptionEvent OnConvertException() const override { return fOnConvertException; }
    void SetOnConvertException(const TConvertExceptionEvent& pValue) override
    {
        fOnConvertException = pValue;
    }
    void EnsureWriteSettings(bool pBackUpIfNeeded) override;
    bool MoveToFirstChild() override;
    bool MoveToNextSibling() override;
    bool MoveToChildSection(const QString& pSectionName, TCreationOption pCreationOptions) override;
    void MoveToParentSection() override;
    void MoveToFirstLevelSection() override;
    bool SectionExists(const QString& pSectionName) override;
    void EraseCurrentSection() override;
    void DeleteOption(const QString& pVarName) override;
    bool ReadBool(const QString& pVarName, bool& pValue) override;
    bool ReadInteger(const QString& pVarName, int& pValue) override;
    bool ReadInt64(const QString& pVarName, qint64& pValue) override;
    bool ReadFloat(const QString& pVarName, double& pValue, bool pReadFromMetaData) override;
    bool ReadString(const QString& pVarName, QString& pValue) override;
    bool ReadStrings(QStringList& pStrings) override;
    void WriteBool(const QString& pVarName, bool pValue) override;
    void WriteInteger(const QString& pVarName, int pValue) override;
    void WriteInt64(const QString& pVarName, qint64 pValue) override;
    void WriteFloat(const QString& pVarName, double pValue, bool pWriteToMetaData) override;
    void WriteString(const QString& pVarName, const QString& pValue) override;
    void WriteStrings(const QStringList& pStrings, const QString& pClassName) override;
    void WriteObjectType(const QString& pType) override;
    QString ReadObjectType() override;
    QString ReadCurrentName() override;

private:
    void Reset();
    void Load();
    QDomElement Root();
    QDomElement Current();
    // Reads the text of pVarName and converts it with pConvert; a conversion failure goes to
    // OnConvertException and reads as not found.
    template <typename T, typename F>
    bool ReadConverted(const QString& pVarName, T& pValue, F pConvert);
    void LogConvertError(const QString& pPropertyName, const EConvertError& pException);
    // The serialised file content: the declaration and the document, indented when asked.
    QByteArray SerializedDocument() const;

    bool fClearCollectionsOnReading = false;
    QString fXMLFileName;
    QDomDocument fXMLDOMDocument;
    QDomElement fXMLRootNode;
    QDomElement fCurrentXMLNode;
    QDateTime fXMLFileLastChange;
    QString fLastXMLParseError;
    QString fRootTagName;
    bool fXMLIndent;
    int fNumberOfBackupFiles;
    TConvertExceptionEvent fOnConvertException;
    bool fUseCDATA;
    bool fExclusiveUsage;
    // Held open (and locked) from a load under exclusive usage until the next save or reset.
    std::unique_ptr<QFile> fXMLStream;
    bool fRaiseFileWriteError;
    double fLastReadAppVersion = 0.0;
};
