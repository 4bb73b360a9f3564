#pragma once

#include "core/utils/IHasErrorMessage.h"
#include "system/mail/IMail.h"
#include "system/pool/TBasicWorkItem.h"

#include <memory>

// Sends one mail on a worker of the pool. A failed transport is kept as the item's error text;
// anything else the send raises goes to the pool.
class TMailSendWorkerItem : public TBasicWorkItem, public IHasErrorMessage
{
public:
    // pOwner is kept alive as long as the item; pWorkDone, when given, runs on the main thread
    // once the mail was sent or failed.
    TMailSendWorkerItem(IMailPtr pMail, TWorkItemNotifyEvent pWorkDone,
                        std::shared_ptr<void> pOwner);

    // The item made and, with pAddToGlobalThreadPool, handed to the process-wide pool.
    static std::shared_ptr<TMailSendWorkerItem> Create(IMailPtr pMail,
                                                       TWorkItemNotifyEvent pWorkDone,
                                                       std::shared_ptr<void> pOwner,
                                                       bool pAddToGlobalThreadPool);

    void DoWork() override;
    // Empty after a successful send. Read it from the work-done handler or after the item ended.
    QString ErrorMessage() const override { return fErrorMessage; }

private:
    std::shared_ptr<void> fOwner;
    IMailPtr fMail;
    QString fErrorMessage;
};
