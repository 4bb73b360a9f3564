/*
 * Tests TSerializableStringIntDictionary against an in-memory TXMLOptionsReaderWriter. Writes turn
 * each key and value pair into an Item section. Reads rebuild the pairs from hand-written markup.
 * AddRange and Assign are checked without any document. Each case checks the markup that results
 * or Items(), and also which section is current after the call.
 */
#include "core/options/TSerializableDictionary.h"

#include "core/options/TXMLOptionsReaderWriter.h"

#include <gtest/gtest.h>

namespace
{
// A document in memory, so that each case states its input and its result as markup.
std::shared_ptr<TXMLOptionsReaderWriter> Document(const QString& pXML = QString())
{
    // The empty file name keeps the document in memory. The flags turn off exclusive use, raising
    // on failed saves, backups and indentation.
    auto document = std::make_shared<TXMLOptionsReaderWriter>(
        QString(), QStringLiteral("GlobalOptions"), false, false, 0, false);
    // Without indentation, strings would be wrapped in CDATA by default, so the expected markup
    // here would not match.
    document->SetUseCDATA(false);
    // An empty argument skips Assign, so the document holds nothing until the first write creates
    // the root.
    if (!pXML.isEmpty())
        document->Assign(pXML);
    return document;
}

// Pairs go through AddOrSetValue, so a key given twice keeps its later value.
TSerializableStringIntDictionary Answers(std::initializer_list<std::pair<const char*, int>> pPairs)
{
    TSerializableStringIntDictionary answers;
    for (const auto& [key, value] : pPairs)
        answers.AddOrSetValue(QString::fromUtf8(key), value);
    return answers;
}

TEST(SerializableDictionary, WritesOneItemSectionPerPairIntoTheCurrentSection)
{
    auto writer = Document();
    ASSERT_TRUE(writer->MoveToChildSection(QStringLiteral("Answers"), coAlways));
    // The pairs are inserted as AskDelete, then AskClose, but Items() is a QMap, so they come out
    // sorted by key, as the expected markup shows.
    Answers({{"AskDelete", 6}, {"AskClose", 7}}).WriteProperties(writer, QString());
    // With an empty prefix, the dictionary writes into the section that is already current and
    // does not move away from it.
    EXPECT_EQ(writer->ReadCurrentName(), QStringLiteral("Answers"));
    EXPECT_EQ(writer->GetXMLString(false).toStdString(),
              "<Answers Type=\"TSerializableStringIntDictionary\">"
              "<Item><Key>AskClose</Key><Value>7</Value></Item>"
              "<Item><Key>AskDelete</Key><Value>6</Value></Item></Answers>");
}

// The old content has one Item and an unrelated Note. The expected result keeps neither, so the
// whole content of the section is replaced, not merged.
TEST(SerializableDictionary, WritingUnderAPrefixReplacesTheOldItemsAndComesBack)
{
    auto writer = Document(QStringLiteral(
        "<GlobalOptions><Answers><Item><Key>Old</Key><Value>1</Value></Item><Note>x</Note>"
        "</Answers></GlobalOptions>"));
    Answers({{"New", 2}}).WriteProperties(writer, QStringLiteral("Answers"));
    // With a prefix, the writer moves into that section for the write and returns to the parent
    // afterwards.
    EXPECT_EQ(writer->ReadCurrentName(), QStringLiteral("GlobalOptions"));
    EXPECT_EQ(writer->GetXMLString(false).toStdString(),
              "<Answers Type=\"TSerializableStringIntDictionary\">"
              "<Item><Key>New</Key><Value>2</Value></Item></Answers>");
}

// name becomes the test's suffix, xml is the whole document, and result and expected are the
// return value and contents after ReadProperties.
struct ReadCase
{
    const char* name;
    const char* xml;
    bool result;
    QMap<QString, int> expected;
};

class SerializableDictionaryRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(SerializableDictionaryRead, ReadsTheItemsOfTheSection)
{
    const ReadCase& tc = GetParam();
    auto reader = Document(QString::fromUtf8(tc.xml));
    // Starting from Before=9 shows whether a read clears older contents or leaves them alone.
    TSerializableStringIntDictionary answers = Answers({{"Before", 9}});
    EXPECT_EQ(answers.ReadProperties(reader, QStringLiteral("Answers")), tc.result);
    EXPECT_EQ(answers.Items(), tc.expected);
    // Whether the read succeeds or fails, it leaves the reader back at the root.
    EXPECT_EQ(reader->ReadCurrentName(), QStringLiteral("GlobalOptions"));
}

// A missing section returns false and keeps Before. A present section first clears it. An item
// without a key, without a value or with a non-numeric value is skipped. True comes back only when
// at least one item was read.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerializableDictionaryRead,
    ::testing::Values(
        ReadCase{"MissingSectionChangesNothing",
                 "<GlobalOptions><Other/></GlobalOptions>",
                 false,
                 {{"Before", 9}}},
        ReadCase{
            "SectionWithoutItemsClears", "<GlobalOptions><Answers/></GlobalOptions>", false, {}},
        ReadCase{"ItemsInDocumentOrder",
                 "<GlobalOptions><Answers><Item><Key>B</Key><Value>7</Value></Item>"
                 "<Item><Key>A</Key><Value>-1</Value></Item></Answers></GlobalOptions>",
                 true,
                 {{"A", -1}, {"B", 7}}},
        ReadCase{"ItemWithoutValueOrKeyIsSkipped",
                 "<GlobalOptions><Answers><Item><Key>NoValue</Key></Item>"
                 "<Item><Value>3</Value></Item><Item><Key>NotANumber</Key><Value>x</Value></Item>"
                 "<Item><Key>Kept</Key><Value>6</Value></Item></Answers></GlobalOptions>",
                 true,
                 {{"Kept", 6}}},
        ReadCase{"OnlyBrokenItemsGiveFalse",
                 "<GlobalOptions><Answers><Item><Key>NoValue</Key></Item></Answers>"
                 "</GlobalOptions>",
                 false,
                 {}},
        // A hand-edited file with a key twice keeps the last answer instead of losing the list.
        ReadCase{"DuplicateKeyKeepsTheLast",
                 "<GlobalOptions><Answers><Item><Key>A</Key><Value>6</Value></Item>"
                 "<Item><Key>A</Key><Value>7</Value></Item></Answers></GlobalOptions>",
                 true,
                 {{"A", 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerializableDictionary, AssignReplacesAndAddRangeMerges)
{
    // AddRange overwrites B (2 becomes 20), adds C and keeps A, while Assign drops everything that
    // was there before.
    TSerializableStringIntDictionary target = Answers({{"A", 1}, {"B", 2}});
    target.AddRange(Answers({{"B", 20}, {"C", 30}}));
    EXPECT_EQ(target.Items(), (QMap<QString, int>{{"A", 1}, {"B", 20}, {"C", 30}}));
    target.Assign(Answers({{"D", 4}}));
    EXPECT_EQ(target.Items(), (QMap<QString, int>{{"D", 4}}));
}
} // namespace
