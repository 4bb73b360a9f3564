// The bank's challenge text reaches the window only with harmless markup.
#include "files/ui/banking/TChallengeHtml.h"

#include <gtest/gtest.h>

namespace
{
// Name becomes the test name suffix, text is the raw challenge, and shown is the exact expected
// result.
struct THtmlCase
{
    const char* name;
    const char* text;
    const char* shown;
};

class ChallengeHtmlTest : public ::testing::TestWithParam<THtmlCase>
{
};

TEST_P(ChallengeHtmlTest, OnlySimpleMarkupIsKept)
{
    // Both strings are decoded as UTF-8, so umlauts compare as characters.
    EXPECT_EQ(TChallengeHtml::Sanitised(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().shown));
}

// The cases together show the rules. Kept tags come out in lowercase without attributes, and other
// tags vanish but leave their inner text. Comment markers are escaped with the tag inside them
// dropped, and stray <, >, & and quotes are escaped. Character references pass through, and line
// breaks become <br> in plain text but stay as they are beside tags.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChallengeHtmlTest,
    ::testing::Values(
        THtmlCase{"PlainLineBreaks", "Empfänger: Müller\r\nBetrag: 12,00 EUR",
                  "Empfänger: Müller<br>Betrag: 12,00 EUR"},
        THtmlCase{"KeptTagsLoseAttributesAndCase", "<B onclick=\"weg()\">Betrag</B>",
                  "<b>Betrag</b>"},
        THtmlCase{"BreakWrittenAsXml", "IBAN<br/>DE02 1203", "IBAN<br>DE02 1203"},
        THtmlCase{"ListKept", "<ul><li>eins</li></ul>", "<ul><li>eins</li></ul>"},
        THtmlCase{"LineBreaksStayBesideTags", "<b>TAN</b>\nbitte", "<b>TAN</b>\nbitte"},
        THtmlCase{"ImageDropped", "<img src=\"https://bank.example/a.png\">TAN", "TAN"},
        THtmlCase{"LinkDroppedItsTextKept", "<a href=\"https://bank.example\">hier</a> klicken",
                  "hier klicken"},
        THtmlCase{"StyleThatLoadsDropped",
                  "<p style=\"background:url(https://bank.example/x)\">Text</p>", "<p>Text</p>"},
        THtmlCase{"ScriptTagDropped", "<script>alert(1)</script>", "alert(1)"},
        THtmlCase{"CommentCannotHideATag", "<!-- <img src=x> -->", "&lt;!--  --&gt;"},
        THtmlCase{"StrayMarkupEscaped", "1 < 2 & \"3\" > 2", "1 &lt; 2 &amp; &quot;3&quot; &gt; 2"},
        THtmlCase{"UnclosedTagIsText", "<b Betrag", "&lt;b Betrag"},
        THtmlCase{"CharacterReferencesKept", "&auml; &#228; &#xE4; &amp;",
                  "&auml; &#228; &#xE4; &amp;"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
