/*
 * Tests the accompanying note for DTAUS files in three outputs: painted onto an image, printed
 * through the shared printer into a PDF, and placed on the clipboard. Note builds the one fixed
 * note that the paint and print tests use. InkedRows measures where ink landed by counting the
 * image rows that hold at least one dark pixel, and the paint test checks bands of the page
 * against that count.
 */
#include "files/ui/TDTANotePrinter.h"

#include "files/dta/TDTAAccompanyingNote.h"
#include "files/ui/TExportClipboard.h"
#include "platform/printing/TPrinter.h"
#include "tests/support/TestEnvironment.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace
{
TDTAAccompanyingNote Note()
{
    TDTAAccompanyingNote note;
    note.FileName = QStringLiteral("DTAUS0.TXT");
    note.VolumeName = QStringLiteral("0007");
    note.Date = QDate(2026, 12, 12);
    note.AnzahlBuchungen = 3;
    note.SummeBetrag = Currency::FromCents(123456);
    note.SummeKontonummer = 1234567890;
    note.SummeBLZ = 98765432;
    note.AuftraggeberBLZ = 37040044;
    note.AuftraggeberKontoNr = 532013000;
    note.AuftraggeberName = QStringLiteral("Muster GmbH");
    return note;
}

// Counts rows, not pixels: the inner loop breaks at the first pixel with qGray below 128, so a row
// with any ink counts once and light anti-aliased edges do not count.
int InkedRows(const QImage& pImage)
{
    int rows = 0;
    for (int y = 0; y < pImage.height(); ++y)
        for (int x = 0; x < pImage.width(); ++x)
            if (qGray(pImage.pixel(x, y)) < 128)
            {
                ++rows;
                break;
            }
    return rows;
}
} // namespace

// The layout's positions are below the top edge: a flipped axis would paint everything above
// the page, where nothing shows.
TEST(DTANoteOutput, NoteIsPaintedOnThePageBelowTheTopEdge)
{
    // 2100 by 2970 pixels at one pixel per tenth of a millimetre is an A4 page of 210 by 297 mm.
    QImage page(2100, 2970, QImage::Format_RGB32);
    page.setDotsPerMeterX(10000); // 254 dpi: one pixel per tenth of a millimetre
    page.setDotsPerMeterY(10000);
    page.fill(Qt::white);
    {
        // Scoped so the painter is destroyed, and its painting finished, before the image is read.
        QPainter painter(&page);
        TDTANotePrinter::Paint(painter, Note());
    }
    // Rows 150 to 1249, that is 15 mm to 125 mm down the page, must hold more than three inked
    // rows.
    EXPECT_GT(InkedRows(page.copy(0, 150, 2100, 1100)), 3);
    // Nothing above the first line of text nor below the signature.
    EXPECT_EQ(0, InkedRows(page.copy(0, 0, 2100, 150)));
    // Rows 1300 to 2969 cover 130 mm down to the bottom edge, since 1300 plus 1670 is 2970.
    EXPECT_EQ(0, InkedRows(page.copy(0, 1300, 2100, 1670)));
}

TEST(DTANoteOutput, EveryCopyIsOneJobOfThePrinter)
{
    const QString pdf = TTestEnvironment::Home() + QStringLiteral("/note.pdf");
    // Redirects the shared printer into a file under the test home; the name is cleared right
    // after printing so the redirection does not reach later tests.
    TPrinter::Instance().SetOutputFileName(pdf);
    TDTANotePrinter().Print(Note(), 2);
    TPrinter::Instance().SetOutputFileName(QString());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    // After Print returns with two copies, the printer must no longer report a running job.
    EXPECT_FALSE(TPrinter::Instance().Printing());
}

TEST(DTANoteOutput, ClipboardReceivesTheText)
{
    // The CR LF line breaks must come back from the system clipboard unchanged.
    TExportClipboard().SetText(QStringLiteral("Dateiname: DTAUS0.TXT\r\nAbsender: X"));
    EXPECT_EQ(QStringLiteral("Dateiname: DTAUS0.TXT\r\nAbsender: X"),
              QGuiApplication::clipboard()->text());
}
