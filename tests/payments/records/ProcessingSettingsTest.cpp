/*
 * Tests for the booking and settings-account option records. Fresh objects must carry the checked
 * defaults. Choosing a mandate handling may add deCreditorID to the ignorable errors, and setting
 * an overwrite value also raises its flag. Every test builds its own settings object, so no state
 * passes between cases. The parameterised suite runs each of the five handlings once, under its
 * own name.
 */
#include "payments/records/TProcessingSettings.h"

#include "core/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST(BookingSettings, NewSettingsHaveTheDefaults)
{
    const auto settings = std::make_shared<TBookingSettings>();
    EXPECT_FALSE(settings->GetAbortOnErrors());
    EXPECT_TRUE(settings->GetIgnorableErrors().IsEmpty());
    EXPECT_FALSE(settings->GetExecutionDateAutoCorrection());
    EXPECT_EQ(settings->GetExecutionDateDeadline(), EncodeTime(15, 30, 0, 0));
    EXPECT_EQ(settings->GetExecutionDateOffset(), 1);
    EXPECT_EQ(settings->GetMandateHandling(), mhIgnore);
    EXPECT_FALSE(settings->GetMultiMandate());
    EXPECT_FALSE(settings->GetOverwriteBookingKindFlag());
    EXPECT_EQ(settings->GetOverwriteBookingKindValue(), bkBooking);
    EXPECT_FALSE(settings->GetOverwriteBookingTypeFlag());
    EXPECT_EQ(settings->GetOverwriteBookingTypeValue(), btTransfer);
    EXPECT_FALSE(settings->GetResolveVars());
}

// One row of the handling table: the suffix gtest shows, the handling to set, and whether
// deCreditorID must afterwards be the only ignorable error.
struct HandlingCase
{
    const char* name;
    TMandateHandling handling;
    bool creditorIDIgnorable;
};

class MandateHandling : public ::testing::TestWithParam<HandlingCase>
{
};

TEST_P(MandateHandling, OnlyHandlingsWithoutLookupMakeTheCreditorIDIgnorable)
{
    TBookingSettings settings;
    settings.SetMandateHandling(GetParam().handling);
    EXPECT_EQ(settings.GetMandateHandling(), GetParam().handling);
    // Contains and Count together pin the whole set: for mhFindOnly it is exactly {deCreditorID},
    // and for mhUpdate it stays empty, so a handling adds nothing else.
    EXPECT_EQ(settings.GetIgnorableErrors().Contains(deCreditorID), GetParam().creditorIDIgnorable);
    EXPECT_EQ(settings.GetIgnorableErrors().Count(), GetParam().creditorIDIgnorable ? 1u : 0u);
}

// The lambda turns each row's name into the test name, e.g.
// Values/MandateHandling.FindOnly/FindOnly, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, MandateHandling,
                         ::testing::Values(HandlingCase{"Ignore", mhIgnore, true},
                                           HandlingCase{"CheckProvided", mhCheckProvided, false},
                                           HandlingCase{"FindOnly", mhFindOnly, true},
                                           HandlingCase{"FindOrInsert", mhFindOrInsert, false},
                                           HandlingCase{"Update", mhUpdate, false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(BookingSettings, LaterHandlingDoesNotTakeBackTheIgnorableCreditorID)
{
    TBookingSettings settings;
    settings.SetMandateHandling(mhFindOnly);
    // Switching from mhFindOnly to mhUpdate changes the handling but leaves deCreditorID in the
    // set: the setter adds it for some handlings and never takes it back out.
    settings.SetMandateHandling(mhUpdate);
    EXPECT_EQ(settings.GetMandateHandling(), mhUpdate);
    EXPECT_TRUE(settings.GetIgnorableErrors().Contains(deCreditorID));
}

TEST(BookingSettings, HandlingKeepsTheIgnorableErrorsAlreadySet)
{
    TBookingSettings settings;
    settings.SetIgnorableErrors(TErrors{deExecutionDate});
    settings.SetMandateHandling(mhIgnore);
    // The result is the union of the earlier {deExecutionDate} and the deCreditorID that mhIgnore
    // brings, so the setter merges into the set instead of replacing it.
    EXPECT_EQ(settings.GetIgnorableErrors(), (TErrors{deExecutionDate, deCreditorID}));
}

TEST(BookingSettings, OverwriteValuesSetTheirFlagsFlagsOnlyTheFlag)
{
    TBookingSettings settings;
    // Setting a value raises only its own flag; the kind flag below stays down until its own value
    // is set.
    settings.SetOverwriteBookingTypeValue(btDebit);
    EXPECT_TRUE(settings.GetOverwriteBookingTypeFlag());
    EXPECT_EQ(settings.GetOverwriteBookingTypeValue(), btDebit);
    EXPECT_FALSE(settings.GetOverwriteBookingKindFlag());

    settings.SetOverwriteBookingKindValue(bkTemplate);
    EXPECT_TRUE(settings.GetOverwriteBookingKindFlag());
    EXPECT_EQ(settings.GetOverwriteBookingKindValue(), bkTemplate);

    // Lowering the flags leaves the stored values (btDebit, bkTemplate) as they were, so flag and
    // value are independent once set.
    settings.SetOverwriteBookingTypeFlag(false);
    settings.SetOverwriteBookingKindFlag(false);
    EXPECT_FALSE(settings.GetOverwriteBookingTypeFlag());
    EXPECT_FALSE(settings.GetOverwriteBookingKindFlag());
    EXPECT_EQ(settings.GetOverwriteBookingTypeValue(), btDebit);
    EXPECT_EQ(settings.GetOverwriteBookingKindValue(), bkTemplate);
}

TEST(SettingsAccountSettings, NewSettingsEnsureAnExistingContact)
{
    // Held through ISettingsAccountSettings, so the defaults are read through the interface's
    // getters.
    const std::shared_ptr<ISettingsAccountSettings> settings =
        std::make_shared<TSettingsAccountSettings>();
    EXPECT_EQ(settings->GetOnlineBankingEnsurance(), oeExisting);
    EXPECT_FALSE(settings->GetAutoCorrectAccountDataUI());
    EXPECT_FALSE(settings->GetAutoCorrectDebitType());
    EXPECT_FALSE(settings->GetSyncIfNeededUI());
    EXPECT_FALSE(settings->GetAbortOnErrors());
    EXPECT_TRUE(settings->GetIgnorableErrors().IsEmpty());
}
} // namespace
