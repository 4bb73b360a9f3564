#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A growing buffer of zero-terminated UTF-16 strings, for the double-zero-terminated lists that
// file-operation interfaces take. Grows in steps of fAllocBy bytes.
class TWideStringBuilder
{
public:
    explicit TWideStringBuilder(bool pIncludeTrailingZeroCharacter = false);

    // Copies pText and its terminating zero to the end; the length advances by the text, plus one
    // when trailing zeros are kept as separators.
    void Append(const QString& pText);
    // Each string, then an empty one.
    void Append(const QStringList& pStrings);
    const char16_t* Data() const { return fString.data(); }
    // Bytes written (two per character counted in the length).
    qsizetype GetSize() const { return fLength * 2; }
    qsizetype Length() const { return fLength; }

private:
    qsizetype fLength = 0;
    qsizetype fAllocated = 0; // bytes
    std::vector<char16_t> fString;
    qsizetype fAllocBy = 1048576;
    bool fIncludeTrailingZeroCharacter = false;
};
