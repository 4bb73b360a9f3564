/*
 * Wraps one QPrinter and, during a job, one QPainter behind a single instance created on first
 * use. BeginDoc opens the painter on the printer. When no output file is set, it may first point
 * the printer at a file named by TPrintRedirect. EndDoc closes the painter and undoes that
 * redirect through ForgetRedirect. Printing, Canvas and the destructor all test the same painter,
 * so each BeginDoc must be paired with EndDoc before the next job starts.
 */
#include "platform/printing/TPrinter.h"

#include "platform/printing/TPrintRedirect.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

TPrinter::TPrinter() : fPrinter(std::make_unique<QPrinter>()) {}

TPrinter::~TPrinter()
{
    // The instance lives until static destruction; a job still open then is ended so the painter
    // finishes its device.
    if (fPainter && fPainter->isActive())
        fPainter->end();
}

TPrinter& TPrinter::Instance()
{
    static TPrinter printer;
    return printer;
}

QStringList TPrinter::Printers() const
{
    return QPrinterInfo::availablePrinterNames();
}

int TPrinter::PrinterIndex() const
{
    // A set PDF output file reports index 0 whatever printers exist; otherwise indexOf gives -1
    // for a name missing from the list.
    if (fPrinter->outputFormat() == QPrinter::PdfFormat && !fPrinter->outputFileName().isEmpty())
        return 0;
    return static_cast<int>(Printers().indexOf(fPrinter->printerName()));
}

void TPrinter::SetPrinterIndex(int pIndex)
{
    const QStringList printers = Printers();
    // An index outside the list is ignored and the selection stays as it was.
    if (pIndex >= 0 && pIndex < printers.size())
    {
        // Clearing the output file first makes the chosen printer win over an earlier PDF target.
        fPrinter->setOutputFileName(QString());
        fPrinter->setPrinterName(printers.at(pIndex));
    }
}

QString TPrinter::PrinterName() const
{
    if (fPrinter->outputFormat() == QPrinter::PdfFormat && !fPrinter->outputFileName().isEmpty())
        return QStringLiteral("PDF");
    return PrinterIndex() >= 0 ? fPrinter->printerName() : QString();
}

void TPrinter::SetOutputFileName(const QString& pFileName)
{
    fPrinter->setOutputFileName(pFileName);
}

TPrinterOrientation TPrinter::Orientation() const
{
    return fPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                          : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation pOrientation)
{
    fPrinter->setPageOrientation(pOrientation == poLandscape ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
}

bool TPrinter::BeginDoc(QString& pError)
{
    if (Printing())
    {
        pError = QStringLiteral("Printing in progress");
        return false;
    }
    fPrinter->setDocName(fTitle);
    // Only a job without a chosen file is redirected, so an explicit PDF target keeps its own file
    // name.
    if (fPrinter->outputFileName().isEmpty())
    {
        fRedirected = TPrintRedirect::FileFor(fTitle);
        if (!fRedirected.isEmpty())
            fPrinter->setOutputFileName(fRedirected);
    }
    fPainter = std::make_unique<QPainter>();
    if (!fPainter->begin(fPrinter.get()))
    {
        // Dropping the painter keeps Printing false, and any redirect set just above is undone
        // before the error is reported.
        fPainter.reset();
        ForgetRedirect();
        pError = QStringLiteral("The print job for \"%1\" could not be started.")
                     .arg(PrinterName().isEmpty() ? QStringLiteral("(no printer)") : PrinterName());
        return false;
    }
    return true;
}

void TPrinter::EndDoc()
{
    if (fPainter && fPainter->isActive())
        fPainter->end();
    fPainter.reset();
    ForgetRedirect();
}

void TPrinter::ForgetRedirect()
{
    // The next job goes where the user chose again, not into the last job's file.
    if (fRedirected.isEmpty())
        return;
    fPrinter->setOutputFileName(QString());
    fRedirected.clear();
}

bool TPrinter::Printing() const
{
    return fPainter && fPainter->isActive();
}
