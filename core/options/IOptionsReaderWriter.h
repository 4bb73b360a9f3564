#pragma once

#include "core/utils/TCreationOption.h"

#include <QString>
#include <QStringList>

#include <functional>

class EConvertError;
class IOptionsReaderWriter;

// Called when a stored text cannot be converted to the type asked for; the reader then reports
// the value as not found.
using TConvertExceptionEvent = std::function<void(
    IOptionsReaderWriter* pSender, const QString& pPropertyName, const EConvertError& pException)>;

// Named values in nested sections: the one road by which every persistent setting of the
// program (the options file, stored import settings, objects that save themselves) is written
// and read. Values and sections are addressed relative to the current section; an empty value
// name means the current section itself.
class IOptionsReaderWriter
{
public:
    virtual ~IOptionsReaderWriter() = default;

    virtual bool ClearCollectionsOnReading() const = 0;
    virtual void SetClearCollectionsOnReading(bool pValue) = 0;
    // The file lies on another computer.
    virtual bool RemoteConnected() const = 0;
    // The number last read for the name "AppVersion"; 0 when none was read.
    virtual double LastReadAppVersion() const = 0;
    virtual TConvertExceptionEvent OnConvertException() const = 0;
    virtual void SetOnConvertException(const TConvertExceptionEvent& pValue) = 0;

    // Saves the document; with pBackUpIfNeeded the previous file is kept as a rotating backup.
    virtual void EnsureWriteSettings(bool pBackUpIfNeeded) = 0;

    virtual bool MoveToFirstChild() = 0;
    virtual bool MoveToNextSibling() = 0;
    // A name with backslashes walks several levels, each with the same creation option.
    virtual bool MoveToChildSection(const QString& pSectionName,
                                    TCreationOption pCreationOptions) = 0;
    virtual void MoveToParentSection() = 0;
    virtual void MoveToFirstLevelSection() = 0;
    virtual bool SectionExists(const QString& pSectionName) = 0;
    virtual void EraseCurrentSection() = 0;
    virtual void DeleteOption(const QString& pVarName) = 0;

    // Each read returns true when the value was found and converted; otherwise pValue is the
    // type's zero.
    virtual bool ReadBool(const QString& pVarName, bool& pValue) = 0;
    virtual bool ReadInteger(const QString& pVarName, int& pValue) = 0;
    virtual bool ReadInt64(const QString& pVarName, qint64& pValue) = 0;
    virtual bool ReadFloat(const QString& pVarName, double& pValue, bool pReadFromMetaData) = 0;
    virtual bool ReadString(const QString& pVarName, QString& pValue) = 0;
    virtual bool ReadStrings(QStringList& pStrings) = 0;

    virtual void WriteBool(const QString& pVarName, bool pValue) = 0;
    virtual void WriteInteger(const QString& pVarName, int pValue) = 0;
    virtual void WriteInt64(const QString& pVarName, qint64 pValue) = 0;
    // Floats are stored with "." whatever the locale; with pWriteToMetaData as an attribute of
    // the current section.
    virtual void WriteFloat(const QString& pVarName, double pValue, bool pWriteToMetaData) = 0;
    virtual void WriteString(const QString& pVarName, const QString& pValue) = 0;
    // Replaces the current section's content by one "Item" per string; pClassName is the stored
    // "Type".
    virtual void WriteStrings(const QStringList& pStrings,
                              const QString& pClassName = QStringLiteral("TStringList")) = 0;

    virtual void WriteObjectType(const QString& pType) = 0;
    // The "Type" of the current section, "noClassname" when it has none.
    virtual QString ReadObjectType() = 0;
    virtual QString ReadCurrentName() = 0;
};

// Returns to the parent section when it goes out of scope, so that a section entered is left
// again also when an exception passes.
class TParentSectionGuard
{
public:
    explicit TParentSectionGuard(IOptionsReaderWriter& pReaderWriter, bool pActive = true)
        : fReaderWriter(pReaderWriter), fActive(pActive)
    {}
    ~TParentSectionGuard()
    {
        if (fActive)
            fReaderWriter.MoveToParentSection();
    }
    TParentSectionGuard(const TParentSectionGuard&) = delete;
    TParentSectionGuard& operator=(const TParentSectionGuard&) = delete;

private:
    IOptionsReaderWriter& fReaderWriter;
    bool fActive;
};
