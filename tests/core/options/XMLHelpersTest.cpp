/*
 * Checks the XML helpers against fixed texts. It covers a QObject's properties written as an
 * element and read back in three output forms, case-blind sub-element lookup, older string-list
 * layouts, numeric character references, replacing a tag's content in a file, and a streaming
 * writer that escapes text and reports write failures. The parameterised suite runs one round trip
 * per output form, so each form must both match its exact text and restore every property. The
 * other tests are independent and use only temporary folders or /dev/full.
 */
#include "core/errors/Exceptions.h"
#include "core/options/TQUORXMLDomElement.h"
#include "core/options/TXMLFileStream.h"
#include "core/options/TXMLUtils.h"

#include "tests/core/options/OptionsTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Stored import settings in miniature: an object kept as XML text.
class TStoredSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Separator MEMBER fSeparator)
    Q_PROPERTY(int FirstRow MEMBER fFirstRow)
    Q_PROPERTY(QStringList Columns MEMBER fColumns)

public:
    // These defaults differ from every value the round trip writes, so a property that is not read
    // back shows up as a mismatch in the fresh object.
    QString fSeparator = QStringLiteral(";");
    int fFirstRow = 1;
    QStringList fColumns;
};

namespace
{
// One output form: the suffix for the test name, the line-break and CDATA flags passed to the
// writer, and the exact text expected.
struct TObjectTextCase
{
    const char* Name;
    bool LineBreak;
    bool UseCDATA;
    const char* Expected;
};

class XMLObjectTextTest : public ::testing::TestWithParam<TObjectTextCase>
{
};

// Writes a settings object holding characters that need escaping and compares the exact text. It
// then reads that text into a fresh object whose defaults differ from all written values.
TEST_P(XMLObjectTextTest, ObjectBecomesItsElementAndReadsBack)
{
    TStoredSettings written;
    // "<&>" holds all three characters the escaped forms must replace, so the one-line form
    // expects "&lt;&amp;&gt;".
    written.fSeparator = QStringLiteral("<&>");
    written.fFirstRow = 3;
    written.fColumns = {QStringLiteral("IBAN"), QStringLiteral("Betrag")};
    // "Object" becomes the root tag and the class name its Type attribute. A string list gets Type
    // "TStringList" and one Item per entry.
    const QString text = TQUORXMLDomElement::GetXMLStringByObject(
        &written, QStringLiteral("Object"), GetParam().LineBreak, GetParam().UseCDATA);
    EXPECT_EQ(text.toStdString(), GetParam().Expected);

    TStoredSettings read;
    // Reading takes the whole text, CDATA sections included, so all three forms must restore the
    // same values.
    TQUORXMLDomElement::GetObjectByXMLString(&read, text);
    EXPECT_EQ(read.fSeparator, written.fSeparator);
    EXPECT_EQ(read.fFirstRow, 3);
    EXPECT_EQ(read.fColumns, written.fColumns);
}

// The third case sets both flags, yet expects plain escaping with two-space indents, so the
// line-break form takes precedence over CDATA.
INSTANTIATE_TEST_SUITE_P(
    Forms, XMLObjectTextTest,
    ::testing::Values(
        TObjectTextCase{"OneLine", false, false,
                        "<Object Type=\"TStoredSettings\"><Separator>&lt;&amp;&gt;</Separator>"
                        "<FirstRow>3</FirstRow><Columns Type=\"TStringList\"><Item>IBAN</Item>"
                        "<Item>Betrag</Item></Columns></Object>"},
        // Every value is text, so numbers get their CDATA section too.
        TObjectTextCase{"OneLineWithCDATA", false, true,
                        "<Object Type=\"TStoredSettings\"><Separator><![CDATA[<&>]]></Separator>"
                        "<FirstRow><![CDATA[3]]></FirstRow><Columns Type=\"TStringList\">"
                        "<Item><![CDATA[IBAN]]>"
                        "</Item><Item><![CDATA[Betrag]]></Item></Columns></Object>"},
        TObjectTextCase{"IndentedIgnoresCDATA", true, true,
                        "<Object Type=\"TStoredSettings\">\n"
                        "  <Separator>&lt;&amp;&gt;</Separator>\n"
                        "  <FirstRow>3</FirstRow>\n"
                        "  <Columns Type=\"TStringList\">\n"
                        "    <Item>IBAN</Item>\n"
                        "    <Item>Betrag</Item>\n"
                        "  </Columns>\n"
                        "</Object>"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// An empty name returns the start element itself, names match without regard to case, and only
// element children are candidates.
TEST(XMLDomElement, SubNodeLookupIgnoresCaseAndSkipsNonElements)
{
    const QDomDocument document = TQUORXMLDomElement::GetXMLDocumentByXMLString(
        QStringLiteral("<Root><!--note--><Item>1</Item><item>2</item></Root>"));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(TQUORXMLDomElement::GetSubNode(QString(), root, document, false), root);
    // "ITEM" matches both "<Item>" and "<item>"; the first in document order wins, so the text is
    // "1".
    EXPECT_EQ(TQUORXMLDomElement::GetSubNode(QStringLiteral("ITEM"), root, document, false).text(),
              QStringLiteral("1"));
    // The comment child has the node name "#comment" but is skipped because it is not an element.
    EXPECT_TRUE(
        TQUORXMLDomElement::GetSubNode(QStringLiteral("#comment"), root, document, false).isNull());
    // Unclosed input passes either way: as a null document or as one without a root element.
    EXPECT_TRUE(TQUORXMLDomElement::GetXMLDocumentByXMLString(QStringLiteral("<a>")).isNull() ||
                TQUORXMLDomElement::GetXMLDocumentByXMLString(QStringLiteral("<a>"))
                    .documentElement()
                    .isNull());
}

TEST(XMLDomElement, OldStringListFormsStillRead)
{
    const QDomDocument document = TQUORXMLDomElement::GetXMLDocumentByXMLString(
        QStringLiteral("<Root><A><DelimitedText>a;\"b;c\"</DelimitedText></A>"
                       "<B><String0>x</String0><Other>skip</Other><String1>y</String1></B>"
                       "<C>text only</C></Root>"));
    const QDomElement root = document.documentElement();
    QStringList list;
    // DelimitedText is split on ';' with double quotes grouping, so 'a;"b;c"' gives "a" and "b;c".
    EXPECT_TRUE(TQUORXMLDomElement::ReadStrings(list, root.firstChildElement("A"), document));
    EXPECT_EQ(list, QStringList({QStringLiteral("a"), QStringLiteral("b;c")}));
    // Only children named String0, String1 and so on are gathered, and "Other" between them is
    // skipped. The list is replaced, not appended to: after two entries from A, it holds exactly x
    // and y.
    EXPECT_TRUE(TQUORXMLDomElement::ReadStrings(list, root.firstChildElement("B"), document));
    EXPECT_EQ(list, QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    // Text in neither layout returns false and leaves the list empty, clearing what the previous
    // call put there.
    EXPECT_FALSE(TQUORXMLDomElement::ReadStrings(list, root.firstChildElement("C"), document));
    EXPECT_TRUE(list.isEmpty());
}

TEST(XMLUtils, NumericCharacterReferences)
{
    // Each non-ASCII character becomes "&#N;" with its decimal code point: ü is 252 and ß is 223.
    EXPECT_EQ(TXMLUtils::ConvertToNumericCharacterReference(QStringLiteral("Grüße")),
              QStringLiteral("Gr&#252;&#223;e"));
    EXPECT_EQ(TXMLUtils::ConvertToNumericCharacterReference(QStringLiteral("plain ASCII")),
              QStringLiteral("plain ASCII"));
}

TEST(XMLUtils, ReplaceTagContentFollowsThePathOrLeavesTheFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("doc.xml"));
    WriteWholeFile(file, "<Document><Header>old</Header><Body>keep</Body></Document>");
    // The path names nested tags by dots from the root. A path that does not resolve returns
    // false, and the file keeps its exact text.
    EXPECT_FALSE(TXMLUtils::ReplaceTagContent(file, QStringLiteral("Document.Missing"),
                                              QStringLiteral("new")));
    EXPECT_EQ(ReadWholeFile(file),
              QStringLiteral("<Document><Header>old</Header><Body>keep</Body></Document>"));
    EXPECT_TRUE(TXMLUtils::ReplaceTagContent(file, QStringLiteral("Document.Header"),
                                             QStringLiteral("new")));
    // The file is read back through the DOM, so only Header's new content is checked, not the
    // file's layout.
    const QDomDocument document = TXMLUtils::ReadXMLDocumentFromFile(file);
    EXPECT_EQ(document.documentElement().firstChildElement("Header").text(), QStringLiteral("new"));
    EXPECT_TRUE(TXMLUtils::IsValidXMLFile(file));
    // "<broken>" fails validation, and reading it gives a null document.
    WriteWholeFile(file, "<broken>");
    EXPECT_FALSE(TXMLUtils::IsValidXMLFile(file));
    EXPECT_TRUE(TXMLUtils::ReadXMLDocumentFromFile(file).isNull());
    // An empty file reads as a non-null document, unlike malformed text.
    WriteWholeFile(file, "");
    EXPECT_FALSE(TXMLUtils::ReadXMLDocumentFromFile(file).isNull());
}

TEST(XMLFileStream, WritesEscapedElementsWithAndWithoutShortForm)
{
    QTemporaryDir folder;
    // The "sub" folder is never created by the test, so the stream must create it to write the
    // file.
    const QString file = folder.filePath(QStringLiteral("sub/stream.xml"));
    {
        TXMLFileStream stream(file, false, QStringLiteral("UTF-8"));
        stream.StartDocument();
        TXMLAttributes attributes;
        attributes.AddAttribute(QStringLiteral("v"), QStringLiteral("\"<a & b>\""));
        // Attribute values escape quotes as well as <, & and >. Data() starts with a space so it
        // can follow the tag name directly.
        EXPECT_EQ(attributes.Data(), QStringLiteral(" v=\"&quot;&lt;a &amp; b&gt;&quot;\""));
        stream.StartElement(QStringLiteral("Root"), &attributes);
        // Before SetEmptyShortForm(true), an element without content is written as an open and
        // close pair.
        stream.AddElement(QStringLiteral("Empty"));
        stream.SetEmptyShortForm(true);
        stream.AddElement(QStringLiteral("Short"));
        // Element text escapes < and & but leaves apostrophes as written.
        stream.AddElement(QStringLiteral("Text"), QStringLiteral("1 < 2 & 'x'"), nullptr);
        // The 64-bit value is split into its low 32 bits (7) and high 32 bits (5). They are
        // written as attributes of an empty element, which takes the short form set above.
        stream.WriteFileTimeToXMLFile(QStringLiteral("Time"), 0x0000000500000007ull);
        stream.EndElement(QStringLiteral("Root"));
        stream.EndDocument();
    }
    // The declaration is followed directly by the root, with no line breaks anywhere.
    EXPECT_EQ(ReadWholeFile(file),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"
                             "<Root v=\"&quot;&lt;a &amp; b&gt;&quot;\"><Empty></Empty><Short/>"
                             "<Text>1 &lt; 2 &amp; 'x'</Text><Time Low=\"7\" High=\"5\"/></Root>"));
    EXPECT_TRUE(TXMLUtils::IsValidXMLFile(file));
}
TEST(XMLFileStream, FullDiskIsReportedWhenTheDocumentEnds)
{
    // /dev/full accepts the open but fails every write, so the test only runs where that device is
    // writable.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        GTEST_SKIP() << "no /dev/full";
    TXMLFileStream stream(QStringLiteral("/dev/full"), false, QStringLiteral("UTF-8"));
    stream.StartDocument();
    // Small writes stay in the buffer; the failure shows when it is flushed.
    stream.AddElement(QStringLiteral("Root"), QStringLiteral("content"), nullptr);
    // The error comes from EndDocument, not from the AddElement before it.
    EXPECT_THROW(stream.EndDocument(), EOSError);
}
} // namespace

#include "XMLHelpersTest.moc"
