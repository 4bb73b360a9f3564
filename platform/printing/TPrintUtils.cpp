/*
 * Starts print documents and checks printers on the shared TPrinter instance, showing a modal
 * error dialog with a single Close button when something fails. TPrinterService exposes the same
 * operations and adds none of its own: each method forwards to TPrinter::Instance() or to
 * TPrintUtils.
 */
#include "platform/printing/TPrintUtils.h"

#include "core/utils/TDialog.h"
#include "platform/printing/TPrinter.h"

#include <QCoreApplication>
#include <QPrinterInfo>

namespace
{
void ShowPrinterError(const QString& pSeparator, const QString& pMessage)
{
    // The separator decides the layout: ": " keeps title and message on one line, "\r\n" puts the
    // message below.
    TDialog::ShowError(QStringLiteral("Printer Error") + pSeparator + pMessage, dtError,
                       TQuorDialogButtons{dbClose}, drClose);
}
} // namespace

bool TPrintUtils::PrinterBeginDoc(const QString& pTitle)
{
    return PrinterBeginDoc(pTitle, TPrinter::Instance().Orientation());
}

// An empty title falls back to the application name, and orientation is changed only when it
// differs. After a failed BeginDoc the error is shown and false returned; otherwise the result is
// whether the printer reports a job in progress.
bool TPrintUtils::PrinterBeginDoc(const QString& pTitle, TPrinterOrientation pOrientation)
{
    TPrinter& printer = TPrinter::Instance();
    printer.SetTitle(pTitle.isEmpty() ? QCoreApplication::applicationName() : pTitle);
    if (printer.Orientation() != pOrientation)
        printer.SetOrientation(pOrientation);
    QString error;
    if (!printer.BeginDoc(error))
    {
        ShowPrinterError(QStringLiteral(": "), error);
        return false;
    }
    return printer.Printing();
}

QString TPrintUtils::GetDefaultPrinterName()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

bool TPrintUtils::IsPrinterInstalled(bool pShowError)
{
    // Installed means a printer is selected in TPrinter (index 0 or higher), not that the system
    // has a default printer.
    if (TPrinter::Instance().PrinterIndex() >= 0)
        return true;
    if (pShowError)
        ShowPrinterError(QStringLiteral("\r\n"), QStringLiteral("No printer is installed."));
    return false;
}

bool TPrintUtils::IsPrinterReady(bool pShowError)
{
    // The error dialog only covers a missing printer; a busy printer returns false silently.
    return IsPrinterInstalled(pShowError) && !TPrinter::Instance().Printing();
}

QString TPrinterService::PrinterName()
{
    return TPrinter::Instance().PrinterName();
}

QStringList TPrinterService::PrinterNames()
{
    return TPrinter::Instance().Printers();
}

void TPrinterService::SelectPrinter(const QString& pName)
{
    TPrinter& printer = TPrinter::Instance();
    // A name not in the list gives index -1, which is passed on unchanged.
    printer.SetPrinterIndex(static_cast<int>(printer.Printers().indexOf(pName)));
}

TPrinterOrientation TPrinterService::Orientation()
{
    return TPrinter::Instance().Orientation();
}

void TPrinterService::SetOrientation(TPrinterOrientation pOrientation)
{
    TPrinter::Instance().SetOrientation(pOrientation);
}

bool TPrinterService::IsPrinterReady(bool pShowError)
{
    return TPrintUtils::IsPrinterReady(pShowError);
}

QString TPrinterService::DefaultPrinterName()
{
    return TPrintUtils::GetDefaultPrinterName();
}
