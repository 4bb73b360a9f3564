/*
 * Offers modal input dialogs for strings, passwords, integers, dates, times and list choices. Each
 * is built on one form class that stacks prompts and editors and sizes them in dialog units of its
 * font. Each public function first checks that a widget application exists and the program is not
 * silent; otherwise it returns false or cNotConfirmed without touching its arguments. The dialog
 * is then built and run on the user-interface thread through TThread::Synchronize. Edited values
 * are written back into the reference arguments only when the user confirms.
 */
#include "ui/dialogs/TInputQuery.h"

#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/utils/TThread.h"
#include "ui/controls/TQuorDateEdit.h"
#include "ui/input/TCapsLockNotice.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace
{
bool CanAsk()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && !SilentMode();
}

// Runs the dialog on the user-interface thread; the caller waits for the answer.
template <typename TCall> auto Asked(TCall&& pCall)
{
    // The result starts value-initialised and is written by reference from inside the synchronised
    // call.
    decltype(pCall()) result{};
    TThread::Synchronize([&] { result = pCall(); });
    return result;
}

// The input form: prompts and editors stacked in one column of a width given in dialog units of
// the form's font, then OK and Cancel.
class TInputQueryForm : public QDialog
{
public:
    TInputQueryForm(const QString& pCaption, bool pShowCancel)
        : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    {
        setWindowTitle(pCaption);
        const QFontMetrics metrics(font());
        const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The average advance of the 52 letters gives the character width, at least 1. With 7
        // pixels, HorizontalUnits(8) is (56 + 2) / 4 = 14.
        fCharWidth = qMax(1, metrics.horizontalAdvance(alphabet) / 52);
        fCharHeight = metrics.height();
        fLayout = new QVBoxLayout(this);
        fLayout->setSpacing(0);
        // The bottom margin is a fixed 13 pixels, not dialog units.
        fLayout->setContentsMargins(HorizontalUnits(8), VerticalUnits(8), HorizontalUnits(8), 13);
        fButtons = new QDialogButtonBox(this);
        fButtons->setObjectName(QStringLiteral("Buttons"));
        QPushButton* ok = fButtons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        ok->setObjectName(QStringLiteral("OK"));
        // OK is the default button, so Enter confirms the form.
        ok->setDefault(true);
        ok->setMinimumSize(HorizontalUnits(50), VerticalUnits(14));
        if (pShowCancel)
        {
            QPushButton* cancel = fButtons->addButton(
                QCoreApplication::translate("TInputQuery", "Cancel"), QDialogButtonBox::RejectRole);
            cancel->setObjectName(QStringLiteral("Cancel"));
            cancel->setMinimumSize(HorizontalUnits(50), VerticalUnits(14));
        }
        connect(fButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(fButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // A horizontal unit is a quarter of the character width and a vertical unit an eighth of the
    // line height, both rounded. VerticalUnits(14) with a 16-pixel line is (224 + 4) / 8 = 28.
    int HorizontalUnits(int pUnits) const { return (pUnits * fCharWidth + 2) / 4; }
    int VerticalUnits(int pUnits) const { return (pUnits * fCharHeight + 4) / 8; }
    int EditorWidth() const { return HorizontalUnits(164); }

    void AddPrompt(const QString& pPrompt)
    {
        // Ten pixels separate one prompt-editor pair from the next; the first prompt gets none.
        if (fEditors > 0)
            fLayout->addSpacing(10);
        auto* label = new QLabel(pPrompt, this);
        label->setWordWrap(true);
        label->setFixedWidth(EditorWidth());
        fLayout->addWidget(label);
        fLayout->addSpacing(5);
        fLastLabel = label;
    }

    void AddEditor(QWidget* pEditor)
    {
        // Editors are named Value1, Value2 and so on, in the order they are added.
        pEditor->setObjectName(QStringLiteral("Value%1").arg(++fEditors));
        pEditor->setFixedWidth(EditorWidth());
        fLayout->addWidget(pEditor);
        // The buddy link lets a mnemonic in the prompt move focus to its editor.
        if (fLastLabel)
            fLastLabel->setBuddy(pEditor);
        if (fEditors == 1)
            pEditor->setFocus();
    }

    void AddRow(QLayout* pRow) { fLayout->addLayout(pRow); }

    QLineEdit* AddLineEdit(const QString& pPrompt, const QString& pValue, QChar pPasswordChar)
    {
        AddPrompt(pPrompt);
        auto* edit = new QLineEdit(pValue, this);
        edit->setMaxLength(255);
        // Any non-null password character turns the edit into a secret field; the character itself
        // is not used.
        if (!pPasswordChar.isNull())
            TCapsLockNotice::MakeSecretField(*edit);
        // The preset value is selected so that typing replaces it.
        edit->selectAll();
        AddEditor(edit);
        return edit;
    }

    bool Run()
    {
        fLayout->addSpacing(15);
        fLayout->addWidget(fButtons);
        // The buttons are added last. The fixed size constraint makes the window fit its contents
        // exactly and keeps it from being resized.
        fLayout->setSizeConstraint(QLayout::SetFixedSize);
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        return exec() == QDialog::Accepted;
    }

    QDialogButtonBox* Buttons() const { return fButtons; }

private:
    int fCharWidth = 6;
    int fCharHeight = 13;
    int fEditors = 0;
    QVBoxLayout* fLayout = nullptr;
    QDialogButtonBox* fButtons = nullptr;
    QLabel* fLastLabel = nullptr;
};
} // namespace

bool TInputQuery::QueryString(const QString& pCaption, const QString& pPrompt, QString& pValue)
{
    // A null password character gives a plain edit.
    return Password(pCaption, pPrompt, QChar(), pValue);
}

bool TInputQuery::Password(const QString& pCaption, const QString& pPrompt, QChar pPasswordChar,
                           QString& pValue)
{
    if (!CanAsk())
        return false;
    return Asked([&] {
        TInputQueryForm form(pCaption, true);
        QLineEdit* edit = form.AddLineEdit(pPrompt, pValue, pPasswordChar);
        if (!form.Run())
            return false;
        pValue = edit->text();
        return true;
    });
}

bool TInputQuery::UserAndPwd(const QString& pCaption, const QString& pUserPrompt,
                             const QString& pPwdPrompt, QChar pPasswordChar, QString& pUser,
                             QString& pPassword)
{
    if (!CanAsk())
        return false;
    return Asked([&] {
        TInputQueryForm form(pCaption, true);
        QLineEdit* user = form.AddLineEdit(pUserPrompt, pUser, QChar());
        QLineEdit* password = form.AddLineEdit(pPwdPrompt, pPassword, pPasswordChar);
        if (!form.Run())
            return false;
        pUser = user->text();
        pPassword = password->text();
        return true;
    });
}

bool TInputQuery::Query3Strings(const QString& pCaption, const QString& pValue1Prompt,
                                const QString& pValue2Prompt, const QString& pValue3Prompt,
                                QChar pPasswordChar, QString& pValue1, QString& pValue2,
                                QString& pValue3)
{
    if (!CanAsk())
        return false;
    return Asked([&] {
        TInputQueryForm form(pCaption, true);
        QLineEdit* first = form.AddLineEdit(pValue1Prompt, pValue1, QChar());
        QLineEdit* second = form.AddLineEdit(pValue2Prompt, pValue2, QChar());
        QLineEdit* third = form.AddLineEdit(pValue3Prompt, pValue3, pPasswordChar);
        if (!form.Run())
            return false;
        pValue1 = first->text();
        pValue2 = second->text();
        pValue3 = third->text();
        return true;
    });
}

bool TInputQuery::QueryInteger(const QString& pCaption, const QString& pPrompt, int& pValue,
                               int pMinValue, int pMaxValue, int pIncrementValue)
{
    if (!CanAsk())
        return false;
    return Asked([&] {
        TInputQueryForm form(pCaption, true);
        form.AddPrompt(pPrompt);
        auto* spin = new QSpinBox(&form);
        // The range is set before the value, so the value is clamped into this range instead of
        // into the spin box's default range.
        spin->setRange(pMinValue, pMaxValue);
        spin->setSingleStep(pIncrementValue);
        spin->setValue(pValue);
        spin->selectAll();
        form.AddEditor(spin);
        if (!form.Run())
            return false;
        pValue = spin->value();
        return true;
    });
}

bool TInputQuery::DatePicker(const QString& pCaption, const QString& pPrompt, QDateTime& pValue,
                             const QDateTime& pMinValue, const QDateTime& pMaxValue,
                             TDateKind pDateKind, bool pReturnFalseIfValueNotChanged)
{
    if (!CanAsk())
        return false;
    return Asked([&] {
        TInputQueryForm form(pCaption, true);
        form.AddPrompt(pPrompt);
        // Example: 17.02.2027 14:30 gets both pickers, whatever pDateKind says. A value that is
        // invalid, at midnight, or dated on or before 31.12.1899 gets only the picker that
        // pDateKind asks for.
        const bool twoPickers =
            pValue.isValid() && pValue.date() > QDate(1899, 12, 31) && pValue.time() != QTime(0, 0);
        const QString timeFormat = QLocale().timeFormat(QLocale::ShortFormat);
        QDateEdit* datePicker = nullptr;
        QTimeEdit* timePicker = nullptr;
        if (twoPickers || pDateKind == dtkDate)
        {
            datePicker = new TQuorDateEdit(pValue.date(), &form);
            datePicker->setCalendarPopup(true);
        }
        if (twoPickers || pDateKind == dtkTime)
        {
            timePicker = new QTimeEdit(pValue.time(), &form);
            timePicker->setDisplayFormat(timeFormat);
        }
        // The date range applies only when the maximum lies after the minimum; otherwise the
        // picker keeps its default range.
        if (datePicker && pMaxValue > pMinValue)
            datePicker->setDateRange(pMinValue.date(), pMaxValue.date());
        if (twoPickers)
        {
            // Side by side: the date ends left of the middle, the time starts right of it.
            auto* row = new QHBoxLayout();
            row->setSpacing(15);
            datePicker->setObjectName(QStringLiteral("Value1"));
            timePicker->setObjectName(QStringLiteral("Value2"));
            datePicker->setMinimumWidth(100);
            timePicker->setMinimumWidth(100);
            row->addStretch(1);
            row->addWidget(datePicker);
            row->addWidget(timePicker);
            row->addStretch(1);
            form.AddRow(row);
            datePicker->setFocus();
        }
        else
            form.AddEditor(datePicker ? static_cast<QWidget*>(datePicker) : timePicker);
        if (!form.Run())
            return false;
        // Starting from pValue keeps the part that has no picker.
        QDateTime chosen = pValue;
        if (datePicker)
            chosen.setDate(datePicker->date());
        if (timePicker)
            chosen.setTime(timePicker->time());
        // Only date and time are compared, so an unchanged value returns false and leaves pValue
        // as it was.
        if (pReturnFalseIfValueNotChanged && chosen.date() == pValue.date() &&
            chosen.time() == pValue.time())
            return false;
        pValue = chosen;
        return true;
    });
}

int TInputQuery::ComboBox(const QString& pCaption, const QString& pPrompt,
                          const QStringList& pValues, QString& pSelectedText,
                          const QList<QIcon>* pImageList, bool pFixedList, bool pShowCancel)
{
    if (!CanAsk())
        return cNotConfirmed;
    return Asked([&] {
        TInputQueryForm form(pCaption, pShowCancel);
        form.Buttons()->setCenterButtons(true);
        form.AddPrompt(pPrompt);
        auto* combo = new QComboBox(&form);
        combo->setMaxVisibleItems(10);
        // Free text is allowed only for a list that is not fixed and has no icons.
        combo->setEditable(!pFixedList && !pImageList);
        for (int i = 0; i < pValues.size(); ++i)
        {
            // Icons pair with values by index; values beyond the icon list get none.
            if (pImageList && i < pImageList->size())
                combo->addItem(pImageList->at(i), pValues.at(i));
            else
                combo->addItem(pValues.at(i));
        }
        combo->setCurrentIndex(pValues.isEmpty() ? -1 : 0);
        // An editable box shows pSelectedText; a fixed one starts on the first value.
        if (combo->isEditable())
            combo->setEditText(pSelectedText);
        form.AddEditor(combo);
        if (!form.Run())
            return cNotConfirmed;
        pSelectedText = combo->currentText();
        // pSelectedText receives the text shown, while the return value is the list index.
        return combo->currentIndex();
    });
}
