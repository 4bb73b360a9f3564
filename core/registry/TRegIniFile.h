#pragma once

#include "core/registry/TRegistry.h"

// A registry key used like an ini file: sections are its subkeys, identifiers their values. The
// file's key is opened (created when missing) below HKEY_CURRENT_USER, or below the root key set
// afterwards with SetRootKey and ReopenFile.
class TRegIniFile : public TRegistry
{
public:
    explicit TRegIniFile(const QString& pFileName, quint32 pAccess = KEY_ALL_ACCESS);

    QString FileName() const { return fFileName; }
    bool ReopenFile();

    QString ReadString(const QString& pSection, const QString& pIdent,
                       const QString& pDefault) const;
    void WriteString(const QString& pSection, const QString& pIdent, const QString& pValue);
    int ReadInteger(const QString& pSection, const QString& pIdent, int pDefault) const;
    void WriteInteger(const QString& pSection, const QString& pIdent, int pValue);
    bool ReadBool(const QString& pSection, const QString& pIdent, bool pDefault) const;
    void WriteBool(const QString& pSection, const QString& pIdent, bool pValue);

protected:
    // A registry object on the section key, leaving this object's current key as it is; opened
    // read-only unless pCreate, and then created when missing. False when it cannot be opened.
    bool OpenSection(TRegistry& pSection, const QString& pName, bool pCreate) const;

private:
    QString fFileName;
};
