#pragma once

#include "core/rtl/TSet.h"

#include <QtGlobal>

// The options of the controls that show one folder through a folder view: view modes, icon sizes,
// folder flags and column-header modes, with the numbers the folder view and stored forms use.

enum TQuorViewStyle : quint8
{
    vmIcon,
    vmSmallIcon,
    vmList,
    vmDetails,
    vmThumbnail,
    vmTile,
    vmContent,
    vmAuto
};

enum TQuorShellCheckMode : quint8
{
    cmSelect,
    cmAutoCheckSelect
};

enum TQuorShellColumnHeader : quint8
{
    chAuto,
    chAlways,
    chNever
};

enum TQuorIconSize : quint8
{
    isSmall,
    is32x32,
    isMedium,
    isLarge,
    isExtraLarge
};

// The folder flags in their declared order; a set keeps member n in bit n.
enum TQuorShellFolderFlag : quint8
{
    ffNone,
    ffAutoArrange,
    ffDesktop,
    ffSingleSelect,
    ffNoSubfolders,
    ffTransparent,
    ffNoScroll,
    ffAlignLeft,
    ffNoIcons,
    ffSingleClickActivate,
    ffNoWebView,
    ffHideFileNames,
    ffCheckSelect,
    ffNoEnumRefresh,
    ffNoGrouping,
    ffFullRowSelect,
    ffNoFilters,
    ffNoColumnHeader,
    ffNoHeaderInAllViews,
    ffExtendedTiles,
    ffAutoCheckSelect,
    ffNoBrowserViewState,
    ffSetGroups,
    ffUseSearchFolder,
    ffAllowRtlReading
};
constexpr int QuorShellFolderFlagCount = ffAllowRtlReading + 1;

using TQuorShellFolderFlags = TSet<TQuorShellFolderFlag, QuorShellFolderFlagCount>;

// The folder view's mode numbers: 1 icons to 8 content, -1 automatic; 7 is the film strip, which
// the styles do not name.
constexpr int FVM_AUTO = -1;
constexpr int FVM_ICON = 1;
constexpr int FVM_SMALLICON = 2;
constexpr int FVM_LIST = 3;
constexpr int FVM_DETAILS = 4;
constexpr int FVM_THUMBNAIL = 5;
constexpr int FVM_TILE = 6;
constexpr int FVM_THUMBSTRIP = 7;
constexpr int FVM_CONTENT = 8;

int ViewStyleToFolderViewMode(TQuorViewStyle pStyle);
// Every mode the styles do not name (the film strip and unknown numbers) reads as vmAuto.
TQuorViewStyle FolderViewModeToViewStyle(int pMode);

// 16, 32, 48, 96 and 256 pixels.
int IconSizePixels(TQuorIconSize pSize);
// The icon size a style brings with it; 0 for vmContent and vmAuto, which keep the current one.
int IconDimensionsForViewStyle(TQuorViewStyle pStyle);
constexpr int MinIconDimensions = 16;
constexpr int MaxIconDimensions = 256;
int ClampIconDimensions(int pPixels);

// The folder view's flag value of one member and the sum over a set.
quint32 FolderFlagValue(TQuorShellFolderFlag pFlag);
quint32 FolderFlagsValue(const TQuorShellFolderFlags& pFlags);
// The set of the members whose values are all in pValue.
TQuorShellFolderFlags FolderFlagsFromValue(quint32 pValue);

// The style and size after one Ctrl+wheel step: towards the user (pTowardsUser) the view zooms
// out, away from the user it zooms in. pIconDimensions is updated where the style keeps icons.
TQuorViewStyle ZoomViewStyle(TQuorViewStyle pStyle, int& pIconDimensions, bool pTowardsUser);
