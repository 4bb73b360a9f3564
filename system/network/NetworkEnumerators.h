#pragma once

#include "core/enum/TBaseVisualHierarchicalEnumerator.h"
#include "system/network/INetworkBrowser.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

// The network as a level of the hierarchical walk: computers of the neighbourhood (this one, the
// servers of mounted network file systems and the file servers DNS-SD finds), the computers of
// the domain (from its directory), the hosts of a class-C IPv4 network given by a pattern (only
// generated, never asked), the shares of a server, and the directory groups of a user or group.
// Network paths are written "//server/share"; "\\" is accepted as well.

// Images of the network image list.
enum TNetworkComputerImages : quint8
{
    imgCustomServer,
    imgComputer,
    imgServer
};

// Registers the computer, domain, address-range and share enumerators with the factory.
void RegisterNetworkEnumerators();

// Items from a list made on the first Next; the defaults describe computers, whose children are
// their shares.
class TBaseNetworkComputerEnumerator : public TBaseVisualHierarchicalEnumerator
{
public:
    using TBaseVisualHierarchicalEnumerator::TBaseVisualHierarchicalEnumerator;

    bool Next() override;
    void Reset() override;
    QString GetObjectName() override;
    QString GetFullPath() override;
    TAttributes GetAttributes() override;
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override;
    TImageIndex GetImageIndex() override { return imgComputer; }
    TCustomImageList* GetImageList() override { return nullptr; }

protected:
    // The items of the level, asked once per enumerator.
    virtual QStringList Load() = 0;
    int Current() const { return fIndex; }

private:
    QStringList fItems;
    bool fLoaded = false;
    int fIndex = -1;
};

// Walks the network tree of the network browser (networks, their domains, their servers) and
// yields the servers; with a domain ("//name") only that domain is walked. A network that cannot
// be asked ends the walk with the reason in the debug log.
class TNetworkResourceEnumerator : public TBaseVisualHierarchicalEnumerator
{
public:
    // No node: the root of the tree.
    explicit TNetworkResourceEnumerator(
        const std::optional<TNetResource>& pNetNode, const QString& pDomain,
        const THierarchicalEnumeratorOptions& pOptions = THierarchicalEnumeratorOptions::Empty());
    // Not chosen for any path.
    static IHierarchicalEnumeratorPtr CreateForPath(const QString&,
                                                    const THierarchicalEnumeratorOptions&)
    {
        return nullptr;
    }

    bool Next() override;
    void Reset() override;
    QString GetObjectName() override;
    QString GetFullPath() override;
    // The walked node with "//" in front; "//*" for the root.
    QString GetEnumeratedPath() override;
    TAttributes GetAttributes() override;
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override;
    TImageIndex GetImageIndex() override;
    TCustomImageList* GetImageList() override { return nullptr; }

private:
    bool Load();

    QString fDomain;
    std::optional<TNetResource> fParentNetNode;
    QList<TNetResource> fNodes;
    bool fLoaded = false;
    qsizetype fCurrent = -1;
    std::shared_ptr<TNetworkResourceEnumerator> fChildEnumerator;
};

// This computer and the servers of mounted network file systems (only without a domain), then
// the servers of the network walk; each computer once.
class TNetworkComputerEnumerator : public TBaseNetworkComputerEnumerator
{
public:
    explicit TNetworkComputerEnumerator(
        const QString& pDomain = {},
        const THierarchicalEnumeratorOptions& pOptions = THierarchicalEnumeratorOptions::Empty());
    // "//*", "//", "\\*" and "\\".
    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);
    QString GetEnumeratedPath() override;
    TImageIndex GetImageIndex() override { return imgServer; }

protected:
    QStringList Load() override;

private:
    QString fDomain;
};

// Server types of the domain's computers.
enum TServerType : quint32
{
    SV_TYPE_WORKSTATION = 0x1,
    SV_TYPE_SERVER = 0x2,
    SV_TYPE_DOMAIN_CTRL = 0x8,
    SV_TYPE_SERVER_UNIX = 0x800,
    SV_TYPE_NT = 0x1000,
    SV_TYPE_SERVER_NT = 0x8000
};

// The computers of the domain's directory whose types (told by their account: a controller's
// trust flag, the operating system's name) meet the mask, sorted by name. A computer in no
// domain, and a directory that cannot be asked or lists none, give the one computer that is
// always there: "localhost".
class TDomainComputerEnumerator : public TBaseNetworkComputerEnumerator
{
public:
    explicit TDomainComputerEnumerator(
        quint32 pTypesToList = 0xFFFFFFFF,
        const THierarchicalEnumeratorOptions& pOptions = THierarchicalEnumeratorOptions::Empty(),
        const QString& pDomainName = {});
    // "//" + the computer's domain.
    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);
    QString GetEnumeratedPath() override { return {}; }
    // imgServer for servers and domain controllers.
    TImageIndex GetImageIndex() override;
    // The type of a computer account from its attributes ("attribute=value" texts).
    static quint32 ServerTypeOf(const QStringList& pAttributes);

protected:
    QStringList Load() override;

private:
    quint32 fTypeToList;
    QString fDomainName;
    QList<quint32> fTypes;
};

// The addresses 2 to 254 of a class-C network whose last part matches the pattern.
class TIpV4ClassCNetEnumerator : public TBaseNetworkComputerEnumerator
{
public:
    explicit TIpV4ClassCNetEnumerator(
        const QString& pNetwork,
        const THierarchicalEnumeratorOptions& pOptions = THierarchicalEnumeratorOptions::Empty());
    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);
    QString GetEnumeratedPath() override;

protected:
    QStringList Load() override;

private:
    QString fNetworkPrefix;
    QString fLastPart;
};

// The shares of a server: for this computer its Samba shares from its configuration; another
// server is asked (its names and folders, which servers give administrators, else its names), and
// shares mounted here from it are added. A server that cannot be asked and has nothing mounted
// here raises EOSError with the code of the last question. Names ending in "IPC$" are never
// listed; names ending in "$" are hidden.
class TShareEnumerator : public TBaseNetworkComputerEnumerator
{
public:
    // An empty name raises EArgumentNilException.
    explicit TShareEnumerator(
        const QString& pServerName,
        const THierarchicalEnumeratorOptions& pOptions = THierarchicalEnumeratorOptions::Empty());
    // A bare server name other than "//*".
    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);

    QString GetFullPath() override;
    QString GetEnumeratedPath() override { return fServerName; }
    // The share's folder on the server, where known.
    QString GetDisplayName() override;
    TAttributes GetAttributes() override;
    // The share's folders, through the factory.
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override;
    TImageIndex GetImageIndex() override { return -1; }

protected:
    QStringList Load() override;

private:
    QString fServerName;
    QStringList fLocalPaths;
};

class TLdapSearch;

// The results of one directory search, sorted, as items without children.
class TBaseADSISearchEnumerator : public TBaseVisualHierarchicalEnumerator
{
public:
    ~TBaseADSISearchEnumerator() override;
    static IHierarchicalEnumeratorPtr CreateForPath(const QString&,
                                                    const THierarchicalEnumeratorOptions&)
    {
        return nullptr;
    }

    bool Next() override;
    void Reset() override { fCurrentAddressIndex = -1; }
    QString GetObjectName() override;
    QString GetFullPath() override { return GetObjectName(); }
    QString GetEnumeratedPath() override;
    TAttributes GetAttributes() override { return 0; }
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override { return nullptr; }
    TCustomImageList* GetImageList() override { return nullptr; }

    // A failed search is logged and, when this is true, raised again.
    bool RaiseADSIException() const { return fRaiseADSIException; }
    void SetRaiseADSIException(bool pValue) { fRaiseADSIException = pValue; }

protected:
    TBaseADSISearchEnumerator();
    // Called by the constructors of the concrete classes, once their fields are set.
    virtual void PrepareSearch() = 0;
    virtual void LoadResults();
    virtual void AddResultRow(const QStringList& pRow) = 0;

    std::unique_ptr<TLdapSearch> fADSISearch;
    std::optional<QStringList> fAddresses;
    qsizetype fCurrentAddressIndex = -1;
    bool fRaiseADSIException = false;
};

// The names of the groups the object the filter finds is a member of ("memberof").
class TBaseGroupsEnumerator : public TBaseADSISearchEnumerator
{
protected:
    // An empty domain is the computer's.
    TBaseGroupsEnumerator(const QString& pFilter, const QString& pDomain);
    void PrepareSearch() override;
    void LoadResults() override;
    void AddResultRow(const QStringList& pRow) override;

    QString fDomain;
    QString fFilter;
};

// The groups of a user account ("sAMAccountName"), by their common names.
class TUserGroupsEnumerator : public TBaseGroupsEnumerator
{
public:
    TUserGroupsEnumerator(const QString& pUserName, const QString& pDomain);
};

// The groups a directory group is a member of.
class TADGroupGroupsEnumerator : public TBaseGroupsEnumerator
{
public:
    TADGroupGroupsEnumerator(const QString& pGroupName, const QString& pDomain);
};
