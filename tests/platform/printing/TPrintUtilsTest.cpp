#include "platform/printing/TPrintUtils.h"

#include "core/utils/TDialog.h"
#include "platform/printing/TPrinter.h"

#include <QCoreApplication>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Records the error messages the printer helpers show.
class TRecordingDialogService : public IQuorDialogService
{
public:
    TQuorDialogResult Show(const QString&, const QString&, TQuorDialogType, TQuorDialogButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        return pDefaultButton;
    }
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType, TQuorDialogButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        Errors.append(pMessage);
        return pDefaultButton;
    }
    QStringList Errors;
};

class PrintUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDialogs = std::make_shared<TRecordingDialogService>();
        TDialog::SetService(fDialogs);
    }
    void TearDown() override
    {
        TPrinter::Instance().EndDoc();
        TPrinter::Instance().SetOutputFileName(QString());
        TDialog::SetService(nullptr);
    }

    std::shared_ptr<TRecordingDialogService> fDialogs;
    QTemporaryDir fFolder;
};

TEST_F(PrintUtilsTest, WithoutPrintersNothingIsInstalledAndNothingShown)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    EXPECT_FALSE(TPrintUtils::IsPrinterInstalled(false));
    EXPECT_TRUE(fDialogs->Errors.isEmpty());
    EXPECT_EQ(TPrintUtils::GetDefaultPrinterName(), QString());
    EXPECT_FALSE(TPrintUtils::IsPrinterReady(true));
    EXPECT_EQ(fDialogs->Errors.size(), 1);
    EXPECT_TRUE(fDialogs->Errors.value(0).startsWith(QStringLiteral("Printer Error\r\n")));
}

TEST_F(PrintUtilsTest, JobTakesTheApplicationTitleAndBlocksReadiness)
{
    TPrinter::Instance().SetOutputFileName(fFolder.filePath(QStringLiteral("job.pdf")));
    ASSERT_TRUE(TPrintUtils::IsPrinterReady(false));
    EXPECT_TRUE(TPrintUtils::PrinterBeginDoc(QString(), poLandscape));
    EXPECT_EQ(TPrinter::Instance().Title(), QCoreApplication::applicationName());
    EXPECT_EQ(TPrinter::Instance().Orientation(), poLandscape);
    EXPECT_FALSE(TPrintUtils::IsPrinterReady(false));

    EXPECT_FALSE(TPrintUtils::PrinterBeginDoc(QStringLiteral("Zweiter Auftrag")));
    ASSERT_EQ(fDialogs->Errors.size(), 1);
    EXPECT_TRUE(fDialogs->Errors.at(0).startsWith(QStringLiteral("Printer Error: ")));

    TPrinter::Instance().EndDoc();
    EXPECT_TRUE(TPrintUtils::IsPrinterReady(false));
}
} // namespace
