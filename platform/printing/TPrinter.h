#pragma once

#include "core/options/IPrinterService.h"

#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QPrinter;

// The process-wide printer object: the installed printers, the selected one, its orientation and
// the state of the print job. A job prints to the selected printer through the print system, or
// into a PDF file when an output file name is set.
class TPrinter
{
public:
    static TPrinter& Instance();

    // The names of the installed printers, in the print system's order.
    QStringList Printers() const;
    // Index of the selected printer in Printers(); -1 when none is selected. A PDF output file
    // counts as a selected printer with index 0 when no printer is installed.
    int PrinterIndex() const;
    void SetPrinterIndex(int pIndex);
    QString PrinterName() const;
    void SetOutputFileName(const QString& pFileName);

    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation pOrientation);
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& pTitle) { fTitle = pTitle; }

    // Starts a job; false with pError filled when the print system refuses it.
    bool BeginDoc(QString& pError);
    void EndDoc();
    bool Printing() const;
    // The painter of the running job; null between jobs.
    QPainter* Canvas() const { return fPainter.get(); }

private:
    TPrinter();
    ~TPrinter();

    void ForgetRedirect();

    std::unique_ptr<QPrinter> fPrinter;
    std::unique_ptr<QPainter> fPainter;
    QString fTitle;
    // The PDF file of a job the test redirect took away from the print system.
    QString fRedirected;
};
