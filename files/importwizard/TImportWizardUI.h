#pragma once

#include "files/import/TImportErrors.h"
#include "ui/forms/TQUORForm.h"

#include <QList>

#include <memory>
#include <optional>

class ICreditorAccountData;
class IImportSettings;
class ISettingsAccountData;
class TAccountFromDTAFileFrame;
class TAccountSelectionFrame;
class TBookingKindFrame;
class TBookingTypeFrame;
class TColumnSelectionFrame;
class TDBConnectionFrame;
class TDTAEndToEndIDFrame;
class TDTAMandateReferenceFrame;
class TDTAPurposeLinesFrame;
class TDoNotShowPageAgainFrame;
class TErrorListFrame;
class TFilePathFrame;
class TFileTypeFrame;
class TIgnoreIncompleteLinesFrame;
class TLineSelectionFrame;
class TMultiDebitsFrame;
class TOverwriteMandatesFrame;
class TProgressFrame;
class TSeparatorsFrame;
class TStartRowSelectionFrame;
class TTablePreviewFrame;
class TTableSelectionFrame;
class TWizardControl;
class TWizardPage;

// "Remitra Import-Assistent": leads the user from the kind of source to checked bookings. Each
// page hosts one frame that reads and writes the shared import settings; the wizard decides which
// pages the source and the settings need, skips pages the user chose not to see again (until the
// user goes back), inspects DTA and SEPA files for debits and ordering accounts, inserts a page
// for each ordering account of DTA debit files that needs a creditor identifier, and runs the
// import on its last page. The caller never reads anything back: the import stores the settings
// and the bookings itself.
class TImportWizardUI : public TQUORForm
{
    Q_OBJECT

public:
    TImportWizardUI(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);
    ~TImportWizardUI() override;

    const std::shared_ptr<IImportSettings>& Settings() const { return fSettings; }

    // Adapts the pages after the source file or connection changed.
    void AdjustWizardForChangedFilePathOrDBConnection();
    // Recomputes which pages are enabled and which page Next reaches.
    void Import_JvWizardNextButtonClick();
    // Opens the wizard on stored settings: adapted to their source, on "Import starten", with the
    // route map leading back only to "Dateityp".
    void PrepareForStoredSettings();

    TWizardControl* Wizard() const { return fWizard; }
    TWizardPage* ActivePage() const;
    void SetActivePage(TWizardPage* pPage);

    TWizardPage* ImportFiletype_JvWizardInteriorPage;
    TWizardPage* FilePath_JvWizardInteriorPage;
    TWizardPage* DBConnection_JvWizardInteriorPage;
    TWizardPage* BookingType_JvWizardInteriorPage;
    TWizardPage* AccountSelect_JvWizardInteriorPage;
    TWizardPage* MultiOrSingleMandate_JvWizardInteriorPage;
    TWizardPage* OverwriteMandate_JvWizardInteriorPage;
    TWizardPage* DTAMandateReference_JvWizardInteriorPage;
    TWizardPage* DTAOptionsEndToEndID_JvWizardInteriorPage;
    TWizardPage* DTAPurposeLines_JvWizardInteriorPage;
    TWizardPage* BookingKind_JvWizardInteriorPage;
    TWizardPage* Table_JvWizardInteriorPage;
    TWizardPage* ColumnAndDecimalSeparator_JvWizardInteriorPage;
    TWizardPage* StartRowSelection_JvWizardInteriorPage;
    TWizardPage* ColumnBindings_JvWizardInteriorPage;
    TWizardPage* LineSelection_JvWizardInteriorPage;
    TWizardPage* IgnoreIncompleteLines_JvWizardInteriorPage;
    TWizardPage* ImportProgress_JvWizardInteriorPage;

    // The frames, each made when its page is first entered (null before).
    TFileTypeFrame* FileTypeFrame() const { return fFileTypeFrame; }
    TFilePathFrame* FilePathFrame() const { return fFilePathFrame; }
    TDBConnectionFrame* DBConnectionFrame() const { return fDBConnectionFrame; }
    TAccountSelectionFrame* AccountSelectionFrame() const { return fAccountSelectionFrame; }
    TBookingTypeFrame* BookingTypeFrame() const { return fBookingTypeFrame; }
    TBookingKindFrame* BookingKindFrame() const { return fBookingKindFrame; }
    TTableSelectionFrame* TableSelectionFrame() const { return fTableSelectionFrame; }
    TSeparatorsFrame* SeparatorsFrame() const { return fSeparatorsFrame; }
    TStartRowSelectionFrame* StartRowSelectionFrame() const { return fStartRowSelectionFrame; }
    TColumnSelectionFrame* ColumnSelectionFrame() const { return fColumnSelectionFrame; }
    TLineSelectionFrame* LineSelectionFrame() const { return fLineSelectionFrame; }
    TIgnoreIncompleteLinesFrame* IgnoreIncompleteLinesFrame() const
    {
        return fIgnoreIncompleteLinesFrame;
    }
    TMultiDebitsFrame* MultiDebitsFrame() const { return fMultiDebitsFrame; }
    TOverwriteMandatesFrame* OverwriteMandatesFrame() const { return fOverwriteMandatesFrame; }
    TDTAMandateReferenceFrame* DTAMandateReferenceFrame() const
    {
        return fDTAMandateReferenceFrame;
    }
    TDTAEndToEndIDFrame* DTAEndToEndIDFrame() const { return fDTAEndToEndIDFrame; }
    TDTAPurposeLinesFrame* DTAPurposeLinesFrame() const { return fDTAPurposeLinesFrame; }
    TProgressFrame* ProgressFrame() const { return fProgressFrame; }
    TErrorListFrame* ErrorListFrame() const { return fErrorListFrame; }
    TTablePreviewFrame* TablePreviewFrame() const { return fTablePreviewFrame; }
    TDoNotShowPageAgainFrame* DoNotShowPageAgainFrame() const { return fDoNotShowPageAgainFrame; }
    // The pages inserted for ordering accounts of DTA files, in order.
    const QList<TWizardPage*>& AccountConfigurationPages() const { return fAccountPages; }
    TAccountFromDTAFileFrame* AccountFromDTAFileFrame(const TWizardPage* pPage) const;

    bool DTAorSEPAFilesContainDebits() const { return fDTAorSEPAFilesContainDebits; }
    bool IsPageHiddenByOption(const TWizardPage* pPage) const;

    // Opens a file with its program; the program installs the desktop's opener, tests their own.
    static void SetFileOpener(std::function<bool(const QString& pPath)> pOpener);

    // Esc and Cancel: while an import runs they only ask it to stop; the window closes when it
    // has returned.
    void reject() override;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    struct THideablePage;

    TWizardPage* AddPage(const QString& pCaption, const QString& pTitle, const QString& pSubtitle);
    // pStretch: the share of the page's height; 0 keeps the frame's own height.
    void PlaceFrame(TWizardPage* pPage, QWidget* pFrame, int pStretch);
    const THideablePage* Hideable(const TWizardPage* pPage) const;
    void ApplyHiddenPageDefaults();
    void StoreDefaultSettings(TWizardPage* pPage);
    void ActivePageChanging(TWizardPage* pFrom, TWizardPage* pTo);
    void ActivePageChanged();
    bool IsTableSource() const;
    bool IsAccessFile() const;
    std::shared_ptr<ISettingsAccountData> SelectedAccount() const;
    bool HasDTADebitsIntoSEPAAccount() const;
    bool HasTableDebitsIntoSEPAAccount() const;
    bool HasSEPADebitsIntoSEPAAccount() const;
    void LoadStoredSettingsForSource();
    TAccountSelectionFrame* EnsureAccountSelectionFrame();
    TTableSelectionFrame* EnsureTableSelectionFrame();
    void PlacePreview(TWizardPage* pPage, bool pFromFirstLine);
    void UpdatePreview();
    void Account_Change();
    void DBConnection_Change();
    void TableOpenErrorOccurred();
    void NewAccountCreditorID_Change(QWidget* pSender);
    void OpenSelectedFile();
    void AddErrors(const TImportErrors& pErrors);

    // The enter, exit and button handlers of the pages.
    void EnterFileType();
    void EnterFilePath();
    void NextFilePath(bool& pStop);
    void EnterDBConnection();
    void EnterBookingType();
    void EnterAccountSelect();
    void EnterMultiOrSingleMandate();
    void EnterOverwriteMandate();
    void EnterEndToEndID();
    void EnterPurposeLines();
    void EnterBookingKind();
    void EnterTable();
    void EnterSeparators();
    void EnterStartRow();
    void EnterColumnBindings();
    void NextColumnBindings(bool& pStop);
    void BackColumnBindings(bool& pStop);
    void ExitColumnBindings();
    void EnterLineSelection();
    void EnterIgnoreIncompleteLines();
    void EnterImportProgress();
    void StartImport(bool& pStop);
    void CloseWizard(bool& pStop);
    void CancelImport(bool& pStop);
    void ExitImportProgress();

    // DTA and SEPA source inspection.
    bool DTAFilesContainDebits() const;
    bool SEPAFilesContainDebits() const;
    void ScanDTAFilesForOrderingAccounts();
    void InsertAccountConfigurationPages();
    void RemoveAccountConfigurationPages();
    bool AllSEPAOrderingAccountsAreDTADebitAccounts();

    std::shared_ptr<IImportSettings> fSettings;
    TWizardControl* fWizard;
    QList<THideablePage> fHideablePages;

    TWizardPage* fLastAccountConfigurationPage = nullptr;
    QList<TWizardPage*> fAccountPages;
    bool fDTAorSEPAFilesContainDebits = false;
    bool fExistingSEPAAccountWithDebitsEnabledFoundInDTAFiles = false;
    bool fSEPAImportOnlyIntoDTAAccountsWithDebitsEnabled = true;
    std::optional<QList<std::shared_ptr<ICreditorAccountData>>> fNewAccountsInDTAFiles;
    std::optional<QList<std::shared_ptr<ISettingsAccountData>>>
        fExistingSEPAAccountsWithDebitsDisabledInDTAFiles;
    bool fUserWentBackViaButtonOrRouteMap = false;
    bool fIsProgressFrameCurrentlyBeingCreated = false;
    bool fImportRunning = false;

    TFileTypeFrame* fFileTypeFrame = nullptr;
    TFilePathFrame* fFilePathFrame = nullptr;
    TDBConnectionFrame* fDBConnectionFrame = nullptr;
    TAccountSelectionFrame* fAccountSelectionFrame = nullptr;
    TDTAMandateReferenceFrame* fDTAMandateReferenceFrame = nullptr;
    TBookingTypeFrame* fBookingTypeFrame = nullptr;
    TDTAEndToEndIDFrame* fDTAEndToEndIDFrame = nullptr;
    TMultiDebitsFrame* fMultiDebitsFrame = nullptr;
    TOverwriteMandatesFrame* fOverwriteMandatesFrame = nullptr;
    TBookingKindFrame* fBookingKindFrame = nullptr;
    TTableSelectionFrame* fTableSelectionFrame = nullptr;
    TSeparatorsFrame* fSeparatorsFrame = nullptr;
    TLineSelectionFrame* fLineSelectionFrame = nullptr;
    TIgnoreIncompleteLinesFrame* fIgnoreIncompleteLinesFrame = nullptr;
    TProgressFrame* fProgressFrame = nullptr;
    TErrorListFrame* fErrorListFrame = nullptr;
    TDTAPurposeLinesFrame* fDTAPurposeLinesFrame = nullptr;
    TTablePreviewFrame* fTablePreviewFrame = nullptr;
    TColumnSelectionFrame* fColumnSelectionFrame = nullptr;
    TStartRowSelectionFrame* fStartRowSelectionFrame = nullptr;
    TDoNotShowPageAgainFrame* fDoNotShowPageAgainFrame = nullptr;
};
