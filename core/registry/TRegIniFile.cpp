/*
 * Treats one registry key as an ini file. The constructor opens or creates the file key. Every
 * read or write opens the named section in a separate TRegistry with this object's root key and
 * access, so this object's own current key never moves.
 */
#include "core/registry/TRegIniFile.h"

TRegIniFile::TRegIniFile(const QString& pFileName, quint32 pAccess)
    : TRegistry(pAccess), fFileName(pFileName)
{
    ReopenFile();
}

bool TRegIniFile::ReopenFile()
{
    // The leading backslash makes the path absolute, so reopening never nests below the current
    // key.
    return OpenKey(u'\\' + fFileName, true);
}

bool TRegIniFile::OpenSection(TRegistry& pSection, const QString& pName, bool pCreate) const
{
    pSection.SetAccess(Access());
    pSection.SetRootKey(RootKey());
    const QString path = u'\\' + CurrentPath() + u'\\' + pName;
    return pCreate ? pSection.OpenKey(path, true) : pSection.OpenKeyReadOnly(path);
}

QString TRegIniFile::ReadString(const QString& pSection, const QString& pIdent,
                                const QString& pDefault) const
{
    TRegistry section;
    // A section value of a non-string type passes ValueExists and then makes TRegistry::ReadString
    // throw.
    if (!OpenSection(section, pSection, false) || !section.ValueExists(pIdent))
        return pDefault;
    return section.ReadString(pIdent);
}

void TRegIniFile::WriteString(const QString& pSection, const QString& pIdent, const QString& pValue)
{
    TRegistry section;
    // If the section cannot be opened or created, nothing is written and no error is reported.
    if (OpenSection(section, pSection, true))
        section.WriteString(pIdent, pValue);
}

int TRegIniFile::ReadInteger(const QString& pSection, const QString& pIdent, int pDefault) const
{
    TRegistry section;
    // Checking the type first keeps ReadInteger from throwing on a missing or non-integer value.
    if (!OpenSection(section, pSection, false) || section.GetDataType(pIdent) != rdInteger)
        return pDefault;
    return section.ReadInteger(pIdent);
}

void TRegIniFile::WriteInteger(const QString& pSection, const QString& pIdent, int pValue)
{
    TRegistry section;
    if (OpenSection(section, pSection, true))
        section.WriteInteger(pIdent, pValue);
}

bool TRegIniFile::ReadBool(const QString& pSection, const QString& pIdent, bool pDefault) const
{
    // Any nonzero stored integer reads as true; the default maps to 1 or 0.
    return ReadInteger(pSection, pIdent, pDefault ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const QString& pSection, const QString& pIdent, bool pValue)
{
    WriteInteger(pSection, pIdent, pValue ? 1 : 0);
}
