#pragma once

#include <QUuid>
#include <QVariant>

// A detail column, named by its property key: a format identifier and a property number.
struct TShellColumnId
{
    QUuid fmtid;
    quint32 pid = 0;

    bool operator==(const TShellColumnId& pOther) const = default;
};

// The keys of the detail columns the shell views show.
class TShellColumns
{
public:
    TShellColumns() = delete;

    static TShellColumnId Name();
    static TShellColumnId Size();
    static TShellColumnId StorageType();
    static TShellColumnId WriteTime();
    static TShellColumnId CreateTime();
    static TShellColumnId AccessTime();
    static TShellColumnId Attributes();
    static TShellColumnId ElementType();
    static TShellColumnId FileDescription();
    static TShellColumnId FileExtension();
    static TShellColumnId Owner();
    static TShellColumnId Title();
    static TShellColumnId Author();
    static TShellColumnId Comment();
    static TShellColumnId SaveTime();
    static TShellColumnId Volume_FreeSpace();
    static TShellColumnId Volume_TotalSpace();
    static TShellColumnId FreeSize() { return Volume_FreeSpace(); }
    static TShellColumnId FullCapacity() { return Volume_TotalSpace(); }
    static TShellColumnId FileSystem();
    static TShellColumnId ParentFolder();
    // The free space of a drive in per cent: a column of our own.
    static TShellColumnId QuorDriveListFreePercentage();
    static TShellColumnId Image_HorizontalSize();
    static TShellColumnId Image_VerticalSize();
    static TShellColumnId Image_Dimensions();
    // Keys of the controls' own columns.
    static TShellColumnId CreateCustomId(quint32 p_Pid);
    static TShellColumnId Invalid() { return {}; }

    static bool IsEqualShellColumnId(const TShellColumnId& pShellColumnId1,
                                     const TShellColumnId& pShellColumnId2)
    {
        return pShellColumnId1 == pShellColumnId2;
    }
    static bool IsCustomColumnId(const TShellColumnId& pShellColumnId);
    static bool IsDateColumn(const TShellColumnId& pShellColumnId);
};

// The column number of our own free-percentage column.
constexpr int QuorFreePercentageColumn = 256;

// Column states as the views ask them.
enum TShellColumnState : quint32
{
    SHCOLSTATE_TYPE_STR = 0x1,
    SHCOLSTATE_TYPE_INT = 0x2,
    SHCOLSTATE_TYPE_DATE = 0x3,
    SHCOLSTATE_ONBYDEFAULT = 0x10,
    SHCOLSTATE_HIDDEN = 0x100
};
