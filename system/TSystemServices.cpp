/*
 * Installs the system library's implementations of the base library's open hooks, once per
 * process. The hooks are a shell-services object built on item-id lists, the namespace provider
 * and the trash; the standard-option services; a crash-report fallback that sends the report
 * through a MAPI message; and two enumerators placed ahead of the file system. std::call_once runs
 * the body on the first call only, and any concurrent caller waits until that run has finished.
 */
#include "system/TSystemServices.h"

#include "core/cmdline/IStandardOptionServices.h"
#include "core/crash/TCrashHandler.h"
#include "core/enum/THierarchicalEnumeratorFactory.h"
#include "core/errors/Exceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/IShellServices.h"
#include "system/cmdline/TStandardOptionServices.h"
#include "system/enum/TDriveEnumerator.h"
#include "system/enum/TShellEnumerator.h"
#include "system/mail/TMapiMessage.h"
#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TQuorTrash.h"

#include <mutex>

namespace
{
// Every call builds a new item-id list for the special folder and keeps none itself. Cache resets
// are passed straight on to TQuorItemIdList.
class TNamespaceShellServices final : public IShellServices
{
public:
    QString SpecialFolderPath(TQuorShellFolder pFolder) override
    {
        return TQuorItemIdList::CreateForSpecialFolder(pFolder, true)->Path();
    }
    QString ComputerDisplayName() override
    {
        // This is the dnfNormal form of the Drives folder's name. TDriveEnumerator::CreateForPath
        // matches paths against the dnfInFolder form instead.
        return TQuorItemIdList::CreateForSpecialFolder(SF_DRIVES, true)->DisplayName(dnfNormal);
    }
    void ResetSpecialFolderCache() override { TQuorItemIdList::ResetSpecialFolderCache(); }
    QString TrashFilesFolder() override { return TNamespaceProvider::TrashFilesFolder(); }
    quint32 MoveToTrash(const QString& pPath) override { return TQuorTrash::MoveToTrash(pPath); }
    std::shared_ptr<IItemIdList> ParseItemIdList(const QString& pParameter) override
    {
        IItemIdListPtr itemIdList = TQuorItemIdList::Parse(pParameter);
        // A parameter that does not parse gives nullptr rather than an invalid list, so callers
        // only have to test for null.
        return itemIdList->IsInvalid() ? nullptr : itemIdList;
    }
};
// A bug report that cannot be uploaded goes to the user's mail program.
bool MailThroughMailProgram(const QString& pTo, const QString& pSubject, const QString& pBody,
                            const QStringList& pAttachments)
{
    // Any Exception thrown while the message is built or sent is logged with its text and turned
    // into false. The crash handler therefore gets a result instead of an exception.
    try
    {
        TMapiMessage message;
        message.SetMailTo(pTo);
        message.SetSubject(pSubject);
        message.SetBody(pBody);
        message.SetAttachments(pAttachments);
        message.Send();
        return true;
    }
    catch (const Exception& e)
    {
        TCommonMessageManager::WriteError(
            QStringLiteral("TSystemServices: the bug report could not be mailed: ") + e.Message());
        return false;
    }
}
} // namespace

void TSystemServices::Install()
{
    // The once_flag is static, so the body runs once per process however often Install is called.
    static std::once_flag once;
    std::call_once(once, [] {
        IShellServices::SetService(std::make_shared<TNamespaceShellServices>());
        IStandardOptionServices::InstallDefault(std::make_shared<TStandardOptionServices>());
        TCrashHandler::SetMailHandOver(&MailThroughMailProgram);
        // Each in front of the file system: the drives first, then the namespace's virtual
        // places, which leave rooted paths to the file system.
        THierarchicalEnumeratorFactory::RegisterEnumerator(
            THierarchicalEnumeratorClass::Of<TShellEnumerator>(QStringLiteral("TShellEnumerator")),
            true);
        // Both enumerators are registered in front of the file system, so the order of these two
        // calls decides which of them is asked first.
        THierarchicalEnumeratorFactory::RegisterEnumerator(
            THierarchicalEnumeratorClass::Of<TDriveEnumerator>(QStringLiteral("TDriveEnumerator")),
            true);
    });
}
