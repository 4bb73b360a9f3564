#pragma once

#include "core/options/IPrinterService.h"

#include <QString>

// Starting print jobs with an error message instead of a failure the caller must handle, the
// name of the system's default printer, and two state tests of the printer object.
class TPrintUtils
{
public:
    TPrintUtils() = delete;

    // Starts a job with the printer's current orientation, titled pTitle or, when empty, the
    // application's title. Failures show "Printer Error: ..." and give false.
    static bool PrinterBeginDoc(const QString& pTitle);
    static bool PrinterBeginDoc(const QString& pTitle, TPrinterOrientation pOrientation);
    // Empty when the system has no default printer.
    static QString GetDefaultPrinterName();
    static bool IsPrinterInstalled(bool pShowError);
    // A printer is selected and no job is running.
    static bool IsPrinterReady(bool pShowError);
};

// The printer service of the common options over the printer object; the program installs it
// with IPrinterService::SetService at start-up.
class TPrinterService : public IPrinterService
{
public:
    QString PrinterName() override;
    QStringList PrinterNames() override;
    void SelectPrinter(const QString& pName) override;
    TPrinterOrientation Orientation() override;
    void SetOrientation(TPrinterOrientation pOrientation) override;
    bool IsPrinterReady(bool pShowError) override;
    QString DefaultPrinterName() override;
};
