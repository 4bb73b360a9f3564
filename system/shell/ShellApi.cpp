/*
 * Adapters that turn namespace parsing, chain contents, drops and column values into the results
 * the platform layer hands out; no function keeps state.
 */
#include "system/shell/ShellApi.h"

#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TNodewalk.h"

#include <QMimeData>
#include <QUrl>

std::optional<TItemIdChain> ParsePathToPidl(const TItemIdChain* pFolder, const QString& pPath)
{
    // An empty path yields the Computer chain through ParsePath, even when a folder is given.
    if (pPath.isEmpty())
        return TNamespaceProvider::ParsePath(QString());
    // Text starting with a slash, "//server" included, stays absolute even when a folder is given.
    if (pFolder && !pPath.startsWith(u'/'))
        return TNamespaceProvider::ParseRelative(*pFolder, pPath);
    return TNamespaceProvider::ParsePath(pPath);
}

QString GetNetworkResourceName(const TItemIdChain* pFolder, const TItemIdChain& pItem)
{
    const TItemIdChain chain = pFolder ? *pFolder + pItem : pItem;
    // Only a chain ending in a Server element has a remote name; a share or entry below it gives
    // empty text.
    if (chain.isEmpty() || chain.last().fKind != TNamespaceItemKind::Server)
        return {};
    return QStringLiteral("//") + chain.last().fName;
}

std::optional<QStringList> GetFileNamesFromHDrop(const QMimeData* pDrop)
{
    if (!pDrop)
        return std::nullopt;
    QStringList files;
    // URLs that are not local files are dropped, so a drop holding only such URLs yields nullopt.
    for (const QUrl& url : pDrop->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

QString FormatPropertyValue(const QVariant& pValue, const TShellColumnId& pKey)
{
    const TShellColumnId described[] = {
        TShellColumns::Name(),           TShellColumns::Size(),
        TShellColumns::StorageType(),    TShellColumns::WriteTime(),
        TShellColumns::CreateTime(),     TShellColumns::AccessTime(),
        TShellColumns::Attributes(),     TShellColumns::ElementType(),
        TShellColumns::FileDescription(), TShellColumns::FileExtension(),
        TShellColumns::Owner(),          TShellColumns::Title(),
        TShellColumns::Author(),         TShellColumns::Comment(),
        TShellColumns::SaveTime(),       TShellColumns::Volume_FreeSpace(),
        TShellColumns::Volume_TotalSpace(), TShellColumns::FileSystem(),
        TShellColumns::ParentFolder(),   TShellColumns::Image_HorizontalSize(),
        TShellColumns::Image_VerticalSize(), TShellColumns::Image_Dimensions()};
    // Keys outside this fixed set give empty text; a column missing from this set never shows
    // values.
    if (std::find(std::begin(described), std::end(described), pKey) == std::end(described))
        return {};
    return VariantToString(pValue, pKey);
}

