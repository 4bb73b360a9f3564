/*
 * Runs one bank dialog for a customer. NewDialog or NewDialogUI must create the dialog first;
 * until then, BeginDialog, ExecuteSegment and EndDialog return an empty message instead of
 * forwarding.
 */
#include "files/banking/TDialogOnline.h"

#include "files/banking/TCustomerAdaptorOnline.h"
#include "platform/bac/IBACCustomer4.h"
#include "platform/bac/IBACDialog.h"

TDialogOnline::TDialogOnline(const std::shared_ptr<IBACCustomer4>& pContactOrCustomer)
    : FContactOrCustomer(std::make_unique<TCustomerAdaptorOnline>(pContactOrCustomer))
{}

// Defined here, where TCustomerAdaptorOnline is a complete type, as the unique_ptr deleter
// requires.
TDialogOnline::~TDialogOnline() = default;

void TDialogOnline::NewDialog(const QString& pPassphrase)
{
    // An empty passphrase switches to the UI variant. Either path replaces any earlier dialog.
    if (pPassphrase.isEmpty())
    {
        NewDialogUI();
        return;
    }
    FDialog = FContactOrCustomer->Customer()->NewDialog(pPassphrase);
}

void TDialogOnline::NewDialogUI()
{
    FDialog = FContactOrCustomer->Customer()->NewDialogUI();
}

std::shared_ptr<IBACMessage2> TDialogOnline::BeginDialog()
{
    if (!FDialog)
        return {};
    // CustomerID is preferred, and UserID is the fallback when it is empty.
    QString id = FContactOrCustomer->CustomerID();
    if (id.isEmpty())
        id = FContactOrCustomer->UserID();
    return FDialog->BeginDialog(1, id, 0);
}

std::shared_ptr<IBACMessage2>
TDialogOnline::ExecuteSegment(const std::shared_ptr<IBACSegment3>& pSegment)
{
    if (!FDialog)
        return {};
    return FDialog->ExecuteSegment(pSegment);
}

std::shared_ptr<IBACMessage2> TDialogOnline::EndDialog()
{
    // Only a dialog in state dsOpen is ended; any other state returns an empty message.
    if (!FDialog || FDialog->State() != dsOpen)
        return {};
    return FDialog->EndDialog();
}
