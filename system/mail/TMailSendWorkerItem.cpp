/*
 * Runs one mail send as a pool work item. Create builds the item and, on request, queues it on the
 * process-wide pool, which later calls DoWork on a worker. The owner pointer is only held, so its
 * object lives as long as the item.
 */
#include "system/mail/TMailSendWorkerItem.h"

#include "system/mail/EMailException.h"
#include "system/pool/TWorkerThreadPool.h"

TMailSendWorkerItem::TMailSendWorkerItem(IMailPtr pMail, TWorkItemNotifyEvent pWorkDone,
                                         std::shared_ptr<void> pOwner)
    : fOwner(std::move(pOwner)), fMail(std::move(pMail))
{
    if (pWorkDone)
        SetOnTerminate(std::move(pWorkDone));
}

std::shared_ptr<TMailSendWorkerItem> TMailSendWorkerItem::Create(IMailPtr pMail,
                                                                 TWorkItemNotifyEvent pWorkDone,
                                                                 std::shared_ptr<void> pOwner,
                                                                 bool pAddToGlobalThreadPool)
{
    auto item = std::make_shared<TMailSendWorkerItem>(std::move(pMail), std::move(pWorkDone),
                                                      std::move(pOwner));
    if (pAddToGlobalThreadPool)
        TWorkerThreadPool::Instance()->AddWorkItem(item);
    return item;
}

void TMailSendWorkerItem::DoWork()
{
    // Cleared first so that a run does not report an earlier failure. Only EMailException is
    // caught here; any other exception leaves DoWork.
    fErrorMessage.clear();
    try
    {
        fMail->Send();
    }
    catch (const EMailException& e)
    {
        fErrorMessage = e.Message();
    }
}
