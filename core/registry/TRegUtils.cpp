/*
 * Carries out single registry reads, writes and deletes for TRegUtils. Each public call runs
 * Execute once with p64BitView true and, when UsesBothViews holds, again with it false. For roots
 * other than HKEY_CLASSES_ROOT that second run leaves the 64-bit flag off, so TRegistry maps the
 * path into the WOW6432Node branch. Execute opens a fresh TRegistry, splits the path into key and
 * name, opens the key and performs one operation. Whenever connecting, finding or opening fails,
 * it returns the caller's defaults.
 */
#include "core/registry/TRegUtils.h"

#include "core/errors/Exceptions.h"
#include "core/registry/TRegistry.h"

#include <QtEndian>

namespace
{
bool IsReadOperation(TRegKeyOperation pOperation)
{
    return pOperation == rkKeyExists || pOperation == rkGetValue || pOperation == rkGetString;
}

// Rejects values outside the enumeration, such as a number cast to TRegKeyOperation, before any
// registry is touched; Execute throws for them.
bool IsKnownOperation(TRegKeyOperation pOperation)
{
    switch (pOperation)
    {
    case rkKeyExists:
    case rkGetValue:
    case rkGetString:
    case rkSetValue:
    case rkSetString:
    case rkDeleteKey:
    case rkDeleteHive:
    case rkDeleteHiveIfEmpty:
        return true;
    }
    return false;
}

// Key and value name: a separate value name leaves the path as the key; otherwise the path's last
// element is the value (or subkey) name.
void SplitPath(const QString& pPath, const QString& pIdent, QString& pKey, QString& pName)
{
    // Leading backslashes are dropped so that \A\B and A\B split alike.
    QString path = pPath;
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    if (!pIdent.isEmpty())
    {
        pKey = path;
        pName = pIdent;
        return;
    }
    // Example: Software\Vendor\Mode with no pIdent gives key Software\Vendor and name Mode; Mode
    // alone gives an empty key and name Mode.
    const qsizetype at = path.lastIndexOf(u'\\');
    pKey = at < 0 ? QString() : path.left(at);
    pName = at < 0 ? path : path.mid(at + 1);
}
} // namespace

bool TRegUtils::UsesBothViews(const QString& pPath, HKEY pRootKey)
{
    QString path = pPath;
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    // Example: HKEY_LOCAL_MACHINE with \software\Vendor uses both views, since case is ignored;
    // System\X uses only one.
    return pRootKey == HKEY_CLASSES_ROOT ||
           (pRootKey == HKEY_LOCAL_MACHINE &&
            path.startsWith(QLatin1String("SOFTWARE"), Qt::CaseInsensitive));
}

TRegUtils::TResult TRegUtils::Execute(TRegKeyOperation pOperation, const QString& pPath,
                                      HKEY pRootKey, const QString& pRemoteHost,
                                      const QString& pIdent, const TResult& pValueOrDefault,
                                      bool p64BitView)
{
    if (!IsKnownOperation(pOperation))
        throw EUnknownEnumException::Create(pOperation);
    const bool reading = IsReadOperation(pOperation);
    // Reads ask only for KEY_READ. Other operations include KEY_SET_VALUE, which TRegistry needs
    // to mark the key writable.
    quint32 access = reading ? KEY_READ : KEY_ALL_ACCESS;
    // HKEY_CLASSES_ROOT always gets the 64-bit flag, so TRegistry adds no WOW6432Node prefix for
    // it even when p64BitView is false.
    if (p64BitView || pRootKey == HKEY_CLASSES_ROOT)
        access |= KEY_WOW64_64KEY;
    TRegistry registry(access);
    registry.SetRootKey(pRootKey);
    // The result starts as the caller's defaults, so every early return hands them back. Only
    // exists is reset, since an unreachable key means false.
    TResult result = pValueOrDefault;
    if (pOperation == rkKeyExists)
        result.exists = false;
    // RegistryConnect accepts only an empty host name, so any remote host returns the defaults
    // here.
    if (!registry.RegistryConnect(pRemoteHost))
        return result;

    QString key;
    QString name;
    SplitPath(pPath, pIdent, key, name);
    const QString absoluteKey = u'\\' + key;
    const bool writing = pOperation == rkSetValue || pOperation == rkSetString;
    // Reads and deletes stop when the key is missing; writes go on, because OpenKey with creation
    // makes the key.
    if (!writing && !registry.KeyExists(absoluteKey))
        return result;
    const bool opened =
        reading ? registry.OpenKeyReadOnly(absoluteKey) : registry.OpenKey(absoluteKey, true);
    if (!opened)
        return result;

    switch (pOperation)
    {
    case rkKeyExists:
        // The name counts whether it is a value or a subkey of the key.
        result.exists = registry.ValueExists(name) || registry.KeyExists(name);
        break;
    case rkGetValue:
        switch (registry.GetDataType(name))
        {
        case rdInteger:
            result.value = registry.ReadInteger(name);
            break;
        case rdString:
        case rdExpandString: {
            const QString text = registry.ReadString(name);
            // A text that is no number gives 0; an empty one keeps the default.
            if (!text.isEmpty())
                result.value = text.trimmed().toInt();
            break;
        }
        case rdBinary: {
            // Shorter data is padded with zeros and only the first four bytes count: bytes 01 02
            // read as 0x0201 = 513.
            const QByteArray data = registry.ReadBinaryData(name).leftJustified(4, '\0');
            result.value = qFromLittleEndian<qint32>(data.constData());
            break;
        }
        // These types leave the default value.
        case rdUnknown:
        case rdMultiString:
        case rdInt64:
            break;
        }
        break;
    case rkGetString:
        // A missing value yields the default, so that the second view is asked for it.
        if (registry.ValueExists(name))
            result.text = registry.ReadString(name);
        break;
    case rkSetValue:
        // The new data travels in pValueOrDefault, which the setters fill.
        registry.WriteInteger(name, pValueOrDefault.value);
        break;
    case rkSetString:
        registry.WriteString(name, pValueOrDefault.text);
        break;
    case rkDeleteKey:
        // A value of that name is removed first; a subkey of that name is deleted only when no
        // such value was found.
        if (!registry.DeleteValue(name))
            registry.DeleteKey(name);
        break;
    case rkDeleteHive:
        registry.DeleteKey(name);
        break;
    case rkDeleteHiveIfEmpty: {
        // A second registry opened on the subkey itself counts its contents, leaving registry on
        // the parent for the delete.
        TRegistry subkey(access);
        subkey.SetRootKey(pRootKey);
        if (subkey.OpenKeyReadOnly(absoluteKey + u'\\' + name))
        {
            const TRegKeyInfo info = subkey.GetKeyInfo();
            if (info.NumSubKeys == 0 && info.NumValues == 0)
                registry.DeleteKey(name);
        }
        break;
    }
    }
    return result;
}

bool TRegUtils::GetKeyExists(const QString& pPath, HKEY pRootKey)
{
    bool exists = Execute(rkKeyExists, pPath, pRootKey, {}, {}, {}, true).exists;
    if (!exists && UsesBothViews(pPath, pRootKey))
        exists = Execute(rkKeyExists, pPath, pRootKey, {}, {}, {}, false).exists;
    return exists;
}

int TRegUtils::GetKeyValue(const QString& pPath, int pDefaultValue, HKEY pRootKey)
{
    TResult fallback;
    fallback.value = pDefaultValue;
    int value = Execute(rkGetValue, pPath, pRootKey, {}, {}, fallback, true).value;
    // A stored value equal to pDefaultValue looks like a miss, so the second view is also asked
    // and its answer wins.
    if (value == pDefaultValue && UsesBothViews(pPath, pRootKey))
        value = Execute(rkGetValue, pPath, pRootKey, {}, {}, fallback, false).value;
    return value;
}

bool TRegUtils::GetKeyBool(const QString& pPath, HKEY pRootKey)
{
    // Only exactly 1 reads as true; 2 or -1 read false.
    return GetKeyValue(pPath, 0, pRootKey) == 1;
}

QString TRegUtils::GetKeyString(const QString& pPath, const QString& pIdent,
                                const QString& pDefaultValue, HKEY pRootKey,
                                const QString& pRemoteHost)
{
    TResult fallback;
    fallback.text = pDefaultValue;
    QString text = Execute(rkGetString, pPath, pRootKey, pRemoteHost, pIdent, fallback, true).text;
    // As with integers, a stored text equal to the default sends the lookup on to the second view.
    if (text == pDefaultValue && UsesBothViews(pPath, pRootKey))
        text = Execute(rkGetString, pPath, pRootKey, pRemoteHost, pIdent, fallback, false).text;
    return text;
}

QString TRegUtils::GetKeyString(const QString& pPath, HKEY pRootKey, const QString& pRemoteHost)
{
    // With no separate value name, the last path element is the value name.
    return GetKeyString(pPath, {}, {}, pRootKey, pRemoteHost);
}

void TRegUtils::SetKeyValue(const QString& pPath, int pValue, HKEY pRootKey)
{
    TResult value;
    value.value = pValue;
    Execute(rkSetValue, pPath, pRootKey, {}, {}, value, true);
    // Both views get the same value, so 32-bit and 64-bit readers see it alike.
    if (UsesBothViews(pPath, pRootKey))
        Execute(rkSetValue, pPath, pRootKey, {}, {}, value, false);
}

void TRegUtils::SetKeyBool(const QString& pPath, bool pValue, HKEY pRootKey)
{
    SetKeyValue(pPath, pValue ? 1 : 0, pRootKey);
}

void TRegUtils::SetKeyString(const QString& pPath, const QString& pIdent, const QString& pValue,
                             HKEY pRootKey)
{
    TResult value;
    value.text = pValue;
    Execute(rkSetString, pPath, pRootKey, {}, pIdent, value, true);
    if (UsesBothViews(pPath, pRootKey))
        Execute(rkSetString, pPath, pRootKey, {}, pIdent, value, false);
}

void TRegUtils::SetKeyString(const QString& pPath, const QString& pValue, HKEY pRootKey)
{
    SetKeyString(pPath, {}, pValue, pRootKey);
}

void TRegUtils::DeleteKey(const QString& pPath, HKEY pRootKey)
{
    Execute(rkDeleteKey, pPath, pRootKey, {}, {}, {}, true);
    // The second view is deleted regardless of what the first found.
    if (UsesBothViews(pPath, pRootKey))
        Execute(rkDeleteKey, pPath, pRootKey, {}, {}, {}, false);
}

void TRegUtils::DeleteHive(const QString& pPath, HKEY pRootKey)
{
    Execute(rkDeleteHive, pPath, pRootKey, {}, {}, {}, true);
    if (UsesBothViews(pPath, pRootKey))
        Execute(rkDeleteHive, pPath, pRootKey, {}, {}, {}, false);
}

void TRegUtils::DeleteHiveIfEmpty(const QString& pPath, HKEY pRootKey)
{
    Execute(rkDeleteHiveIfEmpty, pPath, pRootKey, {}, {}, {}, true);
    if (UsesBothViews(pPath, pRootKey))
        Execute(rkDeleteHiveIfEmpty, pPath, pRootKey, {}, {}, {}, false);
}

bool TRegUtils::HasAccess(const QString& pPath, quint32 pRegAccess, HKEY pRootKey,
                          const QString& pRemoteHost)
{
    // HKEY_CLASSES_ROOT is always checked in the 64-bit view; other roots use whatever view flags
    // pRegAccess holds.
    TRegistry registry(pRootKey == HKEY_CLASSES_ROOT ? pRegAccess | KEY_WOW64_64KEY : pRegAccess);
    registry.SetRootKey(pRootKey);
    if (!registry.RegistryConnect(pRemoteHost))
        return false;
    QString path = pPath;
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    // OpenKey without creation fails for a missing key, so HasAccess is false for keys that do not
    // exist.
    return registry.OpenKey(u'\\' + path, false);
}
