/*
 * Gets thumbnails for files from a per-user cache below the SF_INTERNET_CACHE folder, making and
 * storing them when the cached picture is missing or stale. When no image can be read, it falls
 * back to a process-wide provider callback. GetThumbnail drives the path: it picks a size bucket,
 * names the cache file by the MD5 of the file URI, validates it by URI and modification time, then
 * decodes, stores and finally scales. The free functions adapt this to a cursor, to JPEG files or
 * to a jumbo-icon fallback. The two work items run thumbnail and icon lookups in DoWork and hand
 * the results to a viewer from their work-done handlers.
 */
#include "shellui/TShellThumbnails.h"

#include "core/paths/TMountTable.h"
#include "shellui/TQuorSystemImageList.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QMutex>
#include <QSaveFile>
#include <QUrl>

namespace
{
struct TProvider
{
    // Guards the provider, which SetThumbnailProvider may replace while another thread is asking
    // it.
    QMutex lock;
    TShellThumbnails::TOnThumbnailUnavailable provider;
};

TProvider& Provider()
{
    static TProvider provider;
    return provider;
}

QImage AskProvider(const QString& pPath, int pWidth, int pHeight)
{
    TShellThumbnails::TOnThumbnailUnavailable provider;
    {
        TProvider& shared = Provider();
        QMutexLocker lock(&shared.lock);
        // The callback is copied under the lock and called outside it, so a slow provider does not
        // hold the lock and a replacement does not affect a call in progress.
        provider = shared.provider;
    }
    QImage image;
    // With no provider set, the result stays a null image.
    if (provider)
        provider(pPath, pWidth, pHeight, image);
    return image;
}

QString ThumbnailRoot()
{
    return TNamespaceProvider::SpecialFolderLocation(SF_INTERNET_CACHE) +
           QStringLiteral("/thumbnails");
}

int BucketEdge(int pLongestEdge)
{
    // Example: a longest edge of 200 gives 256 ("large") and 600 gives 1024 ("xx-large"); an edge
    // already equal to a bucket maps to itself.
    for (int edge : {128, 256, 512})
        if (pLongestEdge <= edge)
            return edge;
    return 1024;
}

QString BucketName(int pEdge)
{
    switch (pEdge)
    {
    case 128:
        return QStringLiteral("normal");
    case 256:
        return QStringLiteral("large");
    case 512:
        return QStringLiteral("x-large");
    default:
        return QStringLiteral("xx-large");
    }
}

QString UriOf(const QString& pPath)
{
    // The encoded, percent-escaped URI is used both for the MD5 file name and for the Thumb::URI
    // text, so both come from this one function.
    return QString::fromLatin1(QUrl::fromLocalFile(pPath).toEncoded());
}

// A cached picture counts only while it names the file and its modification time.
QImage ReadCached(const QString& pCacheFile, const QString& pUri, qint64 pModified)
{
    const QImage image(pCacheFile, "png");
    // Any mismatch returns null so the thumbnail is remade; editing the file changes its
    // modification seconds and so invalidates the entry.
    if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != pUri ||
        image.text(QStringLiteral("Thumb::MTime")) != QString::number(pModified))
        return {};
    return image;
}

QImage MakeThumbnail(const QString& pPath, int pEdge)
{
    QImageReader reader(pPath);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    // Setting the scaled size lets the decoder produce the reduced picture directly, so a 4000 x
    // 3000 photo for edge 256 is read at 256 x 192; when the size is unknown, the full picture is
    // read and shrunk afterwards.
    if (original.isValid() && (original.width() > pEdge || original.height() > pEdge))
        reader.setScaledSize(original.scaled(pEdge, pEdge, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > pEdge || image.height() > pEdge))
        image = image.scaled(pEdge, pEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void StoreInCache(const QString& pCacheFile, QImage pImage, const QString& pPath,
                  const QString& pUri, const QFileInfo& pInfo)
{
    const QString folder = pCacheFile.section(u'/', 0, -2);
    if (!QDir().mkpath(folder))
        return;
    // The cache is private to its user.
    QFile::setPermissions(ThumbnailRoot(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The source is opened again to record its original dimensions, which the thumbnail no longer
    // has.
    const QSize size = QImageReader(pPath).size();
    pImage.setText(QStringLiteral("Thumb::URI"), pUri);
    pImage.setText(QStringLiteral("Thumb::MTime"),
                   QString::number(pInfo.lastModified().toSecsSinceEpoch()));
    pImage.setText(QStringLiteral("Thumb::Size"), QString::number(pInfo.size()));
    pImage.setText(QStringLiteral("Thumb::Mimetype"),
                   QMimeDatabase().mimeTypeForFile(pInfo).name());
    if (size.isValid())
    {
        pImage.setText(QStringLiteral("Thumb::Image::Width"), QString::number(size.width()));
        pImage.setText(QStringLiteral("Thumb::Image::Height"), QString::number(size.height()));
    }
    pImage.setText(QStringLiteral("Software"), QStringLiteral("Remitra"));
    QSaveFile file(pCacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "png");
    // Writing goes through QSaveFile; on failure the write is cancelled, so no partial PNG
    // replaces the cache file.
    if (writer.write(pImage))
        file.commit();
    else
        file.cancelWriting();
}
} // namespace

QString TShellThumbnails::CacheFileOf(const QString& pPath, int pLongestEdge)
{
    const QByteArray hash =
        QCryptographicHash::hash(UriOf(pPath).toLatin1(), QCryptographicHash::Md5).toHex();
    return ThumbnailRoot() + u'/' + BucketName(BucketEdge(pLongestEdge)) + u'/' +
           QString::fromLatin1(hash) + QStringLiteral(".png");
}

QImage TShellThumbnails::GetThumbnail(const QString& pPath, int pWidth, int pHeight)
{
    const bool defaultSize = pWidth <= 0 || pHeight <= 0;
    const int width = defaultSize ? 200 : pWidth;
    const int height = defaultSize ? 200 : pHeight;
    const QFileInfo info(pPath);
    if (!info.isFile())
        return AskProvider(pPath, width, height);
    const QString path = info.absoluteFilePath();
    const int edge = BucketEdge(std::max(width, height));
    const QString uri = UriOf(path);
    // CacheFileOf buckets the edge again, which leaves an edge that is already a bucket unchanged.
    const QString cacheFile = CacheFileOf(path, edge);
    const qint64 modified = info.lastModified().toSecsSinceEpoch();
    QImage image = ReadCached(cacheFile, uri, modified);
    if (image.isNull())
    {
        image = MakeThumbnail(path, edge);
        // Pictures of the cache itself are not cached again.
        if (!image.isNull() && !path.startsWith(ThumbnailRoot() + u'/'))
            StoreInCache(cacheFile, image, path, uri, info);
    }
    if (image.isNull())
        return AskProvider(path, width, height);
    // A 1 percent tolerance avoids rescaling near matches: for width 200, up to 202 pixels passes
    // and 203 is scaled down. With the default size, the bucket-sized image of up to 256 pixels is
    // returned as it is.
    if (!defaultSize && (image.width() > width * 101 / 100 || image.height() > height * 101 / 100))
        image = image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void TShellThumbnails::SetThumbnailProvider(TOnThumbnailUnavailable pProvider)
{
    TProvider& shared = Provider();
    QMutexLocker lock(&shared.lock);
    shared.provider = std::move(pProvider);
}

QImage GetThumbnailBitmap(TNodewalk& pNodewalk, int pWidth, int pHeight, bool pIconInstead,
                          const QColor& pBackgroundColor)
{
    QString path = pNodewalk.FullPath();
    // Network paths are mapped to a local mount so the file can be read directly; folders never
    // get a picture thumbnail.
    if (path.startsWith(QLatin1String("//")))
        path = TMountTable::NetworkToLocal(path);
    QImage image;
    if (!path.isEmpty() && !pNodewalk.IsFolder())
        image = TShellThumbnails::GetThumbnail(path, pWidth, pHeight);
    if (image.isNull() && pIconInstead)
    {
        const int width = pWidth > 0 ? pWidth : 200;
        const int height = pHeight > 0 ? pHeight : 200;
        // The jumbo icon is rendered at the requested size, or 200 where a side is not positive;
        // this call takes the height before the width.
        image = TQuorSystemImageList::GetInstance(si_jumbo)->GetAsBitmap(
            pNodewalk.IconNumber(), height, width, QColor(0xC0, 0xC0, 0xC0), pBackgroundColor);
    }
    return image;
}

bool GetThumbnailImage(TNodewalk& pNodewalk, QImage& pImage)
{
    // The current size of pImage is the request, so a null image (0 x 0) asks for the default 200
    // x 200.
    const QImage thumbnail =
        GetThumbnailBitmap(pNodewalk, pImage.width(), pImage.height(), false, QColor());
    if (thumbnail.isNull())
        return false;
    pImage = thumbnail;
    return true;
}

bool SaveThumbnailToJPEG(const QString& pSourceFilename, const QString& pThumbnailFilename,
                         int pWidth, int pHeight, int pQuality)
{
    const QImage image = TShellThumbnails::GetThumbnail(pSourceFilename, pWidth, pHeight);
    if (image.isNull())
        return false;
    QSaveFile file(pThumbnailFilename);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(pQuality);
    // JPEG has no alpha channel, so the image is converted to opaque RGB32 first.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

TThumbnailWorkItem::TThumbnailWorkItem(const IItemIdListPtr& absItemIdList, int aWidth, int aHeight,
                                       IThumbnailViewer* aThumbnailViewer, int aIndex, qintptr aTag,
                                       qintptr aGroupTag, bool pIconInstead,
                                       const QColor& pBackgroundColor)
    : fWidth(aWidth), fHeight(aHeight), fBackgroundColor(pBackgroundColor),
      fAbsoluteItemIdList(absItemIdList), fThumbnailViewer(aThumbnailViewer), fIndex(aIndex),
      fIconInstead(pIconInstead)
{
    SetTag(aTag);
    SetGroupTag(aGroupTag);
    // DoWork only makes the picture; handing it to the viewer is left to the work-done handler.
    SetOnWorkDone([this] { DeliverThumbnail(); });
}

void TThumbnailWorkItem::DoWork()
{
    try
    {
        TNodewalk cursor(fAbsoluteItemIdList);
        // The item id list is released as soon as the cursor is built; the reset after the catch
        // covers a cursor that failed to build.
        fAbsoluteItemIdList.reset();
        fBitmap = GetThumbnailBitmap(cursor, fWidth, fHeight, fIconInstead, fBackgroundColor);
    }
    catch (const std::exception&)
    {
        // A std::exception leaves a null picture, which is still delivered to the viewer.
        fBitmap = QImage();
    }
    fAbsoluteItemIdList.reset();
}

void TThumbnailWorkItem::Terminate()
{
    TBasicWorkItem::Terminate();
    // The atomic pointer is cleared, so a later delivery finds no viewer and drops the picture.
    fThumbnailViewer = nullptr;
}

void TThumbnailWorkItem::DeliverThumbnail()
{
    IThumbnailViewer* viewer = fThumbnailViewer.load();
    if (!viewer || CheckCanceled())
    {
        fBitmap = QImage();
        return;
    }
    // std::exchange hands the picture over and leaves the item holding a null image.
    viewer->SetThumbnail(std::exchange(fBitmap, QImage()), fIndex, GetTag());
}

TIconWorkItem::TIconWorkItem(const QString& aPath, TQuorIconTypes aIconType,
                             IIconViewer* aIconViewer, qintptr aTag, qintptr aGroupTag)
    : fPath(aPath), fIconViewer(aIconViewer), fIconType(aIconType)
{
    SetTag(aTag);
    SetGroupTag(aGroupTag);
    SetOnWorkDone([this] { DeliverIcons(); });
}

TIconWorkItem::TIconWorkItem(const IItemIdListPtr& aAbsoluteItemIdList, TQuorIconTypes aIconType,
                             IIconViewer* aIconViewer, qintptr aTag, qintptr aGroupTag)
    : fAbsoluteItemIdList(aAbsoluteItemIdList), fIconViewer(aIconViewer), fIconType(aIconType)
{
    SetTag(aTag);
    SetGroupTag(aGroupTag);
    SetOnWorkDone([this] { DeliverIcons(); });
}

void TIconWorkItem::DoWork()
{
    // A path is parsed here, in DoWork, only when no item id list was given; a parse that yields
    // nothing leaves all indexes at -1.
    if (!fAbsoluteItemIdList && !fPath.isEmpty())
        fAbsoluteItemIdList = TQuorItemIdList::Parse(fPath, false);
    if (fAbsoluteItemIdList)
    {
        // Each requested kind is a bit of fIconType: 5, binary 101, asks for the normal and
        // overlay icons.
        if (fIconType & (1u << itSelected))
            fSelectedIconIndex =
                TQuorSystemImageList::GetIndexFromItemIdList(fAbsoluteItemIdList, true);
        if (fIconType & (1u << itNormal))
            fNormalIconIndex =
                TQuorSystemImageList::GetIndexFromItemIdList(fAbsoluteItemIdList, false);
        if (fIconType & (1u << itOverlay))
        {
            try
            {
                TNodewalk cursor(fAbsoluteItemIdList);
                fOverlayIconIndex = cursor.GetOverlayIndex();
            }
            catch (const std::exception&)
            {
                // A cursor that cannot be built gives overlay index -1.
                fOverlayIconIndex = -1;
            }
        }
    }
    fAbsoluteItemIdList.reset();
}

void TIconWorkItem::Terminate()
{
    TBasicWorkItem::Terminate();
    fIconViewer = nullptr;
}

void TIconWorkItem::DeliverIcons()
{
    IIconViewer* viewer = fIconViewer.load();
    if (!viewer || CheckCanceled())
        return;
    // Only the requested kinds are delivered, in the order normal, selected, overlay, each with
    // the item's tag.
    if (fIconType & (1u << itNormal))
        viewer->SetIcon(fNormalIconIndex, itNormal, GetTag());
    if (fIconType & (1u << itSelected))
        viewer->SetIcon(fSelectedIconIndex, itSelected, GetTag());
    if (fIconType & (1u << itOverlay))
        viewer->SetIcon(fOverlayIconIndex, itOverlay, GetTag());
}
