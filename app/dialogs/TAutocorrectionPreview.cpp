/*
 * Builds the preview of the automatic correction. A tree shows one parent row per correctable
 * booking with changes and one child row per changed field, with its old and new value. A text
 * above it counts the changed bookings and the faulty ones. The static helpers count and caption,
 * and the constructor uses them with the same filter. The dialog stores nothing itself; its accept
 * or reject result tells the caller whether to store.
 */
#include "app/dialogs/TAutocorrectionPreview.h"

#include "core/rtl/NumberText.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// Dates are shown as dd.MM.yyyy and null values as empty text.
QString Shown(const QVariant& pValue)
{
    if (pValue.typeId() == QMetaType::QDate)
        return pValue.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return pValue.isNull() ? QString() : pValue.toString();
}

// Said before the changes are stored, so that nobody takes the list for everything.
QString FaultsText(int pFaulty)
{
    // With no faulty booking the text is empty, so the label gets no extra line.
    if (pFaulty == 0)
        return {};
    return pFaulty == 1 ? QStringLiteral("\n1 weitere Buchung kann nicht automatisch korrigiert "
                                         "werden; was an ihr noch falsch ist, zeigt danach die "
                                         "Fehlerliste.")
                        : QStringLiteral("\n%1 weitere Buchungen können nicht automatisch "
                                         "korrigiert werden; was an ihnen noch falsch ist, zeigt "
                                         "danach die Fehlerliste.")
                              .arg(pFaulty);
}
} // namespace

// A column without a caption is shown under its own name, so "Betrag" stays "Betrag".
QString TAutocorrectionPreview::FieldCaption(const QString& pField)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("Datum"), QStringLiteral("Ausführungstermin")},
        {QStringLiteral("EndToEndId"), QStringLiteral("End-to-End-Referenz")},
        {QStringLiteral("SEPAMandateDate"), QStringLiteral("Mandatsdatum")},
        {QStringLiteral("SEPAMandateReference"), QStringLiteral("Mandatsreferenz")},
        {QStringLiteral("EmpfaengerBLZ"), QStringLiteral("BIC / BLZ")},
        {QStringLiteral("EmpfaengerKtoNr"), QStringLiteral("IBAN / Kontonummer")},
        {QStringLiteral("EmpfaengerName"), QStringLiteral("Name")}};
    return captions.value(pField, pField);
}

// Uses the same filter as the tree in the constructor, so the count equals the number of parent
// rows.
int TAutocorrectionPreview::ChangedBookings(const QList<TBookingCorrection>& pCorrections)
{
    int count = 0;
    for (const TBookingCorrection& correction : pCorrections)
        count += correction.Correctable && correction.HasChanges() ? 1 : 0;
    return count;
}

// Counts every booking with remaining faults, correctable or not, so a booking can count here and
// in ChangedBookings.
int TAutocorrectionPreview::FaultyBookings(const QList<TBookingCorrection>& pCorrections)
{
    int count = 0;
    for (const TBookingCorrection& correction : pCorrections)
        count += correction.Faults.IsEmpty() ? 0 : 1;
    return count;
}

// A name made only of blanks counts as missing. The amount is formatted with "#,0.00".
QString TAutocorrectionPreview::BookingCaption(const TBookingCorrection& pCorrection)
{
    const QString name =
        pCorrection.Name.trimmed().isEmpty() ? QStringLiteral("(ohne Namen)") : pCorrection.Name;
    return name + QStringLiteral(", ") + FormatCurr(QStringLiteral("#,0.00"), pCorrection.Amount) +
           QStringLiteral(" €");
}

TAutocorrectionPreview::TAutocorrectionPreview(const QList<TBookingCorrection>& pCorrections,
                                               QWidget* pOwner)
    : QDialog(pOwner)
{
    setObjectName(QStringLiteral("AutocorrectionPreview"));
    setWindowTitle(QStringLiteral("Automatische Korrektur"));
    const int changed = ChangedBookings(pCorrections);
    // The singular text is used only for exactly one changed booking.
    auto* text = new QLabel(
        (changed == 1
             ? QStringLiteral("Die folgende Buchung wird geändert.")
             : QStringLiteral("Die folgenden %1 Buchungen werden geändert.").arg(changed)) +
            QStringLiteral(" Erst mit \"Änderungen speichern\" werden die Änderungen übernommen.") +
            FaultsText(FaultyBookings(pCorrections)),
        this);
    text->setWordWrap(true);

    fChanges = new QTreeWidget(this);
    fChanges->setObjectName(QStringLiteral("Changes"));
    fChanges->setHeaderLabels(
        {QStringLiteral("Buchung / Feld"), QStringLiteral("Bisher"), QStringLiteral("Neu")});
    fChanges->setRootIsDecorated(true);
    fChanges->setAlternatingRowColors(true);
    for (const TBookingCorrection& correction : pCorrections)
    {
        // Same filter as ChangedBookings, so the label's count and the rows agree.
        if (!correction.Correctable || !correction.HasChanges())
            continue;
        auto* booking = new QTreeWidgetItem(fChanges, {BookingCaption(correction)});
        for (const TBookingCorrection::TChange& change : correction.Changes)
            new QTreeWidgetItem(booking,
                                {FieldCaption(change.Field), Shown(change.Before), Shown(change.After)});
        // When HasChanges holds without any field change, a single "Mandat" row says the mandate
        // will be stored, so no parent row is left empty.
        if (correction.Changes.isEmpty())
            new QTreeWidgetItem(booking, {QStringLiteral("Mandat"), QString(),
                                          QStringLiteral("wird gespeichert")});
    }
    // All bookings are shown open, with each column as wide as its content.
    fChanges->expandAll();
    fChanges->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fChanges->setMinimumSize(640, 320);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Änderungen &speichern"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // OK and Cancel only close the dialog; the caller acts on the result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(fChanges, 1);
    layout->addWidget(buttons);
}
