/*
 * Checks the account records: a new plain account is blank with only the deEmpty fault, a new
 * creditor account has no debit type, and Assign copies every account field together with the
 * fault set. TFilledCreditorAccount writes the protected fields directly, so each test starts from
 * a fully filled creditor account. On a creditor account, AssignAccount takes only the account
 * part, while Assign also takes the creditor ID and debit type. Assign refuses a source that is
 * not a creditor account, and it refuses null.
 */
#include "payments/records/TAccountData.h"
#include "payments/records/TCreditorAccountData.h"

#include "core/errors/Exceptions.h"

#include <gtest/gtest.h>

namespace
{
// Fills the protected fields the way the raw-input accounts do.
class TFilledCreditorAccount : public TCreditorAccountData
{
public:
    // Every account field gets a fixed value. Only the IBAN, creditor ID, debit type and faults
    // vary, and those are the fields that tell AssignAccount and Assign apart in the tests below.
    TFilledCreditorAccount(const QString& pIBAN, const QString& pCreditorID, TDebitType pDebitType,
                           TErrors pErrors)
    {
        fBankName = QStringLiteral("Commerzbank");
        fKTO = QStringLiteral("532013000");
        fName = QStringLiteral("Max Mustermann");
        fBIC = QStringLiteral("COBADEFFXXX");
        fIBAN = pIBAN;
        fBLZ = QStringLiteral("37040044");
        fIsValidDTA = true;
        fIsValidSEPA = true;
        fCentralBank = true;
        fCreditorID = pCreditorID;
        fDebitType = pDebitType;
        fErrors = pErrors;
    }
};
} // namespace

TEST(AccountData, NewRecordIsEmpty)
{
    const TAccountData account;
    EXPECT_TRUE(account.GetName().isEmpty());
    EXPECT_TRUE(account.GetIBAN().isEmpty());
    EXPECT_TRUE(account.GetBankName().isEmpty());
    EXPECT_FALSE(account.GetIsValidDTA());
    EXPECT_FALSE(account.GetIsValidSEPA());
    EXPECT_FALSE(account.GetCentralBank());
    // A fresh record is not fault-free: its set holds exactly deEmpty.
    EXPECT_EQ(account.GetErrors(), TErrors{deEmpty});
}

TEST(AccountData, NewCreditorAccountHasNoDebitType)
{
    const TCreditorAccountData account;
    EXPECT_EQ(account.GetDebitType(), cNoDebitType);
    // cNoDebitType is not one of the SEPA debit types, so IsSEPADebitType rejects a new creditor
    // account's value.
    EXPECT_FALSE(IsSEPADebitType(account.GetDebitType()));
    EXPECT_TRUE(account.GetCreditorID().isEmpty());
}

TEST(AccountData, AssignCopiesValuesAndFaults)
{
    const auto source = std::make_shared<TFilledCreditorAccount>(
        QStringLiteral("DE89370400440532013000"), QStringLiteral("DE98ZZZ09999999999"), 2,
        TErrors{deBIC, deNameAltered});
    TAccountData copy;
    // A plain TAccountData accepts a creditor account as its source; the opposite direction is
    // refused further down.
    copy.Assign(source);
    EXPECT_EQ(copy.GetIBAN(), source->GetIBAN());
    EXPECT_EQ(copy.GetBIC(), source->GetBIC());
    EXPECT_EQ(copy.GetBLZ(), source->GetBLZ());
    EXPECT_EQ(copy.GetKTO(), source->GetKTO());
    EXPECT_EQ(copy.GetName(), source->GetName());
    EXPECT_EQ(copy.GetBankName(), source->GetBankName());
    EXPECT_TRUE(copy.GetIsValidDTA());
    EXPECT_TRUE(copy.GetIsValidSEPA());
    EXPECT_TRUE(copy.GetCentralBank());
    EXPECT_EQ(copy.GetErrors(), (TErrors{deBIC, deNameAltered}));
}

TEST(AccountData, AssignAccountKeepsCreditorPartWhileAssignOverwritesIt)
{
    const auto other = std::make_shared<TFilledCreditorAccount>(
        QStringLiteral("AT611904300234573201"), QStringLiteral("AT12ZZZ00000000001"), 3,
        TErrors{deIBAN});
    TFilledCreditorAccount target(QStringLiteral("DE89370400440532013000"),
                                  QStringLiteral("DE98ZZZ09999999999"), 2, TErrors{});

    // Only the account part moves, so the target keeps its own creditor ID and debit type 2.
    target.AssignAccount(other);
    EXPECT_EQ(target.GetIBAN(), QStringLiteral("AT611904300234573201"));
    EXPECT_EQ(target.GetErrors(), TErrors{deIBAN});
    EXPECT_EQ(target.GetCreditorID(), QStringLiteral("DE98ZZZ09999999999"));
    EXPECT_EQ(target.GetDebitType(), 2);

    // Assign then replaces those two with the source's values, the other ID and debit type 3.
    target.Assign(other);
    EXPECT_EQ(target.GetCreditorID(), QStringLiteral("AT12ZZZ00000000001"));
    EXPECT_EQ(target.GetDebitType(), 3);
}

TEST(AccountData, SetCentralBankChangesNothingElse)
{
    TAccountData account;
    account.SetCentralBank(true);
    EXPECT_TRUE(account.GetCentralBank());
    EXPECT_EQ(account.GetErrors(), TErrors{deEmpty});
}

TEST(AccountData, AssignFromAnotherKindOfRecordIsRefused)
{
    TCreditorAccountData account;
    // A creditor account needs a creditor source: a base record and a plain account are both
    // refused, and null raises a different exception.
    EXPECT_THROW(account.Assign(std::make_shared<TBaseData>()), EInvalidArgumentValue);
    EXPECT_THROW(account.Assign(std::make_shared<TAccountData>()), EInvalidArgumentValue);
    EXPECT_THROW(account.Assign(nullptr), EArgumentNilException);
}

TEST(AccountData, SEPADebitTypesReadTheByteAsSigned)
{
    // Only 2, 3 and 4 count as SEPA debit types; 255 is rejected just like 0 and 1.
    EXPECT_FALSE(IsSEPADebitType(0));
    EXPECT_FALSE(IsSEPADebitType(1));
    EXPECT_TRUE(IsSEPADebitType(2));
    EXPECT_TRUE(IsSEPADebitType(3));
    EXPECT_TRUE(IsSEPADebitType(4));
    EXPECT_FALSE(IsSEPADebitType(255));
}
