/*
 * Appends UTF-16 texts to one zero-padded buffer, growing it in whole fAllocBy-byte steps.
 */
#include "core/paths/TWideStringBuilder.h"

TWideStringBuilder::TWideStringBuilder(bool pIncludeTrailingZeroCharacter)
    : fIncludeTrailingZeroCharacter(pIncludeTrailingZeroCharacter)
{}

void TWideStringBuilder::Append(const QString& pText)
{
    // Example: "ab" on an empty builder needs (0+2+1)*2 = 6 bytes, so one 1048576-byte step is
    // taken. When zeros are not kept, the length stops before the zero and the next text
    // overwrites it.
    const qsizetype needed = (fLength + pText.size() + 1) * 2;
    while (needed > fAllocated)
        fAllocated += fAllocBy;
    fString.resize(static_cast<std::size_t>(fAllocated / 2), u'\0');
    std::copy(pText.utf16(), pText.utf16() + pText.size(), fString.begin() + fLength);
    fString[static_cast<std::size_t>(fLength + pText.size())] = u'\0';
    fLength += pText.size() + (fIncludeTrailingZeroCharacter ? 1 : 0);
}

void TWideStringBuilder::Append(const QStringList& pStrings)
{
    for (const QString& text : pStrings)
        Append(text);
    Append(QString());
}
