/*
 * Tests both ways TDialog answers: with no service installed, Show and ShowError return the given
 * default and write their texts to standard error, one per line; with an IQuorDialogService
 * installed, each call goes to it and its answer is returned. The service is set globally through
 * SetService, so the tests clear it to nullptr before and after use.
 */
#include "core/system/TDialog.h"

#include <gtest/gtest.h>

namespace
{
TEST(Dialog, WithoutServiceAnswersDefaultAndWritesToStandardError)
{
    // Clears any service a test that ran earlier could have left installed.
    TDialog::SetService(nullptr);
    ::testing::internal::CaptureStderr();
    const TQuorDialogResult answer =
        TDialog::Show("Confirm Delete Operation", "Are you sure you want to proceed?",
                      dtConfirmation, {dbYes, dbNo}, drNo);
    const TQuorDialogResult closed =
        TDialog::ShowError("Printer Error: kaputt", dtError, {dbClose}, drClose);
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, drNo);
    EXPECT_EQ(closed, drClose);
    // Only the texts are written, upper text then lower text then the error message; dialog type
    // and buttons do not appear.
    EXPECT_EQ(output, "Confirm Delete Operation\nAre you sure you want to proceed?\n"
                      "Printer Error: kaputt\n");
}

// Answers from a script and records what was asked, as a test double of the dialog service.
class TScriptedDialogService : public IQuorDialogService
{
public:
    // Records the two texts joined by "|" and the buttons, and answers drYes whatever default is
    // passed.
    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                           TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        fAsked << pUpperText + "|" + pLowerText;
        fButtons = pButtons;
        return drYes;
    }
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        fAsked << pMessage;
        return drClose;
    }
    QStringList fAsked;
    TQuorDialogButtons fButtons;
};

TEST(Dialog, InstalledServiceAnswers)
{
    auto service = std::make_shared<TScriptedDialogService>();
    TDialog::SetService(service);
    EXPECT_EQ(TDialog::Show("upper", "lower", dtConfirmation, {dbYes, dbNo}, drNo), drYes);
    EXPECT_EQ(service->fButtons, (TQuorDialogButtons{dbYes, dbNo}));
    // Bit n stands for the button with ordinal n, so 0xC0, bits 6 and 7, means that dbYes and dbNo
    // have ordinals 6 and 7.
    EXPECT_EQ(service->fButtons.ToMask(), 0xC0u); // bit n is the button of ordinal n
    TDialog::ShowError("message", dtError, {dbClose}, drClose);
    EXPECT_EQ(service->fAsked, (QStringList{"upper|lower", "message"}));
    // Removes the scripted service so later tests fall back to the standard error path.
    TDialog::SetService(nullptr);
}
} // namespace
