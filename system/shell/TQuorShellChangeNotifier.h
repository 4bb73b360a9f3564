#pragma once

#include "system/shell/IItemIdList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

enum TNotificationEvent : quint8
{
    neAssociationChange,
    neAttributesChange,
    neFileChange,
    neFileCreate,
    neFileDelete,
    neFileRename,
    neDriveAdd,
    neDriveRemove,
    neShellDriveAdd,
    neDriveSpaceChange,
    neMediaInsert,
    neMediaRemove,
    neFolderCreate,
    neFolderDelete,
    neFolderRename,
    neFolderUpdate,
    neNetShare,
    neServerDisconnect,
    neImageListChange,
    neUnknown
};
using TNotificationEvents = quint32; // bit n = TNotificationEvent n

constexpr TNotificationEvents NotificationEvent(TNotificationEvent pEvent)
{
    return 1u << pEvent;
}
// Every event but neUnknown.
constexpr TNotificationEvents DefaultNotificationEvents = 0x7FFFF;

// Reports changes below a set of watched folders (created, deleted, renamed and changed objects,
// drives mounted and unmounted) as events with the changed objects as paths and as item-id lists.
// Folders are watched with inotify, recursively when asked; the mount table is watched for drives.
// Everything arrives on the thread the notifier lives on (the main thread).
class TQuorShellChangeNotifier : public QObject
{
    Q_OBJECT

public:
    using TOnChange =
        std::function<void(TQuorShellChangeNotifier* pSender, TNotificationEvent pEvent,
                           const QString& pPath1, const QString& pPath2)>;
    using TOnChangePIDL =
        std::function<void(TQuorShellChangeNotifier* pSender, TNotificationEvent pEvent,
                           const IItemIdListPtr& pPidl1, const IItemIdListPtr& pPidl2)>;
    using TTickSource = std::function<qint64()>;

    explicit TQuorShellChangeNotifier(QObject* pParent = nullptr);
    ~TQuorShellChangeNotifier() override;

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool pValue);
    bool Recursive() const { return fRecursive; }
    void SetRecursive(bool pValue);
    TNotificationEvents EventFilter() const { return fEventFilter; }
    void SetEventFilter(TNotificationEvents pValue);
    TOnChange OnChange;
    TOnChangePIDL OnChangePIDL;

    // Without watches and with Recursive, Computer (the mount points) is watched by default.
    void Loaded();
    void AddPath(const QString& pPath);
    void RemovePath(const QString& pPath);
    // Null raises EInvalidArgument; an invalid list is ignored; an empty filter means EventFilter.
    void AddItemIdList(const IItemIdListPtr& pItemIdList, bool pRecursive,
                       TNotificationEvents pEventFilter);
    void AddItemIdList(const IItemIdListPtr& pItemIdList, TNotificationEvents pEventFilter);
    void SetPIDL(const IItemIdListPtr& pItemIdList);
    void RemoveItemIdList(const IItemIdListPtr& pItemIdList);
    void Clear();
    void StartWatching();
    void StopWatching();
    // The display paths of the watched folders.
    QStringList Directories() const;
    bool IsWatching() const;

    // Hands one report to the rules (same-name renames, folder updates, the debounce of removed
    // drives, the event filter) and on to the events. Reports of the file-system and mount
    // watches come through here; so may a caller's own.
    void HandleShellEvent(TNotificationEvent pEvent, const IItemIdListPtr& pPidl1,
                          const IItemIdListPtr& pPidl2);
    // An object found by the background enumeration of a slow folder, from any thread: waits
    // until the notifier's thread has passed it on. The notifier is only looked at on its own
    // thread, where it is deleted: one deleted meanwhile (its window closed) gets nothing.
    static void PostFoundObject(const QPointer<TQuorShellChangeNotifier>& pNotifier,
                                const IItemIdListPtr& pItemIdList, TNotificationEvent pEvent);
    // Compares the mount table with the last one seen and reports drives added and removed.
    void CheckMounts();

    // Milliseconds of a monotonic clock; tests put their own clock in.
    void SetTickSource(TTickSource pTickSource) { fTicks = std::move(pTickSource); }

protected:
    virtual void DoChange(TNotificationEvent pEvent, const QString& pPath1, const QString& pPath2);

private:
    struct TWatch
    {
        IItemIdListPtr fList;
        QString fPath; // display path, empty when added without path
        bool fRecursive = true;
        TNotificationEvents fFilter = 0;
        bool fRegistered = false;
        bool fComputer = false; // watches the mount table only
    };
    struct TPendingMove
    {
        quint32 fCookie;
        QString fPath;
        bool fFolder;
    };

    void AddWatch(const IItemIdListPtr& pList, bool pRecursive, const QString& pPath,
                  TNotificationEvents pFilter);
    void RegisterWatch(TWatch& pWatch);
    void RegisterFolder(const QString& pFolder, bool pRecursive, int pDepth = 0);
    // A folder that appeared below a recursive watch, with what is already inside it.
    void RegisterNewFolder(const QString& pFolder);
    void ForgetFolderTree(const QString& pFolder);
    void DeregisterAll();
    void DropDefaultWatch();
    void ReadInotify();
    void FlushPendingMoves();
    void Report(TNotificationEvent pEvent, const QString& pPath1, const QString& pPath2 = {});
    bool AnyComputerWatch() const;
    int FindWatch(const IItemIdListPtr& pList) const;

    bool fEnabled = true;
    bool fRecursive = true;
    TNotificationEvents fEventFilter = DefaultNotificationEvents;
    TNotificationEvent fPrevEvent = neUnknown;
    qint64 fPrevTicks = 0;
    IItemIdListPtr fLastDriveRemoveItemIdList;
    IItemIdListPtr fDefaultItemIdList;
    QList<TWatch> fWatches;
    bool fStarted = false;

    int fInotify = -1;
    QSocketNotifier* fInotifyNotifier = nullptr;
    QHash<int, QString> fFolderOfDescriptor;
    QHash<QString, int> fDescriptorOfFolder;
    QHash<QString, bool> fFolderRecursive;
    QList<TPendingMove> fPendingMoves;

    int fMountFd = -1;
    QSocketNotifier* fMountNotifier = nullptr;
    QStringList fKnownMounts;
    TTickSource fTicks;
};
