/*
 * Checks TProgressPanel's counts, texts and times on a hand-moved clock. StepBy past the maximum
 * raises the maximum, while SetPosition above it is ignored. Redraws are held back while steps
 * come quickly. Numbers use '.' as the thousands separator, and time left is extrapolated from the
 * time elapsed. Reset clears everything, Wait shows a marquee until the next step, and
 * FormatDuration is checked for several durations.
 */
#include "ui/progress/TProgressPanel.h"

#include "ui/progress/TQuorProgressBar.h"

#include <gtest/gtest.h>

namespace
{
// A panel on a clock the test moves by hand.
class ProgressPanelTest : public ::testing::Test
{
protected:
    ProgressPanelTest()
    {
        // The panel reads time only from this source.
        fPanel.SetTickSource([this] { return fNow; });
    }

    quint64 fNow = 100000;
    TProgressPanel fPanel;
};

TEST_F(ProgressPanelTest, StepBeyondMaxRaisesMax)
{
    fPanel.SetMax(3);
    fPanel.StepBy(5);
    EXPECT_EQ(fPanel.Max(), 5);
    EXPECT_EQ(fPanel.DoneText(), "5");
    // The maximum follows the position up to 5, so nothing is left.
    EXPECT_EQ(fPanel.LeftText(), "0");
}

TEST_F(ProgressPanelTest, PositionAboveMaxIsIgnored)
{
    fPanel.SetMax(10);
    fPanel.SetPosition(4);
    fPanel.SetPosition(11);
    // A position of 11 above the maximum of 10 is dropped, and the texts keep showing 4 done and 6
    // left.
    EXPECT_EQ(fPanel.Position(), 4);
    EXPECT_EQ(fPanel.DoneText(), "4");
    EXPECT_EQ(fPanel.LeftText(), "6");
}

TEST_F(ProgressPanelTest, FastStepsRedrawOnlyAtTheEnd)
{
    fPanel.SetMax(10);
    fPanel.Start();
    // Nine steps 30 ticks apart leave the done text at "0"; only the tenth step, which reaches the
    // maximum, redraws the text and the bar.
    for (int step = 1; step < 10; ++step)
    {
        fNow += 30;
        fPanel.StepIt();
        EXPECT_EQ(fPanel.DoneText(), "0") << step;
    }
    fNow += 30;
    fPanel.StepIt();
    EXPECT_EQ(fPanel.DoneText(), "10");
    EXPECT_EQ(fPanel.LeftText(), "0");
    EXPECT_EQ(fPanel.Bar()->Position(), 10);
}

TEST_F(ProgressPanelTest, TimesAndCountsAfterTheRefreshRate)
{
    fPanel.SetMax(12345);
    // Thousands are separated by '.', so 12345 shows as "12.345".
    EXPECT_EQ(fPanel.LeftText(), "12.345");
    fPanel.Start();
    EXPECT_EQ(fPanel.TimeLeftText(), "00:00");
    fNow += 10000;
    fPanel.StepBy(2469); // a fifth in ten seconds: forty seconds left
    EXPECT_EQ(fPanel.DoneText(), "2.469");
    EXPECT_EQ(fPanel.LeftText(), "9.876");
    // 10000 ticks show as ten seconds, so one tick is a millisecond.
    EXPECT_EQ(fPanel.TimeElapsedText(), "00:10");
    EXPECT_EQ(fPanel.TimeLeftText(), "00:40");
}

TEST_F(ProgressPanelTest, ResetClearsCountsAndTimes)
{
    fPanel.SetMax(4);
    fPanel.StepBy(4);
    fPanel.Reset();
    EXPECT_EQ(fPanel.Max(), 0);
    EXPECT_EQ(fPanel.Position(), 0);
    EXPECT_EQ(fPanel.DoneText(), "0");
    EXPECT_EQ(fPanel.TimeElapsedText(), "00:00");
}

TEST_F(ProgressPanelTest, WaitShowsAMarqueeUntilTheNextStep)
{
    fPanel.SetMax(5);
    fPanel.SetWait(true);
    EXPECT_TRUE(fPanel.Bar()->Marquee());
    // Any step ends the wait and the marquee.
    fPanel.StepIt();
    EXPECT_FALSE(fPanel.Wait());
    EXPECT_FALSE(fPanel.Bar()->Marquee());
}

TEST_F(ProgressPanelTest, CancelIsKeptUntilShownAgain)
{
    fPanel.Cancel();
    EXPECT_TRUE(fPanel.IsCancelled());
}

struct TDurationCase
{
    const char* Name;
    qint64 Seconds;
    bool ShowHours;
    const char* Expected;
};

class DurationTest : public ::testing::TestWithParam<TDurationCase>
{
};

TEST_P(DurationTest, Formats)
{
    EXPECT_EQ(TProgressPanel::FormatDuration(GetParam().Seconds, GetParam().ShowHours),
              GetParam().Expected);
}

// 3599 seconds is 59:59 in minutes and seconds; 3601 with hours is 01:00:01, and without hours it
// drops the hour, leaving 00:01.
INSTANTIATE_TEST_SUITE_P(Progress, DurationTest,
                         ::testing::Values(TDurationCase{"Zero", 0, true, "00:00"},
                                           TDurationCase{"JustUnderAnHour", 3599, true, "59:59"},
                                           TDurationCase{"OverAnHour", 3601, true, "01:00:01"},
                                           TDurationCase{"OverAnHourWithoutHours", 3601, false,
                                                         "00:01"}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
