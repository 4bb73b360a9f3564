/*
 * Lets several browsing controls follow each other: a call from one registered control is passed
 * on to all the others. The control list is guarded by a mutex and copied out by Others before any
 * control is called. PathChanged and FileChanged remember the last folder and file and pass on
 * only a value that differs from it. While they pass it on, TDisabledLink switches the link off,
 * so calls that controls make back to the link stop at the GetEnabled check.
 */
#include "system/shell/TQuorShellLink.h"

#include "system/enum/TQuorSelectionList.h"

namespace
{
// Disables the link for the duration of a broadcast and restores it in every case.
class TDisabledLink
{
public:
    // The previous state is saved here and restored by the destructor, also when a control throws.
    explicit TDisabledLink(TQuorShellLink& pLink) : fLink(pLink), fWasEnabled(pLink.GetEnabled())
    {
        fLink.SetEnabled(false);
    }
    ~TDisabledLink() { fLink.SetEnabled(fWasEnabled); }

private:
    TQuorShellLink& fLink;
    bool fWasEnabled;
};

bool Differ(const IItemIdListPtr& pA, const IItemIdListPtr& pB, TItemIdListComparison pHow)
{
    // One null and one set counts as different; two nulls count as equal.
    if (!pA || !pB)
        return static_cast<bool>(pA) != static_cast<bool>(pB);
    return !pA->Equals(pB, pHow);
}
} // namespace

QString TQuorBaseComponent::GetVersion() const
{
    return QString::fromLatin1(metaObject()->className()) + QStringLiteral(" V10.3.0.812");
}

TQuorShellLink::TQuorShellLink(QObject* pOwner)
    : TQuorBaseComponent(pOwner), fSelectionList(std::make_unique<TQuorSelectionList>(this))
{}

TQuorShellLink::~TQuorShellLink()
{
    // Iterates over a copy, so controls that unlink themselves during the loop do not disturb it.
    const QList<IQuorShellControl*> controls = Others(nullptr);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        (*it)->SetShellLink(nullptr);
}

void TQuorShellLink::RegisterShellControl(IQuorShellControl* pShellControl)
{
    QMutexLocker lock(&fLock);
    if (pShellControl && !fQuorShellControlList.contains(pShellControl))
        fQuorShellControlList.append(pShellControl);
}

void TQuorShellLink::UnregisterShellControl(IQuorShellControl* pShellControl)
{
    QMutexLocker lock(&fLock);
    fQuorShellControlList.removeAll(pShellControl);
}

int TQuorShellLink::ControlCount() const
{
    QMutexLocker lock(&fLock);
    return static_cast<int>(fQuorShellControlList.size());
}

QList<IQuorShellControl*> TQuorShellLink::Others(IQuorShellControl* pSender) const
{
    QMutexLocker lock(&fLock);
    QList<IQuorShellControl*> result = fQuorShellControlList;
    result.removeAll(pSender);
    // Without a sender, the whole list is returned.
    if (!pSender)
        return fQuorShellControlList;
    return result;
}

void TQuorShellLink::PathChanged(IQuorShellControl* pSender, const IItemIdListPtr& pPIDL)
{
    if (!GetEnabled())
        return;
    {
        // The guard's scope ends before OnChange, so the handler sees the link enabled again.
        // OnChange runs even when the folder did not change.
        TDisabledLink disabled(*this);
        if (Differ(pPIDL, fCurrentFolderItemIdList, ilcExact))
        {
            fCurrentFolderItemIdList = pPIDL;
            for (IQuorShellControl* control : Others(pSender))
                control->PathChanged(pPIDL);
        }
    }
    if (OnChange)
        OnChange(this);
}

void TQuorShellLink::FileChanged(IQuorShellControl* pSender, const IItemIdListPtr& pFolderPIDL,
                                 const IItemIdListPtr& pFilePIDL)
{
    if (!GetEnabled())
        return;
    // The full list exists only when both parts are given; otherwise it is null, which differs
    // from any stored list.
    const IItemIdListPtr full =
        pFolderPIDL && pFilePIDL ? pFolderPIDL->Concat(pFilePIDL) : IItemIdListPtr();
    TDisabledLink disabled(*this);
    // Files are compared by display name, while folders use the exact comparison.
    if (Differ(full, fCurrentFileItemIdList, ilcDisplay))
    {
        fCurrentFileItemIdList = full;
        for (IQuorShellControl* control : Others(pSender))
            control->FileChanged(pFolderPIDL, pFilePIDL);
    }
}

void TQuorShellLink::SelectAll(IQuorShellControl* pSender)
{
    if (!GetEnabled())
        return;
    for (IQuorShellControl* control : Others(pSender))
        control->SelectAll();
}

void TQuorShellLink::Refresh(IQuorShellControl* pSender, TRefreshLevel pRefreshLevel,
                             const IItemIdListPtr& pItemIdList)
{
    if (!GetEnabled())
        return;
    for (IQuorShellControl* control : Others(pSender))
        control->Refresh(pRefreshLevel, pItemIdList);
}

void TQuorShellLink::GoUp(IQuorShellControl* pSender)
{
    if (!GetEnabled())
        return;
    for (IQuorShellControl* control : Others(pSender))
        if (control->GoUp())
            return;
    if (pSender)
        pSender->GoUp();
}

void TQuorShellLink::SetSelectionList(std::unique_ptr<TQuorSelectionList> pValue)
{
    fSelectionList = std::move(pValue);
}
