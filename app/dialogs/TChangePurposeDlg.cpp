/*
 * Dialog for a new purpose that is applied to the selected bookings. It has cLines edits of
 * cLineLength characters each, and only the first AnzVwz of them (at least one) are shown. An
 * event filter on every edit passes its key presses to HandleKey. HandleKey moves focus on Enter,
 * steps back on Backspace in an empty line, and carries the word being typed into the next line
 * when a line is full. accept collects the text of every edit, hidden ones too, into fPurposesList
 * before closing.
 */
#include "app/dialogs/TChangePurposeDlg.h"

#include "app/dialogs/PurposeEdits.h"
#include "payments/records/TGlobalOptions.h"
#include "ui/controls/TQUOREdit.h"
#include "ui/forms/THelp.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TChangePurposeDlg::TChangePurposeDlg(QWidget* pOwner, bool pSEPA) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("ChangePurposeDlg"));
    setWindowTitle(QStringLiteral("Verwendungszweck ändern"));
    // AnzVwz 0 still shows one line, and a value above cLines shows cLines.
    fVisibleLines = qBound(1, TGlobalOptions::GetInstance()->AnzVwz(), cLines);

    ChangePurposeDescription_Label = new QLabel(
        QStringLiteral("In diesem Dialog leer gelassene Zeilen überschreiben keine "
                       "Verwendungszweckzeilen der ausgewählten Buchungen."),
        this);
    ChangePurposeDescription_Label->setObjectName(QStringLiteral("ChangePurposeDescription_Label"));
    ChangePurposeDescription_Label->setWordWrap(true);

    grp_vwz = new QGroupBox(QStringLiteral("Neuer Verwendungszweck"), this);
    grp_vwz->setObjectName(QStringLiteral("grp_vwz"));
    auto* lines = new QVBoxLayout(grp_vwz);
    // Wide enough for a full line of capitals.
    const int width = fontMetrics().horizontalAdvance(QString(cLineLength + 2, u'W'));
    for (int line = 1; line <= cLines; ++line)
    {
        auto* edit = new TQUOREdit(grp_vwz);
        edit->setObjectName(QStringLiteral("edt_vwz%1").arg(line));
        // Tag holds the 1-based line number.
        edit->setProperty("Tag", line);
        edit->setMaxLength(cLineLength);
        edit->setMinimumWidth(width);
        edit->setToolTip(QStringLiteral("Geben Sie hier den Verwendungszweck ein. Hinweis: Sie "
                                        "können die Anzahl der Verwendungszwecke in den Optionen "
                                        "einstellen."));
        MakePurposeEdit(*edit, pSEPA);
        // The dialog sees each key press before the edit does, so HandleKey can consume it.
        edit->installEventFilter(this);
        // Hidden lines take no room, so the dialog is as high as the lines it shows.
        edit->setVisible(line <= fVisibleLines);
        lines->addWidget(edit);
        fVwzEdits << edit;
    }

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Hilfe"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TChangePurposeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TChangePurposeDlg::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { THelp::ShowHelpContext(1); });
    // Enter moves between the lines; it does not close the dialog.
    for (QAbstractButton* button : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ChangePurposeDescription_Label);
    layout->addWidget(grp_vwz);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TChangePurposeDlg::accept()
{
    fPurposesList.clear();
    // Hidden edits are included, so the list always has cLines entries; per the dialog's text,
    // empty entries leave a booking's line unchanged.
    for (TQUOREdit* edit : std::as_const(fVwzEdits))
        fPurposesList << edit->text();
    QDialog::accept();
}

bool TChangePurposeDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress)
    {
        const int line = int(fVwzEdits.indexOf(static_cast<TQUOREdit*>(pWatched))) + 1;
        if (line > 0 && HandleKey(line, *static_cast<QKeyEvent*>(pEvent)))
            return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

bool TChangePurposeDlg::HandleKey(int pLine, QKeyEvent& pEvent)
{
    TQUOREdit* edit = fVwzEdits[pLine - 1];
    // The last visible line has no next line, so Enter and the run-on never reach hidden lines.
    TQUOREdit* next = pLine < fVisibleLines ? fVwzEdits[pLine] : nullptr;
    const bool enter = pEvent.key() == Qt::Key_Return || pEvent.key() == Qt::Key_Enter;
    const bool backspace = pEvent.key() == Qt::Key_Backspace;
    const QString typed = pEvent.text();
    // Only a printable character that the edit accepts counts; other keys and refused characters
    // go to the edit untouched.
    const bool character = typed.size() == 1 && !typed[0].isNull() && typed[0] >= u' ' &&
                           edit->IsValidChar(typed[0]);
    if (!enter && !backspace && !character)
        return false;
    if (enter)
    {
        if (next)
            next->setFocus();
        // Enter on the last visible line is not consumed, so the edit receives it.
        return next != nullptr;
    }
    if (backspace)
    {
        // Only an empty line other than the first steps back; otherwise Backspace acts as usual.
        if (pLine == 1 || !edit->text().isEmpty())
            return false;
        TQUOREdit* previous = fVwzEdits[pLine - 2];
        previous->setFocus();
        // Cutting to cLineLength - 1 characters removes the last character only when the previous
        // line is full; a shorter line keeps its text and only gets the caret at its end.
        previous->setText(previous->text().left(cLineLength - 1));
        previous->setCursorPosition(int(previous->text().size()));
        return true;
    }
    // A line with room, or typing over a selection, is left to the edit as usual.
    if (edit->text().size() < cLineLength || edit->hasSelectedText())
        return false;
    // A full line: the word being typed starts the next line when that has room, else the
    // character is dropped.
    if (!next)
        return true;
    QString line = edit->text();
    QString moved = RunOnIntoNextLine(line, edit->cursorPosition(), typed[0], next->text().size(),
                                      cLineLength);
    if (moved.isEmpty())
        return true;
    // The moved text is set with setText, which bypasses the textEdited upper-casing, so the typed
    // character is upper-cased here, with ß excepted.
    if (moved.back() != u'ß')
        moved.back() = moved.back().toUpper();
    // RunOnIntoNextLine has already removed the moved word and its blank from line.
    edit->setText(line);
    next->setFocus();
    // The moved text goes in front of the next line's text, with the caret just after it.
    next->setText(moved + next->text());
    next->setCursorPosition(int(moved.size()));
    return true;
}
