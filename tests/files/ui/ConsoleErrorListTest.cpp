// The error list as standard error shows it: the booking, the record's columns, the field and
// the fault, under the list's own heading; the same fault kinds are left out as in the window.
#include "files/ui/TConsoleErrorList.h"

#include "files/import/TImportErrors.h"
#include "payments/records/TAccountData.h"
#include "payments/records/TBookingData.h"

#include <gtest/gtest.h>

namespace
{
class TPayee : public TAccountData
{
public:
    TPayee()
    {
        fIBAN = QStringLiteral("DE02120300000000202051");
        fBIC = QStringLiteral("COBADEFFXXX");
        fName = QStringLiteral("Max Muster");
    }
};

class TPayment : public TBookingData
{
public:
    TPayment() { fOtherAccount = std::make_shared<TPayee>(); }
};

struct TConsoleCase
{
    const char* name;
    TErrors errors;
    bool convertToIBAN;
    QStringList lines;
};

class ConsoleErrorList : public ::testing::TestWithParam<TConsoleCase>
{
};

TEST_P(ConsoleErrorList, NamesBookingFieldAndFault)
{
    TImportErrors errors;
    // A booking without faults gives no line, and does not count for the heading.
    errors.Add(std::make_shared<TPayment>(), {}, 1);
    errors.Add(std::make_shared<TPayment>(), GetParam().errors, 2);
    EXPECT_EQ(GetParam().lines, TConsoleErrorList::Lines(errors, QStringLiteral("Buchung %1"),
                                                         GetParam().convertToIBAN));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConsoleErrorList,
    ::testing::Values(
        TConsoleCase{"None", {}, true, {}},
        TConsoleCase{
            "OneFault",
            {deIBANBICMismatch},
            true,
            {"Der folgende Fehler bzw. die folgende Warnung trat bei dem Vorgang auf:",
             "Buchung 2 (Max Muster, DE02120300000000202051, COBADEFFXXX), IBAN / BIC: IBAN und "
             "BIC passen nicht zueinander."}},
        TConsoleCase{
            "TwoFaultsInKindOrder",
            {deExecutionDate, dePurposeMissing},
            true,
            {"Die folgenden 2 Fehler und Warnungen traten bei dem Vorgang auf:",
             "Buchung 2 (Max Muster, DE02120300000000202051, COBADEFFXXX), Verwendungszweck: Es "
             "wurde kein Verwendungszweck angegeben.",
             "Buchung 2 (Max Muster, DE02120300000000202051, COBADEFFXXX), Ausführungsdatum: Das "
             "Ausführungsdatum ist ungültig."}},
        // An account that works with account numbers is not told about IBAN faults.
        TConsoleCase{"NationalAccountSkipsIBANFaults",
                     {deIBAN, deKTO},
                     false,
                     {"Der folgende Fehler bzw. die folgende Warnung trat bei dem Vorgang auf:",
                      "Buchung 2 (Max Muster, DE02120300000000202051, COBADEFFXXX), IBAN / "
                      "Kto.-Nr.: Die Kto.-Nr. ist ungültig."}}),
    [](const ::testing::TestParamInfo<TConsoleCase>& pInfo) { return pInfo.param.name; });

TEST(ConsoleErrorListRecord, WithoutRecordShowsDashes)
{
    TImportErrors errors;
    errors.Add(nullptr, {deMandateUsedSingle}, 17);
    EXPECT_EQ(
        (QStringList{"Der folgende Fehler bzw. die folgende Warnung trat bei dem Vorgang auf:",
                     "Buchung ID 17 (-, -, -), Mandat: Nur Mehrfachmandate können wieder "
                     "verwendet werden."}),
        TConsoleErrorList::Lines(errors, QStringLiteral("Buchung ID %1"), true));
}
} // namespace
