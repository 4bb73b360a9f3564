/*
 * Tests the helpers that connect the banking contacts to AqBanking. They cover how a TAN procedure
 * is classified from its method id, ZKA name and method name, and how a TAN challenge is built
 * from Gwenhywfar password-method flags, a prompt and a parameter group. They also cover how FinTS
 * order and sequence codes map to AqBanking transaction values. The fixture tests save contacts to
 * the contact store's file and remove that file after each test, so every test starts with an
 * empty store.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/IBACBackend.h"
#include "platform/bac/TBACBanking.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/aqbanking/AqBankingMapping.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"

#include <aqbanking/types/transaction.h>
#include <gwenhywfar/db.h>
#include <gwenhywfar/gui.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace
{
// One case for the mechanism test; name becomes the test's suffix, and an empty mechanism means
// the mapping is expected to give none.
struct TMechanismRow
{
    const char* name;
    const char* methodId;
    const char* zkaName;
    const char* methodName;
    const char* mechanism;
};

class AqBankingTanMechanismTest : public ::testing::TestWithParam<TMechanismRow>
{};

// The mapping gets all three texts, so a procedure can be recognised by its id, its ZKA name or
// its method name.
TEST_P(AqBankingTanMechanismTest, FollowsTheBanksProcedure)
{
    const TMechanismRow& row = GetParam();
    EXPECT_EQ(AqBankingTanMechanism(QString::fromUtf8(row.methodId), QString::fromUtf8(row.zkaName),
                                    QString::fromUtf8(row.methodName)),
              QString::fromUtf8(row.mechanism));
}

// The rows sharing the ZKA name "HHD" expect different results, so that name alone cannot decide;
// "ChipTanOpticalByName" has a numeric id, so its optical mechanism has to come from the word
// "optisch" in its name.
INSTANTIATE_TEST_SUITE_P(
    Procedures, AqBankingTanMechanismTest,
    ::testing::Values(TMechanismRow{"ChipTanOptical", "HHD1.4OPT", "HHD", "chipTAN optisch",
                                    "chipTanOptic"},
                      TMechanismRow{"ChipTanOpticalByName", "911", "HHD", "Smart-TAN optic optisch",
                                    "chipTanOptic"},
                      TMechanismRow{"PhotoTan", "MS1.0.0", "photoTAN", "photoTAN-Verfahren",
                                    "photoTan"},
                      TMechanismRow{"QrTan", "Q1S", "chipTAN-QR", "chipTAN QR", "chipTanQr"},
                      TMechanismRow{"ManualChipTan", "HHD1.4", "HHD", "chipTAN manuell", ""},
                      TMechanismRow{"PushTan", "pushTAN", "App", "pushTAN 2.0", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(AqBankingTanChallenge, CarriesWhatEachProcedureShows)
{
    // The same group serves two calls before it is freed; the second call adds image data to it,
    // so the group still holds the challenge string.
    GWEN_DB_NODE* params = GWEN_DB_Group_new("params");
    GWEN_DB_SetCharValue(params, GWEN_DB_FLAGS_OVERWRITE_VARS, "methodName", "chipTAN optisch");
    GWEN_DB_SetCharValue(params, GWEN_DB_FLAGS_OVERWRITE_VARS, "challenge", "0F04871100030333");
    // The optical flag still decides the kind when more bits are set in the method value, and the
    // prompt keeps only the text before its HTML part.
    const TBACTanChallenge optical = AqBankingTanChallenge(
        GWEN_Gui_PasswordMethod_OpticalHHD | 0x0104, "Bitte TAN eingeben<html><b>x</b></html>",
        params);
    EXPECT_EQ(optical.Kind, TBACTanChallenge::TKind::ChipTanOptical);
    EXPECT_EQ(optical.HhdCode, QByteArray("0F04871100030333"));
    EXPECT_EQ(optical.Text, QStringLiteral("Bitte TAN eingeben"));
    EXPECT_EQ(optical.MethodName, QStringLiteral("chipTAN optisch"));

    // The PNG signature as image bytes: once the group holds image data, the kind is Image even
    // though the method flag is still optical and a challenge string is present.
    const QByteArray png("\x89PNG\r\n", 6);
    GWEN_DB_SetBinValue(params, GWEN_DB_FLAGS_OVERWRITE_VARS, "imageData", png.constData(),
                        unsigned(png.size()));
    GWEN_DB_SetCharValue(params, GWEN_DB_FLAGS_OVERWRITE_VARS, "mimeType", "image/png");
    // The image and its MIME type are passed on unchanged from the group.
    const TBACTanChallenge image =
        AqBankingTanChallenge(GWEN_Gui_PasswordMethod_OpticalHHD, "Foto scannen", params);
    EXPECT_EQ(image.Kind, TBACTanChallenge::TKind::Image);
    EXPECT_EQ(image.Image, png);
    EXPECT_EQ(image.ImageMimeType, QStringLiteral("image/png"));
    GWEN_DB_Group_free(params);

    // A plain text method needs no parameter group, so null is passed and only the prompt is
    // carried.
    const TBACTanChallenge text =
        AqBankingTanChallenge(GWEN_Gui_PasswordMethod_Text, "TAN aus der SMS", nullptr);
    EXPECT_EQ(text.Kind, TBACTanChallenge::TKind::Text);
    EXPECT_EQ(text.Text, QStringLiteral("TAN aus der SMS"));
}

TEST(AqBankingCommand, MapsEveryOrderAqBankingCanSend)
{
    // Both transfer orders map to the same AqBanking command.
    EXPECT_EQ(AqBankingCommand(QStringLiteral("HKCCS")), AB_Transaction_CommandSepaTransfer);
    EXPECT_EQ(AqBankingCommand(QStringLiteral("HKCCM")), AB_Transaction_CommandSepaTransfer);
    EXPECT_EQ(AqBankingCommand(QStringLiteral("HKDME")), AB_Transaction_CommandSepaDebitNote);
    EXPECT_EQ(AqBankingCommand(QStringLiteral("HKDSC")), AB_Transaction_CommandSepaFlashDebitNote);
    EXPECT_EQ(AqBankingCommand(QStringLiteral("HKSAL")), AB_Transaction_CommandGetBalance);
    // AqBanking has no dated SEPA transfer, no B2B debit and no DTA order.
    EXPECT_EQ(AqBankingCommand(QStringLiteral("HKCSE")), AB_Transaction_CommandNone);
    EXPECT_EQ(AqBankingCommand(QStringLiteral("HKBSE")), AB_Transaction_CommandNone);
    EXPECT_EQ(AqBankingCommand(QStringLiteral("HKSUB")), AB_Transaction_CommandNone);
    EXPECT_EQ(AqBankingSequence(QStringLiteral("FRST")), AB_Transaction_SequenceFirst);
    EXPECT_EQ(AqBankingSequence(QStringLiteral("RCUR")), AB_Transaction_SequenceFollowing);
    EXPECT_EQ(AqBankingSequence(QStringLiteral("FNAL")), AB_Transaction_SequenceFinal);
    EXPECT_EQ(AqBankingSequence(QStringLiteral("OOFF")), AB_Transaction_SequenceOnce);
}

class AqBankingContactTest : public ::testing::Test
{
protected:
    // Both contacts in the next test are written to this file by Save, and the count of two there
    // holds only if no earlier test left contacts behind.
    void TearDown() override { QFile::remove(TBACContactStore::FilePath()); }
};

TEST_F(AqBankingContactTest, StoreRemembersTheChoiceOfBankAndTheBackendFollowsIt)
{
    auto real = TBACContact::Create();
    real->SetProperty(QStringLiteral("UserID"), QStringLiteral("real1"));
    real->SetProperty(QStringLiteral("BankCode"), QStringLiteral("37040044"));
    real->SetProperty(QStringLiteral("Backend"), TBACAqBankingBackend::BackendName());
    real->Save();
    auto test = TBACContact::Create();
    test->SetProperty(QStringLiteral("UserID"), QStringLiteral("test1"));
    test->SetProperty(QStringLiteral("BankCode"), QStringLiteral("37040044"));
    test->SetProperty(QStringLiteral("Backend"), TBACSimulatedBank::BackendName());
    test->Save();

    // Load reads the contacts back from the file, not from the objects created above.
    const auto loaded = TBACContactStore::Load();
    ASSERT_EQ(loaded.size(), 2);
    for (const auto& contact : loaded)
    {
        // The backend is chosen from the stored "Backend" property, so each loaded contact must
        // keep the name it was saved with.
        const auto backend = BackendForContact(*contact);
        if (contact->UserID() == QLatin1String("real1"))
            EXPECT_NE(std::dynamic_pointer_cast<TBACAqBankingBackend>(backend), nullptr);
        else
            EXPECT_NE(std::dynamic_pointer_cast<TBACSimulatedBank>(backend), nullptr);
    }
}

TEST_F(AqBankingContactTest, ServerAddressComesFromTheContactOrIsAskedFor)
{
    auto contact = TBACContact::Create();
    contact->SetProperty(QStringLiteral("BankCode"), QStringLiteral("99999999"));
    // This contact has only a bank code and no address, so the call throws instead of returning a
    // URL.
    EXPECT_THROW(TBACAqBankingBackend::ServerUrl(*contact), EOleException);
    contact->SetProperty(QStringLiteral("ServerURL"), QStringLiteral("127.0.0.1:4711/pintan"));
    EXPECT_EQ(TBACAqBankingBackend::ServerUrl(*contact),
              QStringLiteral("https://127.0.0.1:4711/pintan"));
    // Tests reach nothing but the loopback test bank.
    contact->SetProperty(QStringLiteral("ServerURL"), QStringLiteral("https://fints.example.de/"));
    EXPECT_THROW(TBACAqBankingBackend::ServerUrl(*contact), EOleException);
    // Each contact keeps its own AqBanking folder below the user's data.
    auto other = TBACContact::Create();
    // Two new contacts with no properties set still get different folders.
    EXPECT_NE(TBACAqBankingBackend::ConfigFolder(*contact),
              TBACAqBankingBackend::ConfigFolder(*other));
    EXPECT_TRUE(TBACAqBankingBackend::ConfigFolder(*contact).startsWith(QDir::homePath()));
    // An id from a damaged contact file stays inside the data folder.
    const auto damaged = TBACContact::FromJson({{QStringLiteral("id"), QStringLiteral("../../x")}});
    // An id holding ".." is not carried into the path, so the folder cannot climb out of the data
    // folder.
    EXPECT_FALSE(TBACAqBankingBackend::ConfigFolder(*damaged).contains(QLatin1String("..")));
}
} // namespace
