// The TAN question for every procedure a bank offers, answered and cancelled the way a user
// would, offscreen.
#include "core/cmdline/TProcessParameters.h"
#include "files/ui/banking/TBankingUserInterface.h"
#include "files/ui/banking/TFlickerCode.h"
#include "files/ui/banking/TFlickerWidget.h"
#include "files/ui/banking/TTanDialog.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/files/ui/banking/TanChallengeSamples.h"
#include "tests/ui/WhenModalShows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace
{
// Shows the TAN dialog for each kind of sample challenge and checks what the user sees and what
// AskTAN hands back, whether the dialog is answered or cancelled. The fixture gives each test the
// same process parameters and drops the global options afterwards, so flicker speeds and widths
// saved by one test never reach the next. Parameterised cases cover the answer per kind and the
// image checks. Further tests cover the bank text, the flicker settings, a broken flicker code and
// the flicker widget's own frame stepping. Modal dialogs are driven through WhenModalShows, which
// acts inside the shown window before AskTAN returns.
class TanDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    }
    void TearDown() override
    {
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
    }
};

// One run of the answer test. typed is put into the TAN field, answer says whether OK is clicked
// or the dialog rejected, and tan is what the out-parameter must hold afterwards.
struct TKindCase
{
    const char* name;
    TBACTanChallenge::TKind kind;
    bool answer;
    const char* typed; // null: the kind has no TAN field
    // "unverändert" here means AskTAN left the preset value alone.
    const char* tan;
};

class TanDialogKindTest : public TanDialogFixture, public ::testing::WithParamInterface<TKindCase>
{
};

TEST_P(TanDialogKindTest, AnswersWithTheTanOrNothing)
{
    const TKindCase& tc = GetParam();
    // The callback runs once the modal dialog opened by AskTAN below is on screen. A failing
    // ASSERT inside it leaves only the callback, not the test.
    WhenModalShows([&tc](QWidget* pWindow) {
        auto* dialog = qobject_cast<TTanDialog*>(pWindow);
        ASSERT_TRUE(dialog);
        // Kinds with a TAN field keep OK disabled until something is typed. The decoupled kind has
        // no field, and its OK button, labelled as a confirmation, is enabled from the start.
        if (tc.typed)
        {
            ASSERT_TRUE(dialog->TanEdit());
            // A TAN serves once: it is shown as typed, and without one there is no answer.
            EXPECT_EQ(dialog->TanEdit()->echoMode(), QLineEdit::Normal);
            EXPECT_FALSE(dialog->OkButton().isEnabled());
            dialog->TanEdit()->setText(QString::fromUtf8(tc.typed));
        }
        else
        {
            EXPECT_FALSE(dialog->TanEdit());
            EXPECT_EQ(dialog->OkButton().text(), QStringLiteral("Ich habe bestätigt"));
        }
        // Holds for both branches: after typing, and for the decoupled kind without any typing.
        EXPECT_TRUE(dialog->OkButton().isEnabled());
        if (tc.answer)
            dialog->OkButton().click();
        else
            dialog->reject();
    });
    // Preset with a marker, so a cancelled dialog can be told apart from one that wrote an empty
    // TAN.
    QString tan = QStringLiteral("unverändert");
    // AskTAN returns true exactly when OK was clicked.
    EXPECT_EQ(TBankingUserInterface().AskTAN(SampleTanChallenge(tc.kind), tan), tc.answer);
    EXPECT_EQ(tan, QString::fromUtf8(tc.tan));
}

// The " 123456 " typed in TextAnswered comes back as "123456", so the TAN is trimmed of blanks.
// Every cancelled case expects the preset marker.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TanDialogKindTest,
    ::testing::Values(
        TKindCase{"TextAnswered", TBACTanChallenge::TKind::Text, true, " 123456 ", "123456"},
        TKindCase{"TextCancelled", TBACTanChallenge::TKind::Text, false, "123456", "unverändert"},
        TKindCase{"ChipTanAnswered", TBACTanChallenge::TKind::ChipTanOptical, true, "654321",
                  "654321"},
        TKindCase{"ChipTanCancelled", TBACTanChallenge::TKind::ChipTanOptical, false, "654321",
                  "unverändert"},
        TKindCase{"ImageAnswered", TBACTanChallenge::TKind::Image, true, "778899", "778899"},
        TKindCase{"ImageCancelled", TBACTanChallenge::TKind::Image, false, "778899", "unverändert"},
        // Confirmed in the app: true, and no TAN comes back.
        TKindCase{"DecoupledConfirmed", TBACTanChallenge::TKind::Decoupled, true, nullptr, ""},
        TKindCase{"DecoupledCancelled", TBACTanChallenge::TKind::Decoupled, false, nullptr,
                  "unverändert"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(TanDialogFixture, BanksTextIsShownWithoutWhatCouldLoadOrLink)
{
    TBACTanChallenge challenge = SampleTanChallenge(TBACTanChallenge::TKind::Text);
    // Bank text with bold markup, an image that would be fetched from the net, and a link.
    challenge.Text = QStringLiteral("<b>TAN</b> <img src=\"https://bank.example/p.png\">"
                                    "<a href=\"https://bank.example\">Hilfe</a>");
    TTanDialog dialog(challenge);
    EXPECT_EQ(dialog.ChallengeLabel().textFormat(), Qt::RichText);
    // Only the bold markup survives: the img element is dropped and the anchor keeps just its
    // text.
    EXPECT_EQ(dialog.ChallengeLabel().text(), QStringLiteral("<b>TAN</b> Hilfe"));
    EXPECT_FALSE(dialog.ChallengeLabel().openExternalLinks());
}

struct TImageCase
{
    const char* name;
    QByteArray bytes;
    const char* mimeType;
    bool shown;
};

class TanDialogImageTest : public TanDialogFixture, public ::testing::WithParamInterface<TImageCase>
{
};

TEST_P(TanDialogImageTest, ShowsOnlyReadablePngOrJpeg)
{
    const TImageCase& tc = GetParam();
    TBACTanChallenge challenge = SampleTanChallenge(TBACTanChallenge::TKind::Image);
    challenge.Image = tc.bytes;
    challenge.ImageMimeType = QString::fromLatin1(tc.mimeType);
    TTanDialog dialog(challenge);
    // Exactly one of ImageLabel and ProblemLabel exists: either the picture or a note saying why
    // it cannot be shown.
    EXPECT_EQ(dialog.ImageLabel() != nullptr, tc.shown);
    EXPECT_EQ(dialog.ProblemLabel() != nullptr, !tc.shown);
    if (dialog.ProblemLabel())
    {
        EXPECT_TRUE(dialog.ProblemLabel()->text().startsWith(
            QStringLiteral("Das Bild der Bank kann nicht angezeigt werden")));
    }
    // The TAN may still be had another way, so the field stays.
    EXPECT_TRUE(dialog.TanEdit());
}

// A PNG without a MIME type is still shown, going by its bytes, but a BMP without a type is not. A
// PNG declared as text/html is refused despite readable bytes. Garbage has the PNG signature
// followed by nothing readable. TooLarge decodes fine and is refused for its 5000 by 1 size.
INSTANTIATE_TEST_SUITE_P(
    Images, TanDialogImageTest,
    ::testing::Values(
        TImageCase{"Png", EncodedImage(QrLikeSquares(105), "PNG"), "image/png", true},
        TImageCase{"Jpeg", EncodedImage(QrLikeSquares(105), "JPEG"), "image/jpeg", true},
        TImageCase{"PngWithoutType", EncodedImage(QrLikeSquares(105), "PNG"), "", true},
        TImageCase{"Garbage", QByteArray("\x89PNG\r\n\x1a\n kaputt"), "image/png", false},
        TImageCase{"Empty", QByteArray(), "image/png", false},
        TImageCase{"OtherFormat", EncodedImage(QrLikeSquares(105), "BMP"), "", false},
        TImageCase{"TypeThatIsNoPicture", EncodedImage(QrLikeSquares(105), "PNG"), "text/html",
                   false},
        TImageCase{"TooLarge", EncodedImage(QImage(5000, 1, QImage::Format_Mono), "PNG"),
                   "image/png", false}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(TanDialogFixture, FlickerCodeKeepsTheUsersSpeedAndSize)
{
    // Set before the dialog is built, since the dialog takes them when it creates the flicker
    // widget.
    TGlobalOptions::GetInstance()->SetTanFlickerSpeed(12);
    TGlobalOptions::GetInstance()->SetTanFlickerWidth(300);
    {
        TTanDialog dialog(SampleTanChallenge(TBACTanChallenge::TKind::ChipTanOptical));
        ASSERT_TRUE(dialog.Flicker());
        EXPECT_EQ(dialog.Flicker()->Speed(), 12);
        EXPECT_EQ(dialog.Flicker()->CodeWidth(), 300);
        // Moving the sliders changes the running widget at once.
        dialog.SpeedSlider()->setValue(30);
        dialog.WidthSlider()->setValue(400);
        EXPECT_EQ(dialog.Flicker()->Speed(), 30);
        EXPECT_EQ(dialog.Flicker()->CodeWidth(), 400);
    }
    // Read after the dialog's scope has ended, so the slider values have reached the options by
    // the time the dialog is gone.
    EXPECT_EQ(TGlobalOptions::GetInstance()->TanFlickerSpeed(), 30);
    EXPECT_EQ(TGlobalOptions::GetInstance()->TanFlickerWidth(), 400);
    // A value from a hand-edited options file is brought into range.
    TGlobalOptions::GetInstance()->SetTanFlickerSpeed(1000);
    TTanDialog dialog(SampleTanChallenge(TBACTanChallenge::TKind::ChipTanOptical));
    // The 1000 lands on MaxSpeed both in the widget and on the slider, so the slider never shows a
    // value the widget does not use.
    EXPECT_EQ(dialog.Flicker()->Speed(), TFlickerWidget::MaxSpeed);
    EXPECT_EQ(dialog.SpeedSlider()->value(), TFlickerWidget::MaxSpeed);
}

TEST_F(TanDialogFixture, UnreadableFlickerCodeIsSaidAndTheTanCanStillBeTyped)
{
    TBACTanChallenge challenge = SampleTanChallenge(TBACTanChallenge::TKind::ChipTanOptical);
    // The first 22 characters of TransferChallenge, a code cut off before its end.
    challenge.HhdCode = "0398701104906310987654";
    TTanDialog dialog(challenge);
    EXPECT_FALSE(dialog.Flicker());
    ASSERT_TRUE(dialog.ProblemLabel());
    EXPECT_TRUE(dialog.ProblemLabel()->text().startsWith(
        QStringLiteral("Der Flickercode der Bank ist unvollständig oder fehlerhaft")));
    EXPECT_TRUE(dialog.TanEdit());
}

TEST(FlickerWidgetTest, BarsShowTheFramesAndTheRoundStartsAgain)
{
    // The full sample transfer code gives the frames the widget is to show.
    const std::optional<TFlickerCode> code = TFlickerCode::FromChallenge(TransferChallenge);
    ASSERT_TRUE(code);
    const QList<quint8> frames = code->Frames();
    TFlickerWidget widget;
    widget.SetFrames(frames);
    // Checks the first 12 frames, so the test expects the code to have at least that many.
    for (int index = 0; index < 12; ++index)
    {
        ASSERT_EQ(widget.FrameIndex(), index);
        const QImage image = widget.grab().toImage();
        for (int bar = 0; bar < TFlickerCode::BarCount; ++bar)
        {
            // Bit number bar of the frame decides that bar: a set bit means white, a clear one
            // black. The colour is read at the bar's centre on a grab of the widget.
            const bool lit = (frames.at(index) >> bar) & 1;
            EXPECT_EQ(image.pixelColor(widget.BarCentre(bar)),
                      lit ? QColor(Qt::white) : QColor(Qt::black))
                << "frame " << index << ", bar " << bar;
        }
        widget.Step();
    }
    // Stepping through the remaining frames wraps the index back to 0 rather than stopping at the
    // last frame.
    for (qsizetype index = 12; index < frames.size(); ++index)
        widget.Step();
    EXPECT_EQ(widget.FrameIndex(), 0);
    // The flicker runs only while it can be seen.
    EXPECT_FALSE(widget.IsRunning());
    // Showing the widget starts it and hiding stops it again.
    widget.show();
    EXPECT_TRUE(widget.IsRunning());
    widget.hide();
    EXPECT_FALSE(widget.IsRunning());
}

} // namespace
