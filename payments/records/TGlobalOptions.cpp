/*
 * Builds, upgrades and frees the process-wide options object. GetInstance constructs it with
 * self-saving turned off, reads the file, runs ApplyReadRules and only then hands it to the static
 * holder. Every call to GetInstance also drops a remembered "no" to overwriting. DestroyInstance
 * writes and frees the object, while the holder's destructor frees it without writing. The date
 * that ApplyReadRules compares with comes from a replaceable source, so tests can fix it.
 */
#include "payments/records/TGlobalOptions.h"

#include "core/log/TMessageManager.h"
#include "core/rtl/FormatSettings.h"
#include "core/utils/TDialog.h"

namespace
{
// A function-local static, created on first use; it stays empty until SetToday fills it.
std::function<QDate()>& TodaySource()
{
    static std::function<QDate()> source;
    return source;
}

QDate Today()
{
    // Example: if a test sets a source that returns an early date, SEPA3Enabled stays off after
    // the first read. With no source set, the system date decides.
    return TodaySource() ? TodaySource()() : QDate::currentDate();
}

// Moves a flag of an earlier version into the do-not-ask-again list; an answer the user gave in
// the meantime wins.
void RememberAnswer(TSerializableStringIntDictionary& pList, const QString& pName,
                    TQuorDialogResult pAnswer)
{
    // Only a missing key is filled, so an answer already in the list stays, whether the user gave
    // it or an earlier first read added it.
    if (!pList.ContainsKey(pName))
        pList.AddOrSetValue(pName, pAnswer);
}
} // namespace

TGlobalOptions::TGlobalOptions(QObject* pOwner, TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                               bool pDoSaveAsXML, const QString& pFileName,
                               quint32 pNumberOfBackupFiles, bool pReadOptionsAfterCreation)
    : TQUORCommonGlobalOptions(pOwner, pSaveOptionsBeforeDestroy, pDoSaveAsXML, pFileName,
                               pNumberOfBackupFiles, pReadOptionsAfterCreation,
                               TDeferInitialization())
{
    // A virtual call from the base constructor would not reach this class's InitializeValues. So
    // the base is built with TDeferInitialization, and AfterConstruction runs here, once the whole
    // object exists.
    AfterConstruction();
}

TGlobalOptions::~TGlobalOptions()
{
    // Called here, while the derived fields still exist; by the time the base destructor runs,
    // they are gone.
    BeforeDestruction();
}

TGlobalOptions::TInstanceHolder::~TInstanceHolder()
{
    if (!Options)
        return;
    // The object was made to save never by itself; without its reader/writer the last unsaved
    // changes go too.
    Options->DropReaderWriter();
    Options.reset();
}

TGlobalOptions* TGlobalOptions::GetInstance()
{
    if (!fInstance.Options)
    {
        // Kept in a local pointer until the read and the rules are done. If one of them throws,
        // the object is freed, fInstance stays empty and the next call starts over.
        auto options = std::make_unique<TGlobalOptions>(
            nullptr, sbdNever, true, QStringLiteral("GlobalOptions.config"), 0, true);
        // Set before ReadOptions so that the read uses this name; ApplyReadRules comes after it
        // because it works on the values read.
        options->SetXMLFileName(QStringLiteral("Remitra.config"));
        options->ReadOptions(false);
        options->ApplyReadRules();
        fInstance.Options = std::move(options);
    }
    // Runs on every call, not just the first, so a "no" saved during the run is gone by the next
    // lookup.
    fInstance.Options->ForgetRememberedNoToOverwrite();
    return fInstance.Options.get();
}

void TGlobalOptions::DestroyInstance()
{
    if (!fInstance.Options)
        return;
    try
    {
        fInstance.Options->WriteOptionsIfIntended();
    }
    catch (const std::exception& e)
    {
        // Freeing must go on; the failure is in the log.
        TMessageManager::Write(
            QStringLiteral("TGlobalOptions.DestroyInstance: the options could not be saved"), e);
    }
    // Also reached after a logged failure, so the next GetInstance builds the object and reads the
    // file afresh.
    fInstance.Options.reset();
}

void TGlobalOptions::SetToday(std::function<QDate()> pToday)
{
    // Affects only later first reads; an instance already built keeps its SEPA3Enabled value.
    TodaySource() = std::move(pToday);
}

void TGlobalOptions::InitializeValues()
{
    // The base's own defaults come first. This runs before the file is read, so each value set
    // here is what a key missing from the file leaves.
    TQUORCommonGlobalOptions::InitializeValues();
    // The two separator defaults below come from these system format settings.
    const auto formats = FormatSettings();
    fAnzSepaZettel = 0;
    fAnzVwz = 3;
    fAnzZettel = 0;
    fAutoCorrectSepaExecutionDate = true;
    fAutoGiroCardDetectionEnabled = false;
    fBonDrucker = false;
    fBonDruckerName.clear();
    fDBBackupNumber = 0;
    fDBPath.clear();
    fDebitAsSEPADebit = false;
    fDebitType = -1;
    fDontShowCorrectExectionDateAgain = false;
    fDontShowOverwriteMessageAgain = false;
    fDontShowOverwriteMessageAgainDTA = false;
    fDruckAtg = true;
    fDruckBLZ = true;
    fDruckDat = true;
    fDruckInst = true;
    fDruckLeereBetraege = true;
    fDruckMandatBetraege = false;
    // The root of the file system, where the other platform named its first drive.
    fDTAImportFolder = QStringLiteral("/");
    fDTAImportIntoCurrentAccount = true;
    fECCardLogFilePath.clear();
    fFormTyp = 1;
    fImportAsTemplateType = bkBooking;
    fImportIgnoreErrors = false;
    fImportWizardHidePageBookingKind = false;
    fImportWizardHidePageBookingType = false;
    fImportWizardHidePageColumnAndDecimalSeparator = false;
    fImportWizardHidePageDTAMandateReference = false;
    fImportWizardHidePageDTAOptionsEndToEndID = false;
    fImportWizardHidePageDTAPurposeLines = false;
    fImportWizardHidePageIgnoreIncompleteLines = false;
    fImportWizardHidePageLineSelection = false;
    fImportWizardHidePageMultiOrSingleMandate = false;
    fImportWizardHidePageOverwriteMandate = false;
    fImportWizardDefaultValueBookingKind = bkBooking;
    fImportWizardDefaultValueBookingType = btTransfer;
    fImportWizardDefaultValueColumnSeparator = formats->ListSeparator;
    fImportWizardDefaultValueDecimalSeparator = formats->DecimalSeparator;
    fImportWizardDefaultValueDTAMandateReferenceUsePurpose = false;
    // The DTA defaults mirror the DTA limits: 27 characters a line, lines 1 to 14.
    fImportWizardDefaultValueDTAMandateReferenceLine = 1;
    fImportWizardDefaultValueDTAMandateReferenceStart = 1;
    fImportWizardDefaultValueDTAMandateReferenceAmountOfChars = 27;
    fImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose = false;
    fImportWizardDefaultValueDTAOptionsEndToEndIDLine = 1;
    fImportWizardDefaultValueDTAOptionsEndToEndIDStart = 1;
    fImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars = 27;
    fImportWizardDefaultValueDTAPurposeLinesFrom = 1;
    fImportWizardDefaultValueDTAPurposeLinesTo = 14;
    fImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings = false;
    fImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError = true;
    fImportWizardDefaultValueLineSelection = 0;
    fImportWizardDefaultValueMultiOrSingleMandate = true;
    fImportWizardDefaultValueOverwriteMandate = false;
    fJustSendContactUserID.clear();
    fJustSendAccountIBAN.clear();
    fJustSendFilePath.clear();
    fKontoAktuell = QStringLiteral("Konto 1");
    fLastschriftAlsAAuftrag = false;
    fMultiMandate = false;
    fOnlyKeepPurposeInsteadOfPurposeAmountAndDate = false;
    fPrintDebtOrderImmediately = false;
    fProhibitNewDDBACBLZDLL = true;
    // -1 marks the count as unset. ApplyReadRules copies it into fPurposeAsMandateRefLength only
    // when it is 0 or more, so the 27 below stays unless the file holds a count.
    fPurpAsMandateRefCharCount = -1;
    fPurposeAsMandateRefFrom = 1;
    fPurposeAsMandateRefLength = 27;
    fPurposeAsMandateRefLine = 1;
    fResolveBICFromBLZ = true;
    fSaveAndLoadTemplatesWithMandateReference = false;
    fSEPAExecutionDateOffset = 1;
    // Minutes after midnight: 15:30.
    fSEPAInstituteDeadline = 930;
    fSEPA3Enabled = false;
    fShowAllBuchungen = true;
    fShowHBCIDTAButton = false;
    fShowHBCISuccessMessage = true;
    fSkonto = 0.0;
    fSmallDiscount = false;
    fSmartPastedContents.clear();
    fSplitDebitFiles = false;
    fTanFlickerSpeed = 20;
    fTanFlickerWidth = 260;
    fTimesSinceLastCompact = 0;
    fUbwRandL = 0;
    fUbwRandO = 0;
    fUsePurposeAsMandateRef = false;
    fUseRibbonMenu = true;
    fVorlageRestore = false;
    fVwzTerminRestore = false;
    fWriteExcelLog = false;
    fZipDTA = false;
    fZipPassword.clear();
}

// The legacy flags keep the values read. Only the list entries, SEPA3Enabled and the
// mandate-reference length change, so repeating this on each first read adds nothing new.
void TGlobalOptions::ApplyReadRules()
{
    // The newer pain versions became mandatory on 2016-11-20; a switch set in the file stays.
    if (!fSEPA3Enabled)
        fSEPA3Enabled = Today() > QDate(2016, 11, 19);

    TSerializableStringIntDictionary& answers = *DoNotAskAgainList();
    if (fDontShowCorrectExectionDateAgain)
        RememberAnswer(answers, QStringLiteral("ExecutionDateAutoCorrection"), drAbort);
    // The plain and the DTA overwrite flags share one key, so either one being set adds the same
    // drAbort answer.
    if (fDontShowOverwriteMessageAgain || fDontShowOverwriteMessageAgainDTA)
        RememberAnswer(answers, QStringLiteral("OverwriteFile"), drAbort);
    if (!fShowHBCISuccessMessage)
        RememberAnswer(answers, QStringLiteral("OnlineBankingSuccess"), drNone);

    // Example: PurpAsMandateRefCharCount 20 in the file gives a length of 20, while -1 leaves the
    // length as read, or 27.
    if (fPurpAsMandateRefCharCount >= 0)
        fPurposeAsMandateRefLength = fPurpAsMandateRefCharCount;
}

void TGlobalOptions::ForgetRememberedNoToOverwrite()
{
    const QString name = QStringLiteral("OverwriteFile");
    int answer = 0;
    // Only a stored drNo is removed; drAbort, which ApplyReadRules may add for the old overwrite
    // flags, stays.
    if (DoNotAskAgainList()->TryGetValue(name, answer) && answer == drNo)
        DoNotAskAgainList()->Remove(name);
}
