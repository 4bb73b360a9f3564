#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;
class TDatamodBookings;
class TExportDTAManager;
class TExportSEPAManager;
class TListeDruckAuswahlDlg;
class TOffeneBuchungenForm;
class TRecordSet;
class TRecordSetReportSource;
class TReport;

// The main window's printouts: the overview sheet of a written SEPA file, the accompanying note
// of a DTA file, the account overview, the booking list of a batch, the mandate or authorisation
// form of the current debit and transfer forms for chosen open transfers. Each is made from its
// template (the user's copy when there is one) with the bookings it prints bound as data source
// "frxDBConnector" and the own accounts as "frxKontenConnector". Only printed transfer forms
// mark their bookings as processed ("Ausdruck").
class TMainFormPrinting
{
public:
    TMainFormPrinting(TDatamodBookings& pDatamod, QWidget* pWindow);
    ~TMainFormPrinting();
    TMainFormPrinting(const TMainFormPrinting&) = delete;
    TMainFormPrinting& operator=(const TMainFormPrinting&) = delete;

    TReport& frxReport() { return *fReport; }
    // Loads a template by file name; false when it cannot be read.
    bool LoadTemplate(const QString& pFileName);
    // Prepares and prints the loaded report on pPrinterName, or on the option PrinterName when
    // empty. Faults of the template are shown and the report prints all the same.
    bool PrintPreparedReport(const QString& pPrinterName = QString());

    void PrintSEPAOverview(const TExportSEPAManager& pManager);
    void PrintDTAAccompanyingNote(const TExportDTAManager& pManager);
    void PrintAccountOverview();
    // "Formular ausdrucken": the mandate form of a debit, else transfer forms.
    void ActionPrintingExecute();
    bool ActionPrintingUpdate(bool pExporting, const QString& pEditorName) const;
    void PrintBookingForm();
    // Ticks the report's check box "MultiMandate" when it has one.
    static void SetMultiMandateCheckBox(TReport& pReport, bool pChecked);
    void PrintOpenBookingForms();
    // "Buchungsliste drucken".
    void DruckListeExecute();
    static bool DruckListeUpdate();
    // Always true: a PDF file and the preview are print targets even without a printer.
    static bool PrinterInstalled();
    // Whether the print system has the named printer (any printer for an empty name).
    static bool SystemPrinterInstalled(const QString& pPrinterName = QString());

    // The main window's account check before printing; true when not set.
    std::function<bool(bool pDebits)> OnValidateAccount;
    // Saves the editor's booking silently before a printout reads it.
    std::function<void()> OnPostEditor;
    // The editor's debit-type box shows an entry after the first.
    std::function<bool()> IsMultiMandate;
    // How the dialogs are shown; tests answer them without a user.
    std::function<int(TOffeneBuchungenForm&)> OnShowExportDialog;
    std::function<int(TListeDruckAuswahlDlg&)> OnShowListDialog;

    // Shows the preview window; modal by default, tests look at it and close it.
    std::function<void(QDialog& pPreview)> OnShowPreview;

    // Where a prepared report goes; the print system by default. Tests write PDF files.
    static std::function<bool(const TReport& pReport, const QString& pPrinterName, QString& pError)>
        OnPrintReport;

private:
    // With no printer of the print system: the user chooses a PDF file or the preview; true
    // when a PDF file was written.
    bool PrintWithoutPrinter();
    bool SaveAsPdf();
    bool ShowPreview();
    void BindBookings(TRecordSet& pSet);
    void UnbindBookings();
    void BindAccounts();
    // Loads the sheet of a written file, binds the accounts and sets the memos every such sheet
    // has; false (with the reason shown) when the template cannot be loaded.
    bool StartExportSheet(const QString& pFileName, bool pDebits);

    TDatamodBookings& fDatamod;
    QWidget* fWindow;
    std::unique_ptr<TReport> fReport;
    std::unique_ptr<TRecordSetReportSource> frxDBConnector;
    std::unique_ptr<TRecordSetReportSource> frxKontenConnector;
};
