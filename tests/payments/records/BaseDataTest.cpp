/*
 * Checks the fault set every record carries. A new record holds only deEmpty and therefore reports
 * faults. The protected add, remove and clear operations change the set the way set operations do,
 * Reset restores deEmpty, and Assign copies the set and refuses null. TProbeData exists only to
 * make those protected operations public.
 */
#include "payments/records/TBaseData.h"

#include "core/errors/Exceptions.h"

#include <gtest/gtest.h>

namespace
{
// Opens the fault operations that only record classes use.
class TProbeData : public TBaseData
{
public:
    using TBaseData::AddError;
    using TBaseData::AddErrors;
    using TBaseData::ClearErrors;
    using TBaseData::RemoveError;
    using TBaseData::RemoveErrors;
};
} // namespace

TEST(BaseData, NewRecordReportsOnlyEmpty)
{
    const TProbeData record;
    EXPECT_EQ(record.GetErrors(), TErrors{deEmpty});
    EXPECT_TRUE(record.GetHasErrors());
}

TEST(BaseData, FaultOperations)
{
    TProbeData record;
    // ClearErrors leaves the set empty, and only then does GetHasErrors turn false.
    record.ClearErrors();
    EXPECT_FALSE(record.GetHasErrors());
    record.AddError(deIBAN);
    record.AddErrors(TErrors{deBIC, deBankUnknown});
    record.RemoveError(deEmpty); // absent: no change
    EXPECT_EQ(record.GetErrors(), (TErrors{deIBAN, deBIC, deBankUnknown}));
    record.RemoveErrors(TErrors{deBIC, deBankUnknown});
    EXPECT_EQ(record.GetErrors(), TErrors{deIBAN});
    // The last kind fits the set like the first.
    record.AddError(deBankUnsupportedSEPAVersionAltered);
    EXPECT_TRUE(record.GetErrors().Contains(deBankUnsupportedSEPAVersionAltered));
    record.Reset();
    EXPECT_EQ(record.GetErrors(), TErrors{deEmpty});
}

TEST(BaseData, AssignCopiesTheFaultSet)
{
    auto source = std::make_shared<TProbeData>();
    // deEmpty is cleared first, so the set that gets copied holds deName alone.
    source->ClearErrors();
    source->AddError(deName);
    TProbeData target;
    target.Assign(source);
    EXPECT_EQ(target.GetErrors(), TErrors{deName});
    EXPECT_THROW(target.Assign(nullptr), EArgumentNilException);
}
