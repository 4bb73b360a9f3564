/*
 * Holds the size statistics of a folder or file set. It extends TBasicSizeData with wasted space,
 * CD-ROM clusters, a folder count, compression states and a hard-link count. Reset, Assign, Add2,
 * Sub2 and Multiply keep these fields in step with the base values. A value of -1 marks wasted
 * space or CD clusters as unknown, and Sub2 and GetPlainValue respect that. Static helpers format
 * numbers, percentages, units and growth for display, and WriteToXMLFile writes the values as
 * attributes of one element.
 */
#include "core/files/TSizeData.h"

#include "core/errors/Exceptions.h"
#include "core/options/TXMLFileStream.h"
#include "core/rtl/Format.h"
#include "core/utils/StringUtils.h"

#include <cmath>

namespace
{
qint64 Rounded(double pValue)
{
    // llrint uses the current rounding mode, round-half-to-even by default, so 2.5 gives 2 and 3.5
    // gives 4.
    return std::llrint(pValue);
}
} // namespace

TSizeData::TSizeData(qint64 pInitialValue) : TBasicSizeData(pInitialValue)
{
    // The qualified call resets this class's fields during construction, where a virtual call
    // would not reach an override anyway.
    TSizeData::Reset(pInitialValue);
}

TSizeData::TSizeData(const ISizeData& pSizeData)
{
    TSizeData::Reset(0);
    // Starts from zeros, then copies every field with no exclusions.
    TSizeData::Assign(&pSizeData, {});
}

void TSizeData::Reset(qint64 pValue)
{
    TBasicSizeData::Reset(pValue);
    fWasted = pValue;
    fCdromClusters = pValue;
    fFolders = int(pValue);
    fCompression = TCompressionStates();
    // The hard-link count starts at 1 whatever value is passed. Assign and Add2 leave it as it is.
    fNumberOfHardLinks = 1;
}

void TSizeData::Assign(const ISizeData* pSizeData, const TViewTypes& pExclusions)
{
    if (!pSizeData)
    {
        Reset(0);
        return;
    }
    // The base values are always copied in full. The exclusions apply only to the extended fields
    // below.
    TBasicSizeData::Assign(pSizeData, {});
    if (!pExclusions.Contains(vt_Wasted))
        fWasted = pSizeData->GetWasted();
    if (!pExclusions.Contains(vt_CDSize))
        fCdromClusters = pSizeData->GetCdromClusters();
    if (!pExclusions.Contains(vt_Folders))
        fFolders = pSizeData->GetFolders();
    if (!pExclusions.Contains(vt_CompressionRate))
        fCompression = pSizeData->GetCompression();
}

void TSizeData::Add(const IBasicSizeData& pSizeData)
{
    // Statistics that are not ISizeData only add the base values, and the extended fields stay
    // unchanged.
    if (const auto* full = dynamic_cast<const ISizeData*>(&pSizeData))
        Add2(*full);
    else
        TBasicSizeData::Add(pSizeData);
}

void TSizeData::Add2(const ISizeData& pSizeData)
{
    TBasicSizeData::Add(pSizeData);
    fWasted += pSizeData.GetWasted();
    fCdromClusters += pSizeData.GetCdromClusters();
    fFolders += pSizeData.GetFolders();
    fCompression += pSizeData.GetCompression();
}

void TSizeData::Sub2(const ISizeData& pSizeData)
{
    SetSize(GetSize() - pSizeData.GetSize());
    SetAllocated(GetAllocated() - pSizeData.GetAllocated());
    SetFiles(GetFiles() - pSizeData.GetFiles());
    fFolders -= pSizeData.GetFolders();
    // Unknown (-1) stays unknown instead of going further negative.
    if (fWasted != -1)
        fWasted -= pSizeData.GetWasted();
    if (fCdromClusters != -1)
        fCdromClusters -= pSizeData.GetCdromClusters();
    // A state that was part of the whole stays part of the rest as far as anyone knows.
    fCompression += pSizeData.GetCompression();
}

void TSizeData::Multiply(double pFactor)
{
    TBasicSizeData::Multiply(pFactor);
    fWasted = Rounded(double(fWasted) * pFactor);
    fCdromClusters = Rounded(double(fCdromClusters) * pFactor);
    // The folder count is rounded like the sizes, so halving 3 folders gives 2.
    fFolders = int(Rounded(double(fFolders) * pFactor));
}

bool TSizeData::IsZero() const
{
    // Folders count too, so a set of empty folders with no files is not zero.
    return TBasicSizeData::IsZero() && fFolders == 0;
}

qint64 TSizeData::GetPlainValue(TViewType pViewType) const
{
    switch (pViewType)
    {
    case vt_Wasted:
        return fWasted == -1 ? 0 : fWasted;
    case vt_CDSize:
        // 0 and -1 both fall back to the base value. For example, 3 clusters give 6144 bytes.
        if (fCdromClusters != -1 && fCdromClusters != 0)
            return fCdromClusters * 2048;
        return TBasicSizeData::GetPlainValue(pViewType);
    case vt_Folders:
        return fFolders;
    case vt_Hardlinks:
        return fNumberOfHardLinks;
    default:
        return TBasicSizeData::GetPlainValue(pViewType);
    }
}

bool TSizeData::Equals(const TBasicSizeData& pOther) const
{
    const auto* other = dynamic_cast<const TSizeData*>(&pOther);
    // Objects of different dynamic types are equal only when they are the same object.
    if (!other || typeid(*this) != typeid(pOther))
        return this == &pOther;
    return Equals(*this, *other);
}

bool TSizeData::Equals(const ISizeData& pSizeData1, const ISizeData& pSizeData2)
{
    // Wasted space and CD clusters do not take part in the comparison.
    return pSizeData1.GetSize() == pSizeData2.GetSize() &&
           pSizeData1.GetAllocated() == pSizeData2.GetAllocated() &&
           pSizeData1.GetFiles() == pSizeData2.GetFiles() &&
           pSizeData1.GetFolders() == pSizeData2.GetFolders() &&
           pSizeData1.GetCompression() == pSizeData2.GetCompression() &&
           pSizeData1.GetNumberOfHardLinks() == pSizeData2.GetNumberOfHardLinks();
}

qint64 TSizeData::ToWholeClusters(qint64 pSize, qint64 pClusterSize)
{
    // A cluster size of 0 or less leaves the size unchanged. Otherwise the size rounds up, so 5000
    // with 4096 gives 8192 and 8192 stays 8192.
    if (pClusterSize <= 0 || pSize % pClusterSize == 0)
        return pSize;
    return (pSize / pClusterSize + 1) * pClusterSize;
}

QString TSizeData::FormatNumber(qint64 pNumber, const QString& pUnitString)
{
    const QString number = Format(QStringLiteral("%.0n"), {double(pNumber)});
    // The unit is trimmed and joined with a single space, so " KB" and "KB" give the same result.
    return pUnitString.isEmpty()
               ? number
               : ConcatWithSeparator(number, pUnitString.trimmed(), QStringLiteral(" "));
}

QString TSizeData::FormatPercent(double pPercentValue, int pDecimals, TIncludeUnit pIncludeUnit)
{
    const QString number = Format(QStringLiteral("%1.*n"), {pDecimals, pPercentValue});
    // Any value other than iuNoUnit appends " %".
    return pIncludeUnit == iuNoUnit ? number : number + QStringLiteral(" %");
}

QString TSizeData::GetUnitString(TSizeUnit pUnit, TViewType pShowType)
{
    switch (pShowType)
    {
    case vt_Size:
    case vt_Alloc:
    case vt_Wasted:
    case vt_CDSize:
    case vt_AverageFileSize:
        return TSizeFormat::UnitText(pUnit);
    case vt_Percent:
    case vt_CompressionRate:
        return QStringLiteral(" %");
    case vt_Files:
        // Files get a leading space and the view type's caption as the unit.
        return u' ' + GetViewTypeCaption(vt_Files, false);
    default:
        return {};
    }
}

QString TSizeData::GetFormattedSizeGrowthPercentString(qint64 pCurrentSize, qint64 pComparedSize,
                                                       int pDecimals)
{
    // Equal sizes give "n/a" before the division.
    if (pCurrentSize == pComparedSize)
        return QStringLiteral("n/a");
    // The divisor is the difference, not the compared size, as the reports have always shown it.
    const double growth =
        double(pCurrentSize) / (double(pCurrentSize - pComparedSize) + 1e-8) - 1.0;
    // Only positive growth gets an explicit "+". For example, 150 against 100 gives 150/50 - 1 =
    // 2, shown as "+200 %" with pDecimals digits, and 50 against 100 gives -2.
    return Format(QStringLiteral("%s%1.*n %%"),
                  {growth > 0 ? QStringLiteral("+") : QString(), pDecimals, growth * 100.0});
}

void TSizeData::WriteToXMLFile(TXMLFileStream& pXMLWriter, const QString& pTagName,
                               const QString& pAttributeNameValue,
                               const TViewTypes& pOptionalColumns) const
{
    TXMLAttributes attributes;
    // The name attribute is left out when empty, and Wasted and CDRom are written only for the
    // requested optional columns.
    if (!pAttributeNameValue.isEmpty())
        attributes.AddAttribute(QStringLiteral("name"), pAttributeNameValue);
    attributes.AddAttribute(QStringLiteral("Size"), QString::number(GetSize()));
    attributes.AddAttribute(QStringLiteral("Allocated"), QString::number(GetAllocated()));
    if (pOptionalColumns.Contains(vt_Wasted))
        attributes.AddAttribute(QStringLiteral("Wasted"), QString::number(fWasted));
    if (pOptionalColumns.Contains(vt_CDSize))
        attributes.AddAttribute(QStringLiteral("CDRom"), QString::number(fCdromClusters * 2048));
    attributes.AddAttribute(QStringLiteral("Files"), QString::number(GetFiles()));
    attributes.AddAttribute(QStringLiteral("Folders"), QString::number(fFolders));
    // The compression states are written as their bit mask.
    attributes.AddAttribute(QStringLiteral("Compression"), QString::number(fCompression.ToMask()));
    pXMLWriter.AddElement(pTagName, &attributes);
}
