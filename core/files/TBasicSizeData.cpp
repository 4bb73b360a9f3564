/*
 * Keeps three 64-bit counters (bytes, bytes on storage, files) and derives from them the value of
 * each report column. GetPlainValue gives the raw number. GetFormattedValue turns it into a share
 * or a unit-scaled size. GetFormattedString builds the text on top of both, and Compare orders two
 * objects by the same values. Reset, Assign, Add, Sub and Multiply combine counters when a tree is
 * summed up, and the XML writers store all three as attributes.
 */
#include "core/files/TBasicSizeData.h"

#include "core/errors/Exceptions.h"
#include "core/files/TSizeData.h"
#include "core/options/TXMLFileStream.h"
#include "core/paths/Nodewalk.h"
#include "core/rtl/Format.h"

#include <QDomDocument>
#include <QDomElement>

#include <cmath>
#include <typeinfo>

namespace
{
// Example: 2.5 gives 2 and 3.5 gives 4.
qint64 Rounded(double pValue)
{
    // The default rounding mode rounds ties to the even number.
    return std::llrint(pValue);
}

int Sign(double pValue)
{
    return pValue < 0 ? -1 : pValue > 0 ? 1 : 0;
}
} // namespace

TBasicSizeData::TBasicSizeData(qint64 pInitialValue)
{
    // Not the virtual Reset: a derived class resets its own counters itself.
    fSize = fAllocated = fFiles = pInitialValue;
}

TBasicSizeData::TBasicSizeData(const IBasicSizeData& pSizeData)
{
    // The qualified call keeps the virtual Assign of a derived class out of construction; the
    // empty exclusion set copies all three counters.
    TBasicSizeData::Assign(&pSizeData, {});
}

void TBasicSizeData::Reset(qint64 pValue)
{
    fSize = fAllocated = fFiles = pValue;
}

void TBasicSizeData::Assign(const IBasicSizeData* pSizeData, const TViewTypes& pExclusions)
{
    if (!pSizeData)
    {
        Reset(0);
        return;
    }
    // Each counter is skipped on its own. Excluding vt_Files, for example, keeps this object's
    // file count while size and allocation are copied.
    if (!pExclusions.Contains(vt_Size))
        fSize = pSizeData->GetSize();
    if (!pExclusions.Contains(vt_Alloc))
        fAllocated = pSizeData->GetAllocated();
    if (!pExclusions.Contains(vt_Files))
        fFiles = pSizeData->GetFiles();
}

void TBasicSizeData::Add(const IBasicSizeData& pSizeData)
{
    fSize += pSizeData.GetSize();
    fAllocated += pSizeData.GetAllocated();
    fFiles += pSizeData.GetFiles();
}

void TBasicSizeData::Sub(const TBasicSizeData& pSizeData)
{
    // Only a TBasicSizeData is accepted, so its fields are read directly and not through the
    // interface.
    fSize -= pSizeData.fSize;
    fAllocated -= pSizeData.fAllocated;
    fFiles -= pSizeData.fFiles;
}

void TBasicSizeData::Multiply(double pFactor)
{
    // Example: size 5 with factor 0.5 gives 2.5, which rounds to 2.
    fSize = Rounded(double(fSize) * pFactor);
    fAllocated = Rounded(double(fAllocated) * pFactor);
    fFiles = Rounded(double(fFiles) * pFactor);
}

bool TBasicSizeData::IsZero() const
{
    return fSize == 0 && fAllocated == 0 && fFiles == 0;
}

qint64 TBasicSizeData::GetPlainValue(TViewType pViewType) const
{
    switch (pViewType)
    {
    case vt_Size:
    case vt_Percent:
        return fSize;
    case vt_Alloc:
        return fAllocated;
    case vt_Wasted:
        // Clamped at 0 for files that take less room than their size. Size 1000 with 400 allocated
        // gives 0, not -600.
        return fAllocated - fSize >= 0 ? fAllocated - fSize : 0;
    case vt_Folders:
        // These counters hold no folder count, so the column is 0 here.
        return 0;
    case vt_CDSize:
        // Adds 1024 bytes per file. Example: size 10000 with 3 files gives 13072.
        return fSize + Rounded(double(fFiles) * 1024.0);
    case vt_Files:
        return fFiles;
    case vt_AverageFileSize:
        // Zero files gives 0 instead of dividing by zero. Example: 10 bytes in 4 files is 2.5,
        // which rounds to 2.
        return fFiles == 0 ? 0 : Rounded(double(fSize) / double(fFiles));
    default:
        throw EUnknownEnumException::Create(pViewType);
    }
}

double TBasicSizeData::GetFormattedValue(TViewType pViewType, const TSizeFormat& pFormat,
                                         TSizeUnit& pUsedUnit, TViewType pDefaultPercentType,
                                         qint64 pRelativeValue) const
{
    // Only the size types below change the unit, through FormatValue; every other column reports
    // suDefault.
    pUsedUnit = suDefault;
    switch (pViewType)
    {
    case vt_Percent: {
        // The tiny addend keeps a zero total from dividing by zero. Example: 250 of 1000 gives
        // about 0.25. Only the wasted and CD-size shares are held within 0 to 1.
        double share = double(GetPlainValue(pDefaultPercentType)) / (double(pRelativeValue) + 1e-8);
        if (pDefaultPercentType == vt_Wasted || pDefaultPercentType == vt_CDSize)
            share = qBound(0.0, share, 1.0);
        return share;
    }
    case vt_CompressionRate:
        // No saving, or no size, gives 0. Example: size 1000 with 250 allocated gives 0.75.
        if (fAllocated >= fSize || fSize == 0)
            return 0;
        return 1.0 - double(fAllocated) / double(fSize);
    case vt_Size:
    case vt_Alloc:
    case vt_Wasted:
    case vt_CDSize:
    case vt_AverageFileSize:
    case vt_ADS:
    case vt_SizeChange:
    case vt_SizeChangeLastWeek:
    case vt_SizeChangeLastMonth:
        return pFormat.FormatValue(GetPlainValue(pViewType), pUsedUnit);
    default:
        // Columns without formatting give their plain value as a double, so a view type
        // GetPlainValue does not know still raises here.
        return double(GetPlainValue(pViewType));
    }
}

QString TBasicSizeData::GetFormattedString(TViewType pViewType, const TSizeFormat& pFormat,
                                           TViewType pDefaultPercentType,
                                           qint64 pRelativeValue) const
{
    switch (pViewType)
    {
    case vt_Size:
    case vt_Alloc:
    case vt_Wasted:
    case vt_CDSize:
    case vt_AverageFileSize:
        return pFormat.Format(GetPlainValue(pViewType));
    case vt_Percent:
    case vt_CompressionRate: {
        TSizeUnit used = suDefault;
        const double value =
            GetFormattedValue(pViewType, pFormat, used, pDefaultPercentType, pRelativeValue);
        // A share outside 0 to 1 gives an empty text instead of a percent below 0 or above 100.
        if (value < 0 || value > 1)
            return {};
        return TSizeData::FormatPercent(value * 100.0, pFormat.Decimals, pFormat.IncludeUnit);
    }
    case vt_Files:
    case vt_Folders:
        // Counts are shown without decimals, followed by the column caption only when the format
        // asks for units always or extended.
        if (pFormat.IncludeUnit == iuAlways || pFormat.IncludeUnit == iuExtended)
            return Format(QStringLiteral("%.0n %s"),
                          {double(GetPlainValue(pViewType)), GetViewTypeCaption(pViewType, false)});
        return Format(QStringLiteral("%.0n "), {double(GetPlainValue(pViewType))});
    default:
        // The plain value is narrowed to qint32 before FormatNumber formats it.
        return TSizeData::FormatNumber(qint32(GetPlainValue(pViewType)), QString());
    }
}

int TBasicSizeData::Compare(const TBasicSizeData& pOther, TViewType pViewType) const
{
    if (pViewType == vt_Percent)
        return Sign(double(fSize) - double(pOther.fSize));
    if (pViewType == vt_CompressionRate)
    {
        TSizeUnit used = suDefault;
        const TSizeFormat format = TSizeFormat::Default();
        // GetPlainValue has no case for the compression rate and would raise, so the computed
        // shares are compared instead.
        return Sign(GetFormattedValue(vt_CompressionRate, format, used) -
                    pOther.GetFormattedValue(vt_CompressionRate, format, used));
    }
    return Sign(double(GetPlainValue(pViewType)) - double(pOther.GetPlainValue(pViewType)));
}

bool TBasicSizeData::Equals(const TBasicSizeData& pOther) const
{
    // Objects of different dynamic classes compare unequal, so a derived class with more counters
    // is never matched on the base fields alone.
    if (typeid(*this) != typeid(pOther))
        return this == &pOther;
    return fSize == pOther.fSize && fAllocated == pOther.fAllocated && fFiles == pOther.fFiles;
}

QString TBasicSizeData::ToString() const
{
    return Format(QStringLiteral("%s: %s    %s: %s    %s: %d"),
                  {QStringLiteral("Size"), FormatByteSize(false, fSize),
                   QStringLiteral("Allocated"), FormatByteSize(false, fAllocated),
                   QStringLiteral("Files"), fFiles});
}

void TBasicSizeData::WriteToXMLFile(TXMLFileStream& pXMLWriter, const QString& pTagName,
                                    const QString& pAttributeNameValue, const TViewTypes&) const
{
    TXMLAttributes attributes;
    // "name" is added first, and only when given. The optional columns are not read here, so these
    // three counters are always written.
    if (!pAttributeNameValue.isEmpty())
        attributes.AddAttribute(QStringLiteral("name"), pAttributeNameValue);
    attributes.AddAttribute(QStringLiteral("Size"), QString::number(fSize));
    attributes.AddAttribute(QStringLiteral("Allocated"), QString::number(fAllocated));
    attributes.AddAttribute(QStringLiteral("Files"), QString::number(fFiles));
    pXMLWriter.AddElement(pTagName, &attributes);
}

void TBasicSizeData::WriteToXMLNode(QDomNode& pParentNode) const
{
    QDomDocument document = pParentNode.ownerDocument();
    // A parent that is itself the document has no owner document, so the document is taken from
    // the node itself.
    if (document.isNull())
        document = pParentNode.toDocument();
    QDomElement element = document.createElement(QStringLiteral("SizeData"));
    element.setAttribute(QStringLiteral("Size"), QString::number(fSize));
    element.setAttribute(QStringLiteral("Allocated"), QString::number(fAllocated));
    element.setAttribute(QStringLiteral("Files"), QString::number(fFiles));
    pParentNode.appendChild(element);
}
