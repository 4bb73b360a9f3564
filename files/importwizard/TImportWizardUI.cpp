/*
 * Runs the import wizard: a fixed sequence of pages whose frames read from and write into one
 * shared IImportSettings object, most of them created on first entry. After each Next,
 * Import_JvWizardNextButtonClick recomputes which pages are enabled from source type, booking
 * type, chosen account and what the DTA or SEPA files contain, and which page comes next.
 * AdjustWizardForChangedFilePathOrDBConnection resets the source-dependent state whenever the file
 * or connection changes. Pages the user chose to hide are skipped, and their stored defaults are
 * copied into the settings. The last page runs the import, lists errors, and then finishes or
 * cancels the dialog.
 */
#include "files/importwizard/TImportWizardUI.h"

#include "core/errors/Exceptions.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportFile.h"
#include "files/import/TImportLib.h"
#include "files/import/TImportSettings.h"
#include "files/import/TSEPAXMLImporter.h"
#include "files/importwizard/TAccountFrames.h"
#include "files/importwizard/TColumnSelectionFrame.h"
#include "files/importwizard/TMandateFrames.h"
#include "files/importwizard/TProgressFrames.h"
#include "files/importwizard/TSourceFrames.h"
#include "files/importwizard/TTableFrames.h"
#include "files/importwizard/TWizardControl.h"
#include "files/ui/ErrorTexts.h"
#include "files/ui/TErrorListFrame.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/storage/TStorageDB.h"
#include "platform/bac/bankinfo/TIbanRules.h"
#include "ui/forms/FormUtils.h"
#include "ui/forms/THelp.h"
#include "ui/progress/TProgressPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
// Function-local static holder of the file opener, replaceable through SetFileOpener; the default
// hands the path to the desktop's associated program and returns whether that succeeded.
std::function<bool(const QString&)>& FileOpener()
{
    static std::function<bool(const QString&)> opener = [](const QString& pPath) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(pPath));
    };
    return opener;
}

// A null account never counts; otherwise the account's debit type, read as a signed byte, must be
// 2 or more.
bool IsSEPADebitAccount(const std::shared_ptr<ISettingsAccountData>& pAccount)
{
    return pAccount && static_cast<qint8>(pAccount->GetDebitType()) >= 2;
}

// A file that cannot be opened reads as empty, so the scans below simply find nothing in it.
QByteArray ReadWholeFile(const QString& pPath)
{
    QFile file(ApiPath(pPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Length in bytes of one DTA record; the scans use it to look exactly one record back from a
// marker.
constexpr int cDTARecordLength = 128;
} // namespace

// A page the user may hide, with its option and the settings it feeds.
struct TImportWizardUI::THideablePage
{
    // The page this entry controls, matched by pointer in Hideable.
    TWizardPage* Page;
    // Getter on TGlobalOptions telling whether the page is hidden, called through ->* on the
    // options singleton.
    bool (TGlobalOptions::*Hidden)() const;
    // Setter that StoreDefaultSettings calls with the state of the do-not-show-again check box.
    void (TGlobalOptions::*SetHidden)(bool);
    // Options into settings, and settings into options.
    std::function<void(TGlobalOptions&, IImportSettings&)> ApplyDefaults;
    std::function<void(TGlobalOptions&, IImportSettings&)> StoreDefaults;
};

TImportWizardUI::TImportWizardUI(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings)
    : TQUORForm(pOwner), fSettings(std::move(pSettings))
{
    setObjectName(QStringLiteral("ImportWizardUI"));
    setWindowTitle(QStringLiteral("Remitra Import-Assistent"));
    setMinimumSize(ScaleForDpi(this, 800), ScaleForDpi(this, 600));
    resize(ScaleForDpi(this, 784), ScaleForDpi(this, 561));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fWizard = new TWizardControl(this);
    layout->addWidget(fWizard);

    // Pages are added in route order, and the PageIndex comparisons in ActivePageChanging,
    // Import_JvWizardNextButtonClick and PrepareForStoredSettings depend on that order; e.g. every
    // page added before AccountSelect counts as lying ahead of the account page.
    ImportFiletype_JvWizardInteriorPage =
        AddPage(QStringLiteral("Dateityp"), QStringLiteral("Dateityp"),
                QStringLiteral("Wählen Sie aus, aus welcher Art Datei Sie importieren möchten."));
    FilePath_JvWizardInteriorPage =
        AddPage(QStringLiteral("Dateipfad"), QStringLiteral("Dateipfad"),
                QStringLiteral("Wählen Sie die zu importierende Datei aus."));
    DBConnection_JvWizardInteriorPage =
        AddPage(QStringLiteral("DB-Verbindung"), QStringLiteral("Datenbankverbindung"),
                QStringLiteral("Bitte richten Sie die Datenbankverbindung ein."));
    BookingType_JvWizardInteriorPage = AddPage(
        QStringLiteral("Buchungstyp"), QStringLiteral("Buchungtyp"),
        QStringLiteral("Bitte wählen Sie aus, ob Sie die Buchungen aus der Datei als "
                       "Überweisungen, Lastschriften, Gehaltszahlungen oder vermögenswirksame "
                       "Leistungen importieren möchten."));
    AccountSelect_JvWizardInteriorPage =
        AddPage(QStringLiteral("Kontoauswahl"), QStringLiteral("Kontoauswahl"),
                QStringLiteral("Wählen Sie aus, in welches Konto importiert werden soll."));
    MultiOrSingleMandate_JvWizardInteriorPage =
        AddPage(QStringLiteral("Mandatsart"), QStringLiteral("Mandatsart"),
                QStringLiteral("Wählen Sie aus, ob Sie Einzelmandate oder Mehrfachmandate "
                               "importieren möchten."));
    OverwriteMandate_JvWizardInteriorPage = AddPage(
        QStringLiteral("Mandatsoptionen"), QStringLiteral("Vorhandene Mandate überschreiben"),
        QStringLiteral("Wählen Sie aus, ob Sie vorhandene SEPA-Lastschriftmandate verwenden oder "
                       "mit neuen Mandaten überschreiben möchten."));
    DTAMandateReference_JvWizardInteriorPage =
        AddPage(QStringLiteral("Mandatsreferenz"), QStringLiteral("Mandatsreferenz"),
                QStringLiteral("Bitte wählen Sie aus, ob Sie einen Teil des Verwendungszwecks aus "
                               "der DTA-Datei als Mandatsreferenz nutzen möchten."));
    DTAOptionsEndToEndID_JvWizardInteriorPage =
        AddPage(QStringLiteral("Ende-zu-Ende-Ref."), QStringLiteral("Ende-zu-Ende-Referenz"),
                QStringLiteral("Bitte wählen Sie aus, ob Sie einen Teil des Verwendungszwecks aus "
                               "der DTA-Datei als Ende-zu-Ende-Referenz nutzen möchten."));
    DTAPurposeLines_JvWizardInteriorPage = AddPage(
        QStringLiteral("Verwendung"), QStringLiteral("Verwendungszweckzeilen auswählen"),
        QStringLiteral("Wählen Sie aus, ob alle oder nur bestimmte Verwendungszweckszeilen aus "
                       "der DTA-Datei importiert werden sollen."));
    BookingKind_JvWizardInteriorPage = AddPage(
        QStringLiteral("Buchungsart"), QStringLiteral("Buchungsart"),
        QStringLiteral("Bitte wählen Sie aus, ob die Buchungen aus Ihrer Datei als Buchungen oder "
                       "Vorlagen importiert werden sollen."));
    Table_JvWizardInteriorPage = AddPage(
        QStringLiteral("Tabelle"), QStringLiteral("Tabelle auswählen"),
        QStringLiteral("Wählen Sie die Tabelle bzw. das Tabellenblatt für den Import aus."));
    ColumnAndDecimalSeparator_JvWizardInteriorPage =
        AddPage(QStringLiteral("Trennzeichen"), QStringLiteral("Trennzeichen"), QString());
    StartRowSelection_JvWizardInteriorPage =
        AddPage(QStringLiteral("Startzeile"), QStringLiteral("Startzeile"),
                QStringLiteral("Bitte wählen Sie aus, ab welcher Zeile Buchungen importiert "
                               "werden sollen."));
    ColumnBindings_JvWizardInteriorPage = AddPage(
        QStringLiteral("Spalten"), QStringLiteral("Spaltenzuordnung"),
        QStringLiteral("Bitte legen Sie fest, wie die Spalten Ihrer Datei den Datenfeldern in "
                       "Remitra zugeordnet werden sollen, oder geben Sie einen konstanten Wert "
                       "an."));
    LineSelection_JvWizardInteriorPage = AddPage(
        QStringLiteral("Anzahl Buchungen"), QStringLiteral("Zeilenauswahl"),
        QStringLiteral("Wählen Sie aus, ob Sie alle oder nur eine bestimme Anzahl Zeilen aus "
                       "Ihrer Datei importieren möchten."));
    IgnoreIncompleteLines_JvWizardInteriorPage = AddPage(
        QStringLiteral("Fehlerbehandlung"), QStringLiteral("Verarbeitung ungültiger Buchungen"),
        QStringLiteral("Wählen Sie aus, ob ungültige oder unvollständige Buchungen aus "
                       "Ihrer Datei beim Import ausgelassen werden sollen."));
    ImportProgress_JvWizardInteriorPage =
        AddPage(QStringLiteral("Import starten"), QStringLiteral("Import starten"),
                QStringLiteral("Klicken Sie auf \"Import ausführen\", um den Import zu starten."));
    // The table page starts disabled; the Next logic enables it once the source has more than one
    // table or could not be opened.
    Table_JvWizardInteriorPage->SetPageEnabled(false);

    using O = TGlobalOptions;
    using S = IImportSettings;
    // One entry per page the user may hide. ApplyHiddenPageDefaults, StoreDefaultSettings and
    // ActivePageChanged walk this list, so a page missing here can never be hidden and never shows
    // the do-not-show-again bar.
    fHideablePages = {
        {BookingKind_JvWizardInteriorPage, &O::ImportWizardHidePageBookingKind,
         &O::SetImportWizardHidePageBookingKind,
         [](O& o, S& s) { s.SetBookingKind(o.ImportWizardDefaultValueBookingKind()); },
         [](O& o, S& s) { o.SetImportWizardDefaultValueBookingKind(s.GetBookingKind()); }},
        {BookingType_JvWizardInteriorPage, &O::ImportWizardHidePageBookingType,
         &O::SetImportWizardHidePageBookingType,
         [](O& o, S& s) { s.SetBookingType(o.ImportWizardDefaultValueBookingType()); },
         [](O& o, S& s) { o.SetImportWizardDefaultValueBookingType(s.GetBookingType()); }},
        {ColumnAndDecimalSeparator_JvWizardInteriorPage,
         &O::ImportWizardHidePageColumnAndDecimalSeparator,
         &O::SetImportWizardHidePageColumnAndDecimalSeparator,
         [](O& o, S& s) {
             s.SetColumnSeparator(o.ImportWizardDefaultValueColumnSeparator());
             s.SetDecimalSeparator(o.ImportWizardDefaultValueDecimalSeparator());
         },
         [](O& o, S& s) {
             o.SetImportWizardDefaultValueColumnSeparator(s.GetColumnSeparator());
             o.SetImportWizardDefaultValueDecimalSeparator(s.GetDecimalSeparator());
         }},
        {DTAMandateReference_JvWizardInteriorPage, &O::ImportWizardHidePageDTAMandateReference,
         &O::SetImportWizardHidePageDTAMandateReference,
         [](O& o, S& s) {
             s.SetPurposeAsMandateReference(
                 o.ImportWizardDefaultValueDTAMandateReferenceUsePurpose());
             s.SetPurposeAsMandateReferenceLine(
                 o.ImportWizardDefaultValueDTAMandateReferenceLine());
             s.SetPurposeAsMandateReferenceStart(
                 o.ImportWizardDefaultValueDTAMandateReferenceStart());
             s.SetPurposeAsMandateReferenceAmountOfChars(
                 o.ImportWizardDefaultValueDTAMandateReferenceAmountOfChars());
         },
         [](O& o, S& s) {
             o.SetImportWizardDefaultValueDTAMandateReferenceUsePurpose(
                 s.GetPurposeAsMandateReference());
             o.SetImportWizardDefaultValueDTAMandateReferenceLine(
                 s.GetPurposeAsMandateReferenceLine());
             o.SetImportWizardDefaultValueDTAMandateReferenceStart(
                 s.GetPurposeAsMandateReferenceStart());
             o.SetImportWizardDefaultValueDTAMandateReferenceAmountOfChars(
                 s.GetPurposeAsMandateReferenceAmountOfChars());
         }},
        {DTAOptionsEndToEndID_JvWizardInteriorPage, &O::ImportWizardHidePageDTAOptionsEndToEndID,
         &O::SetImportWizardHidePageDTAOptionsEndToEndID,
         [](O& o, S& s) {
             s.SetPurposeAsEndToEndID(o.ImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose());
             s.SetPurposeAsEndToEndIDLine(o.ImportWizardDefaultValueDTAOptionsEndToEndIDLine());
             s.SetPurposeAsEndToEndIDStart(o.ImportWizardDefaultValueDTAOptionsEndToEndIDStart());
             s.SetPurposeAsEndToEndIDAmountOfChars(
                 o.ImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars());
         },
         [](O& o, S& s) {
             o.SetImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose(
                 s.GetPurposeAsEndToEndID());
             o.SetImportWizardDefaultValueDTAOptionsEndToEndIDLine(s.GetPurposeAsEndToEndIDLine());
             o.SetImportWizardDefaultValueDTAOptionsEndToEndIDStart(
                 s.GetPurposeAsEndToEndIDStart());
             o.SetImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars(
                 s.GetPurposeAsEndToEndIDAmountOfChars());
         }},
        {DTAPurposeLines_JvWizardInteriorPage, &O::ImportWizardHidePageDTAPurposeLines,
         &O::SetImportWizardHidePageDTAPurposeLines,
         [](O& o, S& s) {
             s.SetImportDTAPurposeLinesFrom(o.ImportWizardDefaultValueDTAPurposeLinesFrom());
             s.SetImportDTAPurposeLinesTo(o.ImportWizardDefaultValueDTAPurposeLinesTo());
         },
         [](O& o, S& s) {
             o.SetImportWizardDefaultValueDTAPurposeLinesFrom(s.GetImportDTAPurposeLinesFrom());
             o.SetImportWizardDefaultValueDTAPurposeLinesTo(s.GetImportDTAPurposeLinesTo());
         }},
        {IgnoreIncompleteLines_JvWizardInteriorPage, &O::ImportWizardHidePageIgnoreIncompleteLines,
         &O::SetImportWizardHidePageIgnoreIncompleteLines,
         [](O& o, S& s) {
             s.SetIgnoreInvalidBookings(
                 o.ImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings());
             s.SetTreatAmountErrorAsFatalError(
                 o.ImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError());
         },
         [](O& o, S& s) {
             o.SetImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings(
                 s.GetIgnoreInvalidBookings());
             o.SetImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError(
                 s.GetTreatAmountErrorAsFatalError());
         }},
        {LineSelection_JvWizardInteriorPage, &O::ImportWizardHidePageLineSelection,
         &O::SetImportWizardHidePageLineSelection,
         [](O& o, S& s) { s.SetNumberOfLinesToImport(o.ImportWizardDefaultValueLineSelection()); },
         [](O& o, S& s) {
             o.SetImportWizardDefaultValueLineSelection(s.GetNumberOfLinesToImport());
         }},
        {MultiOrSingleMandate_JvWizardInteriorPage, &O::ImportWizardHidePageMultiOrSingleMandate,
         &O::SetImportWizardHidePageMultiOrSingleMandate,
         [](O& o, S& s) { s.SetMandateMulti(o.ImportWizardDefaultValueMultiOrSingleMandate()); },
         [](O& o, S& s) {
             o.SetImportWizardDefaultValueMultiOrSingleMandate(s.GetMandateMulti());
         }},
        {OverwriteMandate_JvWizardInteriorPage, &O::ImportWizardHidePageOverwriteMandate,
         &O::SetImportWizardHidePageOverwriteMandate,
         [](O& o, S& s) {
             s.SetOverWriteExistingMandateReference(o.ImportWizardDefaultValueOverwriteMandate());
         },
         [](O& o, S& s) {
             o.SetImportWizardDefaultValueOverwriteMandate(
                 s.GetOverWriteExistingMandateReference());
         }},
    };

    // Handlers of the pages.
    const auto enter = [](TWizardPage* pPage, auto pHandler, TImportWizardUI* pSelf) {
        pPage->OnEnterPage = [pSelf, pHandler] { (pSelf->*pHandler)(); };
    };
    enter(FilePath_JvWizardInteriorPage, &TImportWizardUI::EnterFilePath, this);
    enter(DBConnection_JvWizardInteriorPage, &TImportWizardUI::EnterDBConnection, this);
    enter(BookingType_JvWizardInteriorPage, &TImportWizardUI::EnterBookingType, this);
    enter(AccountSelect_JvWizardInteriorPage, &TImportWizardUI::EnterAccountSelect, this);
    enter(MultiOrSingleMandate_JvWizardInteriorPage, &TImportWizardUI::EnterMultiOrSingleMandate,
          this);
    enter(OverwriteMandate_JvWizardInteriorPage, &TImportWizardUI::EnterOverwriteMandate, this);
    enter(DTAOptionsEndToEndID_JvWizardInteriorPage, &TImportWizardUI::EnterEndToEndID, this);
    enter(DTAPurposeLines_JvWizardInteriorPage, &TImportWizardUI::EnterPurposeLines, this);
    enter(BookingKind_JvWizardInteriorPage, &TImportWizardUI::EnterBookingKind, this);
    enter(Table_JvWizardInteriorPage, &TImportWizardUI::EnterTable, this);
    enter(ColumnAndDecimalSeparator_JvWizardInteriorPage, &TImportWizardUI::EnterSeparators, this);
    enter(StartRowSelection_JvWizardInteriorPage, &TImportWizardUI::EnterStartRow, this);
    enter(ColumnBindings_JvWizardInteriorPage, &TImportWizardUI::EnterColumnBindings, this);
    enter(LineSelection_JvWizardInteriorPage, &TImportWizardUI::EnterLineSelection, this);
    enter(IgnoreIncompleteLines_JvWizardInteriorPage, &TImportWizardUI::EnterIgnoreIncompleteLines,
          this);
    enter(ImportProgress_JvWizardInteriorPage, &TImportWizardUI::EnterImportProgress, this);

    // Next on the path page validates the path and may stop the move; Next on the connection page
    // always proceeds, but first resets everything tied to the previous source.
    FilePath_JvWizardInteriorPage->OnNextButtonClick = [this](bool& pStop) { NextFilePath(pStop); };
    DBConnection_JvWizardInteriorPage->OnNextButtonClick = [this](bool&) {
        AdjustWizardForChangedFilePathOrDBConnection();
    };
    // The column page has two views, and Next and Back first switch between them before they leave
    // the page.
    ColumnBindings_JvWizardInteriorPage->OnNextButtonClick = [this](bool& pStop) {
        NextColumnBindings(pStop);
    };
    ColumnBindings_JvWizardInteriorPage->OnBackButtonClick = [this](bool& pStop) {
        BackColumnBindings(pStop);
    };
    ColumnBindings_JvWizardInteriorPage->OnExitPage = [this] { ExitColumnBindings(); };
    // These frames write their settings whenever their page is left, in either direction; the null
    // checks cover pages never entered.
    DTAPurposeLines_JvWizardInteriorPage->OnExitPage = [this] {
        if (fDTAPurposeLinesFrame)
            fDTAPurposeLinesFrame->WriteSettings();
    };
    IgnoreIncompleteLines_JvWizardInteriorPage->OnExitPage = [this] {
        if (fIgnoreIncompleteLinesFrame)
            fIgnoreIncompleteLinesFrame->WriteSettings();
    };
    // Next on the last page starts the import; StartImport later replaces this handler with
    // CloseWizard, and EnterImportProgress installs StartImport again.
    ImportProgress_JvWizardInteriorPage->OnNextButtonClick = [this](bool& pStop) {
        StartImport(pStop);
    };
    ImportProgress_JvWizardInteriorPage->OnCancelButtonClick = [this](bool& pStop) {
        CancelImport(pStop);
    };
    ImportProgress_JvWizardInteriorPage->OnExitPage = [this] { ExitImportProgress(); };

    // After every Next the route is recomputed; the page change callbacks keep the back flag, the
    // stored defaults and the do-not-show-again bar in step.
    fWizard->OnNextButtonClick = [this] { Import_JvWizardNextButtonClick(); };
    fWizard->OnActivePageChanging = [this](TWizardPage* pFrom, TWizardPage* pTo) {
        ActivePageChanging(pFrom, pTo);
    };
    fWizard->OnActivePageChanged = [this] { ActivePageChanged(); };
    fWizard->OnCancel = [this] { reject(); };
    // Errors raised while showing help are reported in a dialog instead of leaving the handler.
    fWizard->OnHelp = [this] {
        try
        {
            ShowHelp(fWizard->ActivePage());
        }
        catch (const Exception& e)
        {
            TDialog::ShowError(e, QString());
        }
    };

    // Construction steps.
    fUserWentBackViaButtonOrRouteMap = false;
    fIsProgressFrameCurrentlyBeingCreated = false;
    // Defaults of hidden pages go into the settings before any frame reads them, so a skipped page
    // still contributes its values.
    ApplyHiddenPageDefaults();
    fDTAorSEPAFilesContainDebits = false;
    // Starts true, so HasSEPADebitsIntoSEPAAccount reports no SEPA debits for accounts taken from
    // a file until Account_Change has inspected the files.
    fSEPAImportOnlyIntoDTAAccountsWithDebitsEnabled = true;
    ImportFiletype_JvWizardInteriorPage->OnEnterPage = [this] { EnterFileType(); };
    fWizard->SetActivePage(ImportFiletype_JvWizardInteriorPage);
    // One pass of the Next logic with the file type page active sets the initial enabled pages and
    // the page that follows it.
    Import_JvWizardNextButtonClick();
    // Step 16 of the pass above may have made the following page jumpable; both source pages are
    // blocked again, so the route map cannot skip the file type page at the start.
    FilePath_JvWizardInteriorPage->SetEnableJumpToPage(false);
    DBConnection_JvWizardInteriorPage->SetEnableJumpToPage(false);
    fWizard->UpdateRouteMap();
}

TImportWizardUI::~TImportWizardUI()
{
    // Inserted pages that are not in the wizard any more belong to nobody else.
    fNewAccountsInDTAFiles.reset();
    fExistingSEPAAccountsWithDebitsDisabledInDTAFiles.reset();
}

void TImportWizardUI::SetFileOpener(std::function<bool(const QString&)> pOpener)
{
    FileOpener() = std::move(pOpener);
}

// The page is created with the wizard control as parent and appended, so the order of the AddPage
// calls is the route order.
TWizardPage* TImportWizardUI::AddPage(const QString& pCaption, const QString& pTitle,
                                      const QString& pSubtitle)
{
    auto* page = new TWizardPage(pCaption, pTitle, pSubtitle, fWizard);
    fWizard->AddPage(page);
    return page;
}

TWizardPage* TImportWizardUI::ActivePage() const
{
    return fWizard->ActivePage();
}

void TImportWizardUI::SetActivePage(TWizardPage* pPage)
{
    fWizard->SetActivePage(pPage);
}

// Reparents the frame into the page body and inserts it at index 0 of the body layout, so it ends
// up above the preview (index 1) and the do-not-show-again bar (appended). pStretch decides its
// share of the height; a frame placed later on the same page goes above an earlier one.
void TImportWizardUI::PlaceFrame(TWizardPage* pPage, QWidget* pFrame, int pStretch)
{
    pFrame->setParent(pPage->Body());
    pPage->BodyLayout()->insertWidget(0, pFrame, pStretch);
    pFrame->show();
}

// Finds the creditor frame on an inserted account page; null for a null page or a page that has no
// such frame.
TAccountFromDTAFileFrame* TImportWizardUI::AccountFromDTAFileFrame(const TWizardPage* pPage) const
{
    return pPage ? pPage->findChild<TAccountFromDTAFileFrame*>() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hidden pages and stored defaults

const TImportWizardUI::THideablePage* TImportWizardUI::Hideable(const TWizardPage* pPage) const
{
    // Linear search by page pointer; null for the pages that cannot be hidden.
    for (const THideablePage& hideable : fHideablePages)
        if (hideable.Page == pPage)
            return &hideable;
    return nullptr;
}

// Once the user has gone back by button or route map, no page counts as hidden for the rest of
// this wizard, so every page can be reviewed; e.g. after one Back step a hidden booking kind page
// is shown again.
bool TImportWizardUI::IsPageHiddenByOption(const TWizardPage* pPage) const
{
    const THideablePage* hideable = Hideable(pPage);
    return hideable && !fUserWentBackViaButtonOrRouteMap &&
           (TGlobalOptions::GetInstance()->*hideable->Hidden)();
}

// Copies the stored defaults of every page currently marked hidden into the settings; pages that
// are not hidden keep what the settings hold.
void TImportWizardUI::ApplyHiddenPageDefaults()
{
    TGlobalOptions& options = *TGlobalOptions::GetInstance();
    for (const THideablePage& hideable : fHideablePages)
        if ((options.*hideable.Hidden)())
            hideable.ApplyDefaults(options, *fSettings);
}

// Called for the page being left, while the shared do-not-show-again frame still sits on it,
// because ActivePageChanged moves that frame only after the change. For a hideable page it stores
// the check box state, and only when the box is checked also the page's current values as
// defaults. The options are written in every case, through WriteOptionsIfIntended.
void TImportWizardUI::StoreDefaultSettings(TWizardPage* pPage)
{
    TGlobalOptions& options = *TGlobalOptions::GetInstance();
    if (const THideablePage* hideable = Hideable(pPage); hideable && fDoNotShowPageAgainFrame)
    {
        const bool hide = fDoNotShowPageAgainFrame->DoNotShowPageAgain_CheckBox->isChecked();
        (options.*hideable->SetHidden)(hide);
        if (hide)
            hideable->StoreDefaults(options, *fSettings);
    }
    options.WriteOptionsIfIntended();
}

// The first activation has no previous page and is ignored. A move to a lower page index sets
// fUserWentBackViaButtonOrRouteMap, which is never cleared in this wizard.
void TImportWizardUI::ActivePageChanging(TWizardPage* pFrom, TWizardPage* pTo)
{
    if (!pFrom)
        return;
    if (fWizard->PageIndex(pTo) < fWizard->PageIndex(pFrom))
        fUserWentBackViaButtonOrRouteMap = true;
    StoreDefaultSettings(pFrom);
}

// After a change, each page up to the active one is jumpable when enabled and each later page is
// not, until the next pass of the Next logic opens the following page. One do-not-show-again
// frame, created lazily, moves to the active page's body when that page is hideable, with its
// check box showing the stored option; otherwise it is hidden.
void TImportWizardUI::ActivePageChanged()
{
    const int active = fWizard->PageIndex(fWizard->ActivePage());
    for (int i = 0; i < fWizard->PageCount(); ++i)
        fWizard->Page(i)->SetEnableJumpToPage(i <= active && fWizard->Page(i)->PageEnabled());
    if (!fDoNotShowPageAgainFrame)
        fDoNotShowPageAgainFrame = new TDoNotShowPageAgainFrame(this);
    TWizardPage* page = fWizard->ActivePage();
    if (const THideablePage* hideable = Hideable(page))
    {
        fDoNotShowPageAgainFrame->setParent(page->Body());
        page->BodyLayout()->addWidget(fDoNotShowPageAgainFrame);
        fDoNotShowPageAgainFrame->DoNotShowPageAgain_CheckBox->setChecked(
            (TGlobalOptions::GetInstance()->*hideable->Hidden)());
        fDoNotShowPageAgainFrame->show();
    }
    else
        fDoNotShowPageAgainFrame->hide();
    fWizard->UpdateRouteMap();
}

// ---------------------------------------------------------------------------------------------
// Page states

bool TImportWizardUI::IsTableSource() const
{
    // Table sources are files read as tables and database connections; DTA and SEPA files are not.
    return fSettings->GetFileType() == ftFile || fSettings->GetFileType() == ftDBConnection;
}

bool TImportWizardUI::IsAccessFile() const
{
    // The ending test is case-sensitive: an upper-case "MDB" counts as another file.
    const QString path = fSettings->GetFilePath();
    return path.endsWith(QLatin1String(".mdb")) || path.endsWith(QLatin1String(".accdb"));
}

std::shared_ptr<ISettingsAccountData> TImportWizardUI::SelectedAccount() const
{
    return SelectedAccountOf(*fSettings);
}

// With a chosen account the answer is whether that account converts to IBAN. With accounts taken
// from the file it is true when the scan found an own account with debits enabled, or when
// creditor ids were entered for existing or for new accounts. The id tests only count while the
// scanned lists exist, that is after InsertAccountConfigurationPages ran for this source.
bool TImportWizardUI::HasDTADebitsIntoSEPAAccount() const
{
    if (fSettings->GetFileType() != ftDTA || !fDTAorSEPAFilesContainDebits)
        return false;
    if (!fSettings->GetUseAccountFromFile())
    {
        const auto account = SelectedAccount();
        return account && account->GetConvertToIBAN();
    }
    return fExistingSEPAAccountWithDebitsEnabledFoundInDTAFiles ||
           (fExistingSEPAAccountsWithDebitsDisabledInDTAFiles &&
            !fSettings->GetCreditorIDsForExistingAccountsFromDTAFiles().isEmpty()) ||
           (fNewAccountsInDTAFiles &&
            !fSettings->GetCreditorIDsForNewAccountsFromDTAFiles().isEmpty());
}

// Debits from a table into a selected account that passes IsSEPADebitAccount.
bool TImportWizardUI::HasTableDebitsIntoSEPAAccount() const
{
    return IsTableSource() && fSettings->GetBookingType() == btDebit &&
           IsSEPADebitAccount(SelectedAccount());
}

// With accounts taken from a SEPA file the answer is the inverse of the flag Account_Change sets:
// true when the initiator account of some debit file is not among the own accounts with debit type
// 0 or 1.
bool TImportWizardUI::HasSEPADebitsIntoSEPAAccount() const
{
    if (fSettings->GetFileType() != ftSEPA || !fDTAorSEPAFilesContainDebits)
        return false;
    if (fSettings->GetUseAccountFromFile())
        return !fSEPAImportOnlyIntoDTAAccountsWithDebitsEnabled;
    return IsSEPADebitAccount(SelectedAccount());
}

void TImportWizardUI::Import_JvWizardNextButtonClick()
{
    // Recomputes, after each Next and after a source change, which pages are enabled and which
    // page is reached next. The numbered steps run in page order, because later steps read what
    // earlier ones set up. The active index taken here decides which of the steps 3 and 14 apply.
    const TFileType type = fSettings->GetFileType();
    const bool table = IsTableSource();
    TWizardPage* active = fWizard->ActivePage();
    const int activeIndex = fWizard->PageIndex(active);

    // 1, 2
    FilePath_JvWizardInteriorPage->SetPageEnabled(type != ftDBConnection);
    // Exactly one of the path and connection pages is enabled; the booking type page is enabled
    // only for table sources.
    DBConnection_JvWizardInteriorPage->SetPageEnabled(type == ftDBConnection);
    BookingType_JvWizardInteriorPage->SetPageEnabled(table);

    // 3
    if (activeIndex < fWizard->PageIndex(AccountSelect_JvWizardInteriorPage))
    {
        // Only while the account page is still ahead: the frame is created early so that its list
        // state can be asked. The page stays enabled unless the list is disabled for a table
        // source, and a debit booking while the current account has cNoDebitType keeps it enabled
        // even then.
        TAccountSelectionFrame* frame = EnsureAccountSelectionFrame();
        const auto current = TCurrentAccount::GetInstance();
        const bool debitsOff =
            fSettings->GetBookingType() == btDebit && current->GetDebitType() == cNoDebitType;
        AccountSelect_JvWizardInteriorPage->SetPageEnabled(
            !(!frame->AccountListEnabled() && table && !debitsOff));
    }
    // 4
    if (active == AccountSelect_JvWizardInteriorPage)
        InsertAccountConfigurationPages();
    // 5
    if (HasDTADebitsIntoSEPAAccount())
    {
        // Step 4 has just scanned the DTA ordering accounts when the account page is left, so this
        // and the following steps see the scan. The mandate reference frame is created on first
        // need and re-read on every pass; without debits into a SEPA account the page is disabled
        // and the frame kept.
        DTAMandateReference_JvWizardInteriorPage->SetPageEnabled(true);
        if (!fDTAMandateReferenceFrame)
        {
            fDTAMandateReferenceFrame = new TDTAMandateReferenceFrame(this, fSettings);
            PlaceFrame(DTAMandateReference_JvWizardInteriorPage, fDTAMandateReferenceFrame, 1);
        }
        fDTAMandateReferenceFrame->ReadSettingsAndUpdateFrame();
    }
    else
        DTAMandateReference_JvWizardInteriorPage->SetPageEnabled(false);
    // 6
    bool endToEnd = false;
    // Only DTA files offer the end-to-end page. With accounts taken from the file, it is offered
    // when a new account got a creditor id or any own account is end-to-end editable and converts
    // to IBAN. With a chosen account, that account must meet both conditions. Otherwise the
    // purpose-as-end-to-end option is switched off, so a value from an earlier pass or from a
    // stored default does not apply.
    if (type == ftDTA)
    {
        if (fSettings->GetUseAccountFromFile())
        {
            endToEnd = !fSettings->GetCreditorIDsForNewAccountsFromDTAFiles().isEmpty();
            if (!endToEnd)
                for (const auto& account : TStorageDB::GetInstance()->SelectAccounts())
                    if (account->GetEndToEndIdEditable() && account->GetConvertToIBAN())
                        endToEnd = true;
        }
        else if (const auto account = SelectedAccount())
            endToEnd = account->GetEndToEndIdEditable() && account->GetConvertToIBAN();
    }
    DTAOptionsEndToEndID_JvWizardInteriorPage->SetPageEnabled(endToEnd);
    if (!endToEnd)
        fSettings->SetPurposeAsEndToEndID(false);
    // 7, 8
    const bool dtaDebits = HasDTADebitsIntoSEPAAccount();
    const bool tableDebits = HasTableDebitsIntoSEPAAccount();
    MultiOrSingleMandate_JvWizardInteriorPage->SetPageEnabled(tableDebits || dtaDebits);
    OverwriteMandate_JvWizardInteriorPage->SetPageEnabled(dtaDebits || tableDebits ||
                                                          HasSEPADebitsIntoSEPAAccount());
    // 9 to 13
    DTAPurposeLines_JvWizardInteriorPage->SetPageEnabled(type == ftDTA);
    // Start row and line count apply only to files read as tables that IsAccessFile does not
    // recognise.
    const bool rows = type == ftFile && !IsAccessFile();
    StartRowSelection_JvWizardInteriorPage->SetPageEnabled(rows);
    ColumnBindings_JvWizardInteriorPage->SetPageEnabled(table);
    LineSelection_JvWizardInteriorPage->SetPageEnabled(rows);
    IgnoreIncompleteLines_JvWizardInteriorPage->SetPageEnabled(table);
    // 14
    if (activeIndex >= fWizard->PageIndex(Table_JvWizardInteriorPage))
    {
        // From the table page on, the table name is cleared only when the page is disabled and no
        // table frame lists any table, so a name chosen earlier survives later passes.
        const bool keep = Table_JvWizardInteriorPage->PageEnabled() ||
                          (fTableSelectionFrame && fTableSelectionFrame->TableCount() > 0);
        if (!keep)
            fSettings->SetTableName(QString());
    }
    else if (active == FilePath_JvWizardInteriorPage || active == DBConnection_JvWizardInteriorPage)
    {
        // When the path or connection page is left, a non-empty connection, or a file that
        // TImportFile does not classify as CSV, is opened now to count its tables; a CSV file or
        // an empty path or connection disables the table page.
        const bool withTables =
            (type == ftDBConnection && !fSettings->GetDBConnection().isEmpty()) ||
            (type == ftFile && !fSettings->GetFilePath().isEmpty() &&
             TImportFile::GetFileType(fSettings->GetFilePath()) != ffCsv);
        if (withTables)
        {
            TTableSelectionFrame* frame = EnsureTableSelectionFrame();
            frame->ReadSettingsAndUpdateFrame();
            // A source that cannot be opened shows why on this page, instead of an empty
            // column page further on.
            Table_JvWizardInteriorPage->SetPageEnabled(frame->TableCount() > 1 ||
                                                       frame->OpenErrorOccurred());
        }
        else
            Table_JvWizardInteriorPage->SetPageEnabled(false);
    }
    // 15
    ColumnAndDecimalSeparator_JvWizardInteriorPage->SetPageEnabled(table);

    // 16
    bool found = false;
    // Finds the first page after the active one that is enabled and not hidden by option, and
    // makes it jumpable. Disabled or hidden pages passed on the way become unjumpable, and pages
    // after the found one are left as they are. E.g. with a DTA file, leaving the path page passes
    // the connection and booking type pages and stops at the account page.
    for (int i = activeIndex + 1; i < fWizard->PageCount() && !found; ++i)
    {
        TWizardPage* page = fWizard->Page(i);
        if (!page->PageEnabled() || IsPageHiddenByOption(page))
            page->SetEnableJumpToPage(false);
        else
        {
            page->SetEnableJumpToPage(true);
            found = true;
        }
    }
    // 17
    const int help = table ? 71 : (type == ftDTA ? 75 : 76);
    // One help context for the dialog and all pages: 71 for table sources, 75 for DTA files, 76
    // for the rest.
    THelp::SetHelpContext(this, help);
    for (TWizardPage* page : fWizard->Pages())
        page->SetHelpContext(help);
    fWizard->UpdateRouteMap();
}

void TImportWizardUI::PrepareForStoredSettings()
{
    // For settings that arrive complete, the source state is reset and the Next logic runs once
    // before the jump to the last page.
    AdjustWizardForChangedFilePathOrDBConnection();
    Import_JvWizardNextButtonClick();
    // The summary page is reached directly; the pages between lead nowhere but back to the first.
    ImportProgress_JvWizardInteriorPage->SetEnableJumpToPage(true);
    SetActivePage(ImportProgress_JvWizardInteriorPage);
    for (int i = 1; i < fWizard->PageIndex(ImportProgress_JvWizardInteriorPage); ++i)
        fWizard->Page(i)->SetEnableJumpToPage(false);
    ImportFiletype_JvWizardInteriorPage->SetEnableJumpToPage(true);
    fWizard->UpdateRouteMap();
}

// ---------------------------------------------------------------------------------------------
// Source change

void TImportWizardUI::AdjustWizardForChangedFilePathOrDBConnection()
{
    // Drops everything derived from the previous source: inserted account pages with their entered
    // creditor ids, the found flag, and the account frame, which EnsureAccountSelectionFrame
    // rebuilds with the new debits flag. Then DTA and SEPA files are searched for debits, and
    // table sources get their stored layout loaded.
    RemoveAccountConfigurationPages();
    fExistingSEPAAccountWithDebitsEnabledFoundInDTAFiles = false;
    AccountSelect_JvWizardInteriorPage->SetPageEnabled(true);
    if (fAccountSelectionFrame)
    {
        // Deleted later but hidden and forgotten at once, so the next EnsureAccountSelectionFrame
        // creates a fresh frame.
        fAccountSelectionFrame->deleteLater();
        fAccountSelectionFrame->hide();
        fAccountSelectionFrame = nullptr;
    }
    switch (fSettings->GetFileType())
    {
    case ftDTA:
        fDTAorSEPAFilesContainDebits = DTAFilesContainDebits();
        break;
    case ftSEPA:
        fDTAorSEPAFilesContainDebits = SEPAFilesContainDebits();
        break;
    case ftFile:
    case ftDBConnection:
        fDTAorSEPAFilesContainDebits = false;
        LoadStoredSettingsForSource();
        break;
    }
}

void TImportWizardUI::LoadStoredSettingsForSource()
{
    // Settings are looked up by the file path or the connection string; DTA and SEPA sources never
    // reach here.
    QString stored;
    if (fSettings->GetFileType() == ftFile)
        stored = TStorageDB::GetInstance()->GetImportSettingsForFilePathOrDBConnection(
            fSettings->GetFilePath());
    else if (fSettings->GetFileType() == ftDBConnection)
        stored = TStorageDB::GetInstance()->GetImportSettingsForFilePathOrDBConnection(
            fSettings->GetDBConnection());
    QStringList& titles = fSettings->GetColumnTitles();
    QStringList& replacements = fSettings->GetReplacementTexts();
    QList<int>& indices = fSettings->GetColumnIndices();
    // A stored entry supplies titles, constants, start row and table name. The lists are grown to
    // its length, e.g. 10 entries become 24 when 24 were stored, and its indices are zeroed.
    // Without an entry, titles, constants and indices are cleared in place with their lengths
    // kept, the start row becomes 1, and table name and separators are emptied.
    if (!stored.isEmpty())
    {
        const auto layout = TImportLib::GetImportSettingsForXMLString(stored);
        const QStringList storedTitles = layout->GetColumnTitles();
        for (int i = 0; i < storedTitles.size(); ++i)
        {
            while (titles.size() <= i)
                titles.append(QString());
            while (replacements.size() <= i)
                replacements.append(QString());
            while (indices.size() <= i)
                indices.append(0);
            titles[i] = storedTitles.at(i);
            replacements[i] = layout->GetReplacementTexts().value(i);
            indices[i] = 0;
        }
        fSettings->SetNumberOfLinesToIngoreFromBeginning(
            layout->GetNumberOfLinesToIngoreFromBeginning());
        fSettings->SetTableName(layout->GetTableName());
    }
    else
    {
        for (int i = 0; i < titles.size(); ++i)
        {
            titles[i].clear();
            if (i < replacements.size())
                replacements[i].clear();
            if (i < indices.size())
                indices[i] = 0;
        }
        fSettings->SetNumberOfLinesToIngoreFromBeginning(1);
        fSettings->SetTableName(QString());
        fSettings->SetDecimalSeparator(QChar());
        fSettings->SetColumnSeparator(QChar());
    }
}

// ---------------------------------------------------------------------------------------------
// Frames and callbacks

TAccountSelectionFrame* TImportWizardUI::EnsureAccountSelectionFrame()
{
    if (!fAccountSelectionFrame)
    {
        // The frame keeps the debits flag it was created with, which is why a source change
        // discards it.
        fAccountSelectionFrame =
            new TAccountSelectionFrame(this, {}, fDTAorSEPAFilesContainDebits, fSettings);
        PlaceFrame(AccountSelect_JvWizardInteriorPage, fAccountSelectionFrame, 1);
        fAccountSelectionFrame->SetOnAccountChange([this] { Account_Change(); });
    }
    return fAccountSelectionFrame;
}

TTableSelectionFrame* TImportWizardUI::EnsureTableSelectionFrame()
{
    if (!fTableSelectionFrame)
    {
        // Table changes refresh the preview; open errors update Next while the table page is
        // active.
        fTableSelectionFrame = new TTableSelectionFrame(
            this, [this] { UpdatePreview(); }, [this] { TableOpenErrorOccurred(); }, fSettings);
        PlaceFrame(Table_JvWizardInteriorPage, fTableSelectionFrame, 0);
    }
    return fTableSelectionFrame;
}

void TImportWizardUI::PlacePreview(TWizardPage* pPage, bool pFromFirstLine)
{
    // One preview frame moves between the table, separator, start row and column pages: it is
    // reparented, inserted and re-read on each of these entries. The table and separator pages
    // show it from the first line, the start row and column pages do not.
    if (!fTablePreviewFrame)
        fTablePreviewFrame = new TTablePreviewFrame(this, fSettings);
    fTablePreviewFrame->setParent(pPage->Body());
    // Below the column form the preview is a reminder of the columns, not the main thing.
    fTablePreviewFrame->setMaximumHeight(
        pPage == ColumnBindings_JvWizardInteriorPage ? ScaleForDpi(this, 170) : QWIDGETSIZE_MAX);
    // Below the page's own frame, above the do-not-show-again bar.
    pPage->BodyLayout()->insertWidget(1, fTablePreviewFrame, 1);
    fTablePreviewFrame->show();
    fTablePreviewFrame->SetShowPreviewFromFirstLine(pFromFirstLine);
    fTablePreviewFrame->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::UpdatePreview()
{
    if (fTablePreviewFrame)
        fTablePreviewFrame->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::Account_Change()
{
    // Ignored while the account page is disabled or has no frame. With accounts taken from the
    // file, SEPA files are checked for initiators outside the DTA debit accounts. With a chosen
    // account, any inserted DTA account pages and entered ids are dropped.
    if (!AccountSelect_JvWizardInteriorPage->PageEnabled() || !fAccountSelectionFrame)
        return;
    if (fWizard->ActivePage() == AccountSelect_JvWizardInteriorPage)
        fWizard->NextButton()->setEnabled(!fAccountSelectionFrame->DebitsWarningVisible());
    if (fSettings->GetUseAccountFromFile())
        fSEPAImportOnlyIntoDTAAccountsWithDebitsEnabled =
            AllSEPAOrderingAccountsAreDTADebitAccounts();
    else
        RemoveAccountConfigurationPages();
}

void TImportWizardUI::DBConnection_Change()
{
    // Next follows the connection test only while the connection page is active.
    if (fWizard->ActivePage() == DBConnection_JvWizardInteriorPage && fDBConnectionFrame)
        fWizard->NextButton()->setEnabled(fDBConnectionFrame->ConnectionSucceeded());
}

void TImportWizardUI::TableOpenErrorOccurred()
{
    // Next follows the open-error state only while the table page is active.
    if (fWizard->ActivePage() == Table_JvWizardInteriorPage && fTableSelectionFrame)
        fWizard->NextButton()->setEnabled(!fTableSelectionFrame->OpenErrorOccurred());
}

void TImportWizardUI::NewAccountCreditorID_Change(QWidget* pSender)
{
    auto* frame = qobject_cast<TAccountFromDTAFileFrame*>(pSender);
    // A sender that is not an account frame disables Next.
    fWizard->NextButton()->setEnabled(frame && frame->SettingsValid());
}

void TImportWizardUI::OpenSelectedFile()
{
    // Only the first selected file is opened. A missing path or file gives a warning, and an
    // opener that reports failure gives a hint on assigning a program.
    const QStringList paths = fSettings->GetFilePaths();
    if (fSettings->GetFilePath().isEmpty() || paths.isEmpty() || !FileExists(paths.first()))
    {
        TDialog::Show(QStringLiteral("Die angegebene Datei wurde nicht gefunden."), dtWarning,
                      {dbOk}, drOk);
        return;
    }
    if (!FileOpener()(paths.first()))
        TDialog::Show(QStringLiteral("Dem Dateityp der zu öffnenden Datei ist kein Programm "
                                     "zugeordnet"),
                      QStringLiteral("Öffnen Sie die Datei über einen Dateimanager und ordnen "
                                     "Sie ihr ein Standardprogramm zu."),
                      dtInformation, {dbOk}, drOk);
}

void TImportWizardUI::AddErrors(const TImportErrors& pErrors)
{
    // Errors are dropped while no error list exists, that is before the last page was entered.
    if (!fErrorListFrame)
        return;
    for (const TImportErrors::TEntry& entry : pErrors)
        fErrorListFrame->AddErrors(entry.Data, entry.Errors);
    // The faulty bookings past those named are stored and marked faulty all the same; the list
    // says how many there are.
    if (pErrors.Unlisted() > 0)
        fErrorListFrame->AddError(UnlistedFaultsText(pErrors.Unlisted()), QString(), QString(),
                                  QString());
}

// ---------------------------------------------------------------------------------------------
// Page handlers

void TImportWizardUI::EnterFileType()
{
    // Frames are created on the first entry of their page and kept; later entries of most pages
    // only make the frame read the settings again.
    if (!fFileTypeFrame)
    {
        fFileTypeFrame = new TFileTypeFrame(this, fSettings);
        PlaceFrame(ImportFiletype_JvWizardInteriorPage, fFileTypeFrame, 1);
    }
    fFileTypeFrame->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::EnterFilePath()
{
    if (!fFilePathFrame)
    {
        fFilePathFrame = new TFilePathFrame(this, fSettings);
        PlaceFrame(FilePath_JvWizardInteriorPage, fFilePathFrame, 1);
        // The frame's default action validates like Next, runs the Next logic and then activates
        // the first page after the path page that is both enabled and jumpable.
        fFilePathFrame->OnDefaultAction = [this] {
            bool stop = false;
            NextFilePath(stop);
            if (stop)
                return;
            Import_JvWizardNextButtonClick();
            const int from = fWizard->PageIndex(FilePath_JvWizardInteriorPage);
            for (int i = from + 1; i < fWizard->PageCount(); ++i)
                if (fWizard->Page(i)->PageEnabled() && fWizard->Page(i)->EnableJumpToPage())
                {
                    SetActivePage(fWizard->Page(i));
                    break;
                }
        };
    }
    fFilePathFrame->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::NextFilePath(bool& pStop)
{
    // The frame's message is shown whenever there is one, even for a valid path; an invalid path
    // stops the move, a valid one resets the source-dependent state.
    const bool valid = fFilePathFrame && fFilePathFrame->FilePathValid();
    const QString message = fFilePathFrame ? fFilePathFrame->ErrorMessage() : QString();
    if (!message.isEmpty())
        TDialog::Show(message, dtInformation, {dbOk}, drOk);
    if (!valid)
    {
        pStop = true;
        return;
    }
    AdjustWizardForChangedFilePathOrDBConnection();
}

void TImportWizardUI::EnterDBConnection()
{
    if (!fDBConnectionFrame)
    {
        fDBConnectionFrame = new TDBConnectionFrame(this, fSettings);
        fDBConnectionFrame->OnConnectionChanged = [this] { DBConnection_Change(); };
        PlaceFrame(DBConnection_JvWizardInteriorPage, fDBConnectionFrame, 1);
    }
    // The connection is checked again on every entry.
    fDBConnectionFrame->CheckDBConnection();
}

void TImportWizardUI::EnterBookingType()
{
    // Only created here; unlike most pages, later entries do not make this frame read the
    // settings.
    if (!fBookingTypeFrame)
    {
        fBookingTypeFrame = new TBookingTypeFrame(this, fSettings);
        PlaceFrame(BookingType_JvWizardInteriorPage, fBookingTypeFrame, 1);
    }
}

void TImportWizardUI::EnterAccountSelect()
{
    EnsureAccountSelectionFrame()->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::EnterMultiOrSingleMandate()
{
    if (!fMultiDebitsFrame)
    {
        fMultiDebitsFrame = new TMultiDebitsFrame(this, fSettings);
        PlaceFrame(MultiOrSingleMandate_JvWizardInteriorPage, fMultiDebitsFrame, 1);
    }
    fMultiDebitsFrame->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::EnterOverwriteMandate()
{
    if (!fOverwriteMandatesFrame)
    {
        fOverwriteMandatesFrame = new TOverwriteMandatesFrame(this, fSettings);
        PlaceFrame(OverwriteMandate_JvWizardInteriorPage, fOverwriteMandatesFrame, 1);
    }
}

void TImportWizardUI::EnterEndToEndID()
{
    if (!fDTAEndToEndIDFrame)
    {
        fDTAEndToEndIDFrame = new TDTAEndToEndIDFrame(this, fSettings);
        PlaceFrame(DTAOptionsEndToEndID_JvWizardInteriorPage, fDTAEndToEndIDFrame, 1);
    }
}

void TImportWizardUI::EnterPurposeLines()
{
    if (!fDTAPurposeLinesFrame)
    {
        fDTAPurposeLinesFrame = new TDTAPurposeLinesFrame(this, fSettings);
        PlaceFrame(DTAPurposeLines_JvWizardInteriorPage, fDTAPurposeLinesFrame, 1);
    }
    fDTAPurposeLinesFrame->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::EnterBookingKind()
{
    if (!fBookingKindFrame)
    {
        fBookingKindFrame = new TBookingKindFrame(this, fSettings);
        PlaceFrame(BookingKind_JvWizardInteriorPage, fBookingKindFrame, 1);
    }
    // The frame learns whether SEPA debits go into a SEPA account before it reads the settings.
    fBookingKindFrame->SetDTAorSEPAFileWithDebitsSelected(HasDTADebitsIntoSEPAAccount() ||
                                                          HasTableDebitsIntoSEPAAccount() ||
                                                          HasSEPADebitsIntoSEPAAccount());
    fBookingKindFrame->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::EnterTable()
{
    EnsureTableSelectionFrame()->ReadSettingsAndUpdateFrame();
    // A source that cannot be opened has nothing to preview, and the page already says why.
    if (!fTableSelectionFrame->OpenErrorOccurred())
        PlacePreview(Table_JvWizardInteriorPage, true);
    else if (fTablePreviewFrame)
        fTablePreviewFrame->hide();
    // Next is set from the open-error state now that the table page is the active one.
    TableOpenErrorOccurred();
}

void TImportWizardUI::EnterSeparators()
{
    if (!fSeparatorsFrame)
    {
        fSeparatorsFrame = new TSeparatorsFrame(
            this, [this] { OpenSelectedFile(); }, [this] { UpdatePreview(); }, fSettings);
        PlaceFrame(ColumnAndDecimalSeparator_JvWizardInteriorPage, fSeparatorsFrame, 0);
    }
    fSeparatorsFrame->ReadSettingsAndUpdateFrame();
    // The subtitle names the column separator only when the frame shows that choice.
    ColumnAndDecimalSeparator_JvWizardInteriorPage->SetSubtitle(
        fSeparatorsFrame->ColumnSeparatorShown()
            ? QStringLiteral("Wählen Sie aus, mit welchem Zeichen Euro- und Centbeträge sowie die "
                             "Spalten in Ihrer Datei getrennt sind.")
            : QStringLiteral("Wählen Sie aus, mit welchem Zeichen Euro- und Centbeträge in Ihrer "
                             "Datei getrennt sind."));
    PlacePreview(ColumnAndDecimalSeparator_JvWizardInteriorPage, true);
}

void TImportWizardUI::EnterStartRow()
{
    if (!fStartRowSelectionFrame)
    {
        fStartRowSelectionFrame = new TStartRowSelectionFrame(
            this, [this] { UpdatePreview(); }, [this] { OpenSelectedFile(); }, fSettings);
        PlaceFrame(StartRowSelection_JvWizardInteriorPage, fStartRowSelectionFrame, 0);
    }
    fStartRowSelectionFrame->ReadSettingsAndUpdateFrame();
    PlacePreview(StartRowSelection_JvWizardInteriorPage, false);
}

void TImportWizardUI::EnterColumnBindings()
{
    if (!fColumnSelectionFrame)
    {
        // The callback enables Next only while the column page is active and the frame reports at
        // least one assignment or all constants filled.
        fColumnSelectionFrame = new TColumnSelectionFrame(
            this,
            [this] {
                if (fWizard->ActivePage() == ColumnBindings_JvWizardInteriorPage &&
                    fColumnSelectionFrame)
                    fWizard->NextButton()->setEnabled(
                        fColumnSelectionFrame->AtLeastOneColumnAssignedOrAllDefaultValuesSet());
            },
            fSettings);
        PlaceFrame(ColumnBindings_JvWizardInteriorPage, fColumnSelectionFrame, 3);
    }
    // Returning from a later page to the constants view keeps the constants as typed; otherwise
    // the assignment is read afresh and the combo view shown.
    if (!fColumnSelectionFrame->IsEditViewVisible())
    {
        fColumnSelectionFrame->ReadSettingsAndUpdateFrame();
        fColumnSelectionFrame->ShowComboBoxes();
    }
    fColumnSelectionFrame->GUIValueChange();
    PlacePreview(ColumnBindings_JvWizardInteriorPage, false);
}

void TImportWizardUI::NextColumnBindings(bool& pStop)
{
    // Next works in two steps. From the combo view, any field using a constant stops the move and
    // shows the constants. A second Next, or a first one with no constant, leaves the page.
    if (!fColumnSelectionFrame || fColumnSelectionFrame->IsEditViewVisible())
        return;
    if (fColumnSelectionFrame->ShowEdits())
        pStop = true;
}

void TImportWizardUI::BackColumnBindings(bool& pStop)
{
    // Back from the constants view returns to the combo view and stays on the page; Next is
    // enabled in either case.
    fWizard->NextButton()->setEnabled(true);
    if (fColumnSelectionFrame && fColumnSelectionFrame->IsEditViewVisible())
    {
        fColumnSelectionFrame->ShowComboBoxes();
        pStop = true;
    }
}

void TImportWizardUI::ExitColumnBindings()
{
    // Next is enabled for the following page, and the assignment and constants go into the
    // settings on every exit, going back included.
    fWizard->NextButton()->setEnabled(true);
    if (fColumnSelectionFrame)
        fColumnSelectionFrame->WriteSettings();
    else
        TCommonMessageManager::WriteError(QStringLiteral("fColumnSelectionFrame not assigned"));
}

void TImportWizardUI::EnterLineSelection()
{
    if (!fLineSelectionFrame)
    {
        fLineSelectionFrame = new TLineSelectionFrame(
            this, [this] { OpenSelectedFile(); }, fSettings);
        PlaceFrame(LineSelection_JvWizardInteriorPage, fLineSelectionFrame, 1);
    }
}

void TImportWizardUI::EnterIgnoreIncompleteLines()
{
    if (!fIgnoreIncompleteLinesFrame)
    {
        fIgnoreIncompleteLinesFrame = new TIgnoreIncompleteLinesFrame(this, fSettings);
        PlaceFrame(IgnoreIncompleteLines_JvWizardInteriorPage, fIgnoreIncompleteLinesFrame, 1);
    }
}

void TImportWizardUI::EnterImportProgress()
{
    // A nested call while the frames are being built returns at once.
    if (fIsProgressFrameCurrentlyBeingCreated)
        return;
    fIsProgressFrameCurrentlyBeingCreated = true;
    if (!fErrorListFrame)
    {
        fErrorListFrame = new TErrorListFrame(this);
        PlaceFrame(ImportProgress_JvWizardInteriorPage, fErrorListFrame, 1);
        // The error list stays hidden, without its own OK button, until an import has produced
        // errors.
        fErrorListFrame->ButtonOK()->hide();
        fErrorListFrame->hide();
    }
    if (!fProgressFrame)
    {
        fProgressFrame = new TProgressFrame(
            this, [this](const TImportErrors& pErrors) { AddErrors(pErrors); }, fSettings);
        PlaceFrame(ImportProgress_JvWizardInteriorPage, fProgressFrame, 1);
    }
    // The frame gets the debit and end-to-end state before it reads the settings for its summary.
    fProgressFrame->SetSEPADebits(HasDTADebitsIntoSEPAAccount() ||
                                  HasTableDebitsIntoSEPAAccount() ||
                                  HasSEPADebitsIntoSEPAAccount());
    fProgressFrame->SetDTAorSEPAFilesContainDebits(fDTAorSEPAFilesContainDebits);
    fProgressFrame->SetPurposeAsEndToEndIDVisible(
        DTAOptionsEndToEndID_JvWizardInteriorPage->PageEnabled());
    fProgressFrame->ReadSettingsAndUpdateFrame();
    fProgressFrame->show();
    fErrorListFrame->hide();
    // Next becomes the start button, and all four buttons are enabled again, undoing a finished
    // import's disabled Cancel.
    fWizard->NextButton()->setText(QStringLiteral("&Import ausführen"));
    fWizard->NextButton()->setMinimumWidth(ScaleForDpi(this, 100));
    for (QPushButton* button : {fWizard->NextButton(), fWizard->BackButton(), fWizard->HelpButton(),
                                fWizard->CancelButton()})
        button->setEnabled(true);
    // Installed again because a finished import replaced the handler with CloseWizard.
    ImportProgress_JvWizardInteriorPage->OnNextButtonClick = [this](bool& pStop) {
        StartImport(pStop);
    };
    fProgressFrame->setFocus();
    fIsProgressFrameCurrentlyBeingCreated = false;
}

void TImportWizardUI::StartImport(bool& pStop)
{
    // pStop is always set, so the wizard never moves past its last page; the page itself switches
    // from starting the import to finishing.
    pStop = true;
    // A second click during a running import is ignored.
    if (!fProgressFrame || fImportRunning)
        return;
    fImportRunning = true;
    for (QPushButton* button :
         {fWizard->NextButton(), fWizard->BackButton(), fWizard->HelpButton()})
        button->setEnabled(false);
    // The route map is disabled so that the page cannot change while the import runs.
    fWizard->RouteMap()->setEnabled(false);
    fErrorListFrame->DeleteAllImportErrors();
    // The import runs within this call; CancelImport, reject and closeEvent only set the cancel
    // flag while fImportRunning is true.
    const bool succeeded = fProgressFrame->StartImport();
    fWizard->RouteMap()->setEnabled(true);
    fImportRunning = false;
    // After a cancel, reject now reaches the base class because fImportRunning is false again.
    if (fProgressFrame->IsCancelled())
    {
        reject();
        return;
    }
    // A failure that the frame has already reported leaves the page ready for another attempt.
    if (!succeeded && fProgressFrame->ErrorShown())
    {
        for (QPushButton* button :
             {fWizard->NextButton(), fWizard->BackButton(), fWizard->HelpButton()})
            button->setEnabled(true);
        return;
    }
    // Errors collected through AddErrors replace the progress frame with the error list.
    if (fErrorListFrame->Count() > 0)
    {
        fProgressFrame->hide();
        fErrorListFrame->SetFileName(TImportLib::GetCaptionForImportSettings(*fSettings));
        fErrorListFrame->Update();
        fErrorListFrame->show();
        fProgressFrame->Import_ProgressPanel->Reset();
    }
    // A finished import disables Cancel and turns Next into Finish, whose handler closes the
    // dialog with accept.
    fWizard->NextButton()->setEnabled(true);
    fWizard->HelpButton()->setEnabled(true);
    fWizard->CancelButton()->setEnabled(false);
    fWizard->NextButton()->setText(QStringLiteral("&Fertig stellen"));
    ImportProgress_JvWizardInteriorPage->OnNextButtonClick = [this](bool& pStop) {
        CloseWizard(pStop);
    };
}

void TImportWizardUI::CloseWizard(bool& pStop)
{
    pStop = true;
    accept();
}

void TImportWizardUI::CancelImport(bool& pStop)
{
    // Only during an import is the move stopped and the cancel flag set; otherwise the wizard's
    // own cancel goes ahead.
    if (fProgressFrame && fImportRunning)
    {
        // The running import sees the flag between rows and the window closes when it returns.
        fProgressFrame->SetIsCancelled(true);
        pStop = true;
    }
}

void TImportWizardUI::ExitImportProgress()
{
    // Leaving the last page restores the Next caption and the progress view for a later visit.
    fWizard->NextButton()->setText(QStringLiteral("&Weiter >"));
    if (fProgressFrame)
    {
        fProgressFrame->Import_ProgressPanel->Reset();
        fProgressFrame->show();
    }
    if (fErrorListFrame)
        fErrorListFrame->hide();
}

void TImportWizardUI::showEvent(QShowEvent* pEvent)
{
    TQUORForm::showEvent(pEvent);
    // Refreshes the summary when the dialog opens directly on the last page, as it does after
    // PrepareForStoredSettings.
    if (fWizard->ActivePage() == ImportProgress_JvWizardInteriorPage && fProgressFrame)
        fProgressFrame->ReadSettingsAndUpdateFrame();
}

void TImportWizardUI::reject()
{
    // A reject during an import only sets the cancel flag; StartImport calls reject again once the
    // import has returned.
    if (fImportRunning && fProgressFrame)
    {
        fProgressFrame->SetIsCancelled(true);
        return;
    }
    TQUORForm::reject();
}

void TImportWizardUI::closeEvent(QCloseEvent* pEvent)
{
    // A running import is cancelled first; the window closes once it has returned.
    if (fImportRunning && fProgressFrame)
    {
        fProgressFrame->SetIsCancelled(true);
        pEvent->ignore();
        return;
    }
    TQUORForm::closeEvent(pEvent);
}

// ---------------------------------------------------------------------------------------------
// DTA and SEPA source inspection

bool TImportWizardUI::SEPAFilesContainDebits() const
{
    // Each existing file is read whole, lower-cased and searched for the text <pmtmtd>dd</pmtmtd>;
    // the first file that contains it ends the search.
    for (const QString& path : fSettings->GetFilePaths())
        if (FileExists(path) && ReadWholeFile(path).toLower().contains("<pmtmtd>dd</pmtmtd>"))
            return true;
    return false;
}

bool TImportWizardUI::DTAFilesContainDebits() const
{
    // A file counts when, upper-cased, it starts with 0128AL, or when its first 0128AL lies
    // exactly one record after a 0128E; later occurrences are not examined. E.g. 0128AL at offset
    // 256 counts when offset 128 starts with 0128E.
    for (const QString& path : fSettings->GetFilePaths())
    {
        if (!FileExists(path))
            continue;
        const QByteArray text = ReadWholeFile(path).toUpper();
        if (text.startsWith("0128AL"))
            return true;
        const qsizetype first = text.indexOf("0128AL");
        if (first >= cDTARecordLength && text.mid(first - cDTARecordLength, 5) == "0128E")
            return true;
    }
    return false;
}

void TImportWizardUI::ScanDTAFilesForOrderingAccounts()
{
    // Sorts each ordering account named in the files. An own account with IBAN conversion and
    // debit type below 2 joins the existing-accounts list. An own account with debit type 2 or
    // more sets the found flag. An own account without IBAN conversion and a lower debit type is
    // left out. An IBAN that matches no own account joins the new-accounts list. Both lists take
    // no duplicates, and own accounts are loaded once.
    fExistingSEPAAccountWithDebitsEnabledFoundInDTAFiles = false;
    std::optional<QList<std::shared_ptr<ISettingsAccountData>>> ownAccounts;
    for (const QString& path : fSettings->GetFilePaths())
    {
        const QByteArray text = ReadWholeFile(path);
        const QByteArray upper = text.toUpper();
        // Every occurrence in the upper-cased text is tested, each search starting one byte after
        // the previous hit.
        for (qsizetype at = upper.indexOf("0128AL"); at >= 0; at = upper.indexOf("0128AL", at + 1))
        {
            // An occurrence counts at offset 22 or less, or when it lies exactly one record after
            // a 0128E.
            const bool header = at + 1 <= 23 || (at >= cDTARecordLength &&
                                                 upper.mid(at - cDTARecordLength, 5) == "0128E");
            if (!header)
                continue;
            // Fields are cut from the original-case text at fixed offsets from the marker: 8 bytes
            // from +7, 27 from +23 and 10 from +60, each trimmed.
            const QString bankCode = QString::fromLatin1(text.mid(at + 7, 8)).trimmed();
            const QString name = QString::fromLatin1(text.mid(at + 23, 27)).trimmed();
            const QString accountNumber = QString::fromLatin1(text.mid(at + 60, 10)).trimmed();
            // The IBAN is made as the DTA importer makes it, so that the creditor identifiers
            // typed here are found under the same key when the file is imported.
            auto raw = std::make_shared<TSmartCreditorAccountData>();
            // The toLongLong round trip drops leading zeros, so "0012345" becomes "12345", and a
            // text that is not a number becomes "0".
            raw->FillRawData(
                TIbanRules::GenerateGermanIBAN(QString::number(bankCode.toLongLong()),
                                               QString::number(accountNumber.toLongLong())),
                QString(), cNoDebitType, QString(), name, true);
            if (!ownAccounts)
                ownAccounts = TStorageDB::GetInstance()->SelectAccounts();
            bool matched = false;
            for (const auto& own : *ownAccounts)
            {
                // IBANs are compared case-insensitively, and the first matching own account
                // decides.
                if (own->GetIBAN().compare(raw->GetIBAN(), Qt::CaseInsensitive) != 0)
                    continue;
                matched = true;
                const auto debitType = static_cast<qint8>(own->GetDebitType());
                if (debitType < 2 && own->GetConvertToIBAN())
                {
                    if (!fExistingSEPAAccountsWithDebitsDisabledInDTAFiles)
                        fExistingSEPAAccountsWithDebitsDisabledInDTAFiles.emplace();
                    auto& list = *fExistingSEPAAccountsWithDebitsDisabledInDTAFiles;
                    if (std::none_of(list.begin(), list.end(), [&own](const auto& pAccount) {
                            return pAccount->GetIBAN() == own->GetIBAN();
                        }))
                        list.append(own);
                }
                else if (debitType >= 2)
                    fExistingSEPAAccountWithDebitsEnabledFoundInDTAFiles = true;
                break;
            }
            if (!matched)
            {
                if (!fNewAccountsInDTAFiles)
                    fNewAccountsInDTAFiles.emplace();
                auto& list = *fNewAccountsInDTAFiles;
                if (std::none_of(list.begin(), list.end(), [&raw](const auto& pAccount) {
                        return pAccount->GetIBAN().compare(raw->GetIBAN(), Qt::CaseInsensitive) ==
                               0;
                    }))
                    list.append(raw);
            }
        }
    }

    // A second pass runs only with more than one own account. An entry with cNoDebitType is
    // removed when another own account, with a different database id, has the same IBAN and passes
    // IsSEPADebitAccount; the found flag is then set instead. The loop runs backwards so that
    // removeAt leaves the indices still to visit valid.
    if (fExistingSEPAAccountsWithDebitsDisabledInDTAFiles &&
        !fExistingSEPAAccountsWithDebitsDisabledInDTAFiles->isEmpty() && ownAccounts &&
        ownAccounts->size() > 1)
    {
        auto& list = *fExistingSEPAAccountsWithDebitsDisabledInDTAFiles;
        for (qsizetype i = list.size() - 1; i >= 0; --i)
        {
            const auto& entry = list.at(i);
            if (entry->GetDebitType() != cNoDebitType)
                continue;
            const bool sibling =
                std::any_of(ownAccounts->begin(), ownAccounts->end(), [&entry](const auto& pOther) {
                    return pOther->GetDBID() != entry->GetDBID() &&
                           pOther->GetIBAN().compare(entry->GetIBAN(), Qt::CaseInsensitive) == 0 &&
                           IsSEPADebitAccount(pOther);
                });
            if (sibling)
            {
                list.removeAt(i);
                fExistingSEPAAccountWithDebitsEnabledFoundInDTAFiles = true;
            }
        }
    }
}

void TImportWizardUI::InsertAccountConfigurationPages()
{
    // Runs only when leaving the account page of a DTA source with debits and accounts taken from
    // the file, and once per source: existing lists mean the pages are already in place.
    if (fWizard->ActivePage() != AccountSelect_JvWizardInteriorPage ||
        fSettings->GetFileType() != ftDTA || !fDTAorSEPAFilesContainDebits ||
        !fSettings->GetUseAccountFromFile() || fNewAccountsInDTAFiles ||
        fExistingSEPAAccountsWithDebitsDisabledInDTAFiles)
        return;
    ScanDTAFilesForOrderingAccounts();
    // Both lists exist from now on, as the marker that the files were scanned for this source.
    if (!fNewAccountsInDTAFiles)
        fNewAccountsInDTAFiles.emplace();
    if (!fExistingSEPAAccountsWithDebitsDisabledInDTAFiles)
        fExistingSEPAAccountsWithDebitsDisabledInDTAFiles.emplace();

    int index = fWizard->PageIndex(AccountSelect_JvWizardInteriorPage) + 1;
    const auto insert = [this, &index](const std::shared_ptr<ICreditorAccountData>& pAccount,
                                       const QString& pTitle, const QString& pSubtitle) {
        auto* page =
            new TWizardPage(QStringLiteral("Konto einrichten"), pTitle, pSubtitle, fWizard);
        // index advances with each page, so the pages follow the account page in the order
        // inserted: existing accounts first, then new ones, each in scan order.
        fWizard->InsertPage(index++, page);
        auto* frame = new TAccountFromDTAFileFrame(
            page, [this](QWidget* pSender) { NewAccountCreditorID_Change(pSender); }, pAccount,
            fSettings);
        PlaceFrame(page, frame, 1);
        // The inserted pages share the account page's help context.
        page->SetHelpContext(AccountSelect_JvWizardInteriorPage->HelpContext());
        fAccountPages.append(page);
        fLastAccountConfigurationPage = page;
    };
    for (const auto& account : *fExistingSEPAAccountsWithDebitsDisabledInDTAFiles)
        insert(account, QStringLiteral("SEPA-Lastschriften für bestehendes Konto aktivieren"),
               QStringLiteral("Geben Sie hier die Gläubiger-ID dieses bereits in Remitra "
                              "eingerichteten Kontos ein, um SEPA-Lastschriften aus der DTA-Datei "
                              "importieren zu können."));
    for (const auto& account : *fNewAccountsInDTAFiles)
        insert(account, QStringLiteral("Neues Konto aus DTA-Datei einrichten"),
               QStringLiteral("Hier können Sie ein Auftraggeberkonto aus der DTA-Datei als SEPA- "
                              "oder DTA-Konto einrichten. SEPA-Lastschriften sind nur möglich, "
                              "wenn das Konto als SEPA-Konto eingerichtet wird."));
    fWizard->UpdateRouteMap();
}

void TImportWizardUI::RemoveAccountConfigurationPages()
{
    // The inserted pages leave the wizard and are deleted later, except the active one, which
    // stays. The lists, the page record and all entered creditor ids are dropped in any case, so
    // the next InsertAccountConfigurationPages scans again.
    if (fLastAccountConfigurationPage && fWizard->PageIndex(fLastAccountConfigurationPage) >= 0)
    {
        for (TWizardPage* page : fAccountPages)
        {
            if (fWizard->ActivePage() == page)
                continue;
            fWizard->RemovePage(page);
            page->deleteLater();
        }
    }
    fAccountPages.clear();
    fLastAccountConfigurationPage = nullptr;
    fNewAccountsInDTAFiles.reset();
    fExistingSEPAAccountsWithDebitsDisabledInDTAFiles.reset();
    fSettings->GetCreditorIDsForExistingAccountsFromDTAFiles().clear();
    fSettings->GetCreditorIDsForNewAccountsFromDTAFiles().clear();
    fWizard->UpdateRouteMap();
}

bool TImportWizardUI::AllSEPAOrderingAccountsAreDTADebitAccounts()
{
    // True unless SEPA files with debits use accounts taken from the file. IBANs of own accounts
    // with debit type 0 or 1 are collected upper-case, and none at all gives true. The initiator
    // IBAN of each CORE, COR1 or B2B debit file is collected once. The result is true when all of
    // them are among the collected IBANs, and also when there are none.
    if (!fSettings->GetUseAccountFromFile() || fSettings->GetFileType() != ftSEPA ||
        !fDTAorSEPAFilesContainDebits)
        return true;
    QStringList dtaDebitIBANs;
    for (const auto& account : TStorageDB::GetInstance()->SelectAccounts())
        if (account->GetDebitType() == 0 || account->GetDebitType() == 1)
            dtaDebitIBANs.append(account->GetIBAN().toUpper());
    if (dtaDebitIBANs.isEmpty())
        return true;
    const QString filePath = fSettings->GetFilePath();
    QStringList initiators;
    for (const QString& path : fSettings->GetFilePaths())
    {
        try
        {
            // The importer reads the path from the shared settings, so the path is switched per
            // file and the original put back after the loop, even when a file threw an Exception.
            fSettings->SetFilePath(path);
            TSEPAXMLImporter importer(fSettings);
            importer.Prepare();
            if ((importer.COREDebit() || importer.COR1Debit() || importer.B2BDebit()) &&
                importer.InitiatorAccount())
            {
                const QString iban = importer.InitiatorAccount()->GetIBAN().toUpper();
                if (!initiators.contains(iban))
                    initiators.append(iban);
            }
        }
        catch (const Exception&)
        {
            // A file that does not load as a SEPA file names no initiator.
        }
    }
    fSettings->SetFilePath(filePath);
    return std::all_of(
        initiators.begin(), initiators.end(),
        [&dtaDebitIBANs](const QString& pIBAN) { return dtaDebitIBANs.contains(pIBAN); });
}
