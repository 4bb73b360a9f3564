/*
 * Builds each detail column key from a format-identifier string and a property number, parsing the
 * text into a QUuid on every call, so each accessor returns a fresh but equal key. Keys compare by
 * both parts, so two accessors name the same column only when both match. Custom columns all share
 * one identifier and differ by number alone.
 */
#include "system/shell/TShellColumns.h"

namespace
{
// Keys built from the same text and number compare equal, e.g. Key(cStorage, 10) == Name() every
// time.
TShellColumnId Key(const char* pFormat, quint32 pPid)
{
    return {QUuid(QLatin1String(pFormat)), pPid};
}

// Identifiers used by more than one column; a column that alone uses an identifier writes it in
// place.
const char* const cStorage = "{B725F130-47EF-101A-A5F1-02608C9EEBAC}";
const char* const cSummary = "{F29F85E0-4FF9-1068-AB91-08002B27B3D9}";
const char* const cVolume = "{9B174B35-40FF-11D2-A27E-00C04FC30871}";
const char* const cImage = "{6444048F-4C8B-11D1-8B70-080036B11A03}";
const char* const cCustom = "{4D91EDC5-E746-417F-8005-102A96A266C2}";
} // namespace

TShellColumnId TShellColumns::Name()
{
    return Key(cStorage, 10);
}
TShellColumnId TShellColumns::Size()
{
    return Key(cStorage, 12);
}
TShellColumnId TShellColumns::StorageType()
{
    return Key(cStorage, 4);
}
TShellColumnId TShellColumns::WriteTime()
{
    return Key(cStorage, 14);
}
TShellColumnId TShellColumns::CreateTime()
{
    return Key(cStorage, 15);
}
TShellColumnId TShellColumns::AccessTime()
{
    return Key(cStorage, 16);
}
TShellColumnId TShellColumns::Attributes()
{
    return Key(cStorage, 13);
}
TShellColumnId TShellColumns::ElementType()
{
    return Key("{28636AA6-953D-11D2-B5D6-00C04FD918D0}", 11);
}
TShellColumnId TShellColumns::FileDescription()
{
    return Key("{0CEF7D53-FA64-11D1-A203-0000F81FEDEE}", 3);
}
TShellColumnId TShellColumns::FileExtension()
{
    return Key("{E4F10A3C-49E6-405D-8288-A23BD4EEAA6C}", 100);
}
TShellColumnId TShellColumns::Owner()
{
    return Key("{9B174B33-40FF-11D2-A27E-00C04FC30871}", 4);
}
TShellColumnId TShellColumns::Title()
{
    return Key(cSummary, 2);
}
TShellColumnId TShellColumns::Author()
{
    return Key(cSummary, 4);
}
TShellColumnId TShellColumns::Comment()
{
    return Key(cSummary, 6);
}
TShellColumnId TShellColumns::SaveTime()
{
    return Key(cSummary, 13);
}
TShellColumnId TShellColumns::Volume_FreeSpace()
{
    return Key(cVolume, 2);
}
TShellColumnId TShellColumns::Volume_TotalSpace()
{
    return Key(cVolume, 3);
}
TShellColumnId TShellColumns::FileSystem()
{
    return Key(cVolume, 4);
}
TShellColumnId TShellColumns::ParentFolder()
{
    return Key("{E3E0584C-B788-4A5A-BB20-7F5A44C9ACDD}", 6);
}
TShellColumnId TShellColumns::QuorDriveListFreePercentage()
{
    return Key("{F00DFA49-BAE7-47EA-8A4A-722D0E703962}", 2);
}
TShellColumnId TShellColumns::Image_HorizontalSize()
{
    return Key(cImage, 3);
}
TShellColumnId TShellColumns::Image_VerticalSize()
{
    return Key(cImage, 4);
}
TShellColumnId TShellColumns::Image_Dimensions()
{
    return Key(cImage, 13);
}
// Two calls with the same number give equal keys, so only p_Pid keeps custom columns apart.
TShellColumnId TShellColumns::CreateCustomId(quint32 p_Pid)
{
    return Key(cCustom, p_Pid);
}

// Checks only the format identifier, so a custom key with any number, including 0, counts.
bool TShellColumns::IsCustomColumnId(const TShellColumnId& pShellColumnId)
{
    return pShellColumnId.fmtid == QUuid(QLatin1String(cCustom));
}

// Only the three storage times count; SaveTime, though also a time, gives false here.
bool TShellColumns::IsDateColumn(const TShellColumnId& pShellColumnId)
{
    return pShellColumnId == WriteTime() || pShellColumnId == CreateTime() ||
           pShellColumnId == AccessTime();
}
