/*
 * Builds and runs the column page of the import wizard. Each of cFieldCount booking fields gets a
 * combo box (index 0 "Nicht importieren", 1 "Standardwert verwenden", 2 onward the source's column
 * titles) and beside it a hidden constant editor, laid out on a scrollable grid.
 * ReadSettingsAndUpdateFrame scans the titles and proposes an assignment from the settings' own
 * scheme, from well-known titles or from the latest stored settings of the file type. ShowEdits
 * and ShowComboBoxes switch between the two views, and WriteSettings writes indices, titles and
 * constants back. Combo and editor edits, view switches and reading all end in GUIValueChange,
 * which tells the owner whether the page may be left.
 */
#include "files/importwizard/TColumnSelectionFrame.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportLib.h"
#include "files/importwizard/TAccountFrames.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TStorageDB.h"
#include "ui/controls/TQuorDateEdit.h"
#include "ui/forms/FormUtils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace
{
// Text for one of the first ten fields: the grid label, the phrase put into the hint sentence, and
// the maximum constant length for a DTA and for a SEPA account; the 0 lengths belong to fields 5,
// 7 and 8, which get a date editor instead of a line editor.
struct TFieldText
{
    const char* Label;
    const char* Value;
    int DTALength;
    int SEPALength;
};

// Indexed by field number 0 to 9; fields from cPurposeOffset on are purpose lines with no entry
// here, so each lookup below is guarded by a field < cPurposeOffset test.
const TFieldText cFields[10] = {
    {"Empfänger", "der Name", 27, 70},
    {"Vorname", "der Vorname", 27, 70},
    {"Kontonr. / IBAN", "die IBAN oder Kontonummer", 10, 34},
    {"BLZ / BIC", "der BIC oder die BLZ", 8, 11},
    {"Betrag", "der Betrag", 12, 12},
    {"Termin", "der Ausführungstermin", 0, 0},
    {"Mandatsreferenz", "die Mandatsreferenz", 35, 35},
    {"Mandatsausstellungsdatum", "das Mandatsausstellungsdatum", 0, 0},
    {"Erstlastschriftdatum", "das Erstlastschriftdatum", 0, 0},
    {"Ende-zu-Ende-Referenz", "die Ende-zu-Ende-Referenz", 35, 35},
};

// Fields 10 to cFieldCount - 1, that is 10 to 23, are the 14 purpose lines.
constexpr int cPurposeOffset = 10;

// Tooltip of a field's combo box: a general purpose-line sentence for fields from cPurposeOffset
// on, otherwise a sentence built around the field's Value phrase; both continue with how to skip a
// column or use a constant.
QString Hint(int pField)
{
    const QString first =
        pField >= cPurposeOffset
            ? QStringLiteral("Wählen Sie eine Spalte Ihrer Tabelle aus, in der sich ein "
                             "Verwendungszweck befindet. Ihnen stehen mehrere Felder für "
                             "Verwendungszweckspalten zur Verfügung.")
            : QStringLiteral("Wählen Sie die Spalte Ihrer Tabelle aus, in der sich %1 befindet.")
                  .arg(QString::fromUtf8(cFields[pField].Value));
    return first +
           QStringLiteral("\nWenn Ihre Tabelle keine entsprechende Spalte enthält, wählen Sie "
                          "\"Nicht importieren\" oder \"Standardwert verwenden\" aus.\nEinen "
                          "Standardwert für alle Buchungen können Sie auf der nächsten Seite "
                          "eingeben.");
}
} // namespace

TColumnSelectionFrame::TColumnSelectionFrame(QWidget* pOwner,
                                             std::function<void()> pOnColumnAssignmentChanged,
                                             std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings)),
      fOnColumnAssignmentChanged(std::move(pOnColumnAssignmentChanged))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Summary_Label = new QLabel(this);
    Summary_Label->setAutoFillBackground(true);
    Summary_Label->setMargin(4);
    outer->addWidget(Summary_Label);
    // The 24 fields sit in a scroll area so that the form fits a small window, while the summary
    // label stays above it.
    fScrollArea = new QScrollArea(this);
    fScrollArea->setWidgetResizable(true);
    fScrollArea->setFrameShape(QFrame::NoFrame);
    outer->addWidget(fScrollArea, 1);
    fPanel = new QWidget;
    fPanel->setAutoFillBackground(true);
    fScrollArea->setWidget(fPanel);
    auto* grid = new QGridLayout(fPanel);
    grid->setHorizontalSpacing(ScaleForDpi(this, 16));

    // Date editors start at today; the SetEditorFromReplacement pass below replaces that with a
    // stored date when one parses.
    const TDateTime today = Date();
    const auto account = SelectedAccountOf(*fImportSettings);
    // With no matching own account the SEPA lengths apply; an account without IBAN conversion gets
    // the DTA limits, e.g. 10 characters for field 2 instead of 34.
    fSEPAAccount = !account || account->GetConvertToIBAN();
    // The configured purpose-line count is forced into 1..14, because there are 24 - 10 = 14
    // purpose fields: a stored 0 still offers one line, and 20 offers all 14.
    const int purposes = std::clamp(TGlobalOptions::GetInstance()->AnzVwz(), 1, 14);
    for (int field = 0; field < cFieldCount; ++field)
    {
        auto* combo = new QComboBox(fPanel);
        combo->setToolTip(Hint(field));
        combo->setMinimumWidth(ScaleForDpi(this, 180));
        QWidget* editor = nullptr;
        if (IsDateField(field))
        {
            auto* date = new TQuorDateEdit(fPanel);
            date->setCalendarPopup(true);
            date->setMinimumDate(QDate(1970, 1, 1));
            date->setDate(DateTimeToQDate(today));
            connect(date, &QDateEdit::dateChanged, this, [this] { GUIValueChange(); });
            editor = date;
        }
        else
        {
            auto* edit = new QLineEdit(fPanel);
            // Purpose lines take at most 27 characters for either account kind; the other fields
            // take the account kind's length from cFields.
            const int length = field >= cPurposeOffset ? 27
                                                       : (fSEPAAccount ? cFields[field].SEPALength
                                                                       : cFields[field].DTALength);
            edit->setMaxLength(length);
            connect(edit, &QLineEdit::textChanged, this, [this] { GUIValueChange(); });
            editor = edit;
        }
        editor->setToolTip(QStringLiteral(
            "Hier können Sie einen Wert eingeben, der für alle importierten Buchungen konstant "
            "sein soll."));
        // Editors stay hidden until ShowEdits shows those of the fields set to index 1.
        editor->hide();
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { GUIValueChange(); });
        fComboBoxes.append(combo);
        fEditors.append(editor);
        // Purpose fields beyond the configured count are not offered: with purposes = 3, fields
        // 10, 11 and 12 are offered, and 13 onward stay hidden and are written as not imported.
        fOffered.append(field < cPurposeOffset || field - cPurposeOffset < purposes);
        // Only field 10 gets the "Verwendungszweck" label, heading the stack of purpose lines;
        // null entries keep fLabels aligned with the field numbers.
        const QString labelText = field < cPurposeOffset ? QString::fromUtf8(cFields[field].Label)
                                  : field == cPurposeOffset ? QStringLiteral("Verwendungszweck")
                                                            : QString();
        fLabels.append(labelText.isEmpty() ? nullptr : new QLabel(labelText, fPanel));
    }
    // Constants already stored in the settings fill the editors before either view is shown;
    // value() gives an empty text for a shorter list.
    for (int field = 0; field < cFieldCount; ++field)
        SetEditorFromReplacement(field, fImportSettings->GetReplacementTexts().value(field));

    // Left: name and first name, account, bank, the purpose lines; right: mandate, amount,
    // end-to-end reference and date, as on a paper form.
    const auto place = [grid, this](int pField, int pRow, int pColumn) {
        // A field takes two grid rows, label on pRow and on pRow + 1 a cell holding combo and
        // editor side by side, of which only one is shown at a time; a field that is not offered
        // keeps its whole cell hidden.
        if (fLabels.at(pField))
            grid->addWidget(fLabels.at(pField), pRow, pColumn);
        auto* cell = new QWidget(fPanel);
        auto* stack = new QHBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(fComboBoxes.at(pField));
        stack->addWidget(fEditors.at(pField));
        grid->addWidget(cell, pRow + 1, pColumn);
        if (!fOffered.at(pField))
            cell->hide();
    };
    place(0, 0, 0);
    place(1, 0, 1);
    place(2, 2, 0);
    place(3, 4, 0);
    // The 14 purpose fields stack one per row in column 0: field 10 has its label on row 6 and its
    // cell on row 7, and field 23 has its cell on row 20.
    for (int i = 0; i < cFieldCount - cPurposeOffset; ++i)
        place(cPurposeOffset + i, 6 + i, 0);
    const int row = 6 + cFieldCount - cPurposeOffset;
    place(6, 0, 3);
    place(7, 2, 3);
    place(8, 4, 3);
    place(4, 6, 3);
    // The currency label goes into column 2 of row 7, right beside the amount cell that place(4,
    // 6, 3) put into column 3 of the same row.
    auto* eur = new QLabel(QStringLiteral(" E U R "), fPanel);
    eur->setStyleSheet(QStringLiteral("color: grey"));
    grid->addWidget(eur, 7, 2, Qt::AlignRight);
    place(9, 8, 3);
    place(5, 10, 3);
    // row is 20, the row of the last purpose cell; stretching row 22 below everything keeps the
    // form at the top of a taller panel.
    grid->setRowStretch(row + 2, 1);
    // The spare width goes to the empty column 4 right of the form, not between the fields.
    grid->setColumnStretch(4, 1);
}

// Puts a stored constant into the field's editor, and qobject_cast on the stored widget decides
// how. A date editor shows the parsed date, or today when the text is empty or does not parse. A
// line editor takes the text as it is.
void TColumnSelectionFrame::SetEditorFromReplacement(int pField, const QString& pText)
{
    if (auto* date = qobject_cast<QDateEdit*>(fEditors.at(pField)))
    {
        TDateTime value = 0;
        date->setDate(
            DateTimeToQDate(!pText.isEmpty() && TryStrToDate(pText, value) ? value : Date()));
    }
    else if (auto* edit = qobject_cast<QLineEdit*>(fEditors.at(pField)))
        edit->setText(pText);
}

// Rebuilds each combo box from fColTitleRow with its signals blocked, so filling does not call
// GUIValueChange per item. The titles stop at the first empty one, so {"Name", "", "IBAN"} yields
// only "Name" after the two fixed entries. Each box is left at index 0, so callers must set the
// selection again afterwards.
void TColumnSelectionFrame::FillColumnChoices()
{
    for (QComboBox* combo : fComboBoxes)
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(
            {QStringLiteral("Nicht importieren"), QStringLiteral("Standardwert verwenden")});
        for (const QString& title : fColTitleRow)
        {
            if (title.isEmpty())
                break;
            combo->addItem(title);
        }
        combo->setCurrentIndex(0);
    }
}

void TColumnSelectionFrame::ReadSettingsAndUpdateFrame()
{
    const auto account = SelectedAccountOf(*fImportSettings);
    fSEPAAccount = !account || account->GetConvertToIBAN();
    const bool debit = fImportSettings->GetBookingType() == btDebit;
    QPalette palette = fPanel->palette();
    palette.setColor(QPalette::Window, debit ? QColor(255, 198, 198) : QColor(255, 204, 154));
    fPanel->setPalette(palette);
    const QString word =
        debit ? QStringLiteral("Lastschrift(en)") : QStringLiteral("Überweisung(en)");
    const QString selected = fImportSettings->GetSelectedAccount();
    // With no own account under the selected name, the summary keeps whatever text it had before.
    if (account)
        Summary_Label->setText(fSEPAAccount
                                   ? word + QStringLiteral(" von Konto ") + selected +
                                         QStringLiteral(" mit IBAN ") + account->GetIBAN()
                                   : word + QStringLiteral(" von Konto ") + selected +
                                         QStringLiteral(" mit Kontonummer ") + account->GetKTO());

    // Titles are scanned from the source on every call, because file, table or start row may have
    // changed on earlier pages.
    fColTitleRow = TImportLib::ScanFileColumnTitles(fImportSettings);
    FillColumnChoices();

    IImportSettings& settings = *fImportSettings;
    // Settings that already carry a column scheme keep it; their indices are only matched to the
    // fresh titles when they are not assigned yet.
    if (TImportLib::IsColumnSchemeAvailable(settings))
    {
        if (!TImportLib::AreColumnsAssigned(settings))
            TImportLib::SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(settings,
                                                                               fColTitleRow);
    }
    else
    {
        // Without a scheme, well-known titles are tried first, then the latest stored settings of
        // this file type, which only count when they skipped the same number of leading lines.
        if (!TImportLib::FindWellKnownColumns(settings, fColTitleRow))
        {
            const QString stored = TStorageDB::GetInstance()->GetLatestImportSettingsForFileType(
                settings.GetFileType());
            const int startRow = settings.GetNumberOfLinesToIngoreFromBeginning();
            bool assigned = false;
            if (!stored.isEmpty())
            {
                const auto latest = TImportLib::GetImportSettingsForXMLString(stored);
                if (latest->GetNumberOfLinesToIngoreFromBeginning() == startRow &&
                    TImportLib::IsColumnSchemeAvailable(*latest))
                {
                    settings.SetColumnTitles(latest->GetColumnTitles());
                    settings.SetReplacementTexts(latest->GetReplacementTexts());
                    // Indices are zeroed before matching, and the titles are scanned again because
                    // the settings just changed.
                    settings.SetColumnIndices(QList<int>(cFieldCount, 0));
                    fColTitleRow = TImportLib::ScanFileColumnTitles(fImportSettings);
                    TImportLib::SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(
                        settings, fColTitleRow);
                    assigned = TImportLib::AreColumnsAssigned(settings);
                }
            }
            // On success the choices are rebuilt from a fresh scan and non-empty stored constants
            // go into the editors. On failure titles and constants become 24 empty entries, and
            // the start row is set back to the value read before.
            if (assigned)
            {
                fColTitleRow = TImportLib::ScanFileColumnTitles(fImportSettings);
                FillColumnChoices();
                for (int field = 0; field < cFieldCount; ++field)
                    if (!settings.GetReplacementTexts().value(field).isEmpty())
                        SetEditorFromReplacement(field,
                                                 settings.GetReplacementTexts().value(field));
            }
            else
            {
                settings.SetNumberOfLinesToIngoreFromBeginning(startRow);
                settings.SetColumnTitles(QStringList(cFieldCount, QString()));
                settings.SetReplacementTexts(QStringList(cFieldCount, QString()));
            }
        }
        QList<int>& indices = settings.GetColumnIndices();
        if (indices.value(9) >= 0 && (!account || !account->GetEndToEndIdEditable()))
        {
            fEndToEndIdSelectable = true;
            if (indices.size() > 9)
                indices[9] = 0;
        }
    }

    // An index points straight into the combo items (0 not imported, 1 constant, 2 onward titles).
    // An index past the end is cleared to -1, e.g. 7 when the file now has 3 titles and so 5
    // items, and WriteSettings writes -1 as not imported.
    const QList<int> indices = settings.GetColumnIndices();
    for (int field = 0; field < cFieldCount; ++field)
    {
        const QSignalBlocker blocker(fComboBoxes.at(field));
        const int index = indices.value(field);
        fComboBoxes.at(field)->setCurrentIndex(index < fComboBoxes.at(field)->count() ? index : -1);
    }
    // Visibility is settled before GUIValueChange, because the leave test only counts offered
    // fields.
    UpdateFieldVisibility();
    GUIValueChange();
}

// Adapts the form to booking type and account. Field 0 is labelled as payer for debits. Fields 6
// to 8 are offered only for debits into a SEPA account or when no account matches. Field 9 is
// offered when the account allows editable end-to-end ids or ReadSettingsAndUpdateFrame set
// fEndToEndIdSelectable. Hiding acts on the cell around combo and editor.
void TColumnSelectionFrame::UpdateFieldVisibility()
{
    const bool debit = fImportSettings->GetBookingType() == btDebit;
    if (fLabels.at(0))
        fLabels.at(0)->setText(debit ? QStringLiteral("Zahlungspflichtiger")
                                     : QStringLiteral("Empfänger"));
    const auto account = SelectedAccountOf(*fImportSettings);
    const bool sepa = !account || account->GetConvertToIBAN();
    const bool mandates = debit && sepa;
    const bool endToEnd =
        (sepa && account && account->GetEndToEndIdEditable()) || fEndToEndIdSelectable;
    const auto show = [this](int pField, bool pShow) {
        fOffered[pField] = pShow;
        fComboBoxes.at(pField)->parentWidget()->setVisible(pShow);
        if (fLabels.at(pField))
            fLabels.at(pField)->setVisible(pShow);
    };
    for (int field : {6, 7, 8})
        show(field, mandates);
    show(9, endToEnd);
}

// Fields set to index 1 show their editor in place of the combo. The other offered fields keep
// their combo visible but disabled, so the assignment can be read but not changed. Focus goes to
// the first such editor only while the frame is visible. With no constant the flag stays false,
// and NextColumnBindings lets the wizard leave the page.
bool TColumnSelectionFrame::ShowEdits()
{
    bool constants = false;
    QWidget* first = nullptr;
    for (int field = 0; field < cFieldCount; ++field)
    {
        if (!fOffered.at(field))
            continue;
        QComboBox* combo = fComboBoxes.at(field);
        if (combo->currentIndex() == 1)
        {
            combo->hide();
            combo->setEnabled(true);
            fEditors.at(field)->show();
            if (!first)
                first = fEditors.at(field);
            constants = true;
        }
        else
        {
            combo->setEnabled(false);
            fEditors.at(field)->hide();
        }
    }
    if (first && isVisible())
        first->setFocus();
    fIsEditViewVisible = constants;
    GUIValueChange();
    return constants;
}

// Returns to the assignment view; fields that are not offered are skipped, so their cells stay
// hidden.
void TColumnSelectionFrame::ShowComboBoxes()
{
    for (int field = 0; field < cFieldCount; ++field)
    {
        if (!fOffered.at(field))
            continue;
        fComboBoxes.at(field)->show();
        fComboBoxes.at(field)->setEnabled(true);
        fEditors.at(field)->hide();
    }
    fIsEditViewVisible = false;
    GUIValueChange();
}

// In the assignment view the page may be left when any offered field has a choice above index 0, a
// column or a constant. In the constants view it may be left only when no shown line editor of an
// offered field is empty; date editors always hold a date and are not checked. A blank constant
// amount therefore keeps the owner's Next button disabled.
void TColumnSelectionFrame::GUIValueChange()
{
    bool canLeave = false;
    if (!fIsEditViewVisible)
    {
        for (int field = 0; field < cFieldCount && !canLeave; ++field)
            canLeave = fOffered.at(field) && fComboBoxes.at(field)->currentIndex() > 0;
    }
    else
    {
        canLeave = true;
        for (int field = 0; field < cFieldCount; ++field)
        {
            const auto* edit = qobject_cast<QLineEdit*>(fEditors.at(field));
            if (fOffered.at(field) && edit && !edit->isHidden() && edit->text().isEmpty())
                canLeave = false;
        }
    }
    fAtLeastOneColumnAssignedOrAllDefaultValuesSet = canLeave;
    if (fOnColumnAssignmentChanged)
        fOnColumnAssignmentChanged();
}

// Writes one entry per field into all three lists, so that they stay cFieldCount long and aligned.
// A field with no selection or not offered becomes index 0 with empty title and constant. A title
// is kept only for a column choice (index 2 or more), and a constant only while the constants view
// is showing.
void TColumnSelectionFrame::WriteSettings()
{
    QList<int> indices;
    QStringList titles;
    QStringList replacements;
    for (int field = 0; field < cFieldCount; ++field)
    {
        const QComboBox* combo = fComboBoxes.at(field);
        const int index = combo->currentIndex();
        if (index < 0 || !fOffered.at(field))
        {
            indices << 0;
            titles << QString();
            replacements << QString();
            continue;
        }
        indices << index;
        titles << (index >= 2 ? combo->currentText() : QString());
        QString replacement;
        // A constant chosen while the editors were never shown is written empty.
        if (index == 1 && fIsEditViewVisible)
        {
            // Dates are written as text with DateToStr; SetEditorFromReplacement reads that text
            // back with TryStrToDate.
            if (const auto* date = qobject_cast<QDateEdit*>(fEditors.at(field)))
                replacement = DateToStr(QDateToDateTime(date->date()));
            else if (const auto* edit = qobject_cast<QLineEdit*>(fEditors.at(field)))
                replacement = edit->text();
        }
        replacements << replacement;
    }
    fImportSettings->SetColumnIndices(indices);
    fImportSettings->SetColumnTitles(titles);
    fImportSettings->SetReplacementTexts(replacements);
}
