/*
 * Ties one report column's view type to its alignment and to a TColumnInfoCollection of per-medium
 * settings owned through Qt parenting. Setting the view type, whether directly or through the
 * ordinal property, replaces those settings with the view type's defaults.
 */
#include "core/files/TColumn.h"

namespace
{
TColumn::TAlignment DefaultAlignment(TViewType pViewType)
{
    switch (pViewType)
    {
    case vt_Name:
    case vt_FullPath:
    case vt_Owner:
    case vt_Attributes:
    case vt_FileType:
    case vt_Extension:
    case vt_PathWithoutName:
    case vt_Permissions:
    case vt_Version:
    case vt_Error:
    case vt_Annotation:
    case vt_TitleOfScan:
    case vt_MD5:
    case vt_OfficeAuthor:
    case vt_SHA256:
    case vt_InheritPermissions:
    case vt_OwnPermissions:
    case vt_LinkTarget:
        return TColumn::taLeftJustify;
    case vt_Percent:
    case vt_CompressionRate:
    case vt_SizeChangePercent:
        return TColumn::taCenter;
    default:
        return TColumn::taRightJustify;
    }
}
} // namespace

TColumn::TColumn(QObject* pParent) : TColumn(vt_Name, pParent) {}

TColumn::TColumn(TViewType pViewType, QObject* pParent) : QObject(pParent)
{
    InitViewType(pViewType);
}

// The copy is first built as a vt_Name column so that fMedia exists before Assign copies into it.
TColumn::TColumn(const TColumn& pSource, QObject* pParent) : TColumn(vt_Name, pParent)
{
    Assign(pSource);
}

void TColumn::Assign(const TColumn& pSource)
{
    fAlignment = pSource.fAlignment;
    fViewType = pSource.fViewType;
    // Settings are copied into the existing collection, so a pointer from Media() stays valid.
    fMedia->Assign(*pSource.fMedia);
}

void TColumn::InitViewType(TViewType pViewType)
{
    fViewType = pViewType;
    fAlignment = DefaultAlignment(pViewType);
    // The old collection is deleted before a new one is made, so a column never keeps two media
    // children.
    delete fMedia;
    fMedia = new TColumnInfoCollection(pViewType, this);
}

void TColumn::SetViewTypeOrdinal(int pValue)
{
    // Ordinals outside vt_Name to vt_OwnerSID are ignored, keeping the current view type and
    // settings.
    if (pValue >= vt_Name && pValue <= vt_OwnerSID)
        InitViewType(TViewType(pValue));
}
