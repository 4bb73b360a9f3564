#pragma once

#include "core/enum/FileAttributes.h"
#include "system/shell/IItemIdList.h"
#include "system/shell/TShellColumns.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TMultiObjects;
class TQuorPathList;
class TQuorShellChangeNotifier;

// Attributes of a namespace object as the views ask them.
enum TShellAttribute : quint32
{
    SFGAO_CANCOPY = 0x1,
    SFGAO_CANMOVE = 0x2,
    SFGAO_CANLINK = 0x4,
    SFGAO_CANRENAME = 0x10,
    SFGAO_CANDELETE = 0x20,
    SFGAO_LINK = 0x10000,
    SFGAO_SHARE = 0x20000,
    SFGAO_READONLY = 0x40000,
    SFGAO_HIDDEN = 0x80000,
    SFGAO_STREAM = 0x400000,
    SFGAO_REMOVABLE = 0x2000000,
    SFGAO_FILESYSANCESTOR = 0x10000000,
    SFGAO_FOLDER = 0x20000000,
    SFGAO_FILESYSTEM = 0x40000000,
    SFGAO_HASSUBFOLDER = 0x80000000
};

enum THasSubFolders : quint8
{
    hsfUnknown,
    hsfYes,
    hsfNo
};

enum TEnumResult : quint8
{
    sbnNoMoreItems,
    sbnOK,
    sbnAsync
};

enum TQuorShellShowOption : quint32
{
    soShowNethood = 1u << 0,
    soShowRecycleBin = 1u << 1,
    soShowErrorMessages = 1u << 2,
    soShowHidden = 1u << 3,
    soShowFiles = 1u << 4,
    soShowContextMenuOnTop = 1u << 5,
    soColorCompressed = 1u << 6,
    soColorEncrypted = 1u << 7,
    soFileSystemOnly = 1u << 8,
    soNoFillOnStartup = 1u << 9,
    soShowShellNames = 1u << 10
};
using TQuorShellShowOptions = quint32;

// The cursor of the shell layer: one folder of the namespace and one object inside it. A caller
// points it at a folder, walks the folder's objects with Next and asks the current object for its
// names, attributes, columns and icon. It belongs to the thread that created it.
//
// A file-system folder is read in one pass with the status of every entry, so that the questions
// a view asks per row (name, size, type, dates) need no further disk access.
class TNodewalk
{
public:
    using TOnContextMenuSelect = std::function<void(const QString& pCommand, bool& pExecute)>;
    using TOnBeforeShellCommand = std::function<void(TNodewalk* pSender, const QString& pCommand,
                                                     TQuorPathList* pPaths, bool& pAllowExecute)>;

    explicit TNodewalk(QObject* pOwner = nullptr);
    // A cursor with the settings, filter, folder and events of pCopyFrom (not its object).
    explicit TNodewalk(const TNodewalk* pCopyFrom);
    explicit TNodewalk(const QString& aObjectPath);
    explicit TNodewalk(const IItemIdListPtr& pItemIdList);
    ~TNodewalk();
    TNodewalk(const TNodewalk&) = delete;
    TNodewalk& operator=(const TNodewalk&) = delete;

    QObject* Owner() const { return fOwner; }
    static QString Version();

    // Navigation.
    IItemIdListPtr FolderIdList() const { return fFolderIdList; }
    void SetFolderIdList(const IItemIdListPtr& pValue);
    // The folder's path with a trailing "/"; empty without folder and for virtual folders.
    QString GetFolder() const;
    void SetFolder(const QString& pValue);
    TQuorShellFolder GetSpecialFolder() const;
    void SetSpecialFolder(TQuorShellFolder pValue);
    IItemIdListPtr ItemIdList() const { return fItemIdList; }
    void SetItemIdList(const IItemIdListPtr& pValue);
    IItemIdListPtr AbsoluteItemIdList();
    void SetAbsoluteItemIdList(const IItemIdListPtr& pValue);
    TQuorShellFolder GetSpecialObject();
    void SetSpecialObject(TQuorShellFolder pValue);
    QString FullPath();
    void SetFullPath(const QString& pValue) { SetObjectName(pValue); }
    QString ObjectName();
    void SetObjectName(const QString& pName);
    bool SelectParent();
    bool BrowseObject();
    bool CheckIfValid(bool pFolderOnly);

    // Enumeration.
    bool Next();
    TEnumResult Next(TQuorShellChangeNotifier* pChangeNotifier);
    bool ShowObjectAccordingShowOptions(TQuorShellShowOptions pShowOptions);
    QString GetInfoTip(bool UseSlowInfoTip);

    // Names and attributes of the current object.
    QString GetShellObjectName(bool pInFolderName);
    quint32 GetAttributes(quint32 Attributes);
    bool IsFolder();
    bool IsFileSystemFolder() const;
    bool IsHidden() { return GetAttributes(SFGAO_HIDDEN) != 0; }
    bool IsLink() { return GetAttributes(SFGAO_LINK) != 0; }
    bool IsDrive();
    bool CanRename() { return CheckIfValid(false) && GetAttributes(SFGAO_CANRENAME) != 0; }
    bool HasSubFolders();
    qint64 GetFileSize();
    QString GetFilter() const;
    void SetFilter(const QString& pValue);
    bool FilterMatch();
    // Renames the current object within its folder; pNewName receives the name shown afterwards.
    bool RenameObject(QString& pNewName);
    static QString GetDesktopName();
    // Adds the multi-selection, else the current object, else the folder, without recursion.
    void CopyTo(TQuorShellChangeNotifier* pChangeNotifier);

    // Columns of the folder and values of the current object.
    QString GetColumnText(int pColumnIndex, bool pHeader);
    QString GetColumnText(const TShellColumnId& pColumnID, bool pHeader);
    QString GetColumnText(const TShellColumnId& pColumnID, bool pHeader, QVariant& pColumnVariant);
    QVariant GetColumnValue(const TShellColumnId& pColumnID);
    TShellColumnId GetShColumnIdFromColumnNumber(int pColumnNumber) const;
    int GetIndexOfShColumnId(const TShellColumnId& pColumnID) const;
    Qt::Alignment GetColumnInfo(int pColumn, int& pWidth) const;
    quint32 GetDefaultColumnState(int pColumn) const;
    int GetSortColumn() const { return 0; }
    QDateTime GetLastChangeDate();
    int ColumnCount() const;

    // Icons: names from the icon theme and their indexes in the process-wide icon index.
    QString IconName(bool pOpened);
    int IconNumber();
    int SelectedIconNumber();
    // -1 none, 1 a link, 0 a shared object.
    int GetOverlayIndex();

    // The multi-selection below the folder; created on first use.
    TMultiObjects* MultiObjects();
    bool HasMultiObjects() const;
    // The display paths of the multi-selection, or of the current object when there is none.
    std::unique_ptr<TQuorPathList> SelectedPaths();

    bool FileSystemOnly = false;
    bool ShowErrorMessages = true;
    bool ShowContextMenuOnTop = false;
    bool ReadOnly = false;
    bool AsyncContextMenuOperations = true;
    std::function<void(TNodewalk* pSender)> OnRename;
    TOnContextMenuSelect OnContextMenuSelect;
    TOnBeforeShellCommand OnBeforeShellCommand;

private:
    // One object of the open enumeration; the status is read with the folder when it is one of
    // the file system.
    struct TEntry
    {
        TItemIdChain fRelative;
        QString fName;
        bool fStatted = false;
        bool fIsDir = false;
        bool fIsLink = false;
        bool fMissing = false;
        quint32 fMode = 0;
        qint64 fSize = 0;
        qint64 fWriteMs = 0;
        qint64 fCreateMs = 0;
        qint64 fAccessMs = 0;
    };
    struct TColumn
    {
        TShellColumnId fKey;
        QString fCaption;
        Qt::Alignment fAlignment;
        int fCharacters;
        quint32 fState;
    };

    void CopySettingsFrom(const TNodewalk& pSource);
    void ClearObject();
    void DropEnumeration();
    void OpenEnumeration();
    void SetCurrentEntry(int pIndex);
    // The status of the current object: from the enumeration or read now. Null without object.
    const TEntry* CurrentEntry();
    const TItemIdChain* FolderChain() const;
    const QList<TColumn>& Columns() const;
    QString LocalPathOfObject();
    QString TypeText();

    QObject* fOwner = nullptr;
    IItemIdListPtr fFolderIdList;
    IItemIdListPtr fItemIdList;
    IItemIdListPtr fAbsoluteIdList;
    std::optional<std::vector<TEntry>> fObjects;
    qsizetype fObjectIndex = -1;
    qsizetype fLastObjectIndex = -1;
    // The status of an object set by name or list rather than reached by the enumeration.
    std::optional<TEntry> fLooseEntry;
    std::unique_ptr<TMultiObjects> fMultiObjects;
    QStringList fFilter;
    THasSubFolders fHasSubFolders = hsfUnknown;
};

// The type text of a file name as the views show it ("Textdokument", "PDF-Dokument"): from the
// MIME database by the name's extension, cached per extension; "XYZ-Datei" for unknown ones.
QString ShellFileTypeText(const QString& pFileName);
// The icon-theme name of a file type by its name ("text-plain", else its generic icon).
QString ShellFileIconName(const QString& pFileName);
// The letters R H S D A C L O I of the set attributes; empty for -1.
QString AttributesToString(quint32 pAttributes);
// Empty, null, numeric 0 and the empty text are "null".
bool VarNotNull(const QVariant& pValue);
// A column value as the details view shows it.
QString VariantToString(const QVariant& pVariant, const TShellColumnId& pColumnId);
