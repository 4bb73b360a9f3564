/*
 * Stores doubles in registry sections as 8 little-endian binary bytes and lists a section's value
 * names; each call opens its own section key.
 */
#include "core/registry/TQuorRegIniFile.h"

#include <QtEndian>

#include <cstring>

double TQuorRegIniFile::ReadFloat(const QString& pSection, const QString& pIdent,
                                  double pDefault) const
{
    TRegistry section;
    // A missing value, a value of another type, or a length other than 8 bytes all give pDefault,
    // so ReadBinaryData is never asked for non-binary data.
    if (!OpenSection(section, pSection, false) || section.GetDataType(pIdent) != rdBinary)
        return pDefault;
    const QByteArray data = section.ReadBinaryData(pIdent);
    if (data.size() != int(sizeof(double)))
        return pDefault;
    const quint64 bits = qFromLittleEndian<quint64>(data.constData());
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TQuorRegIniFile::WriteFloat(const QString& pSection, const QString& pIdent, double pValue)
{
    TRegistry section;
    // When the section cannot be opened or created, the value is simply not written.
    if (!OpenSection(section, pSection, true))
        return;
    quint64 bits = 0;
    std::memcpy(&bits, &pValue, sizeof bits);
    QByteArray data(int(sizeof bits), '\0');
    qToLittleEndian(bits, data.data());
    section.WriteBinaryData(pIdent, data);
}

bool TQuorRegIniFile::ReadSection(const QString& pSection, QStringList& pStrings) const
{
    TRegistry section;
    if (!OpenSection(section, pSection, false))
        return false;
    // Value names come in the order the section stores them.
    pStrings = section.GetValueNames();
    return true;
}
