#pragma once

#include "core/files/ISizeData.h"
#include "core/files/TSizeFormat.h"

#include <QString>

class QDomNode;
class TXMLFileStream;

using TViewTypes = TSet<TViewType, 50>;

// The basic size statistics as a value: total bytes, bytes on storage and the number of files,
// with the arithmetic that adds up a tree and the texts that reports show.
class TBasicSizeData : public virtual IBasicSizeData
{
public:
    explicit TBasicSizeData(qint64 pInitialValue = 0);
    explicit TBasicSizeData(const IBasicSizeData& pSizeData);
    ~TBasicSizeData() override = default;

    void SetSize(qint64 pValue) override { fSize = pValue; }
    qint64 GetSize() const override { return fSize; }
    void SetAllocated(qint64 pValue) override { fAllocated = pValue; }
    qint64 GetAllocated() const override { return fAllocated; }
    void SetFiles(qint64 pValue) override { fFiles = pValue; }
    qint64 GetFiles() const override { return fFiles; }

    // Every counter becomes pValue.
    virtual void Reset(qint64 pValue);
    // Copies the counters whose view type is not excluded (vt_Size, vt_Alloc, vt_Files); null
    // resets to 0.
    virtual void Assign(const IBasicSizeData* pSizeData, const TViewTypes& pExclusions);
    virtual void Add(const IBasicSizeData& pSizeData);
    void Sub(const TBasicSizeData& pSizeData);
    // Each counter times pFactor, rounded to the nearest whole number (ties to even).
    virtual void Multiply(double pFactor);
    virtual bool IsZero() const;
    // The number behind a column; a view type without one raises EUnknownEnumException.
    virtual qint64 GetPlainValue(TViewType pViewType) const;
    // The value a column shows: a share for vt_Percent (of pRelativeValue) and
    // vt_CompressionRate, the size in the format's unit for the size types, else the plain value.
    double GetFormattedValue(TViewType pViewType, const TSizeFormat& pFormat, TSizeUnit& pUsedUnit,
                             TViewType pDefaultPercentType = vt_Size,
                             qint64 pRelativeValue = -1) const;
    QString GetFormattedString(TViewType pViewType, const TSizeFormat& pFormat,
                               TViewType pDefaultPercentType = vt_Size,
                               qint64 pRelativeValue = -1) const;
    // -1, 0 or 1 by the column's value.
    int Compare(const TBasicSizeData& pOther, TViewType pViewType) const;
    // Field by field for an object of the same class.
    virtual bool Equals(const TBasicSizeData& pOther) const;
    // "Size: <size>    Allocated: <size>    Files: <count>".
    QString ToString() const;
    // One element pTagName with the counters as attributes ("name" first when given); the
    // optional columns say which of the extended counters are written.
    virtual void WriteToXMLFile(TXMLFileStream& pXMLWriter, const QString& pTagName,
                                const QString& pAttributeNameValue,
                                const TViewTypes& pOptionalColumns) const;
    // A child "SizeData" with the attributes "Size", "Allocated" and "Files".
    void WriteToXMLNode(QDomNode& pParentNode) const;

private:
    qint64 fSize = 0;
    qint64 fAllocated = 0;
    qint64 fFiles = 0;
};
