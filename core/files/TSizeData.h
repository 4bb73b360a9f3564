#pragma once

#include "core/files/TBasicSizeData.h"

// The full size statistics of a file or folder tree: the basic ones and the folder count, clusters
// on optical media (-1: not known), wasted bytes (-1: not known), compression states and hard
// links.
class TSizeData : public TBasicSizeData, public ISizeData
{
public:
    explicit TSizeData(qint64 pInitialValue = 0);
    explicit TSizeData(const ISizeData& pSizeData);

    void SetFolders(int pValue) override { fFolders = pValue; }
    int GetFolders() const override { return fFolders; }
    void SetCdromClusters(qint64 pValue) override { fCdromClusters = pValue; }
    qint64 GetCdromClusters() const override { return fCdromClusters; }
    void SetCompression(TCompressionStates pValue) override { fCompression = pValue; }
    TCompressionStates GetCompression() const override { return fCompression; }
    void SetNumberOfHardLinks(int pValue) override { fNumberOfHardLinks = pValue; }
    int GetNumberOfHardLinks() const override { return fNumberOfHardLinks; }
    void SetWasted(qint64 pValue) override { fWasted = pValue; }
    qint64 GetWasted() const override { return fWasted; }

    // Also wasted bytes, clusters and folders become pValue; no compression, one hard link.
    void Reset(qint64 pValue) override;
    using TBasicSizeData::Assign;
    // Size, bytes on storage and files always; the rest unless excluded (vt_Wasted, vt_CDSize,
    // vt_Folders, vt_CompressionRate). Hard links are not copied.
    void Assign(const ISizeData* pSizeData, const TViewTypes& pExclusions);
    // With full statistics as Add2, else only the basic counters.
    void Add(const IBasicSizeData& pSizeData) override;
    // Also wasted bytes, clusters and folders; the compression states are united.
    void Add2(const ISizeData& pSizeData);
    // Also folders; wasted bytes and clusters only while they are known here.
    void Sub2(const ISizeData& pSizeData);
    void Multiply(double pFactor) override;
    bool IsZero() const override;
    qint64 GetPlainValue(TViewType pViewType) const override;
    bool Equals(const TBasicSizeData& pOther) const override;
    static bool Equals(const ISizeData& pSizeData1, const ISizeData& pSizeData2);
    // Also "Wasted" and "CDRom" (bytes) when those columns are asked for, and always "Folders"
    // and "Compression" (the states as a bit mask).
    void WriteToXMLFile(TXMLFileStream& pXMLWriter, const QString& pTagName,
                        const QString& pAttributeNameValue,
                        const TViewTypes& pOptionalColumns) const override;

    // The size rounded up to whole clusters; a cluster size of 0 leaves it.
    static qint64 ToWholeClusters(qint64 pSize, qint64 pClusterSize);
    // Thousands separators, no decimals, and the unit after one blank.
    static QString FormatNumber(qint64 pNumber, const QString& pUnitString);
    static QString FormatPercent(double pPercentValue, int pDecimals, TIncludeUnit pIncludeUnit);
    static QString GetUnitString(TSizeUnit pUnit, TViewType pShowType);
    // "n/a" for equal sizes, else the signed growth in percent.
    static QString GetFormattedSizeGrowthPercentString(qint64 pCurrentSize, qint64 pComparedSize,
                                                       int pDecimals);

private:
    int fFolders = 0;
    TCompressionStates fCompression;
    qint64 fWasted = 0;
    qint64 fCdromClusters = 0;
    int fNumberOfHardLinks = 1;
};
