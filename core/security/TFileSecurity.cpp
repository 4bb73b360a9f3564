#include "core/security/TFileSecurity.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/FileApiPath.h"
#include "core/log/TMessageManager.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "core/security/TPrivilege.h"
#include "core/security/TUser.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace AccessFlags;

namespace
{
// Bits of one POSIX entry, laid out as in an octal permission digit: read 4, write 2, execute 1.
constexpr quint8 cRead = 4;
constexpr quint8 cWrite = 2;
constexpr quint8 cExecute = 1;

// Reads errno at the moment of the call, so it must follow the failing system call before anything
// else can overwrite errno; without a path the exception carries only the code.
EOSError LastOSError(const QString& pPath = {})
{
    const quint32 code = ErrnoToWinError(errno);
    return pPath.isEmpty() ? EOSError::CreateWithCode(code) : EOSError::CreateWithPath(code, pPath);
}

// All three bits give cFileAllAccess rather than the union of the generic rights; for example 6
// (rw) gives cFileGenericRead | cFileGenericWrite, and 7 gives cFileAllAccess.
TAccessRight RightsOf(quint8 pPermissions)
{
    if (pPermissions == (cRead | cWrite | cExecute))
        return cFileAllAccess;
    TAccessRight rights = 0;
    if (pPermissions & cRead)
        rights |= cFileGenericRead;
    if (pPermissions & cWrite)
        rights |= cFileGenericWrite;
    if (pPermissions & cExecute)
        rights |= cFileGenericExecute;
    return rights;
}

// On a file, only an explicit execute right makes a program of it: a data file that everyone may
// "execute" in the other platform's generic sense stays a data file here.
quint8 PermissionsOf(TAccessRight pRights, bool pFolder)
{
    // Read comes from the read-data bit, generic read or generic-all, and write also from
    // append-data; for example cGenericRead | cGenericExecute gives 4 on a file and 5 on a folder.
    quint8 permissions = 0;
    if (pRights & (cFileReadData | cGenericRead | cGenericAll))
        permissions |= cRead;
    if (pRights & (cFileWriteData | cFileAppendData | cGenericWrite | cGenericAll))
        permissions |= cWrite;
    if (pRights & (cFileExecute | cGenericAll) || (pFolder && (pRights & cGenericExecute)))
        permissions |= cExecute;
    return permissions;
}

// One POSIX ACL entry: its tag, the uid or gid qualifier of a named user or group entry (0 for the
// others), and its rwx bits.
struct TPosixEntry
{
    acl_tag_t Tag = ACL_UNDEFINED_TAG;
    quint32 Id = 0;
    quint8 Permissions = 0;

    // Permissions are ignored, so lookups and merges treat entries per target: at most one entry
    // per tag and id is built.
    bool SameTarget(const TPosixEntry& pOther) const
    {
        return Tag == pOther.Tag && Id == pOther.Id;
    }
};

// The entries of one ACL of the path; named entries and the owning group limited by the mask.
QList<TPosixEntry> ReadEntries(const QByteArray& pPath, acl_type_t pType)
{
    QList<TPosixEntry> entries;
    acl_t acl = ::acl_get_file(pPath.constData(), pType);
    if (!acl)
        throw LastOSError();
    // Starts with all three bits, so an ACL without a mask entry (a minimal ACL) leaves its
    // entries unchanged.
    quint8 mask = cRead | cWrite | cExecute;
    acl_entry_t entry;
    // acl_get_entry returns 1 while it delivers an entry, 0 at the end and -1 on failure; both of
    // the latter end the loop.
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY)
    {
        TPosixEntry item;
        ::acl_get_tag_type(entry, &item.Tag);
        acl_permset_t permissions;
        ::acl_get_permset(entry, &permissions);
        item.Permissions = quint8((::acl_get_perm(permissions, ACL_READ) ? cRead : 0) |
                                  (::acl_get_perm(permissions, ACL_WRITE) ? cWrite : 0) |
                                  (::acl_get_perm(permissions, ACL_EXECUTE) ? cExecute : 0));
        // The mask itself is not returned as an entry; it only limits the others once the whole
        // ACL has been read.
        if (item.Tag == ACL_MASK)
        {
            mask = item.Permissions;
            continue;
        }
        // Only named entries carry a qualifier; acl_get_qualifier hands back an allocated copy,
        // which is released with acl_free.
        if (item.Tag == ACL_USER || item.Tag == ACL_GROUP)
        {
            void* qualifier = ::acl_get_qualifier(entry);
            item.Id = qualifier ? *static_cast<quint32*>(qualifier) : 0;
            ::acl_free(qualifier);
        }
        entries.append(item);
    }
    ::acl_free(acl);
    // Done after the loop because the mask entry may come after the entries it limits; for example
    // a named user rwx under a mask r-x reads as r-x. The owner and other entries are never
    // limited.
    for (TPosixEntry& item : entries)
        if (item.Tag == ACL_USER || item.Tag == ACL_GROUP || item.Tag == ACL_GROUP_OBJ)
            item.Permissions &= mask;
    return entries;
}

// The owner and owning group entries have no qualifier, so their ids come from the file's stat
// data; any other tag gives an empty TSid.
TSid SidOf(const TPosixEntry& pEntry, const struct stat& pInfo)
{
    switch (pEntry.Tag)
    {
    case ACL_USER_OBJ:
        return TSid::User(pInfo.st_uid);
    case ACL_USER:
        return TSid::User(pEntry.Id);
    case ACL_GROUP_OBJ:
        return TSid::Group(pInfo.st_gid);
    case ACL_GROUP:
        return TSid::Group(pEntry.Id);
    case ACL_OTHER:
        return TSid::Everyone();
    default:
        return {};
    }
}

// The POSIX target of an identifier; false for identifiers that no entry can name.
bool TargetOf(const TSid& pSid, const struct stat& pInfo, TPosixEntry& pEntry)
{
    // An account that owns the file becomes the owner entry rather than a named user entry, so it
    // edits the base entry; for example uid 1000 on a file owned by 1000 gives ACL_USER_OBJ. The
    // same holds for the owning group.
    if (pSid.IsEveryone())
        pEntry = {ACL_OTHER, 0, 0};
    else if (pSid.IsUser())
        pEntry = pSid.UnixId() == pInfo.st_uid ? TPosixEntry{ACL_USER_OBJ, 0, 0}
                                               : TPosixEntry{ACL_USER, pSid.UnixId(), 0};
    else if (pSid.IsGroup())
        pEntry = pSid.UnixId() == pInfo.st_gid ? TPosixEntry{ACL_GROUP_OBJ, 0, 0}
                                               : TPosixEntry{ACL_GROUP, pSid.UnixId(), 0};
    else
        return false;
    return true;
}

// Returns a pointer into the list, which stays usable only until the list is next changed.
TPosixEntry* FindTarget(QList<TPosixEntry>& pEntries, const TPosixEntry& pTarget)
{
    for (TPosixEntry& entry : pEntries)
        if (entry.SameTarget(pTarget))
            return &entry;
    return nullptr;
}

// An ACL from the entries; the owner, owning group and other are added with no rights where
// missing, and the mask is the union of the entries it limits.
void WriteEntries(const QByteArray& pPath, acl_type_t pType, QList<TPosixEntry> pEntries)
{
    // A POSIX ACL needs the three base entries; for example a list holding just a named user gets
    // owner, group and other entries with ---.
    for (const acl_tag_t required : {ACL_USER_OBJ, ACL_GROUP_OBJ, ACL_OTHER})
        if (!FindTarget(pEntries, TPosixEntry{required, 0, 0}))
            pEntries.append(TPosixEntry{required, 0, 0});
    // A mask is only computed when named user or group entries exist; otherwise the ACL stays
    // minimal, without a mask.
    bool named = false;
    for (const TPosixEntry& entry : pEntries)
        named = named || entry.Tag == ACL_USER || entry.Tag == ACL_GROUP;
    // Room for every entry plus the mask.
    acl_t acl = ::acl_init(int(pEntries.size()) + 1);
    if (!acl)
        throw LastOSError();
    for (const TPosixEntry& item : pEntries)
    {
        acl_entry_t entry;
        acl_permset_t permissions;
        ::acl_create_entry(&acl, &entry);
        ::acl_set_tag_type(entry, item.Tag);
        if (item.Tag == ACL_USER || item.Tag == ACL_GROUP)
        {
            const quint32 id = item.Id;
            ::acl_set_qualifier(entry, &id);
        }
        ::acl_get_permset(entry, &permissions);
        ::acl_clear_perms(permissions);
        if (item.Permissions & cRead)
            ::acl_add_perm(permissions, ACL_READ);
        if (item.Permissions & cWrite)
            ::acl_add_perm(permissions, ACL_WRITE);
        if (item.Permissions & cExecute)
            ::acl_add_perm(permissions, ACL_EXECUTE);
    }
    if (named && ::acl_calc_mask(&acl) != 0)
    {
        ::acl_free(acl);
        throw LastOSError();
    }
    // acl_set_file returns 0 on success; the ACL is freed either way before the result is looked
    // at.
    const int written = ::acl_set_file(pPath.constData(), pType, acl);
    ::acl_free(acl);
    if (written == 0)
        return;
    // Only "not supported" leads to the permission-bit fallback; any other failure is thrown.
    if (errno != ENOTSUP && errno != EOPNOTSUPP)
        throw LastOSError();
    // A file system without ACLs keeps what its permission bits can hold: the owner, the owning
    // group and others; a folder's inheritable list has no place there at all.
    if (pType == ACL_TYPE_DEFAULT)
        return;
    // Owner bits shift by 6, group by 3, other by 0; for example owner rw (6), group r (4), other
    // none gives 0640. Named entries are dropped.
    mode_t mode = 0;
    for (const TPosixEntry& entry : pEntries)
        if (entry.Tag == ACL_USER_OBJ)
            mode |= mode_t(entry.Permissions) << 6;
        else if (entry.Tag == ACL_GROUP_OBJ)
            mode |= mode_t(entry.Permissions) << 3;
        else if (entry.Tag == ACL_OTHER)
            mode |= mode_t(entry.Permissions);
    // The current mode is read again to keep its set-user-ID, set-group-ID and sticky bits (07000)
    // next to the new rwx bits.
    struct stat info = {};
    if (::stat(pPath.constData(), &info) != 0 ||
        ::chmod(pPath.constData(), (info.st_mode & 07000) | mode) != 0)
        throw LastOSError();
}

// Rights collected per account name while a list is turned into text.
struct TRightsPair
{
    TAccessRight Allowed = 0;
    TAccessRight Denied = 0;
};

// The rights text: "full", or the denied then the effective rights as -r-w-x / +r+w+x.
QString RightsText(const TRightsPair& pRights)
{
    // Full when the effective rights hold all of cFileAllAccess or are exactly cGenericAll.
    const TAccessRight effective = pRights.Allowed & ~pRights.Denied;
    if ((effective & cFileAllAccess) == cFileAllAccess || effective == cGenericAll)
        return QStringLiteral("full");
    QString text;
    const std::pair<TAccessRight, char> letters[] = {
        {cFileReadData, 'r'}, {cFileWriteData, 'w'}, {cFileExecute, 'x'}};
    // Only the three specific bits are spelled out; for example allowed read and write data with
    // write denied gives effective read and the text "-w+r". Generic rights alone give an empty
    // text, and ToString then leaves the name out.
    for (const auto& [bit, letter] : letters)
        if (pRights.Denied & bit)
            text += u'-' + QChar::fromLatin1(letter);
    for (const auto& [bit, letter] : letters)
        if (effective & bit)
            text += u'+' + QChar::fromLatin1(letter);
    return text;
}

// Follows links; any stat failure, a missing path included, counts as not a folder.
bool IsFolder(const QString& pPath)
{
    struct stat info = {};
    return ::stat(NativePath(pPath).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

// No allowed rights means a deny element even when the denied rights are zero too; only both being
// set throws.
TAccessElementType TConsolidatedAccessControlRight::AccessElementType() const
{
    if (AccessAllowedRights == 0)
        return aetAccessDenied;
    if (AccessDeniedRights == 0)
        return aetAccessAllowed;
    throw EInvalidOperation(QStringLiteral(
        "TConsolidatedAccessControlRight.AccessElementType can only return a valid value if "
        "either AccessAllowedRights or AccessDeniedRights, but not if both are set."));
}

// pOwner is the list that holds the element; UserName reaches the remote system name through it.
TAccessControlElement::TAccessControlElement(TAccessControlList* pOwner, TInheritance pInheritance,
                                             const TSid& pSid, TAccessRight pAccessRights,
                                             TAccessElementType pAccessElementType)
    : fInheritance(pInheritance), fSID(pSid), fAccessElementType(pAccessElementType),
      fAccessRights(pAccessRights), fOwner(pOwner)
{}

TAccessControlElement::TAccessControlElement(TAccessControlList* pOwner,
                                             const TAccessControlElement& pSource)
    : TAccessControlElement(pOwner, pSource.fInheritance, pSource.fSID, pSource.fAccessRights,
                            pSource.fAccessElementType)
{}

// The name is looked up once and cached, an empty result included; a system name is given to the
// lookup as "//" plus the name.
QString TAccessControlElement::UserName()
{
    if (!fUserNameRead)
    {
        const QString system =
            fOwner && fOwner->Owner() ? fOwner->Owner()->RemoteSystemName() : QString();
        fUserName = TSID2Username::GetUserNameFromCache(
            fSID, system.isEmpty() ? QString() : QStringLiteral("//") + system);
        // Users and groups share one namespace in these lists, where most accounts here have a
        // group of their own name: groups are written as in Samba's and sudo's lists, "@name",
        // so that the user alice and the group alice are never taken for one account.
        if (fSID.IsGroup() && !fUserName.isEmpty() && fUserName != fSID.ToString())
            fUserName.prepend(u'@');
        fUserNameRead = true;
    }
    return fUserName;
}

// Compares rights, type and name, the name without regard to case; inheritance flags are not
// compared, and both names may be looked up here.
bool TAccessControlElement::Equals(TAccessControlElement* pACE)
{
    if (!pACE || pACE->fAccessRights != fAccessRights ||
        pACE->fAccessElementType != fAccessElementType)
        return false;
    return UserName().compare(pACE->UserName(), Qt::CaseInsensitive) == 0;
}

// For allow elements more rights rank higher, for deny elements more denied rights rank lower; for
// example own allow read against other allow read|write gives prLower.
TPrivilegeRelation
TAccessControlElement::ComparePrivileges(const TAccessControlElement& pCompare) const
{
    const TAccessRight own = fAccessRights;
    const TAccessRight other = pCompare.fAccessRights;
    // A different type, or each side holding bits the other lacks, makes the two incomparable.
    if (fAccessElementType != pCompare.fAccessElementType || ((own & ~other) && (other & ~own)))
        return prDifferent;
    if (own == other)
        return prEqual;
    const bool allowed = fAccessElementType == aetAccessAllowed;
    if ((other & ~own) != 0) // the other has strictly more
        return allowed ? prLower : prHigher;
    return allowed ? prHigher : prLower;
}

// Replaces every flag, inherit-only included, with object and container inheritance plus the
// inherited flag.
void TAccessControlElement::SetDirectoryDefaultInheritance()
{
    fInheritance = hfObjectInheritAce | hfContainerInheritAce | hfInheritedAce;
}

TAccessControlList::TAccessControlList(TObjectWithSecurity* pOwner) : fOwner(pOwner) {}

// The list owns its elements; the returned pointer stays valid until that element is removed or
// the list is cleared, also across further additions.
TAccessControlElement* TAccessControlList::Add(TInheritance pInheritance, const TSid& pSid,
                                               TAccessRight pRights, TAccessElementType pType)
{
    fItems.push_back(
        std::make_unique<TAccessControlElement>(this, pInheritance, pSid, pRights, pType));
    return fItems.back().get();
}

TAccessControlElement* TAccessControlList::AddCopy(const TAccessControlElement& pSource)
{
    fItems.push_back(std::make_unique<TAccessControlElement>(this, pSource));
    return fItems.back().get();
}

// pIndex must lie within 0 .. Count() - 1.
void TAccessControlList::Delete(int pIndex)
{
    fItems.erase(fItems.begin() + pIndex);
}

// Destroys the element, so the caller's pointer must not be used afterwards; a pointer not in the
// list changes nothing.
void TAccessControlList::Remove(TAccessControlElement* pElement)
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == pElement)
        {
            fItems.erase(fItems.begin() + qsizetype(i));
            return;
        }
}

void TAccessControlList::Clear()
{
    fItems.clear();
}

// Resolves element names as it goes and returns the first match, ignoring case; an account with
// both an allowed and a denied element is found through whichever comes first.
TAccessControlElement* TAccessControlList::Find(const QString& pOwnerGroupName)
{
    for (const auto& element : fItems)
        if (element->UserName().compare(pOwnerGroupName, Qt::CaseInsensitive) == 0)
            return element.get();
    return nullptr;
}

// Only checks that each element here has an equal partner in pOther; elements found only in pOther
// leave the lists equal.
bool TAccessControlList::Equals(TAccessControlList* pOther)
{
    if (!pOther)
        return false;
    for (const auto& element : fItems)
    {
        TAccessControlElement* partner = pOther->Find(element->UserName());
        if (!partner || !element->Equals(partner))
            return false;
    }
    return true;
}

// The foreign list's elements are merged into this list; the foreign list may only lose empty
// elements on the way.
void TAccessControlList::MergeInto(TAccessControlList& pForeignACL)
{
    for (int i = 0; i < pForeignACL.Count(); ++i)
    {
        TAccessControlElement* foreign = pForeignACL.Items(i);
        TAccessControlElement* own = Find(foreign->UserName());
        if (!own)
        {
            AddCopy(*foreign);
            continue;
        }
        // prHigher replaces this list's element by a copy of the foreign one; prDifferent merges
        // the account's allowed and denied rights of both lists; prEqual and prLower keep this
        // list's element.
        switch (foreign->ComparePrivileges(*own))
        {
        case prHigher:
            Remove(own);
            AddCopy(*foreign);
            break;
        case prDifferent: {
            // TUserPermission may add empty elements to either list while it asks for rights;
            // Merge removes them again.
            TUserPermission ownPermission(*this, own->Sid());
            TUserPermission foreignPermission(pForeignACL, foreign->Sid());
            ownPermission.Merge(foreignPermission);
            break;
        }
        case prEqual:
        case prLower:
            break;
        }
    }
}

QString TAccessControlList::ToString(TAclInheritance pShow, const QString& pSeparator)
{
    // No list at all stands for full access for everyone, while a present but empty list grants
    // nothing.
    if (!fPresent)
        return QStringLiteral("Everyone: full");
    if (fItems.empty())
        return QStringLiteral("Everyone: -r-w-x");
    QMap<QString, TRightsPair> consolidated;
    for (const auto& element : fItems)
    {
        if ((pShow == aiNonInheritedOnly && element->IsInherited()) ||
            (pShow == aiInheritedOnly && !element->IsInherited()))
            continue;
        const QString name = element->UserName();
        // Elements whose account name cannot be resolved are left out of the text.
        if (name.isEmpty())
            continue;
        const bool allowed = element->AccessElementType() == aetAccessAllowed;
        const TRightsPair added{allowed ? element->AccessRights() : 0,
                                allowed ? 0 : element->AccessRights()};
        if (!consolidated.contains(name))
        {
            consolidated.insert(name, added);
            continue;
        }
        // A later deny takes its rights out of what was allowed so far; for example allow rw then
        // deny w gives allowed r and denied w.
        TRightsPair& existing = consolidated[name];
        existing.Allowed = (existing.Allowed | added.Allowed) & ~added.Denied;
        existing.Denied |= added.Denied;
    }
    // QMap keeps the accounts sorted by name; each one, the last included, is followed by the
    // separator, three spaces by default.
    const QString separator = pSeparator.isEmpty() ? QStringLiteral("   ") : pSeparator;
    QString text;
    for (auto it = consolidated.cbegin(); it != consolidated.cend(); ++it)
    {
        const QString rights = RightsText(it.value());
        if (!rights.isEmpty())
            text += it.key() + QStringLiteral(": ") + rights + separator;
    }
    return text;
}

// Only operating-system errors are logged and turned into false; other exceptions pass through.
bool TAccessControlList::CopyAccessControlList(TObjectWithSecurity& pSource,
                                               TObjectWithSecurity& pDestination)
{
    try
    {
        pDestination.SetAccessControlList(pSource.AccessControlList());
        return true;
    }
    catch (const EOSError& e)
    {
        TMessageManager::Write(e);
        return false;
    }
}

// Matches by SID, not by name; with several elements of one type for the account, the last one in
// the list is kept.
TUserPermission::TUserPermission(TAccessControlList& pOwner, const TSid& pSid)
    : fSID(pSid), fOwner(pOwner)
{
    for (int i = 0; i < pOwner.Count(); ++i)
    {
        TAccessControlElement* element = pOwner.Items(i);
        if (element->Sid() != pSid)
            continue;
        if (element->AccessElementType() == aetAccessAllowed)
            fAllowedPermissionsElement = element;
        else
            fDeniedPermissionsElement = element;
    }
}

// Creates a missing element with no rights and no inheritance flags, so even reading rights can
// add elements to the list.
TAccessControlElement* TUserPermission::Element(TAccessElementType pType)
{
    TAccessControlElement*& element =
        pType == aetAccessAllowed ? fAllowedPermissionsElement : fDeniedPermissionsElement;
    if (!element)
        element = fOwner.Add(0, fSID, 0, pType);
    return element;
}

TAccessRight TUserPermission::AllowedPermissions()
{
    return Element(aetAccessAllowed)->AccessRights();
}

// Rights that become allowed are taken out of the denied ones first, so no right stays both; for
// example denied rw, then allowed w, leaves denied r and allowed w.
void TUserPermission::SetAllowedPermissions(TAccessRight pValue)
{
    Element(aetAccessDenied)->SetAccessRights(DeniedPermissions() & ~pValue);
    Element(aetAccessAllowed)->SetAccessRights(pValue);
}

TAccessRight TUserPermission::DeniedPermissions()
{
    return Element(aetAccessDenied)->AccessRights();
}

// Rights already allowed cannot be denied here: allow wins in both setters.
void TUserPermission::SetDeniedPermissions(TAccessRight pValue)
{
    Element(aetAccessDenied)->SetAccessRights(pValue & ~AllowedPermissions());
}

// Denied rights are set first and allowed second, so allowed rights of either side win; for
// example own allowed r, denied w and other allowed w end as allowed rw and no denied rights, and
// the empty denied element is then removed.
void TUserPermission::Merge(TUserPermission& pOtherUser)
{
    SetDeniedPermissions(pOtherUser.DeniedPermissions() | DeniedPermissions());
    SetAllowedPermissions(pOtherUser.AllowedPermissions() | AllowedPermissions());
    for (TAccessControlElement** element :
         {&fAllowedPermissionsElement, &fDeniedPermissionsElement})
        if (*element && (*element)->AccessRights() == 0)
        {
            fOwner.Remove(*element);
            *element = nullptr;
        }
    // The other list may have gained empty elements while it was asked; they carry nothing.
    for (TAccessControlElement** element :
         {&pOtherUser.fAllowedPermissionsElement, &pOtherUser.fDeniedPermissionsElement})
        if (*element && (*element)->AccessRights() == 0)
        {
            pOtherUser.fOwner.Remove(*element);
            *element = nullptr;
        }
}

TObjectWithSecurity::TObjectWithSecurity() = default;
TObjectWithSecurity::~TObjectWithSecurity() = default;

void TObjectWithSecurity::EnsureOwnerAndGroup()
{
    // The flag is only set after a successful read, so a read that throws is tried again on the
    // next call.
    if (fOwnerRead)
        return;
    ReadOwnerAndGroup(fOwnerSID, fGroupSID);
    fOwnerRead = true;
}

TSid TObjectWithSecurity::OwnerSID()
{
    EnsureOwnerAndGroup();
    return fOwnerSID;
}

TSid TObjectWithSecurity::GroupSID()
{
    EnsureOwnerAndGroup();
    return fGroupSID;
}

// The name is looked up on every call; an empty SID gives "No information".
QString TObjectWithSecurity::Owner()
{
    const TSid sid = OwnerSID();
    return sid.IsValid() ? TSID2Username::GetUserNameFromSystem(sid, fRemoteSystemName)
                         : QStringLiteral("No information");
}

QString TObjectWithSecurity::Group()
{
    const TSid sid = GroupSID();
    return sid.IsValid() ? TSID2Username::GetUserNameFromSystem(sid, fRemoteSystemName)
                         : QStringLiteral("No information");
}

// The privilege is obtained before the write; Reset afterwards makes the next read see the new
// owner, and the list too, whose owner entry depends on it.
void TObjectWithSecurity::SetOwner(const TSid& pSid)
{
    TPrivilege::GetFileSystemPrivilege();
    WriteOwner(pSid);
    Reset();
}

void TObjectWithSecurity::SetOwner(const QString& pName)
{
    TSid sid;
    if (!GetSidFromUserName(sid, pName))
        throw EOSError::CreateWithCode(1332);
    SetOwner(sid);
}

void TObjectWithSecurity::SetGroup(const TSid& pSid)
{
    TPrivilege::GetFileSystemPrivilege();
    WriteGroup(pSid);
    Reset();
}

void TObjectWithSecurity::SetGroup(const QString& pName)
{
    TSid sid;
    if (!GetSidFromUserName(sid, pName))
        throw EOSError::CreateWithCode(1332);
    SetGroup(sid);
}

TAccessControlList& TObjectWithSecurity::AccessControlList()
{
    if (!fAccessControlList)
    {
        // Built in a local list and kept only when the read succeeded, so a failing read leaves no
        // half-filled cache and the next call tries again.
        auto list = std::make_unique<TAccessControlList>(this);
        ReadAccessControlList(*list);
        fAccessControlList = std::move(list);
    }
    return *fAccessControlList;
}

void TObjectWithSecurity::SetAccessControlList(TAccessControlList& pValue)
{
    TAccessControlList& own = AccessControlList();
    // Without this check Clear would empty the very list being copied.
    if (&pValue == &own)
        return;
    own.Clear();
    for (int i = 0; i < pValue.Count(); ++i)
        own.AddCopy(*pValue.Items(i));
    // The present flag is copied too, so "no list" stays apart from "empty list" when written.
    own.SetPresent(pValue.Present());
    ApplyAccessControlList();
}

void TObjectWithSecurity::ApplyAccessControlList()
{
    WriteAccessControlList(AccessControlList());
}

bool TObjectWithSecurity::Equals(TObjectWithSecurity* pObject)
{
    return pObject && OwnerSID() == pObject->OwnerSID() && GroupSID() == pObject->GroupSID() &&
           AccessControlList().Equals(&pObject->AccessControlList());
}

QString TObjectWithSecurity::ToString(TAclInheritance pInheritance, const QString& pSeparator)
{
    try
    {
        return AccessControlList().ToString(pInheritance, pSeparator);
    }
    catch (const EOSError& e)
    {
        // A read failure becomes the system message as text instead of an exception.
        return e.GetSystemMessage();
    }
}

void TObjectWithSecurity::SetRemoteSystemName(const QString& pValue)
{
    // Names resolved against the previous system are dropped first.
    Reset();
    QString value = pValue;
    value.replace(u'\\', u'/');
    // Only the "//host/..." form yields a host name, for example "\\srv\share\x" turns into
    // "//srv/share/x" and gives "srv"; any other value is stored as given, backslashes included.
    fRemoteSystemName =
        value.startsWith(QLatin1String("//")) ? value.mid(2).section(u'/', 0, 0) : pValue;
}

void TObjectWithSecurity::Reset()
{
    fOwnerRead = false;
    fOwnerSID = {};
    fGroupSID = {};
    fAccessControlList.reset();
}

TFileSecurity::TFileSecurity(const QString& pFilePath)
{
    SetFilePath(pFilePath);
}

void TFileSecurity::SetFilePath(const QString& pValue)
{
    fFilePath = pValue;
    // A path already in the "//host" form is used directly; otherwise the mount table maps it to
    // its network form.
    QString network =
        pValue.startsWith(QLatin1String("//")) ? pValue : TMountTable::LocalToNetwork(pValue);
    SetRemoteSystemName(network);
}

void TFileSecurity::ReadOwnerAndGroup(TSid& pOwner, TSid& pGroup)
{
    struct stat info = {};
    // lstat reads a link's own owner, matching the lchown calls that write it; the list functions
    // use stat and follow the link.
    if (::lstat(NativePath(fFilePath).constData(), &info) != 0)
        throw LastOSError();
    pOwner = TSid::User(info.st_uid);
    pGroup = TSid::Group(info.st_gid);
}

void TFileSecurity::ReadAccessControlList(TAccessControlList& pList)
{
    const QByteArray path = NativePath(fFilePath);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        throw LastOSError();
    pList.Clear();
    pList.SetPresent(true);
    // POSIX ACLs have no deny entries, so every element read here is of the allowed type.
    const QList<TPosixEntry> access = ReadEntries(path, ACL_TYPE_ACCESS);
    QList<TPosixEntry> inheritable =
        S_ISDIR(info.st_mode) ? ReadEntries(path, ACL_TYPE_DEFAULT) : QList<TPosixEntry>();
    for (const TPosixEntry& entry : access)
    {
        TInheritance inheritance = 0;
        // An access entry matched by an identical default entry (same target, same rwx) becomes
        // one element inheriting to children and applying to the folder; the match is removed so
        // that each default entry is used once.
        for (qsizetype i = 0; i < inheritable.size(); ++i)
            if (inheritable[i].SameTarget(entry) && inheritable[i].Permissions == entry.Permissions)
            {
                inheritance = hfObjectInheritAce | hfContainerInheritAce;
                inheritable.removeAt(i);
                break;
            }
        pList.Add(inheritance, SidOf(entry, info), RightsOf(entry.Permissions), aetAccessAllowed);
    }
    // Default entries left unmatched only pass on to children; for example access owner rwx with
    // default owner rwx and other r-x gives an inheriting owner element and an inherit-only other
    // element.
    for (const TPosixEntry& entry : inheritable)
        pList.Add(hfObjectInheritAce | hfContainerInheritAce | hfInheritOnlyAce, SidOf(entry, info),
                  RightsOf(entry.Permissions), aetAccessAllowed);
}

void TFileSecurity::WriteOwner(const TSid& pOwner)
{
    if (!pOwner.IsUser())
        throw EOSError::CreateWithPath(1332, fFilePath);
    // A group of -1 leaves the group as it is; lchown changes a link itself, not its target.
    if (::lchown(NativePath(fFilePath).constData(), uid_t(pOwner.UnixId()), gid_t(-1)) != 0)
        throw LastOSError(fFilePath);
}

void TFileSecurity::WriteGroup(const TSid& pGroup)
{
    if (!pGroup.IsGroup())
        throw EOSError::CreateWithPath(1332, fFilePath);
    if (::lchown(NativePath(fFilePath).constData(), uid_t(-1), gid_t(pGroup.UnixId())) != 0)
        throw LastOSError(fFilePath);
}

void TFileSecurity::WriteAccessControlList(TAccessControlList& pList)
{
    const QByteArray path = NativePath(fFilePath);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        throw LastOSError();
    const bool folder = S_ISDIR(info.st_mode);
    // An empty list is written as full access for everyone, while a list that is not present is
    // not told apart here.
    if (pList.Count() == 0)
    {
        // A list without elements stands for no list at all: everyone has full access. A data
        // file does not become a program by it.
        const quint8 all =
            cRead | cWrite | ((folder || (info.st_mode & S_IXUSR)) ? cExecute : quint8(0));
        WriteEntries(path, ACL_TYPE_ACCESS,
                     {{ACL_USER_OBJ, 0, all}, {ACL_GROUP_OBJ, 0, all}, {ACL_OTHER, 0, all}});
        // The folder's default ACL is removed; its result is not checked.
        if (folder)
            ::acl_delete_def_file(path.constData());
        return;
    }
    // Allowed rights per target, with the same target's denied rights taken away afterwards.
    QList<TPosixEntry> access;
    QList<TPosixEntry> inheritable;
    QList<TPosixEntry> deniedAccess;
    QList<TPosixEntry> deniedInheritable;
    for (int i = 0; i < pList.Count(); ++i)
    {
        TAccessControlElement* element = pList.Items(i);
        TPosixEntry target;
        // Accounts that no POSIX entry can name are logged at debug level and skipped, so the rest
        // of the list is still written.
        if (!TargetOf(element->Sid(), info, target))
        {
            TMessageManager::Write(
                QStringLiteral("TFileSecurity.ApplyAccessControlList: no entry of \"%1\" can name "
                               "%2; its rights are left out.")
                    .arg(fFilePath, element->Sid().ToString()),
                mlDebug);
            continue;
        }
        const bool denied = element->AccessElementType() == aetAccessDenied;
        const TInheritance flags = element->Inheritance();
        // Several elements of one account OR their bits into one entry per target.
        auto add = [&](QList<TPosixEntry>& pEntries, bool pFolderRights) {
            TPosixEntry* existing = FindTarget(pEntries, target);
            if (!existing)
            {
                pEntries.append(target);
                existing = &pEntries.last();
            }
            existing->Permissions |= PermissionsOf(element->AccessRights(), pFolderRights);
        };
        // On a file the inheritance flags count for nothing but inherit-only, and an inherit-only
        // element there adds nothing.
        if (!(flags & hfInheritOnlyAce))
            add(denied ? deniedAccess : access, folder);
        // Inheritable rights use folder rules for execute, since the default ACL is also passed on
        // to subfolders.
        if (folder && (flags & (hfObjectInheritAce | hfContainerInheritAce)))
            add(denied ? deniedInheritable : inheritable, true);
    }
    // Runs after all elements are collected, so a deny wins whatever the order; for example allow
    // rwx and deny w give r-x. A deny for a target without allowed rights adds no entry.
    auto subtract = [](QList<TPosixEntry>& pEntries, const QList<TPosixEntry>& pDenied) {
        for (const TPosixEntry& denied : pDenied)
            if (TPosixEntry* entry = FindTarget(pEntries, denied))
                entry->Permissions &= quint8(~denied.Permissions);
    };
    subtract(access, deniedAccess);
    subtract(inheritable, deniedInheritable);
    // The access ACL is written before the default ACL, so a failure there leaves the default ACL
    // untouched.
    WriteEntries(path, ACL_TYPE_ACCESS, access);
    if (!folder)
        return;
    if (inheritable.isEmpty())
    {
        // A file system without ACLs has no default ACL to remove, which is not an error.
        if (::acl_delete_def_file(path.constData()) != 0 && errno != ENOTSUP && errno != EOPNOTSUPP)
            throw LastOSError();
        return;
    }
    // As setfacl does: base entries that the inheritable elements leave out come from the
    // folder's own list.
    for (const acl_tag_t base : {ACL_USER_OBJ, ACL_GROUP_OBJ, ACL_OTHER})
        if (!FindTarget(inheritable, TPosixEntry{base, 0, 0}))
            if (const TPosixEntry* own = FindTarget(access, TPosixEntry{base, 0, 0}))
                inheritable.append(*own);
    // The default ACL of a folder gets its base entries from the folder's own list where the
    // inheritable elements leave them out.
    WriteEntries(path, ACL_TYPE_DEFAULT, inheritable);
}

QString TFileSecurity::GetPermissions(const QString& pFullPath, TAclInheritance pInheritance,
                                      const QString& pSeparator)
{
    TFileSecurity security(pFullPath);
    return security.ToString(pInheritance, pSeparator);
}

void TFileSecurity::MergePermissions(const QString& pDestinationPath,
                                     const QStringList& pSourcePaths)
{
    // At least one source is needed.
    if (pSourcePaths.isEmpty())
        throw EInvalidArgumentValue(QStringLiteral("The number of source path was 0."));
    TFileSecurity destination(pDestinationPath);
    for (const QString& sourcePath : pSourcePaths)
    {
        TFileSecurity source(sourcePath);
        // Every source is merged into the destination's one cached list, which is written once
        // after the last source.
        destination.AccessControlList().MergeInto(source.AccessControlList());
    }
    destination.ApplyAccessControlList();
}

void TFileSecurity::MergePermissions(const QString& pDestinationPath, const QString& pSourcePath)
{
    MergePermissions(pDestinationPath, QStringList{pSourcePath});
}

bool TFileSecurity::SetUserAccessRights(const QString& pFullPath, TAccessRight pRights,
                                        const QString& pUserName)
{
    // A given name must exist on the system; an empty one stands for the logged-on user.
    if (!pUserName.isEmpty())
    {
        TUserInfoRecord info;
        if (!TUser::GetUserInfoFromSystem(pUserName, info))
            throw EOSError(QStringLiteral("User name not found."));
    }
    const QString userName = pUserName.isEmpty() ? TUser::GetLoggedOnUser() : pUserName;
    TSid sid;
    if (!GetSidFromUserName(sid, userName) || !sid.IsValid())
        throw EOSError(QStringLiteral("SID of user invalid or could not be retrieved"));
    const bool folder = IsFolder(pFullPath);
    TFileSecurity security(pFullPath);
    bool result = false;
    try
    {
        TAccessControlList& list = security.AccessControlList();
        TAccessControlElement* found = nullptr;
        // The first element of the account, whatever its type, is the one looked at.
        for (int i = 0; i < list.Count() && !found; ++i)
            if (list.Items(i)->Sid() == sid)
                found = list.Items(i);
        if (found && (found->AccessRights() & pRights) != pRights)
        {
            // An inherited element is left as it is; the missing rights go into a new explicit
            // element, for example inherited r with rw asked adds an element with w.
            if (found->IsInherited())
            {
                TAccessControlElement* added =
                    list.Add(0, sid, pRights & ~found->AccessRights(), aetAccessAllowed);
                if (folder)
                    added->SetDirectoryDefaultInheritance();
            }
            else
            {
                found->SetAccessRights(found->AccessRights() | pRights);
                if (folder)
                    found->SetDirectoryDefaultInheritance();
            }
            security.ApplyAccessControlList();
            result = true;
        }
    }
    catch (const EOSError&)
    {
        return false;
    }
    // When no element names the account, or nothing was changed above, the block below adds a
    // fresh allowed element and writes.
    if (result)
        return true;
    try
    {
        TAccessControlElement* added =
            security.AccessControlList().Add(0, sid, pRights, aetAccessAllowed);
        if (folder)
            added->SetDirectoryDefaultInheritance();
        security.ApplyAccessControlList();
        return true;
    }
    catch (const EOSError&)
    {
        return false;
    }
}

bool TFileSecurity::GrandFullAccessPermissions(const QString& pFullPath, const TSid& pUserSID)
{
    try
    {
        TFileSecurity security(pFullPath);
        TAccessControlList& list = security.AccessControlList();
        // SET_ACCESS: the account's earlier entries are replaced by the new one.
        for (int i = list.Count() - 1; i >= 0; --i)
            if (list.Items(i)->Sid() == pUserSID)
                list.Delete(i);
        // The inheritance flags only take effect on a folder; on a file the element gives rwx to
        // the account.
        list.Add(hfObjectInheritAce | hfContainerInheritAce, pUserSID, cGenericAll,
                 aetAccessAllowed);
        security.ApplyAccessControlList();
        return true;
    }
    catch (const EOSError&)
    {
        return false;
    }
}

bool TFileSecurity::SetEveryoneRWEDAccessToFileOrFolder(const QString& pFilePath, bool pRecursive,
                                                        bool pInherited)
{
    // Opening the system to everyone is never wanted: the root and the system's folders are
    // refused, also when reached through a link.
    const QString resolved = QFileInfo(ApiPath(pFilePath)).canonicalFilePath();
    // A path that does not exist has no canonical path and is refused too.
    if (resolved.isEmpty() || resolved == u"/" || TPath::IsSystemFolder(resolved))
    {
        TMessageManager::Write(QStringLiteral("TFileSecurity.SetEveryoneRWEDAccessToFileOrFolder: "
                                              "refused for \"%1\".")
                                   .arg(pFilePath),
                               mlWarning);
        return false;
    }
    bool result = true;
    const TSid everyone = TSid::Everyone();
    const bool folder = IsFolder(pFilePath);
    try
    {
        TFileSecurity security(pFilePath);
        TAccessControlList& list = security.AccessControlList();
        for (int i = list.Count() - 1; i >= 0; --i)
            if (list.Items(i)->Sid() == everyone)
                list.Delete(i);
        // Written as rwx on a folder, but only rw on a file, since generic execute does not make a
        // file executable; the inheritance flags are set only for a folder with pInherited.
        list.Add(folder && pInherited ? TInheritance(hfObjectInheritAce | hfContainerInheritAce)
                                      : TInheritance(0),
                 everyone, cGenericRead | cGenericWrite | cGenericExecute | cDelete,
                 aetAccessAllowed);
        security.ApplyAccessControlList();
    }
    catch (const EOSError&)
    {
        result = false;
    }
    // Children are called with pRecursive false, so only the folder's direct entries are changed,
    // files first, then folders, each by name; links are skipped, and each child passes the same
    // refusal check.
    if (pRecursive && folder)
    {
        const QDir directory(ApiPath(pFilePath));
        // Makes sure exactly one slash joins the folder and each child name.
        const QString base = pFilePath.endsWith(u'/') ? pFilePath : pFilePath + u'/';
        for (const QDir::Filters kind : {QDir::Files, QDir::Dirs})
            for (const QString& name : directory.entryList(
                     kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                     QDir::Name))
                if (!SetEveryoneRWEDAccessToFileOrFolder(base + name, false, true))
                    result = false;
    }
    return result;
}
