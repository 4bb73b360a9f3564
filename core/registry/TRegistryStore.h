#pragma once

#include "core/registry/RegistryTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// One value of a registry key: its name (empty for the key's default value), its type and data
// (QString, quint32, qint64, QByteArray or QStringList by type).
struct TRegValue
{
    QString name;
    TRegDataType type = rdUnknown;
    QVariant data;
};

// One key with its values in the order they were first written and its subkeys. Names keep the
// letter case they were created with and are found without regard to it.
struct TRegKeyNode
{
    QString name;
    QList<TRegValue> values;
    QList<std::shared_ptr<TRegKeyNode>> subkeys;

    TRegValue* FindValue(const QString& pName);
    const TRegValue* FindValue(const QString& pName) const;
    TRegKeyNode* FindSubkey(const QString& pName) const;
    // The key below this one that the path names ("a\b\c"); null when a part is missing, or the
    // missing parts created when pCreate is set.
    TRegKeyNode* Resolve(const QStringList& pPath, bool pCreate);
    bool RemoveValue(const QString& pName);
    bool RemoveSubkey(const QString& pName);
};

// The file-backed registry: one file per root key in the registry folder of the user's
// configuration folder ("QUOR Software/registry"). Every transaction reads the root's file under a
// lock shared by the process and, through a lock file, by other processes, and a change replaces
// the file atomically, so a crash never leaves a half-written registry and two processes never
// lose each other's writes.
class TRegistryStore
{
public:
    static QString Folder();
    // The file of a root key; empty for a value that names no root.
    static QString FileOfRoot(HKEY pRootKey);
    static bool IsRootKey(HKEY pRootKey);

    // Runs pAction on the root's tree (empty when the file is missing or damaged); nothing is
    // written.
    static void Read(HKEY pRootKey, const std::function<void(TRegKeyNode& pRoot)>& pAction);
    // Runs pAction on the root's tree and writes the tree back when the action returns true.
    // Returns false when the root is unknown, the file could not be written, or the file exists
    // but is damaged: that file is left as it is, for a supporter to repair, rather than replaced
    // by a tree that lost every other key.
    static bool Modify(HKEY pRootKey, const std::function<bool(TRegKeyNode& pRoot)>& pAction);
};
