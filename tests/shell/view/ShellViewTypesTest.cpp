// The mapping rules of the folder controls' options: view styles to folder view modes and back,
// icon sizes, folder flag values and the Ctrl+wheel zoom.
#include "shell/view/TQuorShellViewTypes.h"

#include <gtest/gtest.h>

namespace
{
// One row of the style table: fName names the generated test, and fStyle and fMode are expected to
// map onto each other in both directions.
struct TStyleCase
{
    const char* fName;
    TQuorViewStyle fStyle;
    int fMode;
};

class ViewStyleMapping : public ::testing::TestWithParam<TStyleCase>
{
};

// Each row is checked both ways, so a style whose mode reads back as a different style fails here.
TEST_P(ViewStyleMapping, MapsBothWays)
{
    EXPECT_EQ(GetParam().fMode, ViewStyleToFolderViewMode(GetParam().fStyle));
    EXPECT_EQ(GetParam().fStyle, FolderViewModeToViewStyle(GetParam().fMode));
}

// vmAuto is paired with -1, so the automatic style has a mode value of its own in this mapping.
INSTANTIATE_TEST_SUITE_P(
    Styles, ViewStyleMapping,
    ::testing::Values(TStyleCase{"Icon", vmIcon, 1}, TStyleCase{"SmallIcon", vmSmallIcon, 2},
                      TStyleCase{"List", vmList, 3}, TStyleCase{"Details", vmDetails, 4},
                      TStyleCase{"Thumbnail", vmThumbnail, 5}, TStyleCase{"Tile", vmTile, 6},
                      TStyleCase{"Content", vmContent, 8}, TStyleCase{"Auto", vmAuto, -1}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// Any mode outside the table reads back as vmAuto instead of failing. That covers FVM_THUMBSTRIP,
// zero, negative values and values far out of range.
TEST(ViewStyleMappingBack, ModesWithoutAStyleReadAsAuto)
{
    for (int mode : {FVM_THUMBSTRIP, 0, 9, -2, 1000})
        EXPECT_EQ(vmAuto, FolderViewModeToViewStyle(mode)) << mode;
}

// IconDimensionsForViewStyle gives 0 for the content and automatic styles, which bring no fixed
// icon size. ClampIconDimensions bounds a value to 16..256, so 8 becomes 16 and 300 becomes 256.
TEST(IconSizes, TableAndStyleSizes)
{
    EXPECT_EQ(16, IconSizePixels(isSmall));
    EXPECT_EQ(32, IconSizePixels(is32x32));
    EXPECT_EQ(48, IconSizePixels(isMedium));
    EXPECT_EQ(96, IconSizePixels(isLarge));
    EXPECT_EQ(256, IconSizePixels(isExtraLarge));
    EXPECT_EQ(48, IconDimensionsForViewStyle(vmIcon));
    EXPECT_EQ(16, IconDimensionsForViewStyle(vmDetails));
    EXPECT_EQ(96, IconDimensionsForViewStyle(vmThumbnail));
    EXPECT_EQ(48, IconDimensionsForViewStyle(vmTile));
    EXPECT_EQ(0, IconDimensionsForViewStyle(vmContent));
    EXPECT_EQ(0, IconDimensionsForViewStyle(vmAuto));
    EXPECT_EQ(16, ClampIconDimensions(8));
    EXPECT_EQ(256, ClampIconDimensions(300));
}

// FolderFlagsValue adds up the values of the members, so ffNone alone gives 0. The last check
// proves that the value converts back to the same set.
TEST(FolderFlags, ValueIsTheSumOfTheMembers)
{
    EXPECT_EQ(0u, FolderFlagsValue({ffNone}));
    EXPECT_EQ(0x1200000u, FolderFlagsValue({ffFullRowSelect, ffNoHeaderInAllViews}));
    EXPECT_EQ(0x80000040u, FolderFlagsValue({ffSingleSelect, ffAllowRtlReading}));
    const TQuorShellFolderFlags flags{ffAutoArrange, ffSingleSelect, ffAutoCheckSelect};
    EXPECT_EQ(flags, FolderFlagsFromValue(FolderFlagsValue(flags)));
}

// fSize is both the input and the expected output, because ZoomViewStyle takes the size by
// reference, may change it and returns the new style.
struct TZoomCase
{
    const char* fName;
    TQuorViewStyle fStyle;
    int fSize;
    bool fTowardsUser;
    TQuorViewStyle fExpectedStyle;
    int fExpectedSize;
};

class CtrlWheelZoom : public ::testing::TestWithParam<TZoomCase>
{
};

// The size is copied into a local so it can be passed by reference and compared after the call.
TEST_P(CtrlWheelZoom, StepsThroughStylesAndSizes)
{
    int size = GetParam().fSize;
    EXPECT_EQ(GetParam().fExpectedStyle,
              ZoomViewStyle(GetParam().fStyle, size, GetParam().fTowardsUser));
    EXPECT_EQ(GetParam().fExpectedSize, size);
}

// Zooming towards the user turns 16-pixel icons into the list style and shrinks larger icons by 2,
// e.g. 48 to 46. Zooming away grows them by 2, e.g. 48 to 50, and stops at 256. Details and tile
// swap, as do list and small icons, with the size unchanged. Content and auto do not move.
INSTANTIATE_TEST_SUITE_P(
    Steps, CtrlWheelZoom,
    ::testing::Values(TZoomCase{"DetailsOutToTile", vmDetails, 16, true, vmTile, 16},
                      TZoomCase{"SmallIconsOutToList", vmIcon, 16, true, vmList, 16},
                      TZoomCase{"IconsShrink", vmIcon, 48, true, vmIcon, 46},
                      TZoomCase{"IconsGrow", vmSmallIcon, 48, false, vmSmallIcon, 50},
                      TZoomCase{"IconsStopAtTheLargest", vmIcon, 256, false, vmIcon, 256},
                      TZoomCase{"TileInToDetails", vmTile, 48, false, vmDetails, 48},
                      TZoomCase{"ListInToSmallIcons", vmList, 16, false, vmSmallIcon, 16},
                      TZoomCase{"ContentIsTheLast", vmContent, 48, true, vmContent, 48},
                      TZoomCase{"AutoStays", vmAuto, 48, true, vmAuto, 48}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });
} // namespace
