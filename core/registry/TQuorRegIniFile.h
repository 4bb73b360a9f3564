#pragma once

#include "core/registry/TRegIniFile.h"

#include <QStringList>

// The registry ini file with floating-point values (stored as the 8 bytes of a double) and the
// list of a section's value names.
class TQuorRegIniFile : public TRegIniFile
{
public:
    using TRegIniFile::TRegIniFile;

    double ReadFloat(const QString& pSection, const QString& pIdent, double pDefault) const;
    void WriteFloat(const QString& pSection, const QString& pIdent, double pValue);
    // False when the section cannot be opened; else pStrings holds the section's value names.
    bool ReadSection(const QString& pSection, QStringList& pStrings) const;
};
