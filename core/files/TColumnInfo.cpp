/*
 * Gives each view type its default visibility, width and order on each output medium. Init draws
 * on the lookup helpers: visibility per view type and medium, and width from the paper table for
 * printer and PDF or from the screen table for every other medium. Assign copies the three
 * settings as they are.
 */
#include "core/files/TColumnInfo.h"

#include <initializer_list>

namespace
{
bool IsOneOf(TViewType pViewType, std::initializer_list<TViewType> pViewTypes)
{
    for (const TViewType viewType : pViewTypes)
        if (viewType == pViewType)
            return true;
    return false;
}

bool DefaultVisible(TViewType pViewType, TMediaType pMedium)
{
    // These columns are visible on every medium.
    if (IsOneOf(pViewType, {vt_Size, vt_Alloc, vt_Percent, vt_Files, vt_LastChange, vt_CreationDate,
                            vt_Owner, vt_Attributes}))
        return true;
    const bool pageMedium = pMedium == cmScreen || pMedium == cmPrinter || pMedium == cmPDF;
    // Page-like media show the name, and every other medium shows the full path instead. On cmCSV,
    // for example, vt_FullPath is visible and vt_Name is not.
    if (pViewType == vt_Name)
        return pageMedium;
    if (pViewType == vt_FullPath)
        return !pageMedium;
    if (pViewType == vt_Annotation)
        return pMedium == cmScreen;
    // Folder count, last access and error are shown by default only in XML output.
    if (IsOneOf(pViewType, {vt_Folders, vt_LastAccess, vt_Error}))
        return pMedium == cmXML;
    return false;
}

int PaperWidth(TViewType pViewType)
{
    // Paper widths are in tenths of a millimetre, so 500 is 50 mm.
    if (IsOneOf(pViewType, {vt_Name, vt_Permissions, vt_Annotation}))
        return 500;
    if (IsOneOf(pViewType, {vt_FullPath, vt_PathWithoutName, vt_Error}))
        return 600;
    if (IsOneOf(pViewType, {vt_Size, vt_Alloc, vt_CDSize, vt_CompressionRate, vt_AverageFileSize,
                            vt_ADS, vt_Cost}))
        return 180;
    if (pViewType == vt_Percent)
        return 160;
    if (pViewType == vt_Wasted)
        return 150;
    if (IsOneOf(pViewType, {vt_Files, vt_Folders, vt_DirLevel, vt_Hardlinks}))
        return 110;
    if (IsOneOf(pViewType, {vt_Owner, vt_OfficeAuthor}))
        return 260;
    if (IsOneOf(pViewType, {vt_UserFullName, vt_UserComment}))
        return 200;
    if (pViewType == vt_InheritPermissions)
        return 400;
    if (pViewType == vt_OwnPermissions)
        return 250;
    // Any view type not listed gets 170, which is 17 mm.
    return 170;
}

int ScreenWidth(TViewType pViewType)
{
    if (pViewType == vt_Name)
        return 150;
    if (IsOneOf(pViewType, {vt_FullPath, vt_Error, vt_Annotation}))
        return 300;
    if (IsOneOf(pViewType,
                {vt_Wasted, vt_LastChange, vt_LastAccess, vt_CreationDate, vt_Attributes,
                 vt_FileType, vt_Version, vt_CurrentDate, vt_Hardlinks, vt_OfficeLastSaveDate}))
        return 80;
    if (IsOneOf(pViewType, {vt_Files, vt_Folders, vt_DirLevel}))
        return 60;
    if (IsOneOf(pViewType, {vt_PathWithoutName, vt_Permissions, vt_InheritPermissions}))
        return 260;
    if (IsOneOf(pViewType, {vt_UserFullName, vt_UserComment, vt_OwnPermissions}))
        return 160;
    // Any view type not listed gets 100 pixels.
    return 100;
}
} // namespace

TColumnInfo::TColumnInfo(QObject* pParent) : QObject(pParent)
{
    Init(vt_Name, cmScreen);
}

TColumnInfo::TColumnInfo(TViewType pViewType, TMediaType pMedium, QObject* pParent)
    : QObject(pParent)
{
    Init(pViewType, pMedium);
}

void TColumnInfo::Init(TViewType pViewType, TMediaType pMedium)
{
    // The view type's ordinal serves as the default place, so default columns follow the enum's
    // order.
    fOrder = pViewType;
    fVisible = DefaultVisible(pViewType, pMedium);
    fWidth =
        pMedium == cmPrinter || pMedium == cmPDF ? PaperWidth(pViewType) : ScreenWidth(pViewType);
}

void TColumnInfo::Assign(const TColumnInfo& pSource)
{
    fVisible = pSource.fVisible;
    fWidth = pSource.fWidth;
    fOrder = pSource.fOrder;
}
