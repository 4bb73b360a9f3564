#pragma once

#include "core/security/TSid.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The owner, the group and the access-control list of files and folders, held as an editable list
// of allow and deny elements in the form of the other platform, so that lists can be compared,
// merged, printed and copied.
//
// On disk they are POSIX ACLs: the owner's entry, named users, the owning group, named groups and
// "other" (Everyone), with rights r, w and x. A folder's default ACL holds what new children
// inherit: an entry present in both with the same rights is one element inherited by objects and
// containers; one only in the default ACL is inherit-only. POSIX ACLs know no deny entries, so
// denied rights are taken away from the same account's allowed ones when a list is written.

using TAccessRight = quint32;
using TInheritance = quint8;

enum TAccessElementType : quint8
{
    aetAccessAllowed,
    aetAccessDenied
};

enum TAclInheritance : quint8
{
    aiAll,
    aiInheritedOnly,
    aiNonInheritedOnly
};

enum TPrivilegeRelation : quint8
{
    prEqual,
    prHigher,
    prLower,
    prDifferent
};

namespace AccessFlags
{
constexpr TInheritance hfObjectInheritAce = 0x01;
constexpr TInheritance hfContainerInheritAce = 0x02;
constexpr TInheritance hfNoPropagateInheritAce = 0x04;
constexpr TInheritance hfInheritOnlyAce = 0x08;
constexpr TInheritance hfInheritedAce = 0x10;

constexpr TAccessRight cFileReadData = 0x1;
constexpr TAccessRight cFileWriteData = 0x2;
constexpr TAccessRight cFileAppendData = 0x4;
constexpr TAccessRight cFileExecute = 0x20;
constexpr TAccessRight cDelete = 0x10000;
constexpr TAccessRight cFileAllAccess = 0x1F01FF;
constexpr TAccessRight cFileGenericRead = 0x120089;
constexpr TAccessRight cFileGenericWrite = 0x120116;
constexpr TAccessRight cFileGenericExecute = 0x1200A0;
constexpr TAccessRight cGenericAll = 0x10000000;
constexpr TAccessRight cGenericExecute = 0x20000000;
constexpr TAccessRight cGenericWrite = 0x40000000;
constexpr TAccessRight cGenericRead = 0x80000000;
} // namespace AccessFlags

struct TConsolidatedAccessControlRight
{
    TAccessRight AccessAllowedRights = 0;
    TAccessRight AccessDeniedRights = 0;

    // Raises EInvalidOperation when both kinds of rights are set.
    TAccessElementType AccessElementType() const;
};

class TAccessControlList;
class TObjectWithSecurity;

class TAccessControlElement
{
public:
    TAccessControlElement(TAccessControlList* pOwner, TInheritance pInheritance, const TSid& pSid,
                          TAccessRight pAccessRights, TAccessElementType pAccessElementType);
    TAccessControlElement(TAccessControlList* pOwner, const TAccessControlElement& pSource);

    // The account name of the identifier, looked up once.
    QString UserName();
    const TSid& Sid() const { return fSID; }
    TAccessElementType AccessElementType() const { return fAccessElementType; }
    void SetAccessElementType(TAccessElementType pValue) { fAccessElementType = pValue; }
    TAccessRight AccessRights() const { return fAccessRights; }
    void SetAccessRights(TAccessRight pValue) { fAccessRights = pValue; }
    TInheritance Inheritance() const { return fInheritance; }
    void SetInheritance(TInheritance pValue) { fInheritance = pValue; }

    bool Equals(TAccessControlElement* pACE);
    TPrivilegeRelation ComparePrivileges(const TAccessControlElement& pCompare) const;
    bool IsInherited() const { return fInheritance & AccessFlags::hfInheritedAce; }
    // Object and container inheritance, and marked as inherited.
    void SetDirectoryDefaultInheritance();

private:
    TInheritance fInheritance;
    TSid fSID;
    TAccessElementType fAccessElementType;
    TAccessRight fAccessRights;
    QString fUserName;
    bool fUserNameRead = false;
    TAccessControlList* fOwner;
};

class TAccessControlList
{
public:
    explicit TAccessControlList(TObjectWithSecurity* pOwner = nullptr);

    bool Present() const { return fPresent; }
    void SetPresent(bool pValue) { fPresent = pValue; }
    TObjectWithSecurity* Owner() const { return fOwner; }

    int Count() const { return int(fItems.size()); }
    TAccessControlElement* Items(int pIndex) const { return fItems[size_t(pIndex)].get(); }
    TAccessControlElement* Add(TInheritance pInheritance, const TSid& pSid, TAccessRight pRights,
                               TAccessElementType pType);
    TAccessControlElement* AddCopy(const TAccessControlElement& pSource);
    void Delete(int pIndex);
    void Remove(TAccessControlElement* pElement);
    void Clear();

    // The first element of that account name, ignoring case.
    TAccessControlElement* Find(const QString& pOwnerGroupName);
    // True when every own element has an equal partner in pOther (which may hold more).
    bool Equals(TAccessControlList* pOther);
    void MergeInto(TAccessControlList& pForeignACL);
    // "name: rights" per account in name order, each followed by the separator (three blanks
    // when empty).
    QString ToString(TAclInheritance pShow = aiAll, const QString& pSeparator = {});

    // The destination's list becomes a copy of the source's and is written; false on an error.
    static bool CopyAccessControlList(TObjectWithSecurity& pSource,
                                      TObjectWithSecurity& pDestination);

private:
    std::vector<std::unique_ptr<TAccessControlElement>> fItems;
    bool fPresent = false;
    TObjectWithSecurity* fOwner;
};

// The allowed and denied rights of one account within a list.
class TUserPermission
{
public:
    TUserPermission(TAccessControlList& pOwner, const TSid& pSid);

    TAccessRight AllowedPermissions();
    void SetAllowedPermissions(TAccessRight pValue);
    TAccessRight DeniedPermissions();
    void SetDeniedPermissions(TAccessRight pValue);
    // Both lists' rights together; allowing wins over denying. Elements left without rights go.
    void Merge(TUserPermission& pOtherUser);

private:
    TAccessControlElement* Element(TAccessElementType pType);

    TSid fSID;
    TAccessControlElement* fAllowedPermissionsElement = nullptr;
    TAccessControlElement* fDeniedPermissionsElement = nullptr;
    TAccessControlList& fOwner;
};

class TObjectWithSecurity
{
public:
    TObjectWithSecurity();
    virtual ~TObjectWithSecurity();

    // "No information" when there is none; raises EOSError when it cannot be read.
    QString Owner();
    QString Group();
    TSid OwnerSID();
    TSid GroupSID();
    void SetOwner(const TSid& pSid);
    void SetOwner(const QString& pName);
    void SetGroup(const TSid& pSid);
    void SetGroup(const QString& pName);

    TAccessControlList& AccessControlList();
    // Unless it is the own list: a copy of its elements, then written.
    void SetAccessControlList(TAccessControlList& pValue);
    void ApplyAccessControlList();

    bool Equals(TObjectWithSecurity* pObject);
    // The list's text; the error's text when it cannot be read.
    QString ToString(TAclInheritance pInheritance = aiAll, const QString& pSeparator = {});

    const QString& RemoteSystemName() const { return fRemoteSystemName; }
    void SetRemoteSystemName(const QString& pValue);

protected:
    // Owner and group ids; raises EOSError.
    virtual void ReadOwnerAndGroup(TSid& pOwner, TSid& pGroup) = 0;
    virtual void ReadAccessControlList(TAccessControlList& pList) = 0;
    virtual void WriteOwner(const TSid& pOwner) = 0;
    virtual void WriteGroup(const TSid& pGroup) = 0;
    virtual void WriteAccessControlList(TAccessControlList& pList) = 0;
    // Forget what was read.
    void Reset();

private:
    void EnsureOwnerAndGroup();

    TSid fOwnerSID;
    TSid fGroupSID;
    bool fOwnerRead = false;
    QString fRemoteSystemName;
    std::unique_ptr<TAccessControlList> fAccessControlList;
};

class TFileSecurity : public TObjectWithSecurity
{
public:
    explicit TFileSecurity(const QString& pFilePath);

    const QString& FilePath() const { return fFilePath; }
    void SetFilePath(const QString& pValue);

    static QString GetPermissions(const QString& pFullPath, TAclInheritance pInheritance = aiAll,
                                  const QString& pSeparator = {});
    // An empty list of sources raises EInvalidArgumentValue.
    static void MergePermissions(const QString& pDestinationPath, const QStringList& pSourcePaths);
    static void MergePermissions(const QString& pDestinationPath, const QString& pSourcePath);
    // An empty user name means the logged-on user.
    static bool SetUserAccessRights(const QString& pFullPath, TAccessRight pRights,
                                    const QString& pUserName = {});
    static bool GrandFullAccessPermissions(const QString& pFullPath, const TSid& pUserSID);
    // Everyone may read, write, execute and delete; with pRecursive also each file and folder
    // directly inside (not deeper), which then carry inheritable entries.
    static bool SetEveryoneRWEDAccessToFileOrFolder(const QString& pFilePath, bool pRecursive,
                                                    bool pInherited);

protected:
    void ReadOwnerAndGroup(TSid& pOwner, TSid& pGroup) override;
    void ReadAccessControlList(TAccessControlList& pList) override;
    void WriteOwner(const TSid& pOwner) override;
    void WriteGroup(const TSid& pGroup) override;
    void WriteAccessControlList(TAccessControlList& pList) override;

private:
    QString fFilePath;
};
