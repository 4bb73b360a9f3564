// Templates: stored from a booking, found again, loaded into a booking, chosen in the template
// box or the templates window.
#include "app/editor/TBookingEditor.h"

#include "app/editor/TVorlagenForm.h"
#include "core/rtl/DateTime.h"
#include "core/utils/TDialog.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemplateStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

namespace
{
TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}

TTemplateStore Store()
{
    return TTemplateStore(TDatamod::GetInstance().Connection());
}
} // namespace

// Stores the current booking as a template, then offers to remove it. An empty booking, or one
// whose numeric fields fail, stops here before anything is posted.
void TBookingEditor::ActionAddTemplateExecute()
{
    if (IsTransactionEmpty())
        return;
    // The full validation result does not block storing. It only decides the follow-up: an invalid
    // booking is deleted without asking, and a valid one is deleted on any answer except No.
    const bool valid = ValidateBeforePost(true, true);
    if (!ValidateNumerics())
        return;
    // Posting first lets AddOrUpdateTemplate read the edited values from the booking data set
    // rather than the last stored ones.
    PostTransaction(true, false);
    if (!AddOrUpdateTemplate(true))
    {
        // The box is reloaded even on failure, because HandleTemplateIsAlreadyAvail may already
        // have deleted a matching template before the insert failed.
        VorlagenLaden();
        return;
    }
    if (valid)
    {
        if (TDialog::Show(
                QStringLiteral("Die Vorlage wurde gespeichert.\r\nMöchten Sie die gültige "
                               "Buchung löschen?"),
                dtConfirmation, {dbYes, dbNo}, drYes) != drNo)
            DeleteTransaction();
    }
    else
    {
        DeleteTransaction();
        TDialog::Show(QStringLiteral("Die Vorlage wurde gespeichert."), dtInformation, {dbOk},
                      drOk);
    }
    VorlagenLaden();
}

// Returns false without touching the database when the booking data set is closed or has no row.
// Otherwise a matching template is resolved first, then the row is inserted. pPromtOverwrite
// chooses between asking the user and relying on the booking's Vorlage flag.
bool TBookingEditor::AddOrUpdateTemplate(bool pPromtOverwrite)
{
    const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    if (!set.Active() || !HasRow())
        return false;
    if (!HandleTemplateIsAlreadyAvail(set.AsString(QStringLiteral("EmpfaengerKtoNr")),
                                      set.AsString(QStringLiteral("EmpfaengerBLZ")),
                                      pPromtOverwrite,
                                      set.AsString(QStringLiteral("SEPAMandateReference"))))
        return false;
    return InsertTemplateIntoDB();
}

// Returns the ID of the first template of the current own account whose recipient matches, or -1
// if there is none. fSmartAccount is filled from the given values so that both its IBAN/BIC form
// and its BLZ/account-number form can be compared.
qint64 TBookingEditor::IsTemplateAlreadyAvail(const QString& pAccount, const QString& pBank,
                                              const QString& pMandateReference)
{
    fSmartAccount->FillRawData(pAccount, pBank, QString(), true, false);
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    // Opening or requerying makes the search see templates just inserted or deleted.
    if (!templates.Active())
        templates.Open();
    else
        templates.Requery();
    const auto same = [](const QString& pLeft, const QString& pRight) {
        return pLeft.compare(pRight, Qt::CaseInsensitive) == 0;
    };
    const bool withReference = Options().SaveAndLoadTemplatesWithMandateReference();
    // The loop moves the template cursor and leaves it on the matching row.
    // HandleTemplateIsAlreadyAvail relies on this and reads that row's fields afterwards.
    for (templates.First(); !templates.Eof(); templates.Next())
    {
        const QString bank = templates.AsString(QStringLiteral("EmpfaengerBLZ"));
        const QString account = templates.AsString(QStringLiteral("EmpfaengerKtoNr"));
        // All comparisons here ignore case. A template matches on either the BIC plus IBAN pair or
        // the BLZ plus account-number pair.
        const bool bankData =
            (same(bank, fSmartAccount->GetBIC()) && same(account, fSmartAccount->GetIBAN())) ||
            (same(bank, fSmartAccount->GetBLZ()) && same(account, fSmartAccount->GetKTO()));
        if (!bankData ||
            !same(templates.AsString(QStringLiteral("KontoID")), Options().KontoAktuell()))
            continue;
        const QString reference =
            templates.AsString(QStringLiteral("SEPAMandateReference")).trimmed();
        // With the option on, a template that carries a reference matches only an equal trimmed
        // reference, and this test is case-sensitive: "M-1" against "m-1" skips the template. A
        // template without a reference matches any booking reference.
        if (withReference && !reference.isEmpty() && reference != pMandateReference.trimmed())
            continue;
        return templates.AsInteger(QStringLiteral("ID"));
    }
    return -1;
}

// Returns true when insertion may go ahead, either because nothing matched or because the match
// was deleted. With pPromtOverwrite, answering No keeps the old template and cancels. Without it,
// the booking's Vorlage flag must be set, or the call silently cancels.
bool TBookingEditor::HandleTemplateIsAlreadyAvail(const QString& pAccount, const QString& pBank,
                                                  bool pPromtOverwrite,
                                                  const QString& pMandateReference)
{
    const qint64 id = IsTemplateAlreadyAvail(pAccount, pBank, pMandateReference);
    if (id < 0)
        return true;
    // The cursor still rests on the matched row from IsTemplateAlreadyAvail, so the fields passed
    // to DeleteTemplate belong to the template being replaced.
    const TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    if (pPromtOverwrite)
    {
        if (TDialog::Show(QStringLiteral("Es ist bereits eine Vorlage mit gleicher BLZ und "
                                         "Kontonummer vorhanden. Möchten Sie diese wirklich "
                                         "überschreiben?"),
                          dtConfirmation, {dbYes, dbNo}, drYes) == drNo)
            return false;
    }
    else if (!fDatamod.BetterADODataSetBuchungen().AsBoolean(QStringLiteral("Vorlage")))
        return false;
    try
    {
        Store().DeleteTemplate(Options().KontoAktuell(), id,
                               templates.AsString(QStringLiteral("EmpfaengerKtoNr")),
                               templates.AsString(QStringLiteral("EmpfaengerBLZ")),
                               templates.AsString(QStringLiteral("SEPAMandateReference")),
                               templates.AsString(QStringLiteral("Ausfuehrungsart")),
                               Options().SaveAndLoadTemplatesWithMandateReference());
    }
    catch (const EDatabaseError&)
    {
        // A database error cancels the whole operation, so no second template is inserted beside
        // the old one.
        TRemitraDialog::ShowError(
            QStringLiteral("Es trat ein Fehler beim Anlegen der Vorlage auf. Abgebrochen."));
        return false;
    }
    return true;
}

// Rewrites the recipient account, bank and name of the current booking to the smart account's SEPA
// form. Nothing changes when the own account is not SEPA, there is no row, or the data is not
// valid SEPA. Conversion to IBAN is requested only when an account exists and allows it.
void TBookingEditor::ConvertCurrentRowToSEPA()
{
    if (!AccountIsSEPA() || !HasRow())
        return;
    const auto account = Account();
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    fSmartAccount->FillRawData(set.AsString(QStringLiteral("EmpfaengerKtoNr")),
                               set.AsString(QStringLiteral("EmpfaengerBLZ")),
                               set.AsString(QStringLiteral("EmpfaengerName")),
                               account && account->GetConvertToIBAN(), false);
    if (!fSmartAccount->GetIsValidSEPA())
        return;
    // The data set must be in edit mode before SetValue. The post stores the converted values so
    // InsertTemplateIntoDB reads them back.
    TDatamodBookings::EnsureDataSetInEditMode(set);
    set.SetValue(QStringLiteral("EmpfaengerKtoNr"), fSmartAccount->GetIBAN());
    set.SetValue(QStringLiteral("EmpfaengerBLZ"), fSmartAccount->GetBIC());
    set.SetValue(QStringLiteral("EmpfaengerName"), fSmartAccount->GetName());
    fDatamod.DoPost();
}

// Converts the row to SEPA first, so the template stores IBAN and BIC where possible. Purposes are
// taken as Vwz1 up to cPurposeLines, in that order. A database error returns false without a
// message, and fTemplateStored is set only after a successful insert.
bool TBookingEditor::InsertTemplateIntoDB()
{
    ConvertCurrentRowToSEPA();
    const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    TTemplateStore::TTemplate row;
    row.Name = set.AsString(QStringLiteral("EmpfaengerName"));
    row.Account = set.AsString(QStringLiteral("EmpfaengerKtoNr"));
    row.Bank = set.AsString(QStringLiteral("EmpfaengerBLZ"));
    row.Amount = set.AsCurrency(QStringLiteral("Betrag"));
    for (int line = 1; line <= cPurposeLines; ++line)
        row.Purposes << set.AsString(QStringLiteral("Vwz%1").arg(line));
    row.MandateReference = set.AsString(QStringLiteral("SEPAMandateReference"));
    // Only the date part is kept; the time of day is dropped.
    row.MandateDate = set.AsDateTime(QStringLiteral("SEPAMandateDate")).date();
    row.OwnAccount = Options().KontoAktuell();
    try
    {
        Store().InsertTemplate(row);
        fTemplateStored = true;
    }
    catch (const EDatabaseError&)
    {
        return false;
    }
    return true;
}

// Reloads the templates data set and refills the name box. The wait cursor is restored by the
// local destructor on every exit, including exceptions.
void TBookingEditor::VorlagenLaden()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore
    {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    // Clearing the filter and closing before SetCommandTexts makes the reopen run the current
    // command text and show all rows.
    templates.ClearFilter();
    templates.Close();
    fDatamod.SetCommandTexts();
    templates.Open();
    // Blocking signals keeps the clear and refill from firing cmb_TemplateByNameChange, which
    // would load a template into the booking.
    const QSignalBlocker block(cmb_TemplateByName);
    cmb_TemplateByName->clear();
    const int nameField = templates.FieldIndex(QStringLiteral("EmpfaengerName"));
    QStringList names;
    for (int row = 0; row < templates.RecordCount(); ++row)
    {
        const QString name = templates.RowValue(row, nameField).toString();
        // Empty names are skipped, duplicates are kept, and the list is sorted ignoring case.
        if (!name.isEmpty())
            names << name;
    }
    names.sort(Qt::CaseInsensitive);
    cmb_TemplateByName->addItems(names);
    // With no item selected, picking any entry, even the first, fires a change.
    cmb_TemplateByName->setCurrentIndex(-1);
    if (!templates.IsEmpty())
        templates.First();
}

// Returns the highest ID among rows whose Vorlage flag is 1 and whose name starts with the prefix,
// ignoring case. For example, prefix "ma" with "Maier" ID 4 and "Mann" ID 9 gives 9. A blank
// prefix gives -1.
qint64 TBookingEditor::FindTemplateIdByNamePrefix(const QString& pPrefix)
{
    // The templates are in memory already; asking the database at every key would read every
    // booking of the account each time.
    if (pPrefix.trimmed().isEmpty())
        return -1;
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    if (!templates.Active())
        templates.Open();
    const int nameField = templates.FieldIndex(QStringLiteral("EmpfaengerName"));
    const int idField = templates.FieldIndex(QStringLiteral("ID"));
    const int flagField = templates.FieldIndex(QStringLiteral("Vorlage"));
    qint64 result = -1;
    for (int row = 0; row < templates.RecordCount(); ++row)
        if (templates.RowValue(row, flagField).toLongLong() == 1 &&
            templates.RowValue(row, nameField).toString().startsWith(pPrefix, Qt::CaseInsensitive))
            result = std::max(result, templates.RowValue(row, idField).toLongLong());
    return result;
}

// Returns true only when the user chose Yes and a new booking was created. An empty or unchanged
// form gets a new booking without asking and returns false. No, or any other answer, overwrites
// the current booking; Cancel also sets pCancelled.
bool TBookingEditor::AskNewBookingForTemplate(bool& pCancelled)
{
    pCancelled = false;
    if (IsFormEmpty() || !fTransactionChanged)
    {
        BuchungenNewExecute();
        return false;
    }
    switch (
        TDialog::Show(QStringLiteral("Soll für die ausgewählte Vorlage eine neue Buchung erstellt "
                                     "werden? Wählen Sie 'Nein' um die aktuelle Buchung zu "
                                     "überschreiben."),
                      dtConfirmation, {dbYes, dbNo, dbCancel}, drYes))
    {
    case drYes:
        BuchungenNewExecute();
        return true;
    case drCancel:
        pCancelled = true;
        return false;
    default:
        return false;
    }
}

// Index -1 is the cleared state and is ignored. fTransactionChanged is set before asking, so the
// question is skipped only when the form is empty.
void TBookingEditor::cmb_TemplateByNameChange(int pIndex)
{
    if (pIndex < 0)
        return;
    const QString name = cmb_TemplateByName->itemText(pIndex);
    fTransactionChanged = true;
    bool cancelled = false;
    AskNewBookingForTemplate(cancelled);
    if (cancelled)
        return;
    try
    {
        TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
        if (!templates.Active())
            templates.Open();
        // Locate picks one row by name, and that row's ID is loaded. With VwzTerminRestore on,
        // only the account fields are taken over.
        if (templates.Locate(QStringLiteral("EmpfaengerName"), name))
            VorlageEintragen(templates.AsInteger(QStringLiteral("ID")),
                             !Options().VwzTerminRestore());
    }
    catch (const EDatabaseError& e)
    {
        TDialog::Show(QStringLiteral("Datenbankfehler beim Einfügen der Buchung. ") + e.Message(),
                      dtError, {dbOk}, drOk);
    }
}

// Copies template pID into the current booking; an unknown ID does nothing. If the booking cannot
// be edited because another user holds the database, a message is shown and nothing is written.
void TBookingEditor::VorlageEintragen(qint64 pID, bool pUseAllTemplateData)
{
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    if (!templates.Active())
        templates.Open();
    if (!templates.Locate(QStringLiteral("ID"), pID))
        return;
    try
    {
        EnsureEditing();
    }
    catch (const EMultiUserDatabaseException&)
    {
        TRemitraDialog::ShowError(QStringLiteral("Die Buchung kann nicht erstellt werden, da die "
                                                 "Datenbank durch einen anderen Benutzer belegt "
                                                 "ist."));
        return;
    }
    // Sync stays off during the writes. The restore runs on every later exit: it re-enables sync,
    // reloads the controls from the row and puts focus on the first missing field.
    const bool sync = std::exchange(fSyncEnabled, false);
    struct TRestore
    {
        std::function<void()> Run;
        ~TRestore() { Run(); }
    } restore{[this, sync] {
        fSyncEnabled = sync;
        ReadFromRow();
        LastschriftAction();
        FocusFirstMissingField();
    }};
    TBookingType templateType = btDebit;
    try
    {
        templateType = TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(
            templates.AsString(QStringLiteral("Zahlungsschluessel")));
    }
    catch (const std::exception&)
    {
        // A payment key that the parser rejects with an exception is treated as a transfer.
        templateType = btTransfer;
    }
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // These six fields are always copied. Purposes, amount and today's date are copied only when
    // pUseAllTemplateData is true.
    for (const char* field : {"KontoID", "Abbuchungsauftrag", "EndToEndId", "EmpfaengerBLZ",
                              "EmpfaengerKtoNr", "EmpfaengerName"})
        set.SetValue(QString::fromLatin1(field), templates.Value(QString::fromLatin1(field)));
    // The Vorlage flag comes from the options, not from the template.
    set.SetValue(QStringLiteral("Vorlage"), Options().VorlageRestore());
    if (pUseAllTemplateData)
    {
        for (int line = 1; line <= cPurposeLines; ++line)
            set.SetValue(QStringLiteral("Vwz%1").arg(line),
                         templates.Value(QStringLiteral("Vwz%1").arg(line)));
        set.SetValue(QStringLiteral("Betrag"), templates.Value(QStringLiteral("Betrag")));
        set.SetValue(QStringLiteral("Datum"), Today().startOfDay());
    }
    // Debits set the mandate in one of three ways. A stored multi-use mandate keeps the template's
    // reference and date. With the option on, an unknown non-blank reference is kept trimmed. In
    // any other case the reference is cleared and the date set to today.
    if (templateType == btDebit)
    {
        set.SetValue(QStringLiteral("Lastschrift"), 1);
        set.SetValue(QStringLiteral("Zahlungsschluessel"), QString());
        const QString reference = templates.AsString(QStringLiteral("SEPAMandateReference"));
        // The lookup runs only with a non-empty reference and an existing manager; otherwise
        // stored is null.
        const auto stored = reference.isEmpty() || !MandateManager()
                                ? nullptr
                                : MandateManager()->GetMandateByRef(reference);
        const QDateTime granted = templates.AsDateTime(QStringLiteral("SEPAMandateDate"));
        const auto clear = [&] {
            set.SetValue(QStringLiteral("SEPAMandateReference"), QString());
            set.SetValue(QStringLiteral("SEPAMandateDate"), Today().startOfDay());
        };
        if (stored && stored->GetIsMulti())
        {
            set.SetValue(QStringLiteral("SEPAMandateReference"), reference);
            set.SetValue(QStringLiteral("SEPAMandateDate"), granted);
            ShowMandateTypeOfMandate(stored);
        }
        else if (Options().SaveAndLoadTemplatesWithMandateReference() && !stored &&
                 !reference.trimmed().isEmpty())
        {
            set.SetValue(QStringLiteral("SEPAMandateReference"), reference.trimmed());
            // A date after 1999 is kept and the debit type set to 1 for PAIN3, else 2. Any other
            // date becomes today with type 1.
            if (granted.isValid() && granted.date().year() > 1999)
            {
                set.SetValue(QStringLiteral("SEPAMandateDate"), granted);
                debitTypeComboBox->setCurrentIndex(IsPAIN3() ? 1 : 2);
            }
            else
            {
                set.SetValue(QStringLiteral("SEPAMandateDate"), Today().startOfDay());
                debitTypeComboBox->setCurrentIndex(1);
            }
        }
        else
            clear();
    }
    else
    {
        set.SetValue(QStringLiteral("Lastschrift"), 0);
        // The key depends on the type: salary gives 53000, other transfers 51000. Capital-forming
        // gives 5400 plus the last digit of the current year, so a year ending in 7 gives 54007.
        set.SetValue(QStringLiteral("Zahlungsschluessel"),
                     templateType == btSalary ? QStringLiteral("53000")
                     : templateType == btCapitalForming
                         ? QStringLiteral("5400") + QString::number(Today().year() % 10)
                         : QStringLiteral("51000"));
    }
    // The first post stores the template values before the type change, which is posted
    // separately. An unselected type box (-1) counts as type 0.
    fDatamod.DoPost();
    // The booking has the type the editor shows, whatever the template's key.
    fDatamod.SetTransactiontype(TBookingType(std::max(0, lab_h1_cb->currentIndex())));
    fDatamod.DoPost();
    fTransactionChanged = true;
}

// Opens the templates window, which is created once and reused. Dataset scroll handling stays off
// until return and is restored by the destructor.
void TBookingEditor::VorlagenExecute()
{
    DisableDatasetScrollHanding();
    struct TRestore
    {
        TBookingEditor* Editor;
        ~TRestore() { Editor->EnableDatasetScrollHandling(); }
    } restore{this};
    if (!fTemplatesForm)
    {
        fTemplatesForm = new TVorlagenForm(fDatamod, window());
        // Changes made in the window reload the template box.
        fTemplatesForm->OnTemplatesChanged = [this] { VorlagenLaden(); };
    }
    TVorlagenForm& form = *fTemplatesForm;
    form.SetUseOnlyAccountData(chk_vwzbeh->isChecked());
    // OnShowTemplates, when set, replaces exec, and its result is compared with Accepted.
    const int result = OnShowTemplates ? OnShowTemplates(form) : form.exec();
    if (result != QDialog::Accepted || form.IDList().isEmpty())
        return;
    // With several IDs a new booking is always started, without asking. With one ID the user is
    // asked, and Cancel stops everything.
    if (form.IDList().size() > 1)
        BuchungenNewExecute();
    else
    {
        bool cancelled = false;
        AskNewBookingForTemplate(cancelled);
        if (cancelled)
            return;
    }
    fCreatedFromTamplate = true;
    InsertTemplates(form);
    fTransactionChanged = true;
    if (Options().VwzTerminRestore())
        edt_betrag->setFocus();
    else
        FocusFirstMissingField();
}

void TBookingEditor::InsertTemplates(TVorlagenForm& pForm)
{
    const TDatasetIDList ids = pForm.IDList();
    // On every exit the window's selection is cleared and all templates are shown again.
    struct TRestore
    {
        TVorlagenForm& Form;
        ~TRestore()
        {
            Form.ClearIDList();
            Form.ShowAllTemplates();
        }
    } restore{pForm};
    // Full data is taken only when the window is not limited to account data and VwzTerminRestore
    // is off. Either setting alone restricts the copy to the account fields.
    const bool all = !pForm.UseOnlyAccountData() && !Options().VwzTerminRestore();
    for (int i = 0; i < ids.size(); ++i)
    {
        // Negative IDs are skipped. After every position but the last a new booking is started, so
        // each template gets its own booking.
        if (ids[i] < 0)
            continue;
        VorlageEintragen(ids[i], all);
        if (i + 1 < ids.size())
        {
            fTransactionChanged = true;
            BuchungenNewExecute();
        }
    }
}
