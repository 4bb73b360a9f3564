#pragma once

#include "core/rtl/Currency.h"
#include "payments/records/TBookingType.h"
#include "payments/records/TError.h"
#include "payments/records/TMandateType.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class IBookingData;
class IMandateData;
class ISettingsAccountData;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDatamodBookings;
class TErrorListForm;
class TMandateManager;
class TQuorComboBoxEx;
class TQuorDBFilterEdit;
class TSmartAccountData;

// The booking editor beside the open-bookings grid: its fields show the current open booking
// and write what the user types into it. It lays itself out for the booking type and the
// account, reads the fields into a raw-input booking for the booking processor, saves, creates,
// duplicates and deletes bookings, keeps the mandate store in line with a debit, recognises a
// payment in pasted text and makes bookings from templates. The window around it binds the grid
// and answers the few questions about itself through the hooks below.
class TBookingEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cPurposeLines = 14;
    static constexpr int cPurposeLineLength = 27;

    explicit TBookingEditor(TDatamodBookings& pDatamod, QWidget* pParent = nullptr);
    ~TBookingEditor() override;

    // --- layout and fields
    void AdjustEditorToBookingType(TBookingType pType);
    void AdjustVerwendungszwecke();
    void SetPurposeLines(const QString& pText);
    QString GetPurposeText() const;
    void FocusFirstMissingField();
    // The amount with its text selected when the name is filled, else the name.
    void FocusNameOrAmount();
    void InstSuchenExecute();
    // "Bankleitzahlen suchen": the chosen bank's BIC or bank code into the booking.
    void ABLZExecute();
    void LastschriftAction();
    // Bank-card data read by a card reader, as a new booking (or into the empty one).
    void ApplyECCardData(const QString& pAccount, const QString& pBank);
    void lab_h1_cbSelect(int pIndex);
    // The editor's fields again from the current row.
    void ReadFromRow();

    // --- reading, checking and saving
    bool PostTransaction(bool pSilentMode, bool pStoreTemplate);
    std::shared_ptr<IBookingData> ReadBookingFromEditFields();
    TBookingType ReadBookingTypeFromEditField() const;
    bool IsFormEmpty() const;
    bool IsTransactionEmpty() const;
    int ValidateCurrentTransaction();
    bool ValidateBuchung();
    bool ValidateBeforePost(bool pSilentMode, bool pBaloonTipNeeded);
    bool ValidateNumerics();
    void NewBooking(bool pCreateNewRecord, const QString& pAccount = {}, const QString& pBank = {});
    // The current booking in edit state; typing into an editor without a row starts one.
    void EnsureEditing();
    void BuchungenNewExecute();
    void ABuchungAbschlussExecute();
    void DuplicateBuchungActionExecute();
    void BuchungLoeschenExecute();
    void DeleteTransaction();
    void BuchungenReopen();
    void EnableDatasetScrollHandling();
    void DisableDatasetScrollHanding();
    void PostIfChanged();
    // Scroll handling off while a step moves through the bookings itself; the result switches it
    // on again when it was on. A step that holds a transaction while it moves must pause it: the
    // silent save of a changed booking would begin a second one.
    std::function<void()> PauseScrollHandling();
    // Before the window closes or the account changes: a typed booking is saved, never dropped.
    void SaveBeforeLeaving();

    // --- mandates
    TMandateManager* MandateManager() const;
    void UpdatemandateUI();
    TMandateType ReadMandateTypeFromEdtiField() const;
    void SetMandateTypeEdit(TMandateType pType);
    void ShowMandateTypeOfMandate(const std::shared_ptr<IMandateData>& pMandate);
    static QString MandateTypeName(TMandateType pType);
    void BitBtnMandateManagerClick();
    // False when the user cancels the choice of a mandate: the pasted booking must go.
    bool ChooseMandateForPastedDebit();
    void ConvertEditorAccountToSEPA();

    // --- pasting
    void ActionSmartPasteExecute();
    // The clipboard's text offered as a booking when it is new: not empty and not the text
    // offered last. Run when the user comes back to the program.
    void SmartPasteNewClipboardText();
    enum TPasteOutcome : quint8
    {
        poTaken,         // a new booking was saved
        poTakenBefore,   // this content made a booking before; nothing done
        poNotRecognised, // no payee, IBAN and amount in the text
        poCancelled,     // the user cancelled; nothing stored
        poBlocked        // not now: another window, an export, the database
    };
    TPasteOutcome ParseClipboard(const QString& pData);
    const QString& LastSmartPastedText() const { return fLastSmartPastedText; }

    // --- templates
    void ActionAddTemplateExecute();
    bool AddOrUpdateTemplate(bool pPromtOverwrite);
    bool HandleTemplateIsAlreadyAvail(const QString& pAccount, const QString& pBank,
                                      bool pPromtOverwrite, const QString& pMandateReference);
    qint64 IsTemplateAlreadyAvail(const QString& pAccount, const QString& pBank,
                                  const QString& pMandateReference);
    bool InsertTemplateIntoDB();
    void ConvertCurrentRowToSEPA();
    void VorlagenLaden();
    void VorlageEintragen(qint64 pID, bool pUseAllTemplateData);
    bool AskNewBookingForTemplate(bool& pCancelled);
    void cmb_TemplateByNameChange(int pIndex);
    void VorlagenExecute();

    bool TransactionChanged() const { return fTransactionChanged; }
    bool ScrollHandling() const { return fScrollHandling; }

    // Controls by their names, for the window and the tests.
    QComboBox& TypeBox() const;
    TQuorComboBoxEx& DebitTypeBox() const { return *debitTypeComboBox; }
    QComboBox& TemplateBox() const;
    TQuorDBFilterEdit& NameEdit() const { return *edt_empname; }
    TQuorDBFilterEdit& AccountEdit() const { return *edt_empkto; }
    TQuorDBFilterEdit& BankEdit() const { return *edt_empblz; }
    TQuorDBFilterEdit& AmountEdit() const { return *edt_betrag; }
    TQuorDBFilterEdit& MandateReferenceEdit() const { return *edt_debtorMandateRef; }
    TQuorDBFilterEdit& EndToEndIdEdit() const { return *EndToEndId_DBEdit; }
    TQuorDBFilterEdit& PurposeEdit(int pLine) const { return *VwzEdits.at(pLine - 1); }
    QDateEdit& ExecutionDateEdit() const { return *dtp_termin; }
    QDateEdit& MandateDateEdit() const { return *dtp_debtorMandateRef; }
    QLabel& BankNameLabel() const { return *lab_inst; }
    QCheckBox& KeepPurposeBox() const { return *chk_vwzbeh; }
    QCheckBox& TemplateCheckBox() const { return *chk_vorlage; }
    QList<QAction*> Actions() const;
    // The fields the last check found faulty are marked until the fields are read again.
    QStringList MarkedFields() const;
    int PanelHeight() const;

    // Hooks of the window around the editor.
    std::function<void(bool)> OnEnableGrid;
    std::function<bool()> GridEnabled;
    std::function<QList<int>()> SelectedRows;
    std::function<bool()> IsActiveWindow;
    std::function<bool()> IsExporting;
    std::function<void()> OnSelectCurrentAccount;
    std::function<void()> OnOpenMandateManager;
    std::function<void(int)> OnShowSettings;
    std::function<void()> OnPrintDebitForm;
    // How the error list is shown; tests read it without a user. Its default shows it modally.
    std::function<void(TErrorListForm&)> OnShowErrorList;
    // How the templates window is shown; returns the dialog's result.
    std::function<int(class TVorlagenForm&)> OnShowTemplates;
    // The bank the user chose in the bank-code search (its BIC or code), empty when cancelled;
    // tests answer it without a user.
    std::function<QString(bool pReturnBIC)> OnShowBankSearch;
    // The clipboard's text; the system clipboard when not set.
    std::function<QString()> ClipboardText;
    // Shows a short notice beside a field (the window's balloon hint).
    std::function<void(QWidget& pField, const QString& pNotice)> OnShowBalloonHint;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildLayout();
    void BuildActions();
    // The clipboard's text, trimmed and cut to the paste limit; false when it cannot be read.
    bool ReadClipboard(QString& pText) const;
    void ConnectFields();
    std::shared_ptr<ISettingsAccountData> Account() const;
    bool AccountIsSEPA() const;
    int AnzVwz() const;
    bool IsPAIN3() const;

    // The bound row.
    bool HasRow() const;
    bool Editing() const;
    void WriteField(const QString& pField, const QVariant& pValue);
    QString RowText(const QString& pField) const;
    void WriteEditToRow(QLineEdit* pEdit);
    void OnDataSetChanged(int pKind);
    void SyncStateChange();
    void SetEditText(QLineEdit* pEdit, const QString& pText);

    // Field handlers.
    void edt_betragChange();
    void edt_empktoChange();
    void edt_empktoExit();
    void edt_empnameKeyUp(int pKey);
    bool VwzKeyPress(int pLine, QKeyEvent* pEvent);
    bool AmountKeyPress(QKeyEvent* pEvent);
    bool NameKeyDown(QKeyEvent* pEvent);
    void MandateFieldChanged(const std::function<void()>& pChange);
    void debitTypeComboBoxChange();
    void dtp_debtorMandateRefChange();
    void Button1Click();
    void UpdatePrintActionCaption(TBookingType pType);
    bool AskToEnableDebits();

    // Saving.
    std::shared_ptr<IBookingData> ReadBookingFromEditFieldsCore();
    void ShowErrorList(const QList<std::pair<std::shared_ptr<class IBaseData>, TErrors>>& pFaults);
    TErrorListForm& ErrorList();
    bool AskExecutionDateCorrection(const std::shared_ptr<IBookingData>& pBooking);
    void MarkFaultyFields(TErrors pErrors);
    void ClearMarks();
    static void SetMarked(QWidget& pWidget, bool pMarked);
    void Guarded(const std::function<void()>& pAction);
    QDate Today() const;
    Currency AmountValue() const;

    // Templates.
    qint64 FindTemplateIdByNamePrefix(const QString& pPrefix);
    void InsertTemplates(class TVorlagenForm& pForm);

    TDatamodBookings& fDatamod;
    bool fTransactionChanged = false;
    bool fCreatedFromTamplate = false;
    bool fScrollHandling = false;
    bool fSyncEnabled = true;
    bool fLoading = false;
    bool fSaving = false;
    // A template was stored since the templates were last read.
    bool fTemplateStored = false;
    // The colours the form shows: the booking type they were set for.
    int fShownColours = -1;
    int fListener = 0;
    QString fCurrentBookingIBAN;
    QString fCurrentMandateIBAN;
    QString fLastSmartPastedText;
    std::shared_ptr<TSmartAccountData> fSmartAccount;
    TErrorListForm* fErrorList = nullptr;
    TVorlagenForm* fTemplatesForm = nullptr;
    QStringList fMarked;

    QComboBox* lab_h1_cb = nullptr;
    QComboBox* cmb_TemplateByName = nullptr;
    QCheckBox* chk_vwzbeh = nullptr;
    QCheckBox* chk_vorlage = nullptr;
    QFrame* ShapeFormBG = nullptr;
    QLabel* lab_empname = nullptr;
    QLabel* lab_empkto = nullptr;
    QLabel* lab_empblz = nullptr;
    QLabel* lab_inst = nullptr;
    QLabel* lab_betrag = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lab_gebname = nullptr;
    QLabel* lab_gebkto = nullptr;
    QLabel* lab_termin = nullptr;
    QLabel* Lab_SEPAMandate1 = nullptr;
    QLabel* Lab_SEPAMandate2 = nullptr;
    QLabel* lab_sepa_debittype = nullptr;
    QLabel* EndToEndId_Label = nullptr;
    QLabel* dbl_auftragg = nullptr;
    QLabel* dbl_ktonr = nullptr;
    QLabel* dbl_IBAN = nullptr;
    TQuorDBFilterEdit* edt_empname = nullptr;
    TQuorDBFilterEdit* edt_empkto = nullptr;
    TQuorDBFilterEdit* edt_empblz = nullptr;
    TQuorDBFilterEdit* edt_debtorMandateRef = nullptr;
    TQuorDBFilterEdit* edt_betrag = nullptr;
    TQuorDBFilterEdit* EndToEndId_DBEdit = nullptr;
    QList<TQuorDBFilterEdit*> VwzEdits;
    QDateEdit* dtp_debtorMandateRef = nullptr;
    QDateEdit* dtp_termin = nullptr;
    TQuorComboBoxEx* debitTypeComboBox = nullptr;
    QPushButton* BlzSearchBtn = nullptr;
    QPushButton* BitBtnMandateManager = nullptr;
    QPushButton* Button1 = nullptr;

    QAction* DuplicateBuchungAction = nullptr;
    QAction* ActionSmartPaste = nullptr;
    QAction* ActionAddTemplate = nullptr;
    QAction* ActionPrinting = nullptr;
};
