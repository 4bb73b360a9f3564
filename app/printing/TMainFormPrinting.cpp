/*
 * Prints the main window's sheets through one TReport. Each sheet loads a template, binds the
 * bookings and the accounts as data sources under fixed names, fills text fields and hands the
 * report to PrintPreparedReport. PrintPreparedReport prints, or without a print-system printer
 * offers a PDF file or a preview. Booking sets that are local to a call are unbound on leaving by
 * a TUnbindOnExit guard, because the report outlives them. The hooks OnPrintReport, OnShowPreview,
 * OnShowExportDialog and OnShowListDialog replace the real print or the modal dialog when they are
 * set.
 */
#include "app/printing/TMainFormPrinting.h"

#include "RemitraBuild.h"
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/printing/TListeDruckAuswahlDlg.h"
#include "app/printing/TRecordSetReportSource.h"
#include "app/printing/TTemplateSettings.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/utils/TDialog.h"
#include "core/utils/TSystem.h"
#include "files/export/EExportException.h"
#include "files/export/TExportClaim.h"
#include "files/export/TExportDTAManager.h"
#include "files/export/TExportSEPAManager.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/storage/TAccountBookings.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportPreview.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// A slip is printed only for a booking whose recipient account is valid in the form the slip
// shows it; the others leave the set and are listed as invalid, so they stay open.
void DropInvalidRecipients(TTemporaryDataSetAdaptor& pSet, bool pSepa)
{
    const QString accountField = QStringLiteral("RcptKto");
    const QString bankField = QStringLiteral("RcptBLZ");
    // A set lacking either recipient column is left untouched.
    if (!pSet.HasField(accountField) || !pSet.HasField(bankField))
        return;
    pSet.First();
    // Next is called only after a valid row; after Delete the loop reads the current record again.
    while (!pSet.Eof())
    {
        TSmartAccountData recipient;
        recipient.FillRawData(pSet.AsString(accountField), pSet.AsString(bankField), QString(),
                              true, false);
        if (pSepa ? recipient.GetIsValidSEPA() : recipient.GetIsValidDTA())
        {
            pSet.Next();
            continue;
        }
        // The ID is taken before Delete, while the cursor still stands on the row, so the caller
        // can tell the dropped bookings apart.
        pSet.InvalidIDList().append(pSet.AsInteger(QStringLiteral("ID")));
        pSet.Delete();
    }
    // The set is rewound, so the report starts at the first remaining row.
    pSet.First();
}

TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}

// "1234,50": the control sum as the sheets have always shown it, without grouping.
QString ControlSumText(Currency pSum)
{
    // The comma is the decimal mark, the empty QChar() means no group separator, and there are
    // always two decimals.
    return pSum.ToString(u',', QChar(), 2);
}

bool IsSEPADebit(int pDebitType)
{
    // Types 2 and above count as SEPA debits; 0, 1 and -1 do not.
    return pDebitType >= 2;
}

// Runs its callback in the destructor, so the unbinding happens on every return and on every
// exception after the guard. Copying is deleted, so the callback runs exactly once.
class TUnbindOnExit
{
public:
    explicit TUnbindOnExit(std::function<void()> pUnbind) : fUnbind(std::move(pUnbind)) {}
    ~TUnbindOnExit() { fUnbind(); }
    TUnbindOnExit(const TUnbindOnExit&) = delete;
    TUnbindOnExit& operator=(const TUnbindOnExit&) = delete;

private:
    std::function<void()> fUnbind;
};
} // namespace

// When set, it replaces fReport->Print and also turns off the no-printer fallback in
// PrintPreparedReport.
std::function<bool(const TReport&, const QString&, QString&)> TMainFormPrinting::OnPrintReport;

TMainFormPrinting::TMainFormPrinting(TDatamodBookings& pDatamod, QWidget* pWindow)
    : fDatamod(pDatamod), fWindow(pWindow), fReport(std::make_unique<TReport>())
{}

TMainFormPrinting::~TMainFormPrinting() = default;

bool TMainFormPrinting::PrinterInstalled()
{
    // A PDF file and the preview are always there to print to, with or without a printer.
    return true;
}

// The timer and the list are function statics shared by every instance. With 5000 ms, a call 2 s
// after the last ask reuses the list, and one 6 s after asks again. An empty name asks whether any
// printer exists at all.
bool TMainFormPrinting::SystemPrinterInstalled(const QString& pPrinterName)
{
    // The window asks at every move in the grid; the print system is asked at most every few
    // seconds, so a printer added meanwhile still shows up.
    constexpr qint64 cAskAfterMs = 5000;
    static QElapsedTimer asked;
    static QStringList installed;
    if (!asked.isValid() || asked.elapsed() > cAskAfterMs)
    {
        installed = QPrinterInfo::availablePrinterNames();
        asked.start();
    }
    return pPrinterName.isEmpty() ? !installed.isEmpty() : installed.contains(pPrinterName);
}

bool TMainFormPrinting::SaveAsPdf()
{
    // The save dialog opens in the user's documents.
    QString file = TDialog::PromptForFileNames(
        {ffPdf}, ffPdf, QStringLiteral("Als PDF-Datei speichern"), {ofOverwritePrompt}, true);
    // A cancelled file dialog returns false and writes nothing.
    if (file.isEmpty())
        return false;
    // The extension is added only when it is missing: "Liste" becomes "Liste.pdf", while
    // "Liste.PDF" stays as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    QString error;
    if (!fReport->ExportPdf(file, error))
    {
        TRemitraDialog::ShowError(error);
        return false;
    }
    return true;
}

// Shows the report in a preview dialog with a PDF button. It returns whether a PDF was written,
// not whether the preview was seen. The PDF button closes the dialog only after a successful save,
// so after a failed save the preview stays open.
bool TMainFormPrinting::ShowPreview()
{
    QDialog dialog(fWindow);
    dialog.setObjectName(QStringLiteral("ReportPreviewDialog"));
    dialog.setWindowTitle(QStringLiteral("Vorschau"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* preview = new TReportPreview(&dialog);
    preview->ShowReport(fReport.get());
    layout->addWidget(preview);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* pdf = buttons->addButton(QStringLiteral("Als &PDF-Datei speichern..."),
                                          QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    bool saved = false;
    // dialog and saved are locals captured by reference; the handler only runs while the dialog
    // exists inside this function.
    QObject::connect(pdf, &QPushButton::clicked, &dialog, [this, &dialog, &saved] {
        saved = SaveAsPdf();
        if (saved)
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(900, 760);
    // OnShowPreview, when set, receives the built dialog instead of exec; saved then stays false
    // unless that handler triggers the save.
    if (OnShowPreview)
        OnShowPreview(dialog);
    else
        dialog.exec();
    return saved;
}

bool TMainFormPrinting::PrintWithoutPrinter()
{
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Sie können den Ausdruck als PDF-Datei speichern oder in der Vorschau "
                       "ansehen und von dort speichern."),
        QStringLiteral("Es ist kein Drucker ausgewählt."), QApplication::applicationName(),
        diInformation, {},
        {QStringLiteral("Als &PDF-Datei speichern"), QStringLiteral("&Vorschau"),
         QStringLiteral("&Abbrechen")},
        {}, mrFirstCustomButton);
    // The custom buttons count from mrFirstCustomButton: +0 saves a PDF and +1 opens the preview.
    // Cancel, or any other answer, returns false.
    if (answer == mrFirstCustomButton)
        return SaveAsPdf();
    if (answer == mrFirstCustomButton + 1)
        return ShowPreview();
    return false;
}

bool TMainFormPrinting::LoadTemplate(const QString& pFileName)
{
    // The template file name is resolved through the template settings first, and the result tells
    // whether the report loaded it.
    return fReport->LoadFromFile(
        TTemplateSettings::GetPreferedTemplateFilePathByFileName(pFileName));
}

void TMainFormPrinting::BindBookings(TRecordSet& pSet)
{
    // The adaptor is owned here, while pSet must stay alive as long as it is bound; callers with
    // local sets therefore unbind on exit.
    frxDBConnector = std::make_unique<TRecordSetReportSource>(pSet);
    fReport->SetDataSource(QStringLiteral("frxDBConnector"), frxDBConnector.get());
}

void TMainFormPrinting::UnbindBookings()
{
    // The report forgets the source before the adaptor is destroyed, so it never holds a pointer
    // to a freed adaptor.
    fReport->SetDataSource(QStringLiteral("frxDBConnector"), nullptr);
    frxDBConnector.reset();
}

void TMainFormPrinting::BindAccounts()
{
    TRecordSet& accounts = fDatamod.BetterADODataSetEinst();
    // Only an inactive set is opened; an active one keeps its data.
    if (!accounts.Active())
        accounts.Open();
    // The sheets speak of the current account.
    accounts.Locate(QStringLiteral("Konto"), Options().KontoAktuell());
    frxKontenConnector = std::make_unique<TRecordSetReportSource>(accounts);
    fReport->SetDataSource(QStringLiteral("frxKontenConnector"), frxKontenConnector.get());
}

// An empty name means the configured printer. A template script error is shown, but printing still
// goes on. It returns true only when the job was printed, or when the fallback saved a PDF.
bool TMainFormPrinting::PrintPreparedReport(const QString& pPrinterName)
{
    const QString printer = pPrinterName.isEmpty() ? Options().GetPrinterName() : pPrinterName;
    if (!fReport->Prepare())
        TRemitraDialog::ShowError(
            QStringLiteral("Im Skript der Vorlage ist ein Fehler aufgetreten.\r\nMöglicherweise "
                           "wird die Vorlage nicht korrekt ausgedruckt.\r\nDie Fehlermeldung "
                           "lautet: \r\n%1")
                .arg(fReport->Errors().join(QStringLiteral("\r\n"))));
    QString error;
    // Without a printer of the print system the user chooses a PDF file or the preview; a run
    // nobody watches keeps the plain refusal.
    if (!OnPrintReport && !SilentMode() && (printer.isEmpty() || !SystemPrinterInstalled(printer)))
        return PrintWithoutPrinter();
    // With OnPrintReport set, the hook prints in place of the report and its error text is shown
    // the same way.
    const bool printed =
        OnPrintReport ? OnPrintReport(*fReport, printer, error) : fReport->Print(printer, error);
    // A job the print system refused is said, so nobody waits for a sheet that never comes.
    if (!printed)
        TRemitraDialog::ShowError(QStringLiteral("Printer Error: ") + error);
    return printed;
}

// Shared start of the SEPA overview and the DTA note. It returns false when the template fails to
// load, after showing the load error.
bool TMainFormPrinting::StartExportSheet(const QString& pFileName, bool pDebits)
{
    if (!LoadTemplate(pFileName))
    {
        TRemitraDialog::ShowError(fReport->LoadError());
        return false;
    }
    // The sheets speak of the account; its dataset is also the report's booking dataset.
    BindAccounts();
    BindBookings(fDatamod.BetterADODataSetEinst());
    fReport->SetText(QStringLiteral("MemoInfo"),
                     QStringLiteral("Erstellt mit Remitra " REMITRA_VERSION_TEXT));
    fReport->SetText(QStringLiteral("MemoTransactionType"),
                     pDebits ? QStringLiteral("Lastschriften")
                             : QStringLiteral("Gutschriften (Überweisungen)"));
    return true;
}

// Prints the overview sheet of a SEPA file the road has written. Nothing is printed when the
// template fails to load.
void TMainFormPrinting::PrintSEPAOverview(const TExportSEPAManager& pManager)
{
    if (!StartExportSheet(QStringLiteral("SepaBuchungsübersicht.fr3"), pManager.AsDebit()))
        return;
    const QString path = pManager.Path();
    // The path is split at the last '/'. "C:/out/a.xml" gives the file "a.xml" and the folder
    // "C:/out". A path without a slash is all file name with an empty folder, and a slash at index
    // 0 also gives an empty folder.
    const qsizetype slash = path.lastIndexOf(u'/');
    fReport->SetText(QStringLiteral("MemoFileName"), path.mid(slash + 1));
    fReport->SetText(QStringLiteral("MemoCreationDate"), DateToStr(Date()));
    fReport->SetText(QStringLiteral("MemoCreationTime"), TimeToStr(Time()));
    // A file holds one block per execution date: the sheet names the first and the last.
    const QList<QDate>& dates = pManager.ExecutionDates();
    // No dates falls back to the manager's single ExecutionDate. One date prints just that date,
    // and three dates print the first, " bis " and the last.
    const QDate first = dates.isEmpty() ? pManager.ExecutionDate().date() : dates.constFirst();
    QString execution = DateToStr(QDateToDateTime(first));
    if (dates.size() > 1)
        execution += QStringLiteral(" bis ") + DateToStr(QDateToDateTime(dates.constLast()));
    fReport->SetText(QStringLiteral("MemoExecutionDate"), execution);
    fReport->SetText(QStringLiteral("MemoTransactionCount"),
                     QString::number(pManager.TransactionCount()));
    fReport->SetText(QStringLiteral("MemoControlSum"), ControlSumText(pManager.ControlSum()));
    fReport->SetText(QStringLiteral("MemoConcatIBANmd5Hash"), pManager.ConcatIbanMd5());
    fReport->SetText(QStringLiteral("MemoFullPath"), slash > 0 ? path.left(slash) : QString());
    PrintPreparedReport();
}

void TMainFormPrinting::PrintDTAAccompanyingNote(const TExportDTAManager& pManager)
{
    if (!StartExportSheet(QStringLiteral("Begleitzettel.fr3"), pManager.AsDebit()))
        return;
    const auto account = TCurrentAccount::GetInstance();
    // Without a current account the file name stays empty; otherwise environment variables in the
    // stored name are expanded.
    const QString dtaName =
        account ? TSystem::ExpandEnvironmentStrings(account->GetExportFileNameDTA()) : QString();
    fReport->SetText(QStringLiteral("MemoFileName"), dtaName);
    fReport->SetText(QStringLiteral("MemoDiscNumber"), pManager.VolumeLabel());
    const QDateTime written = pManager.CreationDateTime();
    fReport->SetText(QStringLiteral("MemoCreationDate"),
                     written.isValid() ? DateToStr(QDateTimeToDateTime(written)) : QString());
    fReport->SetText(QStringLiteral("MemoCreationTime"),
                     written.isValid() ? TimeToStr(QDateTimeToDateTime(written)) : QString());
    // The date the file carries; a file without one (due by today) is executed as soon as the
    // bank has it, and the note says so rather than leaving the line empty.
    const QDate execution = pManager.ExecutionDate().date();
    // A date after today is printed as a date, while today or an earlier date gives "sofort".
    fReport->SetText(QStringLiteral("MemoExecDateData"), execution > DateTimeToQDate(Date())
                                                             ? DateToStr(QDateToDateTime(execution))
                                                             : QStringLiteral("sofort"));
    fReport->SetText(QStringLiteral("MemoTransactionCount"),
                     QString::number(pManager.TransactionCount()));
    fReport->SetText(QStringLiteral("MemoControlSum"), ControlSumText(pManager.ControlSum()));
    fReport->SetText(QStringLiteral("MemoBlzSum"), QString::number(pManager.BankCodeSum()));
    fReport->SetText(QStringLiteral("MemoAccountSum"), QString::number(pManager.AccountNoSum()));
    // The written file's full path once: the stored name would name the file twice.
    fReport->SetText(QStringLiteral("MemoFullPath"),
                     pManager.FullPath().isEmpty() ? pManager.Path() : pManager.FullPath());
    PrintPreparedReport();
}

void TMainFormPrinting::PrintAccountOverview()
{
    TRecordSet& accounts = fDatamod.BetterADODataSetEinst();
    // Only an active set is requeried; BindAccounts opens an inactive one. The same accounts set
    // serves as both data sources.
    if (accounts.Active())
        accounts.Requery();
    if (!LoadTemplate(QStringLiteral("Kontouebersicht.fr3")))
    {
        TRemitraDialog::ShowError(fReport->LoadError());
        return;
    }
    BindAccounts();
    BindBookings(accounts);
    PrintPreparedReport(Options().GetPrinterName());
}

// True when no export runs and the open set is active with a current record, and it either has
// rows or the editor holds a non-blank name. Example: an empty list with a name typed in the
// editor still enables printing.
bool TMainFormPrinting::ActionPrintingUpdate(bool pExporting, const QString& pEditorName) const
{
    const TRecordSet& open = fDatamod.BetterADODataSetBuchungen();
    return PrinterInstalled() && !pExporting && open.Active() && open.RecNo() >= 0 &&
           (!open.IsEmpty() || !pEditorName.trimmed().isEmpty());
}

void TMainFormPrinting::ActionPrintingExecute()
{
    // An unset OnValidateAccount means that no account check is done.
    if (OnValidateAccount && !OnValidateAccount(false))
        return;
    TRecordSet& open = fDatamod.BetterADODataSetBuchungen();
    // A debit on the current row prints that booking's mandate form; any other row opens the slip
    // dialog for the open bookings.
    if (open.Active() && open.RecNo() >= 0 && open.AsInteger(QStringLiteral("Lastschrift")) == 1)
        PrintBookingForm();
    else
        PrintOpenBookingForms();
}

// Only an object named MultiMandate of checkbox kind is changed. A missing object, or one of
// another kind, is ignored, and Checked takes the text "true" or "false".
void TMainFormPrinting::SetMultiMandateCheckBox(TReport& pReport, bool pChecked)
{
    if (TReportObject* box = pReport.FindObject(QStringLiteral("MultiMandate")))
        if (box->Kind == okCheckBox)
            box->Checked = pChecked ? QStringLiteral("true") : QStringLiteral("false");
}

void TMainFormPrinting::PrintBookingForm()
{
    // OnPostEditor runs first, so edits still in the editor reach the database before the row is
    // read.
    if (OnPostEditor)
        OnPostEditor();
    TRecordSet& open = fDatamod.BetterADODataSetBuchungen();
    if (!open.Active() || open.RecNo() < 0)
        return;
    const bool receipt = Options().BonDrucker();
    // In receipt mode a receipt printer name is required; without one nothing is printed.
    if (receipt && Options().BonDruckerName().isEmpty())
    {
        TDialog::Show(QStringLiteral("Es ist kein Bondrucker ausgewählt.") +
                          QStringLiteral(" Bitte überprüfen Sie die entsprechende Einstellung."),
                      dtInformation, {dbOk}, drOk);
        return;
    }
    // Without any printer the form goes to a PDF file or the preview instead.
    if (!receipt && Options().GetPrinterName().isEmpty() && SystemPrinterInstalled())
    {
        TDialog::Show(QStringLiteral("Es ist kein Standarddrucker ausgewählt.") +
                          QStringLiteral(" Bitte überprüfen Sie die entsprechende Einstellung."),
                      dtInformation, {dbOk}, drOk);
        return;
    }
    const auto account = TCurrentAccount::GetInstance();
    // Without an account the type is -1, which selects the basic SEPA mandate below.
    const int debitType = account ? static_cast<qint8>(account->GetDebitType()) : -1;
    TRecordSet booking(TDatamod::GetInstance().Connection());
    // The current row's booking is read fresh by its ID into a set local to this call, and the
    // converted copy is local as well.
    TAccountBookings::SelectOpenBooking(booking, open.Value(QStringLiteral("ID")).toLongLong());
    booking.Open();
    auto converted =
        TTemporaryDataSetAdaptor::GetConvertedBankData(booking, IsSEPADebit(debitType), false);
    converted->FillBankNameField(QStringLiteral("RcptInstitut"), QStringLiteral("RcptBLZ"));
    converted->Open();

    // Debits switched off have no form of their own; the SEPA mandate is the one a creditor
    // can still use.
    QString file;
    // 0, 1 and 3 have their own forms, while 2, -1 and any other value use the basic SEPA mandate.
    // Example: type 3 in receipt mode loads "SepaMandatFirmenBon.fr3".
    switch (debitType)
    {
    case 0:
        file = QStringLiteral("Einzugsermaechtigung");
        break;
    case 1:
        file = QStringLiteral("Abbuchungsauftrag");
        break;
    case 3:
        file = QStringLiteral("SepaMandatFirmen");
        break;
    default:
        file = QStringLiteral("SepaMandatBasis");
        break;
    }
    file += receipt ? QStringLiteral("Bon.fr3") : QStringLiteral(".fr3");
    // A template that loads without any band counts as a failed load.
    if (!LoadTemplate(file) || fReport->Bands().empty())
    {
        TRemitraDialog::ShowError(
            QStringLiteral("Fehler beim Laden der Vorlage. \r\nBitte setzen Sie die Vorlage "
                           "zurück."));
        return;
    }
    BindAccounts();
    BindBookings(*converted);
    // The bookings die with this call; the report must not keep them.
    const TUnbindOnExit unbind([this] { UnbindBookings(); });
    // An unset IsMultiMandate leaves the box unchecked.
    SetMultiMandateCheckBox(*fReport, IsMultiMandate && IsMultiMandate());
    const bool sepaAccount = account && account->GetConvertToIBAN();
    // The amount is shown only when the option is on and the account either uses SEPA debits or
    // converts to IBAN.
    fReport->SetVisible(QStringLiteral("Amount_Memo"),
                        Options().DruckMandatBetraege() && (IsSEPADebit(debitType) || sepaAccount));
    PrintPreparedReport(
        receipt && !Options().BonDruckerName().isEmpty() ? Options().BonDruckerName() : QString());
}

// Lets the user choose open bookings, converts them, drops invalid recipients and prints them on
// the configured slip form. Afterwards it asks whether the printed bookings should be marked as
// executed. The open set is reopened and requeried whenever the user confirmed the dialog and a
// template was loaded.
void TMainFormPrinting::PrintOpenBookingForms()
{
    TRecordSet& open = fDatamod.BetterADODataSetBuchungen();
    if (!open.Active() || open.RecNo() < 0)
        return;
    TOffeneBuchungenForm dialog(TDatamod::GetInstance().Connection(), fWindow);
    dialog.setWindowTitle(QStringLiteral("Überweisungen drucken"));
    dialog.SetUsePrinting(true);
    dialog.SetShowAllBuchungen(Options().ShowAllBuchungen());
    dialog.HidePathGroup();
    // The dialog's execution-date label is found by its text prefix, and the fitting date of the
    // open bookings is appended to it.
    const QDate fitting = TDatamodBookings::GetFittingTransactionDate(open, false).date();
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().startsWith(QLatin1String("Ausführungsdatum")))
            label->setText(label->text() + u' ' + DateToStr(QDateToDateTime(fitting)));
    const int answer = OnShowExportDialog ? OnShowExportDialog(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return;
    Options().SetShowAllBuchungen(dialog.ShowAllBuchungen());

    const auto account = TCurrentAccount::GetInstance();
    // The SEPA form of bank data is used when the account has SEPA debits or converts to IBAN.
    const bool toSepa = account && (IsSEPADebit(static_cast<qint8>(account->GetDebitType())) ||
                                    account->GetConvertToIBAN());
    auto converted =
        TTemporaryDataSetAdaptor::GetConvertedBankData(dialog.DataSet(), toSepa, false);
    converted->FillBankNameField(QStringLiteral("RcptInstitut"), QStringLiteral("RcptBLZ"));
    converted->Open();
    DropInvalidRecipients(*converted, toSepa);
    // When every recipient was dropped, nothing is printed and no booking is marked.
    if (converted->IsEmpty())
    {
        TRemitraDialog::ShowError(QStringLiteral("Es sind keine gültigen Buchungen vorhanden."));
        return;
    }

    // FormTyp indexes this table, and values 1 and 2 share one template. Any value outside 0 to 4
    // is reported like a failed load.
    static const char* const forms[] = {"Endlos.fr3", "ZweckformWiso.fr3", "ZweckformWiso.fr3",
                                        "Quicken.fr3", "Lexware.fr3"};
    const int form = Options().FormTyp();
    if (form < 0 || form > 4 || !LoadTemplate(QString::fromLatin1(forms[form])))
    {
        TRemitraDialog::ShowError(QStringLiteral("Die Vorlage konnten nicht korrekt geladen "
                                                 "werden. Bitte Installieren Sie die Anwendung "
                                                 "erneut."));
        return;
    }
    BindAccounts();
    BindBookings(*converted);
    // The bookings die with this call; the report must not keep them.
    const TUnbindOnExit unbind([this] { UnbindBookings(); });
    // The options move the form on the paper, to meet pre-printed stationery; the template's own
    // margins stay, so that no form starts in the printer's unprintable edge.
    QMarginsF margins = fReport->Margins();
    // The offsets add to the template's margins: a left margin of 10 with UbwRandL 3 becomes 13.
    margins.setLeft(margins.left() + Options().UbwRandL());
    margins.setTop(margins.top() + Options().UbwRandO());
    fReport->SetMargins(margins);
    // Each row names up to four objects that share one option. Unused slots are null from
    // aggregate initialisation and are skipped by the check below.
    const struct
    {
        const char* Names[4];
        bool Visible;
    } visibility[] = {
        {{"DateField", "DateField2"}, Options().DruckDat()},
        {{"InstitutField", "InstitutField2"}, Options().DruckInst()},
        {{"BLZField", "BLZField2"}, Options().DruckBLZ()},
        {{"AuftraggeberField", "AuftraggeberField2", "KtoNrField", "KtoNrField2"},
         Options().DruckAtg()},
    };
    for (const auto& row : visibility)
        for (const char* name : row.Names)
            if (name)
                fReport->SetVisible(QString::fromLatin1(name), row.Visible);
    // Printing takes the bookings out of the open list only when the user says so before: a
    // slip may be a trial print, and a booking moved unasked is one the user believes open.
    const QList<qint64> printed = TDatamodBookings::IdsOf(*converted, converted->InvalidIDList());
    // count sets the question's wording: 1 takes the singular text, while 0 or several take the
    // plural with the number filled in.
    const qsizetype count = printed.size();
    const bool mark =
        TDialog::Show(count == 1 ? QStringLiteral("1 Buchung nach dem Druck als ausgeführt "
                                                  "markieren?")
                                 : QStringLiteral("%1 Buchungen nach dem Druck als ausgeführt "
                                                  "markieren?")
                                       .arg(count),
                      dtConfirmation, {dbYes, dbNo}, drYes) == drYes;
    if (!mark)
    {
        PrintPreparedReport();
        return;
    }
    // Marked like an export, under the database's export lock and only while still open, so a
    // slip never moves a booking that another run has just written into a file.
    try
    {
        // The bookings are committed only after a successful print, so a failed print marks
        // nothing.
        TExportClaim claim(fDatamod.Connection());
        if (PrintPreparedReport())
            claim.Commit(&fDatamod, printed, tePrint, true,
                         account ? account->GetAccountName() : QString(), {});
    }
    catch (const EExportCancelledException&)
    {
        // The user ended the wait for another export: nothing was printed or marked.
    }
    catch (const EExportPredictableException& e)
    {
        TRemitraDialog::ShowError(e.Message());
    }
    // The open set is reopened and requeried whether the bookings were marked, failed or
    // cancelled, so the grid shows any change.
    open.Close();
    open.Open();
    fDatamod.DoBuchungsRequery();
}

bool TMainFormPrinting::DruckListeUpdate()
{
    return PrinterInstalled();
}

void TMainFormPrinting::DruckListeExecute()
{
    // More than five purpose lines only triggers a warning; the list is still printed.
    if (Options().AnzVwz() > 5)
        TDialog::Show(QStringLiteral("Es sind mehr Verwendungszweckzeilen eingestellt als gedruckt "
                                     "werden können"),
                      QStringLiteral("Je Buchung können maximal 5 Verwendungszweckzeilen in die "
                                     "Buchungsliste gedruckt werden. \r\nAlle weiteren Zeilen "
                                     "werden ignoriert."),
                      dtWarning, {dbOk}, drOk);
    if (OnPostEditor)
        OnPostEditor();
    const TRecordSet& open = fDatamod.BetterADODataSetBuchungen();
    // The all-open row is offered only when the open set has rows.
    TListeDruckAuswahlDlg dialog(TDatamod::GetInstance().Connection(),
                                 open.Active() && !open.IsEmpty(), fWindow);
    // Outside write-again mode every batch and the date choices are offered.
    dialog.SetWriteAgainMode(false);
    if (!dialog.HasTransactions())
    {
        TDialog::Show(QStringLiteral("Es sind noch keine Buchungen in diesem Konto vorhanden."),
                      dtInformation, {dbOk}, drOk);
        return;
    }
    const int answer = OnShowListDialog ? OnShowListDialog(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return;
    if (!LoadTemplate(QStringLiteral("Liste.fr3")))
    {
        TRemitraDialog::ShowError(fReport->LoadError());
        return;
    }
    BindAccounts();
    // The dialog's selection, opened on OK, becomes the report's booking source until the guard
    // unbinds it.
    BindBookings(dialog.ListeAuswahl_ADODataSet());
    // The bookings die with this call; the report must not keep them.
    const TUnbindOnExit unbind([this] { UnbindBookings(); });
    PrintPreparedReport();
}
