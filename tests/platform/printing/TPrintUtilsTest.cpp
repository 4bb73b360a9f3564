/*
 * Tests the printer helpers against the process-wide TPrinter singleton. Each test routes error
 * dialogs into a recording service, so it can count and inspect them. SetUp installs the recorder
 * and TearDown undoes everything the tests touch, because every test shares TPrinter::Instance().
 * The tests cover a machine without printers, a job sent to a PDF file that blocks readiness until
 * EndDoc, and the redirect that sends jobs meant for the print system into a folder.
 */
#include "platform/printing/TPrintUtils.h"

#include "core/utils/TDialog.h"
#include "platform/printing/TPrintRedirect.h"
#include "platform/printing/TPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Records the error messages the printer helpers show.
class TRecordingDialogService : public IQuorDialogService
{
public:
    // Questions are answered with the caller's default button and are not recorded, so only
    // ShowError adds to Errors.
    TQuorDialogResult Show(const QString&, const QString&, TQuorDialogType, TQuorDialogButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        return pDefaultButton;
    }
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType, TQuorDialogButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        // Only the message text is kept; the tests check how many errors arrived and how they
        // begin.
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
        // EndDoc comes first so a job left open by a failed assertion is closed before the output
        // file name is cleared; otherwise the next test would find the shared printer busy or
        // still writing to this folder.
        TPrinter::Instance().EndDoc();
        TPrinter::Instance().SetOutputFileName(QString());
        TDialog::SetService(nullptr);
    }

    std::shared_ptr<TRecordingDialogService> fDialogs;
    // Removed with the fixture, so job.pdf never outlives the test.
    QTemporaryDir fFolder;
};

TEST_F(PrintUtilsTest, WithoutPrintersNothingIsInstalledAndNothingShown)
{
    // The assertions need a machine with no installed printers, so the test skips when any exist.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    // With false the helper stays silent, which the empty Errors list confirms;
    // IsPrinterReady(true) then reports exactly one error with the "Printer Error\r\n" heading.
    EXPECT_FALSE(TPrintUtils::IsPrinterInstalled(false));
    EXPECT_TRUE(fDialogs->Errors.isEmpty());
    EXPECT_EQ(TPrintUtils::GetDefaultPrinterName(), QString());
    EXPECT_FALSE(TPrintUtils::IsPrinterReady(true));
    EXPECT_EQ(fDialogs->Errors.size(), 1);
    EXPECT_TRUE(fDialogs->Errors.value(0).startsWith(QStringLiteral("Printer Error\r\n")));
}

TEST_F(PrintUtilsTest, JobTakesTheApplicationTitleAndBlocksReadiness)
{
    // An output file name lets the printer count as ready without any installed printer.
    TPrinter::Instance().SetOutputFileName(fFolder.filePath(QStringLiteral("job.pdf")));
    ASSERT_TRUE(TPrintUtils::IsPrinterReady(false));
    // An empty title makes PrinterBeginDoc fall back to the application name.
    EXPECT_TRUE(TPrintUtils::PrinterBeginDoc(QString(), poLandscape));
    EXPECT_EQ(TPrinter::Instance().Title(), QCoreApplication::applicationName());
    EXPECT_EQ(TPrinter::Instance().Orientation(), poLandscape);
    EXPECT_FALSE(TPrintUtils::IsPrinterReady(false));

    // Starting a second job while one is open fails and shows one error, whose text begins
    // differently from the no-printer case.
    EXPECT_FALSE(TPrintUtils::PrinterBeginDoc(QStringLiteral("Zweiter Auftrag")));
    ASSERT_EQ(fDialogs->Errors.size(), 1);
    EXPECT_TRUE(fDialogs->Errors.at(0).startsWith(QStringLiteral("Printer Error: ")));

    TPrinter::Instance().EndDoc();
    EXPECT_TRUE(TPrintUtils::IsPrinterReady(false));
}
// The test runs set the redirect for the whole process: a job meant for the print system
// becomes a PDF file, so a machine's default printer never gets a page from a test.
TEST_F(PrintUtilsTest, WithTheRedirectAJobForThePrintSystemBecomesAPDFFile)
{
    const QString folder = TPrintRedirect::Folder();
    ASSERT_FALSE(folder.isEmpty()) << "the test environment must set REMITRA_PRINT_FOLDER";
    // Counted beforehand so the check holds even when the folder already contains PDFs from other
    // tests.
    const int before = int(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
    ASSERT_TRUE(TPrintUtils::PrinterBeginDoc(QStringLiteral("Begleitzettel")));
    TPrinter::Instance().Canvas()->drawText(100, 100, QStringLiteral("Seite"));
    TPrinter::Instance().EndDoc();

    // The pattern starts with a wildcard because the job title appears only at the end of the file
    // name.
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*Begleitzettel.pdf")}, QDir::Files);
    EXPECT_EQ(before + 1,
              int(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size()));
    EXPECT_FALSE(files.isEmpty());
    // The next job goes where the user chooses again.
    EXPECT_NE(QStringLiteral("PDF"), TPrinter::Instance().PrinterName());
}
} // namespace
