#pragma once

#include <QString>
#include <QStringList>

#include <memory>

enum TPrinterOrientation : quint8
{
    poPortrait,
    poLandscape
};

// The printer state that the common options keep: the selected printer and its orientation. The
// library that may use the print system installs the implementation at start-up; without one
// there is no printer (empty names, portrait, no change).
class IPrinterService
{
public:
    virtual ~IPrinterService() = default;

    // The selected printer; empty when there is none.
    virtual QString PrinterName() = 0;
    virtual QStringList PrinterNames() = 0;
    // Selects the printer of that name when it is installed.
    virtual void SelectPrinter(const QString& pName) = 0;
    virtual TPrinterOrientation Orientation() = 0;
    virtual void SetOrientation(TPrinterOrientation pOrientation) = 0;
    // A printer is selected and no print job is running.
    virtual bool IsPrinterReady(bool pShowError) = 0;
    // The system's default printer; empty when there is none.
    virtual QString DefaultPrinterName() = 0;

    static void SetService(std::shared_ptr<IPrinterService> pService);
    static std::shared_ptr<IPrinterService> Service();
};
