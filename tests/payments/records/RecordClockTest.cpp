#include "payments/records/TRecordClock.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>

#include <ctime>
#include <ostream>
#include <thread>

namespace
{
struct TZoneCase
{
    const char* name;
    const char* zone;
};

void PrintTo(const TZoneCase& pCase, std::ostream* pOut)
{
    *pOut << pCase.name;
}

// Sets the process's time zone for the length of one case and puts the old one back.
class RecordClockZoneTest : public ::testing::TestWithParam<TZoneCase>
{
protected:
    void SetUp() override
    {
        fHadZone = qEnvironmentVariableIsSet("TZ");
        fOldZone = qgetenv("TZ");
        qputenv("TZ", GetParam().zone);
        tzset();
        TRecordClock::SetNow({});
    }
    void TearDown() override
    {
        if (fHadZone)
            qputenv("TZ", fOldZone);
        else
            qunsetenv("TZ");
        tzset();
    }

    // The clock remembers the zone's offset per thread, so each case reads it on a fresh thread.
    template <typename F> static void OnFreshThread(F pBody)
    {
        std::thread thread(pBody);
        thread.join();
    }

private:
    bool fHadZone = false;
    QByteArray fOldZone;
};

TEST_P(RecordClockZoneTest, SystemClockGivesTheLocalWallTime)
{
    OnFreshThread([] {
        const TDateTime before = ::Now();
        const TDateTime first = TRecordClock::Now();
        const TDateTime second = TRecordClock::Now();
        const TDateTime after = ::Now();
        EXPECT_LE(before, first);
        EXPECT_LE(first, second);
        EXPECT_LE(second, after);
        const TDateTime today = TRecordClock::Today();
        EXPECT_TRUE(today == DateOf(before) || today == DateOf(after));
    });
}

// Zones on both sides of UTC, with and without summer time, and one off the whole hour.
INSTANTIATE_TEST_SUITE_P(Zones, RecordClockZoneTest,
                         ::testing::Values(TZoneCase{"utc", "UTC0"},
                                           TZoneCase{"berlin", "CET-1CEST,M3.5.0,M10.5.0/3"},
                                           TZoneCase{"newYork", "EST5EDT,M3.2.0,M11.1.0"},
                                           TZoneCase{"chatham", "<+1245>-12:45"},
                                           TZoneCase{"bakerIsland", "<-12>12"}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
