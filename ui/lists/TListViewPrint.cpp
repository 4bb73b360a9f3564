/*
 * Prints a list as a table. ExecuteTarget may first show a print dialog and copy its choices to
 * the shared TPrinter; PrintListView then opens a document, sets the canvas to tenth-millimetre
 * units, and lets a TListPrinter draw a bold title, a column header and the rows. TListPrinter
 * carries the vertical position and the page number as it walks the rows, and before a new page it
 * prints a footer and repeats the column header. Once a document has been opened, it is ended on
 * both the normal path and the throwing path.
 */
#include "ui/lists/TListViewPrint.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "platform/printing/TPrintUtils.h"
#include "platform/printing/TPrinter.h"
#include "ui/graphics/PrintText.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTreeWidget>

namespace
{
// Page units are tenths of a millimetre; a screen pixel of column width becomes three of them.
constexpr int cColumnScale = 3;
// The gap after every column is 4 mm; the left margin (cLeft) is 20 mm, and the title starts 10 mm
// from the top (cTop).
constexpr int cColumnGap = 40;
constexpr int cLeft = 200;
constexpr int cTop = 100;
// Columns narrower than this are hidden ones and are not printed.
constexpr int cMinimumColumnWidth = 6;

// Returns 1 for a right-aligned header, 2 for a centred one and 0 otherwise; right wins when both
// flags are set. These are the same codes that the title (2) and the footer date (1) pass to
// DrawTextInBox.
int AlignmentOf(const QTreeWidget* pListView, int pColumn)
{
    const int alignment = pListView->headerItem()->textAlignment(pColumn);
    if (alignment & Qt::AlignRight)
        return 1;
    if (alignment & Qt::AlignHCenter)
        return 2;
    return 0;
}

QFont PrintFont(int pHeight, bool pBold)
{
    QFont font(QStringLiteral("Arial"));
    // A height of 0 or less is raised to 1 pixel.
    font.setPixelSize(std::max(1, pHeight));
    font.setBold(pBold);
    return font;
}

class TListPrinter
{
public:
    TListPrinter(QPainter* pCanvas, QTreeWidget* pListView, int pFontHeight)
        : fCanvas(pCanvas), fListView(pListView), fFontHeight(pFontHeight),
          fLineStep(pFontHeight + pFontHeight / 8)
    {
        const QPaintDevice* device = pCanvas->device();
        fPageWidth = device->widthMM() * 10;
        // The page size comes from the device in millimetres, scaled to tenths, and 100 units are
        // kept off the bottom. An A4 portrait page, 297 mm high, gives 2870.
        fPageHeight = device->heightMM() * 10 - 100;
    }

    int Print(const QString& pHeaderLine)
    {
        // The title is half again as high as the rows. With a font height of 40, the title is 60,
        // and the column header starts at 100 + 60 + 7 = 167.
        const int titleHeight = fFontHeight * 3 / 2;
        fCanvas->setFont(PrintFont(titleHeight, true));
        DrawTextInBox(fCanvas, 0, cTop, 2, fPageWidth, pHeaderLine);
        fY = cTop + titleHeight + titleHeight / 8;
        PrintColumnHeader();
        for (int row = 0; row < fListView->topLevelItemCount(); ++row)
        {
            // The position advances before every row except the first, because PrintColumnHeader
            // has already moved below its rule.
            if (row > 0)
                fY += fLineStep;
            // A new page starts when a row would begin within 180 units of fPageHeight, which
            // leaves room for the footer drawn 100 units above that limit.
            if (fY > fPageHeight - 180)
            {
                PrintFooter();
                // The painter's device must be a QPrinter, because a static_cast does not check
                // the type.
                static_cast<QPrinter*>(fCanvas->device())->newPage();
                ++fPage;
                fY = cTop;
                PrintColumnHeader();
            }
            PrintRow(fListView->topLevelItem(row));
        }
        PrintFooter();
        // Returns the number of pages begun, which is at least 1 even for an empty list.
        return fPage;
    }

private:
    bool Printed(int pColumn) const
    {
        return !fListView->isColumnHidden(pColumn) &&
               fListView->columnWidth(pColumn) >= cMinimumColumnWidth;
    }

    void PrintColumnHeader()
    {
        fCanvas->setFont(PrintFont(fFontHeight, true));
        int x = cLeft;
        for (int column = 0; column < fListView->columnCount(); ++column)
        {
            // x advances by every column's scaled width plus the gap, including hidden columns, so
            // header and rows line up. A 100-pixel first column takes 300 units, and the next
            // column starts at 200 + 300 + 40 = 540.
            const int width = fListView->columnWidth(column) * cColumnScale;
            if (Printed(column))
                DrawTextInBox(fCanvas, x, fY, AlignmentOf(fListView, column), width,
                              fListView->headerItem()->text(column));
            x += width + cColumnGap;
        }
        const int lineY = fY + fLineStep;
        // The rule starts 40 units left of the first column and ends at the x reached after the
        // last column and its gap.
        fCanvas->drawLine(cLeft - 40, lineY, x, lineY);
        // Rows start one line step plus 10 units below the top of the header, which keeps them
        // below the rule.
        fY += fLineStep + 10;
        fCanvas->setFont(PrintFont(fFontHeight, false));
    }

    void PrintRow(const QTreeWidgetItem* pItem)
    {
        int x = cLeft;
        for (int column = 0; column < fListView->columnCount(); ++column)
        {
            const int width = fListView->columnWidth(column) * cColumnScale;
            if (Printed(column))
            {
                // The first column's text is shortened by ShortenFileNameToWidth to fit its width,
                // and it is always left-aligned.
                if (column == 0)
                    DrawTextInBox(fCanvas, x, fY, 0, width,
                                  ShortenFileNameToWidth(pItem->text(0), width, fCanvas));
                else
                {
                    QString text = pItem->text(column);
                    // Text after an embedded NUL character is not printed.
                    const qsizetype nul = text.indexOf(QChar(u'\0'));
                    if (nul >= 0)
                        text.truncate(nul);
                    DrawTextInBox(fCanvas, x, fY, AlignmentOf(fListView, column), width, text);
                }
            }
            x += width + cColumnGap;
        }
    }

    void PrintFooter()
    {
        const int y = fPageHeight - 100;
        // The page number goes at the left margin in a box half the page wide; the current date
        // and time are right-aligned in a box ending 200 units before the page's right edge.
        DrawTextInBox(fCanvas, cLeft, y, 0, fPageWidth / 2, QStringLiteral("Page %1").arg(fPage));
        const int right = fPageWidth - 200;
        DrawTextInBox(fCanvas, 0, y, 1, right, DateTimeToStr(Now()));
    }

    QPainter* fCanvas;
    QTreeWidget* fListView;
    int fFontHeight;
    int fLineStep;
    int fPageWidth = 0;
    int fPageHeight = 0;
    int fY = 0;
    int fPage = 1;
};
} // namespace

TListViewPrint::TListViewPrint(QObject* pParent) : TListViewAction(pParent)
{
    setText(QStringLiteral("&Print List"));
    setToolTip(QStringLiteral("Print the contents of this list"));
    setStatusTip(toolTip());
}

void TListViewPrint::ExecuteTarget(QTreeWidget* pTarget)
{
    // OnBeforePrint runs first, even if the dialog is then cancelled.
    if (OnBeforePrint)
        OnBeforePrint(pTarget);
    if (fShowPrintDialog)
    {
        // The dialog starts from the shared printer's name and orientation, and its choices are
        // copied back only when the dialog is accepted.
        QPrinter choice;
        choice.setPrinterName(TPrinter::Instance().PrinterName());
        choice.setPageOrientation(TPrinter::Instance().Orientation() == poLandscape
                                      ? QPageLayout::Landscape
                                      : QPageLayout::Portrait);
        QPrintDialog dialog(&choice, pTarget);
        if (dialog.exec() != QDialog::Accepted)
            return;
        TPrinter& printer = TPrinter::Instance();
        // PDF output with a file name goes to that file; otherwise, the chosen printer is looked
        // up by name in the TPrinter's list of printers.
        if (choice.outputFormat() == QPrinter::PdfFormat && !choice.outputFileName().isEmpty())
            printer.SetOutputFileName(choice.outputFileName());
        else
            printer.SetPrinterIndex(
                static_cast<int>(printer.Printers().indexOf(choice.printerName())));
        printer.SetOrientation(
            choice.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait);
    }
    // Prints with the shared printer's current settings, whether or not the dialog was shown.
    PrintListView(pTarget, fFontHeight, fHeader, fJobTitle);
}

int TListViewPrint::PrintListView(QTreeWidget* pListView, int pFontHeight,
                                  const QString& pHeaderLine, const QString& pJobTitle)
{
    // When the document cannot be started, nothing is printed and the result is 0 pages.
    if (!TPrintUtils::PrinterBeginDoc(pJobTitle))
        return 0;
    int pages = 0;
    try
    {
        QPainter* canvas = TPrinter::Instance().Canvas();
        // The cmmLoMetric mapping gives the tenth-millimetre units that all of TListPrinter's
        // constants use.
        SetCanvasMapMode(canvas, cmmLoMetric);
        pages = TListPrinter(canvas, pListView, pFontHeight).Print(pHeaderLine);
    }
    catch (...)
    {
        // The document is ended on the failing path too, and then the exception is rethrown.
        TPrinter::Instance().EndDoc();
        throw;
    }
    TPrinter::Instance().EndDoc();
    return pages;
}
