/*
 * Checks the shared run logic of a processing step through a minimal subclass. Until both input
 * and settings are filled, the step's error set reads exactly {deEmpty}, and Process throws
 * ECanNotProcessException without them. After DoProcess the settings decide whether the recorded
 * faults, less the ignorable ones, abort the run with that exception and no output. The fixture
 * builds one mandate, one booking settings object and one TFaultingProcessor per test, and every
 * test fills the processor with FillRawData before calling Process; Assign is checked to carry
 * errors, input, output and settings over to another processor.
 */
#include "payments/records/TDullMandateData.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/rules/TBaseProcessor.h"
#include "tests/payments/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A step that records the faults it is told to and passes its input on.
class TFaultingProcessor : public TBaseProcessor<IMandateData, IBookingSettings>
{
public:
    // Faults that DoProcess adds as errors on every run; the abort tests fill it from their table.
    TErrors fFaults;
    // Handed to AddChangeNotices; the change-notice test expects only the notices among these to
    // come through.
    TErrors fInputFaults;

protected:
    // Copying fInput to fOutput lets tests check that a run which does not abort hands its input
    // on unchanged.
    void DoProcess() override
    {
        AddErrors(fFaults);
        AddChangeNotices(fInputFaults);
        fOutput = fInput;
    }
};

class ProcessorTest : public ::testing::Test
{
protected:
    std::shared_ptr<IMandateData> fMandate = std::make_shared<TDullMandateData>();
    // Held as the concrete TBookingSettings so tests can set the abort flag and ignorable errors
    // before handing it to the processor.
    std::shared_ptr<TBookingSettings> fSettings = std::make_shared<TBookingSettings>();
    TFaultingProcessor fProcessor;
};
} // namespace

TEST_F(ProcessorTest, ANewProcessorIsEmptyUntilFilledWithBothInputAndSettings)
{
    // Before any FillRawData the error set is already {deEmpty}, so GetHasErrors is true.
    EXPECT_EQ(TErrors{deEmpty}, fProcessor.GetErrors());
    EXPECT_TRUE(fProcessor.GetHasErrors());

    // A null settings pointer keeps the processor empty, just as a later null input empties it
    // again.
    fProcessor.FillRawData(fMandate, nullptr);
    EXPECT_EQ(TErrors{deEmpty}, fProcessor.GetErrors());

    fProcessor.FillRawData(fMandate, fSettings);
    EXPECT_FALSE(fProcessor.GetHasErrors());

    fProcessor.FillRawData(nullptr, fSettings);
    EXPECT_EQ(TErrors{deEmpty}, fProcessor.GetErrors());
}

TEST_F(ProcessorTest, ProcessWithoutInputRaisesAndLeavesNoOutput)
{
    fProcessor.FillRawData(fMandate, fSettings);
    fProcessor.Process();
    ASSERT_TRUE(fProcessor.GetOutput());

    // Filling with a null input after a successful run must also clear the earlier output, as the
    // last expectation checks.
    fProcessor.FillRawData(nullptr, fSettings);
    try
    {
        fProcessor.Process();
        FAIL() << "no exception";
    }
    catch (const ECanNotProcessException& e)
    {
        EXPECT_EQ(QStringLiteral("Input data or settings missing."), e.Message());
    }
    EXPECT_FALSE(fProcessor.GetOutput());
}

// One row of the abort table: the settings' abort flag and ignorable faults, the faults the step
// records, the errors left afterwards, and whether Process throws.
struct TAbortCase
{
    const char* fName;
    bool fAbortOnErrors;
    TErrors fIgnorable;
    TErrors fFaults;
    TErrors fExpected;
    bool fRaises;
};

class ProcessorAbortTest : public ProcessorTest, public ::testing::WithParamInterface<TAbortCase>
{
};

TEST_P(ProcessorAbortTest, AbortsOnlyOnFaultsThatAreNotIgnorable)
{
    const TAbortCase& row = GetParam();
    fSettings->SetAbortOnErrors(row.fAbortOnErrors);
    fSettings->SetIgnorableErrors(row.fIgnorable);
    fProcessor.fFaults = row.fFaults;
    fProcessor.FillRawData(fMandate, fSettings);
    if (row.fRaises)
    {
        try
        {
            fProcessor.Process();
            FAIL() << "no exception";
        }
        catch (const ECanNotProcessException& e)
        {
            EXPECT_EQ(
                QStringLiteral("Data can not be imported. Has errors and should abort on errors."),
                e.Message());
        }
        EXPECT_FALSE(fProcessor.GetOutput());
    }
    else
    {
        fProcessor.Process();
        EXPECT_EQ(fMandate, fProcessor.GetOutput());
    }
    // The faults stay readable after an abort.
    EXPECT_EQ(row.fExpected, fProcessor.GetErrors());
    // CanProcess stays true when no errors remain or when aborting is off, so in
    // FaultsWithoutAbort it is true despite deIBAN.
    EXPECT_EQ(!row.fExpected.IsEmpty(), fProcessor.GetHasErrors());
    EXPECT_EQ(row.fExpected.IsEmpty() || !row.fAbortOnErrors, fProcessor.GetCanProcess());
}

// Trace SomeIgnorableFaults: deIBAN is ignorable, so of {deIBAN, deAmount} only deAmount remains;
// abort is on and a fault remains, so Process throws and the errors read {deAmount}. In
// OnlyIgnorableFaults every fault is ignorable, which leaves an empty set and a normal run.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorAbortTest,
    ::testing::Values(
        TAbortCase{"NoFaults", true, {}, {}, {}, false},
        TAbortCase{"FaultsWithAbort", true, {}, {deIBAN, deBIC}, {deIBAN, deBIC}, true},
        TAbortCase{"FaultsWithoutAbort", false, {}, {deIBAN}, {deIBAN}, false},
        TAbortCase{"OnlyIgnorableFaults", true, {deIBAN, deBIC}, {deIBAN}, {}, false},
        TAbortCase{"SomeIgnorableFaults", true, {deIBAN}, {deIBAN, deAmount}, {deAmount}, true}),
    [](const ::testing::TestParamInfo<TAbortCase>& pInfo) {
        return std::string(pInfo.param.fName);
    });

TEST_F(ProcessorTest, ChangeNoticesOfTheInputArePassedOnButNotItsFaults)
{
    // Of these four only the two ...Altered notices come through; deIBAN and deEmpty are dropped.
    fProcessor.fInputFaults = {deIBAN, deNameAltered, dePurposeSEPAAltered, deEmpty};
    fProcessor.FillRawData(fMandate, fSettings);
    fProcessor.Process();
    EXPECT_EQ((TErrors{deNameAltered, dePurposeSEPAAltered}), fProcessor.GetErrors());
}

TEST_F(ProcessorTest, EveryRunStartsFromAnEmptyFaultSet)
{
    fProcessor.fFaults = {deAmount};
    fProcessor.FillRawData(fMandate, fSettings);
    fProcessor.Process();
    // If the first run's faults were kept, the second run, which adds none, would still report
    // deAmount.
    fProcessor.fFaults = {};
    fProcessor.Process();
    EXPECT_FALSE(fProcessor.GetHasErrors());
}

TEST_F(ProcessorTest, AssignTakesFaultsInputOutputAndSettings)
{
    fProcessor.fFaults = {deAmount};
    fProcessor.FillRawData(fMandate, fSettings);
    fProcessor.Process();
    // A fresh processor that was never filled, so everything it reports afterwards comes from
    // Assign.
    TFaultingProcessor copy;
    copy.Assign(fProcessor);
    EXPECT_EQ(TErrors{deAmount}, copy.GetErrors());
    EXPECT_EQ(fMandate, copy.GetInput());
    EXPECT_EQ(fMandate, copy.GetOutput());
    EXPECT_EQ(std::static_pointer_cast<IBookingSettings>(fSettings), copy.GetSettings());
}
