/*
 * Gives hierarchical enumerators their shared behaviour on top of a few abstract getters. The flag
 * tests read GetAttributes, GetFormattedString renders one column of the current item by view
 * type, and CalculateObjectSize fills size data for the single current item. It also supplies the
 * sequence of full paths, the check whether all subfolders of a level are links, the CD-ROM
 * cluster count and the image lookup of visual enumerators.
 */
#include "core/enum/TBaseHierarchicalEnumerator.h"

#include "core/enum/TBaseVisualHierarchicalEnumerator.h"
#include "core/enum/TStringsHierarchicalObjectEnumerator.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"

#include <QCoreApplication>
#include <QMimeDatabase>

TBaseHierarchicalEnumerator::TBaseHierarchicalEnumerator(
    const THierarchicalEnumeratorOptions& pOptions)
    : fOptions(pOptions)
{}

bool TBaseHierarchicalEnumerator::IsFolder()
{
    return GetAttributes() & FileAttribute::cDirectory;
}

qint64 TBaseHierarchicalEnumerator::GetSize()
{
    return GetPlainSize();
}

bool TBaseHierarchicalEnumerator::IsLink()
{
    const TAttributes attributes = GetAttributes();
    // Of the defined constants only cInvalid has bit 31 set, so requiring it clear keeps invalid
    // attributes from counting as a link.
    return (attributes & FileAttribute::cReparsePoint) && !(attributes & 0x80000000u);
}

bool TBaseHierarchicalEnumerator::IsHidden()
{
    return GetAttributes() & FileAttribute::cHidden;
}

bool TBaseHierarchicalEnumerator::IsReadOnly()
{
    return GetAttributes() & FileAttribute::cReadOnly;
}

bool TBaseHierarchicalEnumerator::IsCompressed()
{
    return GetAttributes() & FileAttribute::cCompressed;
}

TCompressionStates TBaseHierarchicalEnumerator::GetCompression()
{
    return IsCompressed() ? TCompressionStates{compr_yes} : TCompressionStates{compr_no};
}

std::shared_ptr<IEnumerator<QString>> TBaseHierarchicalEnumerator::GetEnumerator()
{
    // The sequence holds a shared pointer to this very cursor, so this object must already be
    // owned by a std::shared_ptr.
    return std::make_shared<TStringsHierarchicalObjectEnumerator>(
        std::static_pointer_cast<IHierarchicalEnumerator>(shared_from_this()));
}

QString TBaseHierarchicalEnumerator::GetFormattedString(TViewType pViewType)
{
    switch (pViewType)
    {
    case vt_Name:
        return GetObjectName();
    case vt_FullPath:
        return GetFullPath();
    case vt_Size:
        return FormatByteSize(false, GetPlainSize());
    case vt_Alloc:
        return FormatByteSize(false, GetSizeOnStorage());
    case vt_LastChange:
        return GetLastChangeDate().ToString(dfDate);
    case vt_LastAccess:
        return GetLastAccessDate().ToString(dfDate);
    case vt_CreationDate:
        return GetCreationDate().ToString(dfDate);
    case vt_Owner:
        return GetOwner();
    case vt_Attributes:
        return FileAttributesToString(GetAttributes());
    case vt_FileType: {
        if (IsFolder())
            return QCoreApplication::translate("TBaseHierarchicalEnumerator", "Folder");
        const QString extension = TPath::ExtractFileExtension(GetObjectName());
        // Built once and shared by every call; the type is looked up by the name's extension
        // alone, never by file contents.
        static QMimeDatabase mimeTypes;
        const QString description =
            mimeTypes.mimeTypeForFile(GetObjectName(), QMimeDatabase::MatchExtension).comment();
        return extension + QStringLiteral(" (") + description + u')';
    }
    case vt_Extension:
        return TPath::ExtractFileExtension(GetObjectName());
    case vt_PathWithoutName:
        return GetEnumeratedPath();
    case vt_DirLevel:
        return QString::number(TPath::GetDepth(GetFullPath(), true));
    case vt_PathLength:
        return QString::number(GetFullPath().size());
    default:
        return {};
    }
}

void TBaseHierarchicalEnumerator::CalculateObjectSize(ISizeData& pSizeData)
{
    pSizeData.Reset(0);
    pSizeData.SetSize(GetPlainSize());
    pSizeData.SetAllocated(GetSizeOnStorage());
    pSizeData.SetFiles(1);
    // More plain bytes than allocated ones is taken as compression, so compr_yes is added to the
    // state GetCompression reports.
    if (GetSize() > pSizeData.GetAllocated())
        pSizeData.SetCompression(GetCompression() + TCompressionStates{compr_yes});
    pSizeData.SetCdromClusters(CdromClustersOf(pSizeData.GetSize()));
}

bool TBaseHierarchicalEnumerator::AllSubFoldersAreLinks(IHierarchicalEnumerator& pEnumerator)
{
    bool result = true;
    // Next runs to the end even after a real folder turns up, so the cursor always finishes the
    // level and resets itself as the interface says.
    while (pEnumerator.Next())
    {
        if (result && pEnumerator.IsFolder() && !pEnumerator.IsLink())
            result = false;
    }
    return result;
}

qint64 CdromClustersOf(qint64 pSize)
{
    // Rounds up to whole 2048-byte clusters: 4097 bytes give 2 + 1 = 3, 2048 give 1, 0 give 0.
    return pSize / 2048 + (pSize % 2048 == 0 ? 0 : 1);
}

void TBaseVisualHierarchicalEnumerator::GetImage(TImageKind pImageKind, int pLongestEdge,
                                                 TImageIndex& pImageIndex,
                                                 TCustomImageList*& pImageList)
{
    pImageList = GetImageList();
    // Only normal and selected images have an index; other kinds get -1 with the same image list.
    pImageIndex = pImageKind == ikNormal || pImageKind == ikSelected ? GetImageIndex() : -1;
}
