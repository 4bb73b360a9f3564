#pragma once

#include "core/errors/Exceptions.h"
#include "core/registry/TRegistryStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A value that cannot be read as the type asked for, or cannot be written.
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

struct TRegKeyInfo
{
    int NumSubKeys = 0;
    int NumValues = 0;
};

// Access to one key of the registry at a time, in the manner of the Windows registry object: a
// root key, a current key opened by path, and typed reads and writes of its values.
//
// Views: the program behaves as a 32-bit program on a 64-bit system. Without KEY_WOW64_64KEY in
// the access, keys below HKEY_LOCAL_MACHINE\SOFTWARE and HKEY_CLASSES_ROOT are redirected to their
// "WOW6432Node" subkey (the 32-bit view); with it, the keys themselves are used (the 64-bit view).
class TRegistry
{
public:
    explicit TRegistry(quint32 pAccess = KEY_ALL_ACCESS);

    HKEY RootKey() const { return fRootKey; }
    void SetRootKey(HKEY pRootKey);
    quint32 Access() const { return fAccess; }
    void SetAccess(quint32 pAccess) { fAccess = pAccess; }
    // Only this computer's registry exists here: true for an empty name, else false.
    bool RegistryConnect(const QString& pUNCName);

    // A key path starting with "\" is taken from the root, any other from the current key.
    bool OpenKey(const QString& pKey, bool pCanCreate);
    bool OpenKeyReadOnly(const QString& pKey);
    void CloseKey();
    // The current key's path below the root, as it was opened (before redirection).
    QString CurrentPath() const { return fCurrentPath; }

    bool KeyExists(const QString& pKey) const;
    bool ValueExists(const QString& pName) const;
    TRegDataType GetDataType(const QString& pName) const;
    bool HasSubKeys() const;
    TRegKeyInfo GetKeyInfo() const;
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    // Reads raise ERegistryException for a value of another type or, except ReadString, a
    // missing value; ReadString of a missing value is empty.
    int ReadInteger(const QString& pName) const;
    QString ReadString(const QString& pName) const;
    QByteArray ReadBinaryData(const QString& pName) const;

    // Writes raise ERegistryException when no key is open for writing or the store cannot be
    // written.
    void WriteInteger(const QString& pName, int pValue);
    void WriteString(const QString& pName, const QString& pValue);
    void WriteExpandString(const QString& pName, const QString& pValue);
    void WriteBinaryData(const QString& pName, const QByteArray& pValue);

    bool DeleteValue(const QString& pName);
    // Deletes the key with everything below it.
    bool DeleteKey(const QString& pKey);

    // The path in the store that a key path below the root names in this object's view.
    QStringList StorePath(const QString& pKeyPath) const;

private:
    QString AbsolutePath(const QString& pKey) const;
    bool Uses64BitView() const;
    void WriteValue(const QString& pName, TRegDataType pType, const QVariant& pData);
    const TRegValue ReadValue(const QString& pName, bool& pFound) const;

    HKEY fRootKey = HKEY_CURRENT_USER;
    quint32 fAccess;
    bool fOpen = false;
    bool fWritable = false;
    QString fCurrentPath;
};
