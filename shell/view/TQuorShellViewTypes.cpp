/*
 * Translates the control's option enums into the folder view's numbers and back, and works out the
 * style and size that one wheel step leads to. The functions keep no state. Both lookup tables are
 * indexed directly by an enum member, so the enums' declared order and the tables must stay in
 * step.
 */
#include "shell/view/TQuorShellViewTypes.h"

#include <algorithm>

int ViewStyleToFolderViewMode(TQuorViewStyle pStyle)
{
    // Every enumerator has a case here; the return after the switch serves only values outside the
    // enum, which its quint8 type can hold.
    switch (pStyle)
    {
    case vmIcon:
        return FVM_ICON;
    case vmSmallIcon:
        return FVM_SMALLICON;
    case vmList:
        return FVM_LIST;
    case vmDetails:
        return FVM_DETAILS;
    case vmThumbnail:
        return FVM_THUMBNAIL;
    case vmTile:
        return FVM_TILE;
    case vmContent:
        return FVM_CONTENT;
    case vmAuto:
        return FVM_AUTO;
    }
    return FVM_AUTO;
}

TQuorViewStyle FolderViewModeToViewStyle(int pMode)
{
    switch (pMode)
    {
    case FVM_ICON:
        return vmIcon;
    case FVM_SMALLICON:
        return vmSmallIcon;
    case FVM_LIST:
        return vmList;
    case FVM_DETAILS:
        return vmDetails;
    case FVM_THUMBNAIL:
        return vmThumbnail;
    case FVM_TILE:
        return vmTile;
    case FVM_CONTENT:
        return vmContent;
    default:
        return vmAuto;
    }
}

int IconSizePixels(TQuorIconSize pSize)
{
    static constexpr int cPixels[] = {16, 32, 48, 96, 256};
    // There is no range check: pSize indexes the table directly, so isMedium (2) gives 48.
    return cPixels[pSize];
}

int IconDimensionsForViewStyle(TQuorViewStyle pStyle)
{
    switch (pStyle)
    {
    case vmIcon:
    case vmTile:
        return IconSizePixels(isMedium);
    case vmSmallIcon:
    case vmList:
    case vmDetails:
        return IconSizePixels(isSmall);
    case vmThumbnail:
        return IconSizePixels(isLarge);
    case vmContent:
    case vmAuto:
        return 0;
    }
    return 0;
}

int ClampIconDimensions(int pPixels)
{
    return std::clamp(pPixels, MinIconDimensions, MaxIconDimensions);
}

quint32 FolderFlagValue(TQuorShellFolderFlag pFlag)
{
    static constexpr quint32 cValues[QuorShellFolderFlagCount] = {
        0x0,        0x1,        0x20,       0x40,      0x80,      0x100,     0x400,
        0x800,      0x1000,     0x8000,     0x10000,   0x20000,   0x40000,   0x80000,
        0x100000,   0x200000,   0x400000,   0x800000,  0x1000000, 0x2000000, 0x8000000,
        0x10000000, 0x20000000, 0x40000000, 0x80000000};
    return cValues[pFlag];
}

quint32 FolderFlagsValue(const TQuorShellFolderFlags& pFlags)
{
    quint32 value = 0;
    // Adds up the table values of the members the set contains; ffNone adds 0.
    for (int flag = 0; flag < QuorShellFolderFlagCount; ++flag)
        if (pFlags.Contains(TQuorShellFolderFlag(flag)))
            value += FolderFlagValue(TQuorShellFolderFlag(flag));
    return value;
}

TQuorShellFolderFlags FolderFlagsFromValue(quint32 pValue)
{
    TQuorShellFolderFlags flags;
    // Starts at 1 because ffNone's value is 0, so the test could never include it.
    for (int flag = 1; flag < QuorShellFolderFlagCount; ++flag)
        if ((pValue & FolderFlagValue(TQuorShellFolderFlag(flag))) != 0)
            flags.Include(TQuorShellFolderFlag(flag));
    return flags;
}

TQuorViewStyle ZoomViewStyle(TQuorViewStyle pStyle, int& pIconDimensions, bool pTowardsUser)
{
    // Icon styles zoom by size in 2-pixel steps and keep their style. Zooming out below 17 pixels
    // instead hands over to vmList and leaves the size unchanged. Example: towards the user, 48
    // gives 46 and 16 gives vmList; away from the user, 255 gives 256.
    if (pStyle == vmIcon || pStyle == vmSmallIcon)
    {
        if (pTowardsUser)
        {
            if (pIconDimensions < 17)
                return vmList;
            pIconDimensions -= 2;
        }
        else if (pIconDimensions < MaxIconDimensions)
            pIconDimensions = std::min(pIconDimensions + 2, MaxIconDimensions);
        return pStyle;
    }
    // The automatic style has no neighbours; the wheel leaves it alone.
    if (pStyle == vmAuto)
        return pStyle;
    // Other styles step along the enum. Towards the user the chain runs vmList, vmDetails, vmTile,
    // vmContent and stops there; away from the user it runs back down to vmSmallIcon. vmThumbnail
    // steps to vmTile or to vmDetails. pIconDimensions is left as it is.
    if (pTowardsUser)
    {
        if (pStyle == vmDetails)
            return vmTile;
        return pStyle == vmContent ? vmContent : TQuorViewStyle(pStyle + 1);
    }
    if (pStyle == vmTile)
        return vmDetails;
    return TQuorViewStyle(pStyle - 1);
}
