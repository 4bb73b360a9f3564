/*
 * Maps view types to column captions and to XML element names through two constant tables that are
 * searched one row at a time. For captions, the short text stands in when no long one is asked for
 * or none exists. XML names work in both directions, but reading a name back only considers rows
 * marked ReadBack. Because of that, some columns are written to reports but never recognised when
 * a report is read. A view type that is missing from a table raises EUnknownEnumException.
 */
#include "core/files/TViewType.h"

#include "core/errors/Exceptions.h"

namespace
{
struct TCaption
{
    TViewType ViewType;
    const char* Short;
    const char* Long; // null: the short one
};

// vt_UserQuotaUsage, vt_UserQuotaLimit, vt_LongHintText and vt_OwnerSID have no row here, so
// asking for their caption throws. The order of rows does not matter because each lookup compares
// ViewType.
constexpr TCaption cCaptions[] = {
    {vt_Name, "Name", nullptr},
    {vt_FullPath, "Full Path", nullptr},
    {vt_Size, "Size", "Real Size"},
    {vt_Alloc, "Allocated", "Allocated Space"},
    {vt_Percent, "% of Parent", nullptr},
    {vt_Wasted, "Wasted", "Wasted Space"},
    {vt_CDSize, "Optical media size", nullptr},
    {vt_Files, "Files", nullptr},
    {vt_Folders, "Folders", nullptr},
    {vt_LastChange, "Last Modified", "Last Modified Date"},
    {vt_LastAccess, "Last Accessed", "Last Accessed Date"},
    {vt_CreationDate, "Creation Date", nullptr},
    {vt_Owner, "Owner", nullptr},
    {vt_Attributes, "Attributes", nullptr},
    {vt_FileType, "Type", nullptr},
    {vt_Extension, "Extension", nullptr},
    {vt_PathWithoutName, "Containing Path", "Path (Without Name)"},
    {vt_CompressionRate, "Compr.", "Compression Rate"},
    {vt_Permissions, "Permissions", nullptr},
    {vt_DirLevel, "Dir Level", nullptr},
    {vt_AverageFileSize, "Avg. File Size", nullptr},
    {vt_Version, "File Version", nullptr},
    {vt_Error, "Error", nullptr},
    {vt_Annotation, "Annotation", nullptr},
    {vt_TitleOfScan, "Title of Scan", nullptr},
    {vt_CurrentDate, "Current Date", nullptr},
    {vt_Hardlinks, "Hardlinks", nullptr},
    {vt_ADS, "Alternate Data Streams", nullptr},
    {vt_MD5, "MD5 Checksum", nullptr},
    {vt_UserFullName, "Full User Name", nullptr},
    {vt_UserComment, "User Comment", nullptr},
    {vt_OfficeAuthor, "Author", nullptr},
    {vt_OfficeLastSaveDate, "Last Save Date", nullptr},
    {vt_SizeChange, "Growth", nullptr},
    {vt_SizeChangePercent, "% Growth", nullptr},
    {vt_SizeChangeLastWeek, "Growth last Week", nullptr},
    {vt_SizeChangeLastMonth, "Growth last Month", nullptr},
    {vt_PathLength, "Path Length", nullptr},
    {vt_SHA256, "SHA256 Checksum", nullptr},
    {vt_InheritPermissions, "Inherited Permissions", nullptr},
    {vt_OwnPermissions, "Own Permissions", nullptr},
    {vt_LinkTarget, "Link Target", nullptr},
    {vt_FilesChange, "Files Increase", nullptr},
    {vt_FRN, "File Reference Number", nullptr},
    {vt_Cost, "Cost", nullptr},
    {vt_Description, "Description", nullptr},
};

struct TTagName
{
    TViewType ViewType;
    const char* Name;
    bool ReadBack; // known to GetViewTypeByXMLTagName
};

// Only a subset of view types appears here. vt_FullPath and vt_Size, for example, have no row, so
// ViewTypeToXMLTagName throws for them. The ReadBack rows must keep distinct names, ignoring case,
// because the first match wins.
constexpr TTagName cTagNames[] = {
    {vt_Name, "Name", true},
    {vt_Percent, "Percent", true},
    {vt_Owner, "Owner", true},
    {vt_Attributes, "Attributes", true},
    {vt_PathWithoutName, "PathWithoutName", true},
    {vt_CompressionRate, "CompressionRate", true},
    {vt_Permissions, "Permissions", true},
    {vt_DirLevel, "DirLevel", true},
    {vt_AverageFileSize, "AverageFileSize", true},
    {vt_Error, "ErrorMessage", true},
    {vt_Annotation, "Annotation", true},
    {vt_TitleOfScan, "TitleOfScan", true},
    {vt_CurrentDate, "CurrentData", true},
    {vt_UserFullName, "UserFullName", true},
    {vt_UserComment, "UserComment", true},
    {vt_SizeChange, "SizeChange", false},
    {vt_SizeChangePercent, "SizeChangePercent", false},
    {vt_SizeChangeLastWeek, "SizeChangeLastWeek", false},
    {vt_SizeChangeLastMonth, "SizeChangeLastMonth", false},
    {vt_PathLength, "PathLength", true},
    {vt_InheritPermissions, "InheritPermissions", true},
    {vt_OwnPermissions, "OwnPermissions", true},
    {vt_LinkTarget, "LinkTarget", true},
    {vt_FilesChange, "FileChange", false},
    {vt_Cost, "Cost", false},
    {vt_Description, "Description", false},
};
} // namespace

QString GetViewTypeCaption(TViewType pViewType, bool pLong)
{
    for (const TCaption& caption : cCaptions)
    {
        // With pLong set, vt_Size gives "Real Size". vt_Name has no long text, so it gives "Name"
        // either way.
        if (caption.ViewType == pViewType)
            return QString::fromLatin1(pLong && caption.Long ? caption.Long : caption.Short);
    }
    throw EUnknownEnumException::Create(pViewType);
}

QString ViewTypeToXMLTagName(TViewType pViewType)
{
    for (const TTagName& tag : cTagNames)
    {
        // ReadBack is not checked here, so every listed view type can be written, including those
        // that cannot be read back.
        if (tag.ViewType == pViewType)
            return QString::fromLatin1(tag.Name);
    }
    throw EUnknownEnumException::Create(pViewType);
}

bool GetViewTypeByXMLTagName(const QString& pTagName, TViewType& pViewType)
{
    for (const TTagName& tag : cTagNames)
    {
        // The name "percent" matches vt_Percent. "SizeChange" returns false even though it is
        // written, because its row is not marked ReadBack.
        if (tag.ReadBack && pTagName.compare(QLatin1String(tag.Name), Qt::CaseInsensitive) == 0)
        {
            pViewType = tag.ViewType;
            return true;
        }
    }
    // On false, pViewType keeps whatever value the caller passed in.
    return false;
}
