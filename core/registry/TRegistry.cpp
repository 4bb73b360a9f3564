/*
 * Implements registry keys over TRegistryStore, which holds a tree of TRegKeyNode for each root
 * key. A TRegistry remembers its root key, access flags, current path and whether it is open and
 * writable. Each call turns a key name into an absolute path against the current path, maps that
 * to a store path for the chosen view, and resolves it inside a TRegistryStore::Read or Modify
 * callback. Value reads copy the stored TRegValue out of the callback, and typed readers throw
 * ERegistryException on a type mismatch.
 */
#include "core/registry/TRegistry.h"

#include "core/utils/StringUtils.h"

namespace
{
QStringList SplitKeyPath(const QString& pPath)
{
    return pPath.split(u'\\', Qt::SkipEmptyParts);
}

QString WowNode()
{
    return QStringLiteral("WOW6432Node");
}
} // namespace

TRegistry::TRegistry(quint32 pAccess) : fAccess(pAccess) {}

void TRegistry::SetRootKey(HKEY pRootKey)
{
    // Changing the root invalidates the current path, so the key is closed first.
    CloseKey();
    fRootKey = pRootKey;
}

bool TRegistry::RegistryConnect(const QString& pUNCName)
{
    // Only the local registry is reachable: an empty name succeeds and any host name fails.
    return pUNCName.isEmpty();
}

bool TRegistry::Uses64BitView() const
{
    return (fAccess & KEY_WOW64_64KEY) != 0;
}

QString TRegistry::AbsolutePath(const QString& pKey) const
{
    // Example: with current path Software\A, the name B gives Software\A\B while \B gives B. Empty
    // parts from doubled backslashes are dropped.
    if (pKey.startsWith(u'\\') || fCurrentPath.isEmpty())
        return SplitKeyPath(pKey).join(u'\\');
    return (SplitKeyPath(fCurrentPath) + SplitKeyPath(pKey)).join(u'\\');
}

QStringList TRegistry::StorePath(const QString& pKeyPath) const
{
    QStringList path = SplitKeyPath(pKeyPath);
    // The 64-bit view stores paths as given; the 32-bit view redirects them into WOW6432Node.
    if (Uses64BitView())
        return path;
    // Example: HKEY_CLASSES_ROOT CLSID\X becomes WOW6432Node\CLSID\X, and HKEY_LOCAL_MACHINE
    // SOFTWARE\Vendor becomes SOFTWARE\WOW6432Node\Vendor. Paths already redirected are left
    // alone, so the node is never doubled.
    if (fRootKey == HKEY_CLASSES_ROOT && !(!path.isEmpty() && path.first() == WowNode()))
        path.prepend(WowNode());
    else if (fRootKey == HKEY_LOCAL_MACHINE && !path.isEmpty() &&
             SameString(path.first(), QStringLiteral("SOFTWARE"), true) &&
             !(path.size() > 1 && SameString(path.at(1), WowNode(), true)))
        path.insert(1, WowNode());
    return path;
}

bool TRegistry::OpenKey(const QString& pKey, bool pCanCreate)
{
    const QString path = AbsolutePath(pKey);
    const QStringList storePath = StorePath(path);
    bool exists = false;
    // The first Resolve checks whether the key existed; the second resolves with creation.
    if (pCanCreate)
        exists = TRegistryStore::Modify(fRootKey, [&](TRegKeyNode& pRoot) {
            const bool missing = pRoot.Resolve(storePath, false) == nullptr;
            pRoot.Resolve(storePath, true);
            return missing;
        });
    else
        TRegistryStore::Read(fRootKey, [&](TRegKeyNode& pRoot) {
            exists = pRoot.Resolve(storePath, false) != nullptr;
        });
    // On failure the previously open key and path stay as they were.
    if (!exists || !TRegistryStore::IsRootKey(fRootKey))
        return false;
    fOpen = true;
    // Writability comes from KEY_SET_VALUE in the access, which KEY_READ lacks.
    fWritable = (fAccess & KEY_SET_VALUE) != 0;
    fCurrentPath = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& pKey)
{
    const quint32 access = fAccess;
    // Only the view flags survive, so StorePath maps the same view while the access is narrowed;
    // the original access is restored afterwards.
    fAccess = KEY_READ | (access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
    const bool opened = OpenKey(pKey, false);
    fAccess = access;
    fWritable = false;
    return opened;
}

void TRegistry::CloseKey()
{
    fOpen = false;
    fWritable = false;
    fCurrentPath.clear();
}

bool TRegistry::KeyExists(const QString& pKey) const
{
    // Needs no open key; a relative name is checked below the current path.
    const QStringList storePath = StorePath(AbsolutePath(pKey));
    bool exists = false;
    TRegistryStore::Read(
        fRootKey, [&](TRegKeyNode& pRoot) { exists = pRoot.Resolve(storePath, false) != nullptr; });
    return exists;
}

const TRegValue TRegistry::ReadValue(const QString& pName, bool& pFound) const
{
    pFound = false;
    TRegValue result;
    // Without an open key nothing is found and a default TRegValue is returned.
    if (!fOpen)
        return result;
    // The value is copied out inside the Read callback rather than kept by pointer.
    const QStringList storePath = StorePath(fCurrentPath);
    TRegistryStore::Read(fRootKey, [&](TRegKeyNode& pRoot) {
        const TRegKeyNode* key = pRoot.Resolve(storePath, false);
        if (const TRegValue* value = key ? key->FindValue(pName) : nullptr)
        {
            result = *value;
            pFound = true;
        }
    });
    return result;
}

bool TRegistry::ValueExists(const QString& pName) const
{
    bool found = false;
    ReadValue(pName, found);
    return found;
}

TRegDataType TRegistry::GetDataType(const QString& pName) const
{
    bool found = false;
    const TRegValue value = ReadValue(pName, found);
    // A missing value reports rdUnknown.
    return found ? value.type : rdUnknown;
}

TRegKeyInfo TRegistry::GetKeyInfo() const
{
    TRegKeyInfo info;
    if (!fOpen)
        return info;
    const QStringList storePath = StorePath(fCurrentPath);
    TRegistryStore::Read(fRootKey, [&](TRegKeyNode& pRoot) {
        if (const TRegKeyNode* key = pRoot.Resolve(storePath, false))
        {
            // If the key is gone from the store, info is returned as constructed.
            info.NumSubKeys = int(key->subkeys.size());
            info.NumValues = int(key->values.size());
        }
    });
    return info;
}

bool TRegistry::HasSubKeys() const
{
    return GetKeyInfo().NumSubKeys > 0;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    if (!fOpen)
        return names;
    const QStringList storePath = StorePath(fCurrentPath);
    TRegistryStore::Read(fRootKey, [&](TRegKeyNode& pRoot) {
        if (const TRegKeyNode* key = pRoot.Resolve(storePath, false))
            for (const auto& subkey : key->subkeys)
                names << subkey->name;
    });
    return names;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    if (!fOpen)
        return names;
    const QStringList storePath = StorePath(fCurrentPath);
    TRegistryStore::Read(fRootKey, [&](TRegKeyNode& pRoot) {
        if (const TRegKeyNode* key = pRoot.Resolve(storePath, false))
            for (const TRegValue& value : key->values)
                names << value.name;
    });
    return names;
}

int TRegistry::ReadInteger(const QString& pName) const
{
    bool found = false;
    const TRegValue value = ReadValue(pName, found);
    // Integers are stored as quint32 and cast back to int, so a written -1 is stored as 4294967295
    // and read as -1.
    if (!found || value.type != rdInteger)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(pName));
    return int(value.data.toUInt());
}

QString TRegistry::ReadString(const QString& pName) const
{
    bool found = false;
    const TRegValue value = ReadValue(pName, found);
    // Unlike ReadInteger and ReadBinaryData, a missing value gives an empty string instead of
    // throwing; a wrong type still throws.
    if (!found)
        return {};
    if (value.type != rdString && value.type != rdExpandString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(pName));
    return value.data.toString();
}

QByteArray TRegistry::ReadBinaryData(const QString& pName) const
{
    bool found = false;
    const TRegValue value = ReadValue(pName, found);
    if (!found || value.type != rdBinary)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(pName));
    return value.data.toByteArray();
}

void TRegistry::WriteValue(const QString& pName, TRegDataType pType, const QVariant& pData)
{
    const QStringList storePath = StorePath(fCurrentPath);
    // Writing needs an open, writable key that still exists in the store; otherwise
    // ERegistryException is thrown.
    const bool written =
        fOpen && fWritable && TRegistryStore::Modify(fRootKey, [&](TRegKeyNode& pRoot) {
            TRegKeyNode* key = pRoot.Resolve(storePath, false);
            if (!key)
                return false;
            TRegValue* value = key->FindValue(pName);
            if (!value)
            {
                // A new name is appended after the existing values; an existing one keeps its
                // place and takes the new type and data.
                key->values << TRegValue{pName, pType, pData};
                return true;
            }
            value->type = pType;
            value->data = pData;
            return true;
        });
    if (!written)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(pName));
}

void TRegistry::WriteInteger(const QString& pName, int pValue)
{
    WriteValue(pName, rdInteger, quint32(pValue));
}

void TRegistry::WriteString(const QString& pName, const QString& pValue)
{
    WriteValue(pName, rdString, pValue);
}

void TRegistry::WriteExpandString(const QString& pName, const QString& pValue)
{
    WriteValue(pName, rdExpandString, pValue);
}

void TRegistry::WriteBinaryData(const QString& pName, const QByteArray& pValue)
{
    WriteValue(pName, rdBinary, pValue);
}

bool TRegistry::DeleteValue(const QString& pName)
{
    // Returns false rather than throwing when the key is closed or read-only, which lets TRegUtils
    // fall back to deleting a subkey.
    if (!fOpen || !fWritable)
        return false;
    const QStringList storePath = StorePath(fCurrentPath);
    bool removed = false;
    TRegistryStore::Modify(fRootKey, [&](TRegKeyNode& pRoot) {
        TRegKeyNode* key = pRoot.Resolve(storePath, false);
        removed = key && key->RemoveValue(pName);
        return removed;
    });
    return removed;
}

bool TRegistry::DeleteKey(const QString& pKey)
{
    // The name is resolved like any key name: relative to the current path unless it starts with a
    // backslash, then translated into the view's store path.
    QStringList storePath = StorePath(AbsolutePath(pKey));
    if (storePath.isEmpty())
        return false;
    // The last element names the key to remove and the rest must resolve to its parent; for
    // example, A\B removes B from A.
    const QString name = storePath.takeLast();
    bool removed = false;
    TRegistryStore::Modify(fRootKey, [&](TRegKeyNode& pRoot) {
        TRegKeyNode* parent = pRoot.Resolve(storePath, false);
        removed = parent && parent->RemoveSubkey(name);
        return removed;
    });
    return removed;
}
