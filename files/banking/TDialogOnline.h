#pragma once

#include <QString>

#include <memory>

class IBACCustomer4;
class IBACDialog;
class IBACMessage2;
class IBACSegment3;
class TCustomerAdaptorOnline;

// One FinTS dialogue of the banking component for one contact: opened with or without a PIN,
// begun once, executing any number of segments, ended once. Without an open dialogue every step
// answers nothing.
class TDialogOnline
{
public:
    explicit TDialogOnline(const std::shared_ptr<IBACCustomer4>& pContactOrCustomer);
    ~TDialogOnline();

    const std::shared_ptr<IBACDialog>& Dialog() const { return FDialog; }

    // An empty passphrase lets the component ask for the PIN.
    void NewDialog(const QString& pPassphrase);
    void NewDialogUI();
    std::shared_ptr<IBACMessage2> BeginDialog();
    std::shared_ptr<IBACMessage2> ExecuteSegment(const std::shared_ptr<IBACSegment3>& pSegment);
    // Nothing is sent unless the dialogue is open (state 4).
    std::shared_ptr<IBACMessage2> EndDialog();

private:
    std::shared_ptr<IBACDialog> FDialog;
    std::unique_ptr<TCustomerAdaptorOnline> FContactOrCustomer;
};
