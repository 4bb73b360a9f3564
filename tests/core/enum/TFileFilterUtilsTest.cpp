/*
 * Checks the file-dialog filter text that TFileFilterUtils builds from a set of file kinds, the
 * kind it detects from a path, and the default extension it picks. Table-driven cases feed
 * GetFilterString and GetFileType, and plain tests cover the preselected kind and the extension
 * and description lookups.
 */
#include "core/enum/TFileFilterUtils.h"

#include "core/errors/Exceptions.h"

#include <gtest/gtest.h>

namespace
{
// One row of the filter table; name becomes the gtest suffix through the lambda at the end of the
// instantiation, so it must be unique and use only letters, digits and underscores.
struct TFilterCase
{
    const char* name;
    TFileFilters filters;
    // When false, descriptions lose their "(*.ext)" suffix, e.g. "CSV Files|*.csv" instead of "CSV
    // Files (*.csv)|*.csv".
    bool captions;
    QString expected;
};

class FilterStringTest : public ::testing::TestWithParam<TFilterCase>
{
};

TEST_P(FilterStringTest, BuildsTheDialogFilter)
{
    EXPECT_EQ(TFileFilterUtils::GetFilterString(GetParam().filters, GetParam().captions),
              GetParam().expected);
}

// The rows pin the ordering and suppression rules. The All Files entry always comes last whatever
// its place in the braces. ffExcelOpen with ffExcelSave yields only the save entry. ffSupported
// alone collapses to All Files, and ffAllFiles drops it. Otherwise ffSupported leads, with no
// caption suffix, joining the other kinds' patterns, e.g. "*.txt;*.csv". An empty set gives an
// empty string.
INSTANTIATE_TEST_SUITE_P(
    TFileFilterUtils, FilterStringTest,
    ::testing::Values(
        TFilterCase{"ExcelSaveWithAll",
                    {ffAllFiles, ffExcelSave},
                    true,
                    "Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls|All Files (*.*)|*.*"},
        TFilterCase{"ExcelOpenWithAll",
                    {ffAllFiles, ffExcelOpen},
                    true,
                    "Microsoft Excel Files (*.xlsx;*.xls;*.xlsm)|*.xlsx;*.xls;*.xlsm|All Files "
                    "(*.*)|*.*"},
        TFilterCase{"BothExcelKindsGiveTheSaveEntry",
                    {ffExcelOpen, ffExcelSave},
                    true,
                    "Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls"},
        TFilterCase{"SupportedAloneWithCaptions", {ffSupported}, true, "All Files (*.*)|*.*"},
        TFilterCase{"SupportedAloneWithoutCaptions", {ffSupported}, false, "All Files|*.*"},
        TFilterCase{"AllFilesSuppressesSupported",
                    {ffAllFiles, ffSupported, ffText},
                    true,
                    "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"},
        TFilterCase{"SupportedEntryFirst",
                    {ffSupported, ffText, ffCsv},
                    true,
                    "Supported Files|*.txt;*.csv|Text Files (*.txt)|*.txt|CSV Files "
                    "(*.csv)|*.csv"},
        TFilterCase{"WithoutCaptions", {ffCsv}, false, "CSV Files|*.csv"},
        TFilterCase{"EmptySet", {}, true, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// The second argument moves that kind to the front, ahead of ffText, which comes first without it.
TEST(TFileFilterUtils, PreselectedKindComesFirst)
{
    EXPECT_EQ(TFileFilterUtils::GetFilterString(TFileFilters{ffText, ffCsv}, ffCsv),
              "CSV Files (*.csv)|*.csv|Text Files (*.txt)|*.txt");
    EXPECT_EQ(TFileFilterUtils::GetFilterString(TFileFilters{ffCsv}, ffCsv),
              "CSV Files (*.csv)|*.csv|");
}

struct TTypeCase
{
    const char* name;
    QString path;
    TFileFilter expected;
};

class FileTypeTest : public ::testing::TestWithParam<TTypeCase>
{
};

// Detection goes by the extension alone and ignores case and directories. Several extensions can
// map to one kind, e.g. mdb and accdb both give ffAccess. xlsm gives ffExcelOpen but xls gives
// ffExcelSave.
TEST_P(FileTypeTest, RecognisesTheKindByName)
{
    EXPECT_EQ(TFileFilterUtils::GetFileType(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TFileFilterUtils, FileTypeTest,
                         ::testing::Values(TTypeCase{"UpperCaseCsv", "/data/BOOKINGS.CSV", ffCsv},
                                           TTypeCase{"Xlsm", "report.xlsm", ffExcelOpen},
                                           TTypeCase{"Xls", "report.xls", ffExcelSave},
                                           TTypeCase{"Mdb", "legacy.mdb", ffAccess},
                                           TTypeCase{"Accdb", "legacy.accdb", ffAccess},
                                           TTypeCase{"Msg", "mail.msg", ffMsg},
                                           TTypeCase{"Eml", "mail.eml", ffEml},
                                           TTypeCase{"Cmd", "run.cmd", ffBatch},
                                           TTypeCase{"Htm", "page.htm", ffHtml},
                                           TTypeCase{"NoExtension", "noextension", ffUndefined}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

// {ffCsv, ffText} yields "txt", so the brace order does not decide which kind supplies the
// default. ffAllFiles wins with "*", and an empty set gives "".
TEST(TFileFilterUtils, DefaultExtensions)
{
    EXPECT_EQ(TFileFilterUtils::GetDefaultExt(TFileFilters{ffCsv, ffText}), "txt");
    EXPECT_EQ(TFileFilterUtils::GetDefaultExt(TFileFilters{ffAllFiles, ffExcelSave}), "*");
    EXPECT_EQ(TFileFilterUtils::GetDefaultExt(TFileFilters{}), "");
    // ffExcelOpen lists three patterns, and its extension is the first of them.
    EXPECT_EQ(GetFileFilterExtension(ffExcelOpen), "xlsx");
    EXPECT_EQ(GetFileFilterExtension(ffUndefined), "");
    // A value the description lookup has no entry for throws rather than returning empty text.
    EXPECT_THROW(GetFileFilterDescription(static_cast<TFileFilter>(40)), EUnknownEnumException);
}
} // namespace
