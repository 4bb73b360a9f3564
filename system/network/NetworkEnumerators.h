#pragma once

#include "system/enum/TBaseVisualHierarchicalEnumerator.h"

#include <QList>
#include <QStringList>

// The network as a level of the hierarchical walk: computers, the computers of the domain, the
// hosts of a class-C IPv4 network given by a pattern, and the shares of a server. Nothing here
// sends a packet: computers and shares are those this system already knows (itself, its Samba
// shares, and the servers and shares of mounted CIFS and NFS file systems), and address ranges
// are generated. Network paths are written "//server/share"; "\\" is accepted as well.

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

// This computer and the servers of mounted network file systems.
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

// The domain's computers cannot be listed without asking the network, so the level holds the one
// computer that is always there: "localhost".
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
    TImageIndex GetImageIndex() override { return imgServer; }

protected:
    QStringList Load() override;

private:
    quint32 fTypeToList;
    QString fDomainName;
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

// The shares of a server: for this computer its Samba shares, for others the mounted ones. Names
// ending in "IPC$" are never listed; names ending in "$" are hidden.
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
