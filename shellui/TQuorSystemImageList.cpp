/*
 * Maps numbers of the shared icon index (TShellIconIndex) to pictures. The theme's icon for the
 * name is tried first, then the theme's generic icon for the name's first dash-separated part,
 * then a QStyle standard picture. The GetIndexFrom functions go the other way, from item ID lists,
 * paths or extensions to index numbers. They fall back from the namespace cursor to the folder
 * icon and then to the extension. One instance per TQuorImageListSize is created on first request
 * and kept for the process, and GetAsBitmap and CopySystemImageTo draw an index's icon at an
 * instance's width into images for other lists.
 */
#include "shellui/TQuorSystemImageList.h"

#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TShellIconIndex.h"
#include "ui/graphics/TQuorImageList.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>

#include <array>
#include <memory>

namespace
{
// The style's own picture for the icon names a theme may lack.
QIcon StandardIcon(const QString& pName)
{
    QStyle* style = QApplication::style();
    // A null style gives an empty icon rather than a default picture.
    if (!style)
        return {};
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    // Folder and user- names share the folder branch: "user-trash-full" gives the trash picture
    // and "user-home" the plain folder picture. A name matching no rule keeps the file picture.
    if (pName.startsWith(QLatin1String("folder")) || pName.startsWith(QLatin1String("user-")))
        pixmap = pName == QLatin1String("folder-remote")         ? QStyle::SP_DriveNetIcon
                 : pName.startsWith(QLatin1String("user-trash")) ? QStyle::SP_TrashIcon
                 : pName == QLatin1String("folder-open")         ? QStyle::SP_DirOpenIcon
                                                                 : QStyle::SP_DirIcon;
    else if (pName == QLatin1String("computer"))
        pixmap = QStyle::SP_ComputerIcon;
    else if (pName.startsWith(QLatin1String("drive-removable")))
        pixmap = QStyle::SP_DriveFDIcon;
    else if (pName.startsWith(QLatin1String("drive")))
        pixmap = QStyle::SP_DriveHDIcon;
    else if (pName.startsWith(QLatin1String("network")))
        pixmap = QStyle::SP_DriveNetIcon;
    return style->standardIcon(pixmap);
}
} // namespace

int TQuorSystemImageList::Width() const
{
    // Indexed by the enum value, so fSize must be one of the four enumerators; si_small to
    // si_jumbo give 16 to 256 in enum order.
    static constexpr std::array<int, 4> widths{16, 32, 48, 256};
    return widths[fSize];
}

TQuorSystemImageList* TQuorSystemImageList::GetInstance(TQuorImageListSize pSize)
{
    // Each size's list is made on first request and kept until the process ends; callers get a
    // non-owning pointer.
    static std::array<std::unique_ptr<TQuorSystemImageList>, 4> instances;
    auto& instance = instances[pSize];
    if (!instance)
        instance = std::make_unique<TQuorSystemImageList>(pSize);
    return instance.get();
}

TQuorSystemImageList* TQuorSystemImageList::GetInstance(int pWidth)
{
    // Examples: 20 gives small (below 32), 40 gives large (below 48), 100 gives extra-large, and
    // 256 or more gives jumbo. Zero or negative widths give small.
    if (pWidth < GetInstance(si_large)->Width())
        return GetInstance(si_small);
    if (pWidth < GetInstance(si_extralarge)->Width())
        return GetInstance(si_large);
    if (pWidth >= GetInstance(si_jumbo)->Width())
        return GetInstance(si_jumbo);
    return GetInstance(si_extralarge);
}

QIcon TQuorSystemImageList::Icon(int pIndex) const
{
    const QString name = TShellIconIndex::NameOf(pIndex);
    if (name.isEmpty())
        return {};
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
    {
        // A file type's own icon may be missing where its generic one ("text-x-generic") exists.
        const QString generic = name.section(u'-', 0, 0) + QStringLiteral("-x-generic");
        icon = QIcon::fromTheme(generic);
    }
    // The style picture is chosen by the full name, not by the generic one.
    return icon.isNull() ? StandardIcon(name) : icon;
}

QPixmap TQuorSystemImageList::Pixmap(int pIndex) const
{
    return Icon(pIndex).pixmap(Width(), Width());
}

int TQuorSystemImageList::GetIndexFromItemIdList(const IItemIdListPtr& pList, bool pOpened)
{
    // A null or invalid list gives -1 without building a cursor, and any exception from TNodewalk
    // also becomes -1.
    if (!pList || pList->IsInvalid())
        return -1;
    try
    {
        TNodewalk cursor(pList);
        return pOpened ? cursor.SelectedIconNumber() : cursor.IconNumber();
    }
    catch (const std::exception&)
    {
        return -1;
    }
}

int TQuorSystemImageList::GetIndexFromPath(const QString& pFullPath, bool pOpened)
{
    // Only when the namespace gives no index does the code fall back. Existing folders and
    // wildcard patterns get the closed folder icon even when pOpened is set, and everything else
    // goes by extension.
    const IItemIdListPtr list = TQuorItemIdList::Parse(pFullPath, false);
    const int index = GetIndexFromItemIdList(list, pOpened);
    if (index >= 0)
        return index;
    if (QFileInfo(pFullPath).isDir() || pFullPath.contains(u'*'))
        return GetFolderIconNumber(false);
    return GetIndexFromPathByExt(pFullPath, pOpened);
}

int TQuorSystemImageList::GetIndexFromPathByExt(const QString& pPath, bool pOpened)
{
    // "//server/share" (three slashes) counts as a folder, while "//server/share/x" (four slashes)
    // goes on to the extension.
    if (pPath.endsWith(u'/') || (pPath.startsWith(QLatin1String("//")) && pPath.count(u'/') <= 3))
        return GetFolderIconNumber(pOpened);
    const QString name = pPath.section(u'/', -1);
    // dot > 0 skips a leading dot, so ".bashrc" has no extension and "a.tar.gz" gives ".gz".
    const qsizetype dot = name.lastIndexOf(u'.');
    return GetIndexFromExtension(dot > 0 ? name.mid(dot) : QString());
}

int TQuorSystemImageList::GetIndexFromExtension(const QString& pExtension)
{
    QString extension = pExtension;
    if (!extension.isEmpty() && !extension.startsWith(u'.'))
        extension.prepend(u'.');
    // The type is looked up through a made-up name "test" plus the extension, so only the
    // extension decides. An empty extension asks for the plain name "test".
    return TShellIconIndex::IndexOf(ShellFileIconName(QStringLiteral("test") + extension));
}

int TQuorSystemImageList::GetFolderIconNumber(bool pOpened)
{
    return TShellIconIndex::IndexOf(pOpened ? QStringLiteral("folder-open")
                                            : QStringLiteral("folder"));
}

int TQuorSystemImageList::GetUnknownFileIconNumber()
{
    // Computed once on the first call and cached for the process.
    static const int index = GetIndexFromExtension(QStringLiteral("lxvbf_unknown_extension"));
    return index;
}

int TQuorSystemImageList::GetSpecialFolderIcon(int pFolder) const
{
    const IItemIdListPtr list =
        TQuorItemIdList::CreateForSpecialFolder(static_cast<TQuorShellFolder>(pFolder), true);
    return GetIndexFromItemIdList(list, false);
}

int TQuorSystemImageList::GetDesktopIconIndex()
{
    return GetIndexFromItemIdList(TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOP, true), false);
}

int TQuorSystemImageList::CopySystemImageTo(TQuorImageList& pImageList, int pIconNumber)
{
    const QSize size = pImageList.ImageSize();
    // The shared list is chosen by the target's height, and the picture gets the target's width
    // and height. The icon inside keeps the shared list's square width, centred.
    const QImage image = GetInstance(size.height())
                             ->GetAsBitmap(pIconNumber, size.height(), size.width(), QColor(),
                                           QColor(Qt::transparent));
    pImageList.Add(QPixmap::fromImage(image));
    // The new picture is appended, so its index is Count() - 1.
    return pImageList.Count() - 1;
}

QString TQuorSystemImageList::GetFileType(const QString& pExtension)
{
    QString extension = pExtension;
    if (!extension.isEmpty() && !extension.startsWith(u'.'))
        extension.prepend(u'.');
    return ShellFileTypeText(QStringLiteral("test") + extension).trimmed();
}

QImage TQuorSystemImageList::GetAsBitmap(int pIconNumber, int pHeight, int pWidth,
                                         const QColor& pBorderColor,
                                         const QColor& pBackgroundColor) const
{
    // A negative size means the list's own width for that side.
    const int width = pWidth < 0 ? Width() : pWidth;
    const int height = pHeight < 0 ? Width() : pHeight;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(pBackgroundColor.isValid() ? pBackgroundColor : QColor(Qt::transparent));
    QPainter painter(&image);
    const QPixmap icon = Pixmap(pIconNumber);
    // A target smaller than Width() gives negative offsets, so the icon is clipped on every side
    // instead of scaled.
    painter.drawPixmap((width - Width()) / 2, (height - Width()) / 2, Width(), Width(), icon);
    if (pBorderColor.isValid())
    {
        painter.setPen(pBorderColor);
        painter.setBrush(Qt::NoBrush);
        // The frame is inset by one pixel: on a 16 by 16 image it runs from (1,1) to (14,14).
        painter.drawRect(1, 1, width - 3, height - 3);
    }
    return image;
}
