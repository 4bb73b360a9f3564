/*
 * Declares the process-wide options object. Most settings are a field published through a
 * Q_PROPERTY MEMBER declaration, which the options store reads and writes, and are mirrored by a
 * getter and setter for the program's code. The one instance lives in a static holder: GetInstance
 * creates and reads it, DestroyInstance writes and frees it, and the holder frees a leftover
 * instance at process exit without writing. The setters here only assign their field; this class
 * writes to the file in DestroyInstance. Defaults come from InitializeValues, and ApplyReadRules
 * upgrades older settings after the first read.
 */
#pragma once

#include "core/options/TQUORCommonGlobalOptions.h"
#include "payments/records/TBookingKind.h"
#include "payments/records/TBookingType.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The program's settings: one process-wide object whose published properties the options store
// keeps in "Remitra.config" in the product folder. The first GetInstance reads the file and brings
// settings of earlier versions up to date; freeing the object writes it back, as far as the store
// allows (not in silent command-line runs).
class TGlobalOptions : public TQUORCommonGlobalOptions
{
    Q_OBJECT
    Q_PROPERTY(int AnzSepaZettel MEMBER fAnzSepaZettel)
    Q_PROPERTY(int AnzVwz MEMBER fAnzVwz)
    Q_PROPERTY(int AnzZettel MEMBER fAnzZettel)
    Q_PROPERTY(bool AutoCorrectSepaExecutionDate MEMBER fAutoCorrectSepaExecutionDate)
    Q_PROPERTY(bool AutoGiroCardDetectionEnabled MEMBER fAutoGiroCardDetectionEnabled)
    Q_PROPERTY(bool BonDrucker MEMBER fBonDrucker)
    Q_PROPERTY(QString BonDruckerName MEMBER fBonDruckerName)
    Q_PROPERTY(uint DBBackupNumber MEMBER fDBBackupNumber)
    Q_PROPERTY(QString DBPath MEMBER fDBPath)
    Q_PROPERTY(bool DebitAsSEPADebit MEMBER fDebitAsSEPADebit)
    Q_PROPERTY(int DebitType MEMBER fDebitType)
    Q_PROPERTY(bool DontShowCorrectExecutionDateAgain MEMBER fDontShowCorrectExectionDateAgain)
    Q_PROPERTY(bool DontShowOverwriteMessageAgain MEMBER fDontShowOverwriteMessageAgain)
    Q_PROPERTY(bool DontShowOverwriteMessageAgainDTA MEMBER fDontShowOverwriteMessageAgainDTA)
    Q_PROPERTY(bool DruckAtg MEMBER fDruckAtg)
    Q_PROPERTY(bool DruckBLZ MEMBER fDruckBLZ)
    Q_PROPERTY(bool DruckDat MEMBER fDruckDat)
    Q_PROPERTY(bool DruckInst MEMBER fDruckInst)
    Q_PROPERTY(bool DruckLeereBetraege MEMBER fDruckLeereBetraege)
    Q_PROPERTY(bool DruckMandatBetraege MEMBER fDruckMandatBetraege)
    Q_PROPERTY(QString DTAImportFolder MEMBER fDTAImportFolder)
    Q_PROPERTY(bool DTAImportIntoCurrentAccount MEMBER fDTAImportIntoCurrentAccount)
    Q_PROPERTY(QString ECCardLogFilePath MEMBER fECCardLogFilePath)
    Q_PROPERTY(int FormTyp MEMBER fFormTyp)
    Q_PROPERTY(TBookingKinds::TBookingKind ImportAsTemplateType MEMBER fImportAsTemplateType)
    Q_PROPERTY(bool ImportIgnoreErrors MEMBER fImportIgnoreErrors)
    Q_PROPERTY(bool ImportWizardHidePageBookingKind MEMBER fImportWizardHidePageBookingKind)
    Q_PROPERTY(bool ImportWizardHidePageBookingType MEMBER fImportWizardHidePageBookingType)
    Q_PROPERTY(bool ImportWizardHidePageColumnAndDecimalSeparator MEMBER
                   fImportWizardHidePageColumnAndDecimalSeparator)
    Q_PROPERTY(bool ImportWizardHidePageDTAMandateReference MEMBER
                   fImportWizardHidePageDTAMandateReference)
    Q_PROPERTY(bool ImportWizardHidePageDTAOptionsEndToEndID MEMBER
                   fImportWizardHidePageDTAOptionsEndToEndID)
    Q_PROPERTY(bool ImportWizardHidePageDTAPurposeLines MEMBER fImportWizardHidePageDTAPurposeLines)
    Q_PROPERTY(bool ImportWizardHidePageIgnoreIncompleteLines MEMBER
                   fImportWizardHidePageIgnoreIncompleteLines)
    Q_PROPERTY(bool ImportWizardHidePageLineSelection MEMBER fImportWizardHidePageLineSelection)
    Q_PROPERTY(bool ImportWizardHidePageMultiOrSingleMandate MEMBER
                   fImportWizardHidePageMultiOrSingleMandate)
    Q_PROPERTY(
        bool ImportWizardHidePageOverwriteMandate MEMBER fImportWizardHidePageOverwriteMandate)
    Q_PROPERTY(TBookingKinds::TBookingKind ImportWizardDefaultValueBookingKind MEMBER
                   fImportWizardDefaultValueBookingKind)
    Q_PROPERTY(TBookingTypes::TBookingType ImportWizardDefaultValueBookingType MEMBER
                   fImportWizardDefaultValueBookingType)
    Q_PROPERTY(QChar ImportWizardDefaultValueColumnSeparator MEMBER
                   fImportWizardDefaultValueColumnSeparator)
    Q_PROPERTY(QChar ImportWizardDefaultValueDecimalSeparator MEMBER
                   fImportWizardDefaultValueDecimalSeparator)
    Q_PROPERTY(bool ImportWizardDefaultValueDTAMandateReferenceUsePurpose MEMBER
                   fImportWizardDefaultValueDTAMandateReferenceUsePurpose)
    Q_PROPERTY(int ImportWizardDefaultValueDTAMandateReferenceLine MEMBER
                   fImportWizardDefaultValueDTAMandateReferenceLine)
    Q_PROPERTY(int ImportWizardDefaultValueDTAMandateReferenceStart MEMBER
                   fImportWizardDefaultValueDTAMandateReferenceStart)
    Q_PROPERTY(int ImportWizardDefaultValueDTAMandateReferenceAmountOfChars MEMBER
                   fImportWizardDefaultValueDTAMandateReferenceAmountOfChars)
    Q_PROPERTY(bool ImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose MEMBER
                   fImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose)
    Q_PROPERTY(int ImportWizardDefaultValueDTAOptionsEndToEndIDLine MEMBER
                   fImportWizardDefaultValueDTAOptionsEndToEndIDLine)
    Q_PROPERTY(int ImportWizardDefaultValueDTAOptionsEndToEndIDStart MEMBER
                   fImportWizardDefaultValueDTAOptionsEndToEndIDStart)
    Q_PROPERTY(int ImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars MEMBER
                   fImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars)
    Q_PROPERTY(int ImportWizardDefaultValueDTAPurposeLinesFrom MEMBER
                   fImportWizardDefaultValueDTAPurposeLinesFrom)
    Q_PROPERTY(int ImportWizardDefaultValueDTAPurposeLinesTo MEMBER
                   fImportWizardDefaultValueDTAPurposeLinesTo)
    Q_PROPERTY(bool ImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings MEMBER
                   fImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings)
    Q_PROPERTY(bool ImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError MEMBER
                   fImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError)
    Q_PROPERTY(
        int ImportWizardDefaultValueLineSelection MEMBER fImportWizardDefaultValueLineSelection)
    Q_PROPERTY(bool ImportWizardDefaultValueMultiOrSingleMandate MEMBER
                   fImportWizardDefaultValueMultiOrSingleMandate)
    Q_PROPERTY(bool ImportWizardDefaultValueOverwriteMandate MEMBER
                   fImportWizardDefaultValueOverwriteMandate)
    Q_PROPERTY(QString JustSendContactUserID MEMBER fJustSendContactUserID)
    Q_PROPERTY(QString JustSendAccountIBAN MEMBER fJustSendAccountIBAN)
    Q_PROPERTY(QString JustSendFilePath MEMBER fJustSendFilePath)
    Q_PROPERTY(QString KontoAktuell MEMBER fKontoAktuell)
    Q_PROPERTY(bool LastschriftAlsAAuftrag MEMBER fLastschriftAlsAAuftrag)
    Q_PROPERTY(bool MultiMandate MEMBER fMultiMandate)
    Q_PROPERTY(bool OnlyKeepPurposeInsteadOfPurposeAmountAndDate MEMBER
                   fOnlyKeepPurposeInsteadOfPurposeAmountAndDate)
    Q_PROPERTY(bool PrintDebtOrderImmediately MEMBER fPrintDebtOrderImmediately)
    Q_PROPERTY(QString PrinterName READ GetPrinterName WRITE SetPrinterName)
    Q_PROPERTY(bool ProhibitNewDDBACBLZDLL MEMBER fProhibitNewDDBACBLZDLL)
    Q_PROPERTY(int PurpAsMandateRefCharCount MEMBER fPurpAsMandateRefCharCount)
    Q_PROPERTY(int PurposeAsMandateRefFrom MEMBER fPurposeAsMandateRefFrom)
    Q_PROPERTY(int PurposeAsMandateRefLength MEMBER fPurposeAsMandateRefLength)
    Q_PROPERTY(int PurposeAsMandateRefLine MEMBER fPurposeAsMandateRefLine)
    Q_PROPERTY(bool ResolveBICFromBLZ MEMBER fResolveBICFromBLZ)
    Q_PROPERTY(bool SaveAndLoadTemplatesWithMandateReference MEMBER
                   fSaveAndLoadTemplatesWithMandateReference)
    Q_PROPERTY(int SEPAExecutionDateOffset MEMBER fSEPAExecutionDateOffset)
    Q_PROPERTY(int SEPAInstituteDeadline MEMBER fSEPAInstituteDeadline)
    Q_PROPERTY(bool SEPA3Enabled MEMBER fSEPA3Enabled)
    Q_PROPERTY(bool ShowAllBuchungen MEMBER fShowAllBuchungen)
    Q_PROPERTY(bool ShowHBCIDTAButton MEMBER fShowHBCIDTAButton)
    Q_PROPERTY(bool ShowHBCISuccessMessage MEMBER fShowHBCISuccessMessage)
    Q_PROPERTY(double Skonto MEMBER fSkonto)
    Q_PROPERTY(bool SmallDiscount MEMBER fSmallDiscount)
    Q_PROPERTY(QStringList SmartPastedContents MEMBER fSmartPastedContents)
    Q_PROPERTY(bool SplitDebitFiles MEMBER fSplitDebitFiles)
    Q_PROPERTY(int TanFlickerSpeed MEMBER fTanFlickerSpeed)
    Q_PROPERTY(int TanFlickerWidth MEMBER fTanFlickerWidth)
    Q_PROPERTY(int TimesSinceLastCompact MEMBER fTimesSinceLastCompact)
    Q_PROPERTY(int UbwRandL MEMBER fUbwRandL)
    Q_PROPERTY(int UbwRandO MEMBER fUbwRandO)
    Q_PROPERTY(bool UsePurposeAsMandateRef MEMBER fUsePurposeAsMandateRef)
    Q_PROPERTY(bool UseRibbonMenu MEMBER fUseRibbonMenu)
    Q_PROPERTY(bool VorlageRestore MEMBER fVorlageRestore)
    Q_PROPERTY(bool VwzTerminRestore MEMBER fVwzTerminRestore)
    Q_PROPERTY(bool WriteExcelLog MEMBER fWriteExcelLog)
    Q_PROPERTY(bool ZipDTA MEMBER fZipDTA)
    Q_PROPERTY(QString ZipPassword MEMBER fZipPassword)

public:
    // The store's constructor; the defaults are set before the optional first read. The program
    // goes through GetInstance, which applies the rules of the first read as well.
    TGlobalOptions(QObject* pOwner, TSaveBeforeDestroy pSaveOptionsBeforeDestroy, bool pDoSaveAsXML,
                   const QString& pFileName, quint32 pNumberOfBackupFiles,
                   bool pReadOptionsAfterCreation);
    // Never writes the options itself: saving is a step of the program's orderly end
    // (DestroyInstance), not of freeing memory.
    ~TGlobalOptions() override;

    // The one options object, created and read on the first call. Every call forgets a remembered
    // "no" to overwriting a file, so that such a question is always asked again. Once made (and
    // that "no" forgotten), workers that build bookings may call it and read the options beside
    // the user-interface thread; nobody changes options while they run.
    static TGlobalOptions* GetInstance();
    // Tells whether an object exists without making one, since GetInstance would create the object
    // and read the file. It is false again after DestroyInstance.
    static bool HasInstance() { return fInstance.Options != nullptr; }
    // The orderly end: writes the options as far as the store allows and frees the object; the
    // next GetInstance reads the file again.
    static void DestroyInstance();
    // The date the first read compares with; tests set it, an empty function restores the
    // system's date.
    static void SetToday(std::function<QDate()> pToday);

    // AnzSepaZettel and AnzZettel start at 0 through InitializeValues, and AnzVwz starts at 3.
    int AnzSepaZettel() const { return fAnzSepaZettel; }
    void SetAnzSepaZettel(int pValue) { fAnzSepaZettel = pValue; }
    int AnzVwz() const { return fAnzVwz; }
    void SetAnzVwz(int pValue) { fAnzVwz = pValue; }
    int AnzZettel() const { return fAnzZettel; }
    void SetAnzZettel(int pValue) { fAnzZettel = pValue; }
    // AutoCorrectSepaExecutionDate defaults to true, and AutoGiroCardDetectionEnabled to false.
    bool AutoCorrectSepaExecutionDate() const { return fAutoCorrectSepaExecutionDate; }
    void SetAutoCorrectSepaExecutionDate(bool pValue) { fAutoCorrectSepaExecutionDate = pValue; }
    bool AutoGiroCardDetectionEnabled() const { return fAutoGiroCardDetectionEnabled; }
    void SetAutoGiroCardDetectionEnabled(bool pValue) { fAutoGiroCardDetectionEnabled = pValue; }
    // BonDrucker starts false and BonDruckerName starts empty; the two are separate fields, and
    // setting one leaves the other as it is.
    bool BonDrucker() const { return fBonDrucker; }
    void SetBonDrucker(bool pValue) { fBonDrucker = pValue; }
    QString BonDruckerName() const { return fBonDruckerName; }
    void SetBonDruckerName(const QString& pValue) { fBonDruckerName = pValue; }
    // DBBackupNumber is unsigned, unlike the other counts, and starts at 0; DBPath starts empty.
    uint DBBackupNumber() const { return fDBBackupNumber; }
    void SetDBBackupNumber(uint pValue) { fDBBackupNumber = pValue; }
    QString DBPath() const { return fDBPath; }
    void SetDBPath(const QString& pValue) { fDBPath = pValue; }
    // Defaults to false.
    bool DebitAsSEPADebit() const { return fDebitAsSEPADebit; }
    void SetDebitAsSEPADebit(bool pValue) { fDebitAsSEPADebit = pValue; }
    // Starts at -1 through InitializeValues, and ApplyReadRules leaves it as read.
    int DebitType() const { return fDebitType; }
    void SetDebitType(int pValue) { fDebitType = pValue; }
    // If this flag is true at the first read, ApplyReadRules turns it into a drAbort answer under
    // the key ExecutionDateAutoCorrection, unless that key already holds one. The flag keeps its
    // value, and setting it later has no effect until the next first read after DestroyInstance.
    bool DontShowCorrectExecutionDateAgain() const { return fDontShowCorrectExectionDateAgain; }
    void SetDontShowCorrectExecutionDateAgain(bool pValue)
    {
        fDontShowCorrectExectionDateAgain = pValue;
    }
    // If this flag or the DTA variant below is true at the first read, drAbort is added under
    // OverwriteFile when that key is free. ForgetRememberedNoToOverwrite removes only drNo, so
    // this answer survives later GetInstance calls.
    bool DontShowOverwriteMessageAgain() const { return fDontShowOverwriteMessageAgain; }
    void SetDontShowOverwriteMessageAgain(bool pValue) { fDontShowOverwriteMessageAgain = pValue; }
    bool DontShowOverwriteMessageAgainDTA() const { return fDontShowOverwriteMessageAgainDTA; }
    void SetDontShowOverwriteMessageAgainDTA(bool pValue)
    {
        fDontShowOverwriteMessageAgainDTA = pValue;
    }
    // The Druck switches start true, except DruckMandatBetraege, which starts false.
    bool DruckAtg() const { return fDruckAtg; }
    void SetDruckAtg(bool pValue) { fDruckAtg = pValue; }
    bool DruckBLZ() const { return fDruckBLZ; }
    void SetDruckBLZ(bool pValue) { fDruckBLZ = pValue; }
    bool DruckDat() const { return fDruckDat; }
    void SetDruckDat(bool pValue) { fDruckDat = pValue; }
    bool DruckInst() const { return fDruckInst; }
    void SetDruckInst(bool pValue) { fDruckInst = pValue; }
    bool DruckLeereBetraege() const { return fDruckLeereBetraege; }
    void SetDruckLeereBetraege(bool pValue) { fDruckLeereBetraege = pValue; }
    bool DruckMandatBetraege() const { return fDruckMandatBetraege; }
    void SetDruckMandatBetraege(bool pValue) { fDruckMandatBetraege = pValue; }
    // Defaults to the file-system root, and the setter stores any string as given.
    QString DTAImportFolder() const { return fDTAImportFolder; }
    void SetDTAImportFolder(const QString& pValue) { fDTAImportFolder = pValue; }
    // Defaults to true.
    bool DTAImportIntoCurrentAccount() const { return fDTAImportIntoCurrentAccount; }
    void SetDTAImportIntoCurrentAccount(bool pValue) { fDTAImportIntoCurrentAccount = pValue; }
    // Starts empty.
    QString ECCardLogFilePath() const { return fECCardLogFilePath; }
    void SetECCardLogFilePath(const QString& pValue) { fECCardLogFilePath = pValue; }
    // Defaults to 1.
    int FormTyp() const { return fFormTyp; }
    void SetFormTyp(int pValue) { fFormTyp = pValue; }
    // Defaults to bkBooking, the same value the wizard's default booking kind gets.
    TBookingKind ImportAsTemplateType() const { return fImportAsTemplateType; }
    void SetImportAsTemplateType(TBookingKind pValue) { fImportAsTemplateType = pValue; }
    // Defaults to false.
    bool ImportIgnoreErrors() const { return fImportIgnoreErrors; }
    void SetImportIgnoreErrors(bool pValue) { fImportIgnoreErrors = pValue; }
    // All ten ImportWizardHidePage switches start false through InitializeValues, and each one is
    // a plain field its setter overwrites.
    bool ImportWizardHidePageBookingKind() const { return fImportWizardHidePageBookingKind; }
    void SetImportWizardHidePageBookingKind(bool pValue)
    {
        fImportWizardHidePageBookingKind = pValue;
    }
    bool ImportWizardHidePageBookingType() const { return fImportWizardHidePageBookingType; }
    void SetImportWizardHidePageBookingType(bool pValue)
    {
        fImportWizardHidePageBookingType = pValue;
    }
    bool ImportWizardHidePageColumnAndDecimalSeparator() const
    {
        return fImportWizardHidePageColumnAndDecimalSeparator;
    }
    void SetImportWizardHidePageColumnAndDecimalSeparator(bool pValue)
    {
        fImportWizardHidePageColumnAndDecimalSeparator = pValue;
    }
    bool ImportWizardHidePageDTAMandateReference() const
    {
        return fImportWizardHidePageDTAMandateReference;
    }
    void SetImportWizardHidePageDTAMandateReference(bool pValue)
    {
        fImportWizardHidePageDTAMandateReference = pValue;
    }
    bool ImportWizardHidePageDTAOptionsEndToEndID() const
    {
        return fImportWizardHidePageDTAOptionsEndToEndID;
    }
    void SetImportWizardHidePageDTAOptionsEndToEndID(bool pValue)
    {
        fImportWizardHidePageDTAOptionsEndToEndID = pValue;
    }
    bool ImportWizardHidePageDTAPurposeLines() const
    {
        return fImportWizardHidePageDTAPurposeLines;
    }
    void SetImportWizardHidePageDTAPurposeLines(bool pValue)
    {
        fImportWizardHidePageDTAPurposeLines = pValue;
    }
    bool ImportWizardHidePageIgnoreIncompleteLines() const
    {
        return fImportWizardHidePageIgnoreIncompleteLines;
    }
    void SetImportWizardHidePageIgnoreIncompleteLines(bool pValue)
    {
        fImportWizardHidePageIgnoreIncompleteLines = pValue;
    }
    bool ImportWizardHidePageLineSelection() const { return fImportWizardHidePageLineSelection; }
    void SetImportWizardHidePageLineSelection(bool pValue)
    {
        fImportWizardHidePageLineSelection = pValue;
    }
    bool ImportWizardHidePageMultiOrSingleMandate() const
    {
        return fImportWizardHidePageMultiOrSingleMandate;
    }
    void SetImportWizardHidePageMultiOrSingleMandate(bool pValue)
    {
        fImportWizardHidePageMultiOrSingleMandate = pValue;
    }
    bool ImportWizardHidePageOverwriteMandate() const
    {
        return fImportWizardHidePageOverwriteMandate;
    }
    void SetImportWizardHidePageOverwriteMandate(bool pValue)
    {
        fImportWizardHidePageOverwriteMandate = pValue;
    }
    // Defaults to bkBooking; the default booking type below starts as btTransfer.
    TBookingKind ImportWizardDefaultValueBookingKind() const
    {
        return fImportWizardDefaultValueBookingKind;
    }
    void SetImportWizardDefaultValueBookingKind(TBookingKind pValue)
    {
        fImportWizardDefaultValueBookingKind = pValue;
    }
    TBookingType ImportWizardDefaultValueBookingType() const
    {
        return fImportWizardDefaultValueBookingType;
    }
    void SetImportWizardDefaultValueBookingType(TBookingType pValue)
    {
        fImportWizardDefaultValueBookingType = pValue;
    }
    // Starts as the list separator of the system's format settings, while the decimal separator
    // below starts as that setting's decimal separator. A value in the file replaces either one.
    QChar ImportWizardDefaultValueColumnSeparator() const
    {
        return fImportWizardDefaultValueColumnSeparator;
    }
    void SetImportWizardDefaultValueColumnSeparator(QChar pValue)
    {
        fImportWizardDefaultValueColumnSeparator = pValue;
    }
    QChar ImportWizardDefaultValueDecimalSeparator() const
    {
        return fImportWizardDefaultValueDecimalSeparator;
    }
    void SetImportWizardDefaultValueDecimalSeparator(QChar pValue)
    {
        fImportWizardDefaultValueDecimalSeparator = pValue;
    }
    bool ImportWizardDefaultValueDTAMandateReferenceUsePurpose() const
    {
        return fImportWizardDefaultValueDTAMandateReferenceUsePurpose;
    }
    void SetImportWizardDefaultValueDTAMandateReferenceUsePurpose(bool pValue)
    {
        fImportWizardDefaultValueDTAMandateReferenceUsePurpose = pValue;
    }
    // Line, start and character count default to 1, 1 and 27, the same triple the EndToEndID
    // options below get.
    int ImportWizardDefaultValueDTAMandateReferenceLine() const
    {
        return fImportWizardDefaultValueDTAMandateReferenceLine;
    }
    void SetImportWizardDefaultValueDTAMandateReferenceLine(int pValue)
    {
        fImportWizardDefaultValueDTAMandateReferenceLine = pValue;
    }
    int ImportWizardDefaultValueDTAMandateReferenceStart() const
    {
        return fImportWizardDefaultValueDTAMandateReferenceStart;
    }
    void SetImportWizardDefaultValueDTAMandateReferenceStart(int pValue)
    {
        fImportWizardDefaultValueDTAMandateReferenceStart = pValue;
    }
    int ImportWizardDefaultValueDTAMandateReferenceAmountOfChars() const
    {
        return fImportWizardDefaultValueDTAMandateReferenceAmountOfChars;
    }
    void SetImportWizardDefaultValueDTAMandateReferenceAmountOfChars(int pValue)
    {
        fImportWizardDefaultValueDTAMandateReferenceAmountOfChars = pValue;
    }
    // The EndToEndID purpose switch starts false, like the mandate-reference one above.
    bool ImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose() const
    {
        return fImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose;
    }
    void SetImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose(bool pValue)
    {
        fImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose = pValue;
    }
    int ImportWizardDefaultValueDTAOptionsEndToEndIDLine() const
    {
        return fImportWizardDefaultValueDTAOptionsEndToEndIDLine;
    }
    void SetImportWizardDefaultValueDTAOptionsEndToEndIDLine(int pValue)
    {
        fImportWizardDefaultValueDTAOptionsEndToEndIDLine = pValue;
    }
    int ImportWizardDefaultValueDTAOptionsEndToEndIDStart() const
    {
        return fImportWizardDefaultValueDTAOptionsEndToEndIDStart;
    }
    void SetImportWizardDefaultValueDTAOptionsEndToEndIDStart(int pValue)
    {
        fImportWizardDefaultValueDTAOptionsEndToEndIDStart = pValue;
    }
    int ImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars() const
    {
        return fImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars;
    }
    void SetImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars(int pValue)
    {
        fImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars = pValue;
    }
    // From and To default to 1 and 14.
    int ImportWizardDefaultValueDTAPurposeLinesFrom() const
    {
        return fImportWizardDefaultValueDTAPurposeLinesFrom;
    }
    void SetImportWizardDefaultValueDTAPurposeLinesFrom(int pValue)
    {
        fImportWizardDefaultValueDTAPurposeLinesFrom = pValue;
    }
    int ImportWizardDefaultValueDTAPurposeLinesTo() const
    {
        return fImportWizardDefaultValueDTAPurposeLinesTo;
    }
    void SetImportWizardDefaultValueDTAPurposeLinesTo(int pValue)
    {
        fImportWizardDefaultValueDTAPurposeLinesTo = pValue;
    }
    // IgnoreInvalidBookings starts false, and TreatAmountErrorAsFatalError below starts true.
    bool ImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings() const
    {
        return fImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings;
    }
    void SetImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings(bool pValue)
    {
        fImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings = pValue;
    }
    bool ImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError() const
    {
        return fImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError;
    }
    void SetImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError(bool pValue)
    {
        fImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError = pValue;
    }
    // Defaults to 0.
    int ImportWizardDefaultValueLineSelection() const
    {
        return fImportWizardDefaultValueLineSelection;
    }
    void SetImportWizardDefaultValueLineSelection(int pValue)
    {
        fImportWizardDefaultValueLineSelection = pValue;
    }
    // Defaults to true. MultiMandate further down is a separate field that starts false.
    bool ImportWizardDefaultValueMultiOrSingleMandate() const
    {
        return fImportWizardDefaultValueMultiOrSingleMandate;
    }
    void SetImportWizardDefaultValueMultiOrSingleMandate(bool pValue)
    {
        fImportWizardDefaultValueMultiOrSingleMandate = pValue;
    }
    // Defaults to false.
    bool ImportWizardDefaultValueOverwriteMandate() const
    {
        return fImportWizardDefaultValueOverwriteMandate;
    }
    void SetImportWizardDefaultValueOverwriteMandate(bool pValue)
    {
        fImportWizardDefaultValueOverwriteMandate = pValue;
    }
    // The three JustSend strings start empty.
    QString JustSendContactUserID() const { return fJustSendContactUserID; }
    void SetJustSendContactUserID(const QString& pValue) { fJustSendContactUserID = pValue; }
    QString JustSendAccountIBAN() const { return fJustSendAccountIBAN; }
    void SetJustSendAccountIBAN(const QString& pValue) { fJustSendAccountIBAN = pValue; }
    QString JustSendFilePath() const { return fJustSendFilePath; }
    void SetJustSendFilePath(const QString& pValue) { fJustSendFilePath = pValue; }
    // Starts as a fixed account label rather than empty, and a value read from the file replaces
    // it.
    QString KontoAktuell() const { return fKontoAktuell; }
    void SetKontoAktuell(const QString& pValue) { fKontoAktuell = pValue; }
    // LastschriftAlsAAuftrag and MultiMandate both start false.
    bool LastschriftAlsAAuftrag() const { return fLastschriftAlsAAuftrag; }
    void SetLastschriftAlsAAuftrag(bool pValue) { fLastschriftAlsAAuftrag = pValue; }
    bool MultiMandate() const { return fMultiMandate; }
    void SetMultiMandate(bool pValue) { fMultiMandate = pValue; }
    // Defaults to false.
    bool OnlyKeepPurposeInsteadOfPurposeAmountAndDate() const
    {
        return fOnlyKeepPurposeInsteadOfPurposeAmountAndDate;
    }
    void SetOnlyKeepPurposeInsteadOfPurposeAmountAndDate(bool pValue)
    {
        fOnlyKeepPurposeInsteadOfPurposeAmountAndDate = pValue;
    }
    // Defaults to false.
    bool PrintDebtOrderImmediately() const { return fPrintDebtOrderImmediately; }
    void SetPrintDebtOrderImmediately(bool pValue) { fPrintDebtOrderImmediately = pValue; }
    // Defaults to true.
    bool ProhibitNewDDBACBLZDLL() const { return fProhibitNewDDBACBLZDLL; }
    void SetProhibitNewDDBACBLZDLL(bool pValue) { fProhibitNewDDBACBLZDLL = pValue; }
    // At the first read, a value of 0 or more here overwrites PurposeAsMandateRefLength. Example:
    // 20 in the file gives a length of 20, and -1 leaves the length as read, or 27. Setting the
    // count later changes the length only after DestroyInstance and the next GetInstance.
    int PurpAsMandateRefCharCount() const { return fPurpAsMandateRefCharCount; }
    void SetPurpAsMandateRefCharCount(int pValue) { fPurpAsMandateRefCharCount = pValue; }
    // From, Length and Line start at 1, 27 and 1. Length can be replaced by the char count above
    // at the first read.
    int PurposeAsMandateRefFrom() const { return fPurposeAsMandateRefFrom; }
    void SetPurposeAsMandateRefFrom(int pValue) { fPurposeAsMandateRefFrom = pValue; }
    int PurposeAsMandateRefLength() const { return fPurposeAsMandateRefLength; }
    void SetPurposeAsMandateRefLength(int pValue) { fPurposeAsMandateRefLength = pValue; }
    int PurposeAsMandateRefLine() const { return fPurposeAsMandateRefLine; }
    void SetPurposeAsMandateRefLine(int pValue) { fPurposeAsMandateRefLine = pValue; }
    // Defaults to true.
    bool ResolveBICFromBLZ() const { return fResolveBICFromBLZ; }
    void SetResolveBICFromBLZ(bool pValue) { fResolveBICFromBLZ = pValue; }
    // Defaults to false.
    bool SaveAndLoadTemplatesWithMandateReference() const
    {
        return fSaveAndLoadTemplatesWithMandateReference;
    }
    void SetSaveAndLoadTemplatesWithMandateReference(bool pValue)
    {
        fSaveAndLoadTemplatesWithMandateReference = pValue;
    }
    // Defaults to 1.
    int SEPAExecutionDateOffset() const { return fSEPAExecutionDateOffset; }
    void SetSEPAExecutionDateOffset(int pValue) { fSEPAExecutionDateOffset = pValue; }
    // Minutes after midnight, so 16:45 would be 16 * 60 + 45 = 1005. The setter stores any int as
    // given.
    int SEPAInstituteDeadline() const { return fSEPAInstituteDeadline; }
    void SetSEPAInstituteDeadline(int pValue) { fSEPAInstituteDeadline = pValue; }
    // Turning this off lasts only until the next first read. ApplyReadRules sets it true whenever
    // it was read as false and Today() is past the cut-off date. Tests can move that date through
    // SetToday.
    bool SEPA3Enabled() const { return fSEPA3Enabled; }
    void SetSEPA3Enabled(bool pValue) { fSEPA3Enabled = pValue; }
    // ShowAllBuchungen starts true and ShowHBCIDTAButton starts false.
    bool ShowAllBuchungen() const { return fShowAllBuchungen; }
    void SetShowAllBuchungen(bool pValue) { fShowAllBuchungen = pValue; }
    bool ShowHBCIDTAButton() const { return fShowHBCIDTAButton; }
    void SetShowHBCIDTAButton(bool pValue) { fShowHBCIDTAButton = pValue; }
    // If it is read as false, the first read adds drNone under OnlineBankingSuccess when that key
    // is free. The flag itself stays false.
    bool ShowHBCISuccessMessage() const { return fShowHBCISuccessMessage; }
    void SetShowHBCISuccessMessage(bool pValue) { fShowHBCISuccessMessage = pValue; }
    // Skonto starts at 0.0 and SmallDiscount starts false; they are separate fields.
    double Skonto() const { return fSkonto; }
    void SetSkonto(double pValue) { fSkonto = pValue; }
    bool SmallDiscount() const { return fSmallDiscount; }
    void SetSmallDiscount(bool pValue) { fSmallDiscount = pValue; }
    // Defaults to false.
    bool SplitDebitFiles() const { return fSplitDebitFiles; }
    void SetSplitDebitFiles(bool pValue) { fSplitDebitFiles = pValue; }
    // The chipTAN flicker code as the user last set it for their generator: frames per second
    // and the width of the bars in pixels.
    int TanFlickerSpeed() const { return fTanFlickerSpeed; }
    // Default speed and width are 20 and 260.
    void SetTanFlickerSpeed(int pValue) { fTanFlickerSpeed = pValue; }
    int TanFlickerWidth() const { return fTanFlickerWidth; }
    void SetTanFlickerWidth(int pValue) { fTanFlickerWidth = pValue; }
    // Starts at 0.
    int TimesSinceLastCompact() const { return fTimesSinceLastCompact; }
    void SetTimesSinceLastCompact(int pValue) { fTimesSinceLastCompact = pValue; }
    // Both margins start at 0.
    int UbwRandL() const { return fUbwRandL; }
    void SetUbwRandL(int pValue) { fUbwRandL = pValue; }
    int UbwRandO() const { return fUbwRandO; }
    void SetUbwRandO(int pValue) { fUbwRandO = pValue; }
    // Defaults to false. The import wizard's DTA mandate-reference purpose switch is a separate
    // field.
    bool UsePurposeAsMandateRef() const { return fUsePurposeAsMandateRef; }
    void SetUsePurposeAsMandateRef(bool pValue) { fUsePurposeAsMandateRef = pValue; }
    // Defaults to true.
    bool UseRibbonMenu() const { return fUseRibbonMenu; }
    void SetUseRibbonMenu(bool pValue) { fUseRibbonMenu = pValue; }
    // VorlageRestore and VwzTerminRestore both start false.
    bool VorlageRestore() const { return fVorlageRestore; }
    void SetVorlageRestore(bool pValue) { fVorlageRestore = pValue; }
    bool VwzTerminRestore() const { return fVwzTerminRestore; }
    void SetVwzTerminRestore(bool pValue) { fVwzTerminRestore = pValue; }
    // Defaults to false.
    bool WriteExcelLog() const { return fWriteExcelLog; }
    void SetWriteExcelLog(bool pValue) { fWriteExcelLog = pValue; }
    // Fingerprints of the clipboard contents that became bookings, newest first: one content
    // makes one booking, also after a restart.
    const QStringList& SmartPastedContents() const { return fSmartPastedContents; }
    // The getter above hands out a reference into this object, unlike the other getters. It stays
    // valid only until DestroyInstance frees the object. The setter replaces the whole list.
    void SetSmartPastedContents(const QStringList& pValue) { fSmartPastedContents = pValue; }
    // ZipDTA starts false and ZipPassword starts empty.
    bool ZipDTA() const { return fZipDTA; }
    void SetZipDTA(bool pValue) { fZipDTA = pValue; }
    QString ZipPassword() const { return fZipPassword; }
    void SetZipPassword(const QString& pValue) { fZipPassword = pValue; }

protected:
    // Reached through AfterConstruction, once the derived object exists. It calls the base version
    // first, then sets this class's defaults before any read.
    void InitializeValues() override;

private:
    // Brings the settings of earlier versions up to date after the first read.
    void ApplyReadRules();
    // Called on every GetInstance; it drops OverwriteFile from the do-not-ask-again list only when
    // the stored answer is drNo.
    void ForgetRememberedNoToOverwrite();

    // Holds the one object. An object still alive when the process's static objects are
    // destroyed (a test or benchmark that never ended the run in order) is freed without any
    // write: by then the message log, the command line and the application object may be gone.
    struct TInstanceHolder
    {
        TInstanceHolder() = default;
        // Copying is deleted, so there is one holder and one owner of the object.
        TInstanceHolder(const TInstanceHolder&) = delete;
        TInstanceHolder& operator=(const TInstanceHolder&) = delete;
        // Drops the reader/writer before freeing the object, so a late free at process exit does
        // not write.
        ~TInstanceHolder();
        // Null before the first GetInstance, after DestroyInstance, and after a first read that
        // threw; HasInstance tests it.
        std::unique_ptr<TGlobalOptions> Options;
    };
    // An inline static member, so there is one holder for the whole program. It is destroyed with
    // the other static objects after main returns, in an order relative to other files' statics
    // that the language does not fix.
    inline static TInstanceHolder fInstance;

    // Every field below starts as the zero, false or empty value of its type. InitializeValues
    // then sets the real defaults, and the first read overwrites them with the file's values.
    int fAnzSepaZettel{};
    int fAnzVwz{};
    int fAnzZettel{};
    bool fAutoCorrectSepaExecutionDate{};
    bool fAutoGiroCardDetectionEnabled{};
    bool fBonDrucker{};
    QString fBonDruckerName{};
    uint fDBBackupNumber{};
    QString fDBPath{};
    bool fDebitAsSEPADebit{};
    int fDebitType{};
    bool fDontShowCorrectExectionDateAgain{};
    bool fDontShowOverwriteMessageAgain{};
    bool fDontShowOverwriteMessageAgainDTA{};
    bool fDruckAtg{};
    bool fDruckBLZ{};
    bool fDruckDat{};
    bool fDruckInst{};
    bool fDruckLeereBetraege{};
    bool fDruckMandatBetraege{};
    QString fDTAImportFolder{};
    bool fDTAImportIntoCurrentAccount{};
    QString fECCardLogFilePath{};
    int fFormTyp{};
    TBookingKind fImportAsTemplateType{};
    bool fImportIgnoreErrors{};
    bool fImportWizardHidePageBookingKind{};
    bool fImportWizardHidePageBookingType{};
    bool fImportWizardHidePageColumnAndDecimalSeparator{};
    bool fImportWizardHidePageDTAMandateReference{};
    bool fImportWizardHidePageDTAOptionsEndToEndID{};
    bool fImportWizardHidePageDTAPurposeLines{};
    bool fImportWizardHidePageIgnoreIncompleteLines{};
    bool fImportWizardHidePageLineSelection{};
    bool fImportWizardHidePageMultiOrSingleMandate{};
    bool fImportWizardHidePageOverwriteMandate{};
    TBookingKind fImportWizardDefaultValueBookingKind{};
    TBookingType fImportWizardDefaultValueBookingType{};
    QChar fImportWizardDefaultValueColumnSeparator{};
    QChar fImportWizardDefaultValueDecimalSeparator{};
    bool fImportWizardDefaultValueDTAMandateReferenceUsePurpose{};
    int fImportWizardDefaultValueDTAMandateReferenceLine{};
    int fImportWizardDefaultValueDTAMandateReferenceStart{};
    int fImportWizardDefaultValueDTAMandateReferenceAmountOfChars{};
    bool fImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose{};
    int fImportWizardDefaultValueDTAOptionsEndToEndIDLine{};
    int fImportWizardDefaultValueDTAOptionsEndToEndIDStart{};
    int fImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars{};
    int fImportWizardDefaultValueDTAPurposeLinesFrom{};
    int fImportWizardDefaultValueDTAPurposeLinesTo{};
    bool fImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings{};
    bool fImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError{};
    int fImportWizardDefaultValueLineSelection{};
    bool fImportWizardDefaultValueMultiOrSingleMandate{};
    bool fImportWizardDefaultValueOverwriteMandate{};
    QString fJustSendContactUserID{};
    QString fJustSendAccountIBAN{};
    QString fJustSendFilePath{};
    QString fKontoAktuell{};
    bool fLastschriftAlsAAuftrag{};
    bool fMultiMandate{};
    bool fOnlyKeepPurposeInsteadOfPurposeAmountAndDate{};
    bool fPrintDebtOrderImmediately{};
    bool fProhibitNewDDBACBLZDLL{};
    // Holds -1 after InitializeValues until the file supplies a count.
    int fPurpAsMandateRefCharCount{};
    int fPurposeAsMandateRefFrom{};
    int fPurposeAsMandateRefLength{};
    int fPurposeAsMandateRefLine{};
    bool fResolveBICFromBLZ{};
    bool fSaveAndLoadTemplatesWithMandateReference{};
    int fSEPAExecutionDateOffset{};
    int fSEPAInstituteDeadline{};
    bool fSEPA3Enabled{};
    bool fShowAllBuchungen{};
    bool fShowHBCIDTAButton{};
    bool fShowHBCISuccessMessage{};
    double fSkonto{};
    bool fSmallDiscount{};
    // Starts empty, as a QStringList does, and InitializeValues clears it again.
    QStringList fSmartPastedContents;
    bool fSplitDebitFiles{};
    int fTanFlickerSpeed{};
    int fTanFlickerWidth{};
    int fTimesSinceLastCompact{};
    int fUbwRandL{};
    int fUbwRandO{};
    bool fUsePurposeAsMandateRef{};
    bool fUseRibbonMenu{};
    bool fVorlageRestore{};
    bool fVwzTerminRestore{};
    bool fWriteExcelLog{};
    bool fZipDTA{};
    // Cleared by InitializeValues, so a file without this key leaves it empty.
    QString fZipPassword{};
};
