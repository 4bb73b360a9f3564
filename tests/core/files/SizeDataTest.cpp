/*
 * Checks size formatting, the counters kept by size data, view-type names and report column
 * defaults. The format cases compare TSizeFormat output against expected text whose dot thousands
 * separators and comma decimals fix the locale in use. The size-data tests add and subtract parts
 * and read back the values derived from them (wasted bytes, optical size, average, shares, cluster
 * rounding). Another test writes size data through TXMLFileStream and compares the exact bytes.
 * The last tests cover captions and tag names, and the per-medium column defaults, including that
 * a copied column owns its own media settings.
 */
#include "core/files/TSizeData.h"

#include "core/files/TColumn.h"

#include "core/errors/Exceptions.h"
#include "core/options/TXMLFileStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// One format case; name becomes the generated test name, so each must be a distinct identifier.
struct TSizeFormatCase
{
    const char* name;
    TSizeFormat format;
    qint64 size;
    const char* text;
};

class SizeFormatTest : public ::testing::TestWithParam<TSizeFormatCase>
{
};

TEST_P(SizeFormatTest, FormatsInTheLocalesNumbers)
{
    EXPECT_EQ(GetParam().format.Format(GetParam().size), QString::fromUtf8(GetParam().text));
}

// Worked cases: 1572864 is 1.5 × 1048576 and shows as "1,50 MB" with two decimals; 3 << 30 lets
// the automatic unit pick gigabytes and iuNoUnit drops the unit, leaving "3,0"; -1 means an
// unknown size and formats as empty text.
INSTANTIATE_TEST_SUITE_P(
    Formats, SizeFormatTest,
    ::testing::Values(
        TSizeFormatCase{"DefaultBelowAThousandBytes", TSizeFormat::Default(), 999, "999 Bytes"},
        // 1000 bytes are 0.98 KB, shown without decimals.
        TSizeFormatCase{"DefaultAThousandBytes", TSizeFormat::Default(), 1000, "1 KB"},
        TSizeFormatCase{"PlainWithSeparators", TSizeFormat::Plain(), 1234567, "1.234.567"},
        TSizeFormatCase{"BytesWithUnit", TSizeFormat::FromUnit(suByte), 1234567, "1.234.567 Bytes"},
        TSizeFormatCase{"FixedMegabytesWithDecimals", TSizeFormat::Create(suMega, 2, iuSizeValues),
                        1572864, "1,50 MB"},
        TSizeFormatCase{"AutomaticGigabytesWithoutUnit", TSizeFormat::Create(suAuto, 1, iuNoUnit),
                        qint64(3) << 30, "3,0"},
        TSizeFormatCase{"UnknownSizeIsEmpty", TSizeFormat::Default(), -1, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(SizeFormat, DefaultUnitFormatsNoSize)
{
    // suDefault used as a fixed unit cannot format and throws, whereas Default() chooses the unit
    // itself: 5 << 40 gives 5.0 with suTera reported through the out parameter.
    EXPECT_THROW(TSizeFormat::FromUnit(suDefault).Format(10), EInvalidArgumentValue);
    TSizeUnit used = suDefault;
    EXPECT_DOUBLE_EQ(TSizeFormat::Default().FormatValue(qint64(5) << 40, used), 5.0);
    EXPECT_EQ(used, suTera);
}

TEST(SizeData, ResetAddSubtractAndCompare)
{
    TSizeData unknown(-1);
    EXPECT_EQ(unknown.GetFormattedString(vt_Size, TSizeFormat::Default()), QString());
    EXPECT_TRUE(TSizeData(0).IsZero());

    TSizeData total(0);
    TSizeData part(0);
    part.SetSize(5000);
    part.SetAllocated(8192);
    part.SetFiles(2);
    part.SetFolders(1);
    part.SetWasted(3192);
    part.SetCdromClusters(3);
    part.SetCompression({compr_yes});
    // Adding the part twice gives size 10000, folders 2, wasted 2 × 3192 = 6384, optical size 6
    // clusters × 2048, and average 10000 / 4 files = 2500; the hard-link count stays 1 and the
    // compression sets are merged.
    total.Add(part);
    total.Add(part);
    EXPECT_EQ(total.GetSize(), 10000);
    EXPECT_EQ(total.GetFolders(), 2);
    EXPECT_EQ(total.GetPlainValue(vt_Wasted), 6384);
    EXPECT_EQ(total.GetPlainValue(vt_CDSize), 6 * 2048);
    EXPECT_EQ(total.GetPlainValue(vt_AverageFileSize), 2500);
    EXPECT_EQ(total.GetNumberOfHardLinks(), 1) << "hard links are not added";
    EXPECT_TRUE(total.GetCompression().Contains(compr_yes));

    // Unknown wasted bytes stay unknown when a part is taken away.
    TSizeData rest(static_cast<const ISizeData&>(total));
    // Subtracting the part from the copy leaves size 5000 and folders 1, while the unknown wasted
    // value stays -1; Equals with part still holds although wasted differs (-1 against 3192).
    rest.SetWasted(-1);
    rest.Sub2(part);
    EXPECT_EQ(rest.GetSize(), 5000);
    EXPECT_EQ(rest.GetFolders(), 1);
    EXPECT_EQ(rest.GetWasted(), -1);
    EXPECT_TRUE(rest.Equals(part));
    EXPECT_FALSE(rest.Equals(total));
    // Compare by size gives 1 because 10000 exceeds 5000.
    EXPECT_EQ(total.Compare(part, vt_Size), 1);

    // Without known clusters the optical size is estimated from size and files.
    TBasicSizeData basic(0);
    // With no cluster count known, the expected optical size for 100 bytes in two files is 100 +
    // 2048; basic data has no owner value, so asking for one throws.
    basic.SetSize(100);
    basic.SetFiles(2);
    EXPECT_EQ(basic.GetPlainValue(vt_CDSize), 100 + 2048);
    EXPECT_THROW(basic.GetPlainValue(vt_Owner), EUnknownEnumException);
}

TEST(SizeData, SharesAndGrowth)
{
    TSizeData data(0);
    data.SetSize(1000);
    data.SetAllocated(250);
    // 250 allocated bytes out of 1000 give a 75 % compression rate; 1000 out of a whole of 4000
    // gives "25,0" with one decimal and no unit; a whole of 10, smaller than the size, gives empty
    // text.
    EXPECT_EQ(data.GetFormattedString(vt_CompressionRate, TSizeFormat::Default()),
              QStringLiteral("75 %"));
    EXPECT_EQ(data.GetFormattedString(vt_Percent, TSizeFormat::Create(suAuto, 1, iuNoUnit), vt_Size,
                                      4000),
              QStringLiteral("25,0"));
    EXPECT_EQ(data.GetFormattedString(vt_Percent, TSizeFormat::Default(), vt_Size, 10), QString())
        << "more than the whole is no share";
    EXPECT_EQ(TSizeData::GetFormattedSizeGrowthPercentString(500, 500, 1), QStringLiteral("n/a"));
    // Rounds up to whole clusters: 5000 needs two of 4096, so 8192; an exact multiple stays as it
    // is; a cluster size of 0 leaves the size unchanged.
    EXPECT_EQ(TSizeData::ToWholeClusters(5000, 4096), 8192);
    EXPECT_EQ(TSizeData::ToWholeClusters(8192, 4096), 8192);
    EXPECT_EQ(TSizeData::ToWholeClusters(5000, 0), 5000);
}

TEST(SizeData, WritesItsCountersAsAttributes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sizes.xml"));
    TSizeData data(0);
    data.SetSize(10);
    data.SetAllocated(4096);
    data.SetFiles(1);
    data.SetWasted(4086);
    data.SetCdromClusters(1);
    data.SetCompression({compr_yes});
    {
        // The block ends the stream's lifetime before the file is opened for reading.
        TXMLFileStream stream(path, false, QStringLiteral("UTF-8"));
        stream.SetIncludeProlog(false);
        stream.StartDocument();
        // The name is escaped as "a&amp;b", and of the extra columns only the listed vt_CDSize is
        // written (1 cluster = 2048), not the wasted value that was set; the basic copy writes
        // only Size, Allocated and Files, with no name attribute for an empty name.
        data.WriteToXMLFile(stream, QStringLiteral("Folder"), QStringLiteral("a&b"), {vt_CDSize});
        TBasicSizeData(static_cast<const IBasicSizeData&>(data))
            .WriteToXMLFile(stream, QStringLiteral("Basic"), QString(), {});
        stream.EndDocument();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              "<Folder name=\"a&amp;b\" Size=\"10\" Allocated=\"4096\" CDRom=\"2048\" "
              "Files=\"1\" Folders=\"0\" Compression=\"2\"></Folder>"
              "<Basic Size=\"10\" Allocated=\"4096\" Files=\"1\"></Basic>");
}

TEST(ViewType, CaptionsAndXmlTagNames)
{
    // Passing true selects the "Real Size" caption for size but leaves Files unchanged;
    // vt_OwnerSID has no caption and throws.
    EXPECT_EQ(GetViewTypeCaption(vt_Size, false), QStringLiteral("Size"));
    EXPECT_EQ(GetViewTypeCaption(vt_Size, true), QStringLiteral("Real Size"));
    EXPECT_EQ(GetViewTypeCaption(vt_Files, true), QStringLiteral("Files"));
    EXPECT_THROW(GetViewTypeCaption(vt_OwnerSID, false), EUnknownEnumException);

    EXPECT_EQ(ViewTypeToXMLTagName(vt_Error), QStringLiteral("ErrorMessage"));
    EXPECT_THROW(ViewTypeToXMLTagName(vt_MD5), EUnknownEnumException);
    TViewType viewType = vt_Name;
    // Tag lookup ignores case: "errormessage" finds vt_Error; "Cost" is not found, as the message
    // notes.
    EXPECT_TRUE(GetViewTypeByXMLTagName(QStringLiteral("errormessage"), viewType));
    EXPECT_EQ(viewType, vt_Error);
    EXPECT_FALSE(GetViewTypeByXMLTagName(QStringLiteral("Cost"), viewType))
        << "written but not read back";
}
TEST(ReportColumns, DefaultsPerMediumAndCopies)
{
    // One column info per medium; the name column is visible only on screen, printer and PDF, with
    // a width of 150 on screen and 500 on the printer.
    const TColumnInfoCollection name(vt_Name);
    ASSERT_EQ(name.Count(), cMediaTypeCount);
    QList<int> visibleOn;
    for (int medium = 0; medium < cMediaTypeCount; ++medium)
        if (name.Items(TMediaType(medium))->Visible())
            visibleOn << medium;
    EXPECT_EQ(visibleOn, (QList<int>{cmScreen, cmPrinter, cmPDF}));
    EXPECT_EQ(name.Items(cmPrinter)->Width(), 500);
    EXPECT_EQ(name.Items(cmScreen)->Width(), 150);

    TColumn percent(vt_Percent);
    EXPECT_EQ(percent.Alignment(), TColumn::taCenter);
    EXPECT_EQ(percent.Header(), QStringLiteral("% of Parent"));
    // In the XML medium the column order equals the view type's enum value.
    EXPECT_EQ(percent.Media()->Items(cmXML)->Order(), int(vt_Percent));
    EXPECT_EQ(TColumn(vt_Size).Alignment(), TColumn::taRightJustify);
    EXPECT_EQ(TColumn(vt_Owner).Alignment(), TColumn::taLeftJustify);

    // The copy holds its own media settings: widening the original's CSV column makes the two
    // differ overall, while a comparison limited to the screen medium still finds them equal.
    const TColumn copy(percent);
    EXPECT_TRUE(copy.Media()->IsEqual(*percent.Media()));
    percent.Media()->Items(cmCSV)->SetWidth(42);
    EXPECT_FALSE(copy.Media()->IsEqual(*percent.Media()));
    EXPECT_TRUE(copy.Media()->IsEqual(*percent.Media(), cmScreen));
}
} // namespace
