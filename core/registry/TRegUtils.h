#pragma once

#include "core/registry/RegistryTypes.h"

#include <QString>

// The single registry operations behind TRegUtils.
enum TRegKeyOperation : quint8
{
    rkKeyExists,
    rkGetValue,
    rkGetString,
    rkSetValue,
    rkSetString,
    rkDeleteKey,
    rkDeleteHive,
    rkDeleteHiveIfEmpty
};

// One-line access to single registry values and keys. A path names a key and, as its last
// element, a value or subkey, unless a separate value name is given. Every operation works first
// on the 64-bit view and, for HKEY_CLASSES_ROOT and for HKEY_LOCAL_MACHINE below "SOFTWARE", also
// on the 32-bit view: reads when the first view found nothing, writes and deletes always, so that
// the keys of 32-bit and 64-bit installations are both found and both views hold the same data.
class TRegUtils
{
public:
    static bool GetKeyExists(const QString& pPath, HKEY pRootKey);
    static int GetKeyValue(const QString& pPath, int pDefaultValue, HKEY pRootKey);
    static bool GetKeyBool(const QString& pPath, HKEY pRootKey);
    static QString GetKeyString(const QString& pPath, const QString& pIdent,
                                const QString& pDefaultValue, HKEY pRootKey,
                                const QString& pRemoteHost = {});
    static QString GetKeyString(const QString& pPath, HKEY pRootKey,
                                const QString& pRemoteHost = {});
    static void SetKeyValue(const QString& pPath, int pValue, HKEY pRootKey);
    static void SetKeyBool(const QString& pPath, bool pValue, HKEY pRootKey);
    static void SetKeyString(const QString& pPath, const QString& pIdent, const QString& pValue,
                             HKEY pRootKey);
    static void SetKeyString(const QString& pPath, const QString& pValue, HKEY pRootKey);
    static void DeleteKey(const QString& pPath, HKEY pRootKey);
    static void DeleteHive(const QString& pPath, HKEY pRootKey);
    // Deletes the named subkey only when it has neither subkeys nor values.
    static void DeleteHiveIfEmpty(const QString& pPath, HKEY pRootKey);
    // Whether the key can be opened with the access, without creating it.
    static bool HasAccess(const QString& pPath, quint32 pRegAccess, HKEY pRootKey,
                          const QString& pRemoteHost = {});

private:
    struct TResult
    {
        bool exists = false;
        int value = 0;
        QString text;
    };
    static TResult Execute(TRegKeyOperation pOperation, const QString& pPath, HKEY pRootKey,
                           const QString& pRemoteHost, const QString& pIdent,
                           const TResult& pValueOrDefault, bool p64BitView);
    static bool UsesBothViews(const QString& pPath, HKEY pRootKey);
};
