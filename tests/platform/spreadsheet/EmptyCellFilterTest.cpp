/*
 * Tests the streaming filter that removes cells and rows with no content from worksheet XML.
 * Filter feeds the input in chunks and then calls Finish. Every case runs once whole and once byte
 * by byte, so the filter must carry tags, quotes and comments across Feed calls. The cases show
 * which elements are removed, which markup passes unread, and how damaged or misnested input is
 * left alone.
 */
#include "platform/spreadsheet/TEmptyCellFilter.h"

#include <gtest/gtest.h>

namespace
{

// Name becomes the test's name suffix.
struct TFilterCase
{
    const char* Name;
    const char* Input;
    const char* Expected;
};

class EmptyCellFilterTest : public ::testing::TestWithParam<TFilterCase>
{
protected:
    // The input is cut into pieces of pChunk bytes, with a shorter last piece: 10 bytes with
    // pChunk 4 give 4, 4 and 2. Empty input gives no Feed at all, only Finish.
    static QByteArray Filter(QByteArrayView pInput, qsizetype pChunk)
    {
        TEmptyCellFilter filter;
        QByteArray output;
        for (qsizetype i = 0; i < pInput.size(); i += pChunk)
            filter.Feed(pInput.sliced(i, qMin(pChunk, pInput.size() - i)), output);
        filter.Finish(output);
        return output;
    }
};

// The XML arrives in pieces cut anywhere: whole, and one byte at a time, the result is the same.
TEST_P(EmptyCellFilterTest, DropsOnlyCellsAndRowsWithoutContent)
{
    const QByteArrayView input(GetParam().Input);
    // A chunk one byte longer than the input means a single Feed call.
    EXPECT_EQ(QByteArray(GetParam().Expected), Filter(input, input.size() + 1));
    EXPECT_EQ(QByteArray(GetParam().Expected), Filter(input, 1));
}

// A cell goes when it has no value, formula or inline string, whatever its style. A row goes, with
// the white space inside it, when nothing is left in it, while white space between rows stays.
// Quoted '>' or '/' does not end a tag; comments and CDATA pass unread; prefixed or look-alike
// names such as x:row, rows and cell are untouched; text inside a row keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyCellFilterTest,
    ::testing::Values(
        TFilterCase{"FormattedRowsAndCellsGo",
                    "<sheetData><row r=\"5\" spans=\"3:3\"><c r=\"C5\" s=\"1\"/></row>\n"
                    "<row r=\"6\" s=\"1\" customFormat=\"1\"/><row r=\"7\">\n  <c r=\"A7\" "
                    "s=\"2\"></c>\n</row></sheetData>",
                    "<sheetData>\n</sheetData>"},
        TFilterCase{"CellsWithContentStayWithTheirRow",
                    "<row r=\"1\">\n  <c r=\"A1\" s=\"1\"/>\n  <c r=\"B1\" t=\"s\"><v>0</v></c>\n"
                    "  <c r=\"C1\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"D1\"><f>A1</f>"
                    "</c>\n</row>",
                    "<row r=\"1\">\n  \n  <c r=\"B1\" t=\"s\"><v>0</v></c>\n  <c r=\"C1\" "
                    "t=\"inlineStr\"><is><t>x</t></is></c><c r=\"D1\"><f>A1</f></c>\n</row>"},
        TFilterCase{"QuotedGreaterThanAndSlashStayInsideTheTag",
                    "<row r=\"1\"><c r=\"A1\" x='/>'/><c r=\"B1\" x=\"a>b/\"><v>1</v></c></row>",
                    "<row r=\"1\"><c r=\"B1\" x=\"a>b/\"><v>1</v></c></row>"},
        TFilterCase{"CommentsAndCharacterDataPassUnread",
                    "<!-- <c r=\"A1\"/> --><row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[<c "
                    "r=\"B1\"/></row>]]></v></c></row>",
                    "<!-- <c r=\"A1\"/> --><row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[<c "
                    "r=\"B1\"/></row>]]></v></c></row>"},
        TFilterCase{"OtherElementsPass",
                    "<?xml version=\"1.0\"?><worksheet><cols><col min=\"1\" max=\"1\"/></cols>"
                    "<sheetData/><hyperlinks><hyperlink ref=\"A1\"/></hyperlinks><x:row><x:c "
                    "r=\"A1\"/></x:row><rows/><cell/></worksheet>",
                    "<?xml version=\"1.0\"?><worksheet><cols><col min=\"1\" max=\"1\"/></cols>"
                    "<sheetData/><hyperlinks><hyperlink ref=\"A1\"/></hyperlinks><x:row><x:c "
                    "r=\"A1\"/></x:row><rows/><cell/></worksheet>"},
        TFilterCase{"TextInARowKeepsTheRow", "<row>x<c r=\"A1\"/></row>", "<row>x</row>"},
        // A damaged document stays damaged, so the parser still refuses it.
        TFilterCase{"UnfinishedDocumentKeepsItsEnd", "<sheetData><row r=\"1\"><c r=\"A1\"",
                    "<sheetData><row r=\"1\"><c r=\"A1\""},
        TFilterCase{"MisnestedEndTagsPass", "<row><c r=\"A1\"></row></c>",
                    "<row><c r=\"A1\"></row></c>"}),
    [](const ::testing::TestParamInfo<TFilterCase>& pInfo) { return pInfo.param.Name; });

} // namespace
