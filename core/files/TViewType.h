#pragma once

#include <QString>
#include <QtGlobal>

// The properties of a file or folder that size reports and enumerators can show, in their fixed
// order.
enum TViewType : quint8
{
    vt_Name,
    vt_FullPath,
    vt_Size,
    vt_Alloc,
    vt_Percent,
    vt_Wasted,
    vt_CDSize,
    vt_Files,
    vt_Folders,
    vt_LastChange,
    vt_LastAccess,
    vt_CreationDate,
    vt_Owner,
    vt_Attributes,
    vt_FileType,
    vt_Extension,
    vt_PathWithoutName,
    vt_CompressionRate,
    vt_Permissions,
    vt_DirLevel,
    vt_AverageFileSize,
    vt_Version,
    vt_Error,
    vt_Annotation,
    vt_TitleOfScan,
    vt_CurrentDate,
    vt_Hardlinks,
    vt_ADS,
    vt_MD5,
    vt_UserFullName,
    vt_UserComment,
    vt_OfficeAuthor,
    vt_OfficeLastSaveDate,
    vt_SizeChange,
    vt_SizeChangePercent,
    vt_SizeChangeLastWeek,
    vt_SizeChangeLastMonth,
    vt_PathLength,
    vt_SHA256,
    vt_InheritPermissions,
    vt_OwnPermissions,
    vt_LinkTarget,
    vt_FilesChange,
    vt_FRN,
    vt_UserQuotaUsage,
    vt_UserQuotaLimit,
    vt_LongHintText,
    vt_Cost,
    vt_Description,
    vt_OwnerSID
};

// The column caption of a view type: the short one for headers, the long one for hints (the same
// where there is no long one). A view type without a caption raises EUnknownEnumException.
QString GetViewTypeCaption(TViewType pViewType, bool pLong);
// The element name of a view type in XML reports; one without raises EUnknownEnumException.
QString ViewTypeToXMLTagName(TViewType pViewType);
// The view type of an element name of XML reports, compared without case; false for a name that
// is not read back.
bool GetViewTypeByXMLTagName(const QString& pTagName, TViewType& pViewType);
