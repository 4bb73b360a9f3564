/*
 * Wraps a TErrorListFrame in a resizable dialog and forwards the collection calls to it. The
 * frame's hidden close button is shown and ends the dialog with the close result. ShowModal
 * rebuilds the frame's list before it runs the dialog. ShowModalIfNeededAndClear also skips an
 * empty list and drops the entries afterwards.
 */
#include "files/ui/TErrorListForm.h"

#include "files/ui/TErrorListFrame.h"
#include "ui/forms/FormUtils.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The modal results of the platform: the close button answers 8, an empty list 3 (abort).
constexpr int cModalResultClose = 8;
constexpr int cModalResultAbort = 3;
} // namespace

// The frame is created with the dialog as its parent, so Qt deletes it along with the dialog.
TErrorListForm::TErrorListForm(QWidget* pOwner)
    : QDialog(pOwner), fErrorListFrame(new TErrorListFrame(this))
{
    setObjectName(QStringLiteral("ErrorListForm"));
    setWindowTitle(QStringLiteral("Remitra - Fehlerliste"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(ScaleForDpi(this, 600), ScaleForDpi(this, 400));
    resize(ScaleForDpi(this, 725), ScaleForDpi(this, 430));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fErrorListFrame);
    fErrorListFrame->ButtonOK()->show();
    // The frame's own ClearEntries slot on this button was connected earlier, in the frame's
    // constructor. Qt calls a signal's connections in the order they were made, so the entries are
    // forgotten before done ends the dialog.
    connect(fErrorListFrame->ButtonOK(), &QPushButton::clicked, this,
            [this] { done(cModalResultClose); });
}

void TErrorListForm::AddError(const QString& pText, const QString& pAccount, const QString& pName,
                              const QString& pBank)
{
    fErrorListFrame->AddError(pText, pAccount, pName, pBank);
}

void TErrorListForm::AddErrors(const std::shared_ptr<IBaseData>& pData)
{
    fErrorListFrame->AddErrors(pData);
}

void TErrorListForm::AddErrors(const std::shared_ptr<IBaseData>& pData, TErrors pErrors)
{
    fErrorListFrame->AddErrors(pData, pErrors);
}

void TErrorListForm::AddErrorsDictionary(
    const QList<QPair<std::shared_ptr<IBaseData>, TErrors>>& pErrors)
{
    fErrorListFrame->AddErrorsDictionary(pErrors);
}

void TErrorListForm::Update()
{
    fErrorListFrame->Update();
}

void TErrorListForm::DeleteAllImportErrors()
{
    fErrorListFrame->DeleteAllImportErrors();
}

int TErrorListForm::Count() const
{
    return fErrorListFrame->Count();
}

QString TErrorListForm::FileName() const
{
    return fErrorListFrame->FileName();
}

void TErrorListForm::SetFileName(const QString& pValue)
{
    fErrorListFrame->SetFileName(pValue);
}

int TErrorListForm::ShowModal()
{
    // Without this Update, entries added since the last rebuild would not appear in the list.
    Update();
    return exec();
}

int TErrorListForm::ShowModalIfNeededAndClear()
{
    // Checks the collected entries, not the visible rows.
    if (Count() == 0)
        return cModalResultAbort;
    const int result = ShowModal();
    // Runs after exec returns, whatever the result was, including a window closed by its title
    // bar.
    DeleteAllImportErrors();
    return result;
}
