#pragma once

#include "system/pool/TBasicWorkItem.h"
#include "system/shell/IItemIdList.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

class TNodewalk;

// Thumbnails through the desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails): a valid
// cached picture is used; otherwise the image is read scaled with QImageReader and stored in the
// cache (as the convention asks: PNG named by the MD5 of the file's URI, with its URI and
// modification time), so that other programs find it too.
class TShellThumbnails
{
public:
    using TOnThumbnailUnavailable =
        std::function<void(const QString& pPath, int pWidth, int pHeight, QImage& pBitmap)>;

    TShellThumbnails() = delete;

    // The cached or newly made thumbnail of a file, at most pWidth x pHeight (200 x 200 when a
    // side is not positive); null when the file is no readable image.
    static QImage GetThumbnail(const QString& pPath, int pWidth, int pHeight);
    // The cache file of a path for a size ("normal" up to 128 pixels, "large" up to 256,
    // "x-large" up to 512, "xx-large" beyond).
    static QString CacheFileOf(const QString& pPath, int pLongestEdge);
    // Asked when no thumbnail can be made; process-wide.
    static void SetThumbnailProvider(TOnThumbnailUnavailable pProvider);
};

// The thumbnail of the cursor's current object; with pIconInstead the jumbo icon centred on the
// background with a silver border when there is none.
QImage GetThumbnailBitmap(TNodewalk& pNodewalk, int pWidth, int pHeight, bool pIconInstead,
                          const QColor& pBackgroundColor);
// The cursor's thumbnail at the size of pImage, which receives it; false when there is none.
bool GetThumbnailImage(TNodewalk& pNodewalk, QImage& pImage);
// The thumbnail of pSourceFilename saved as JPEG.
bool SaveThumbnailToJPEG(const QString& pSourceFilename, const QString& pThumbnailFilename,
                         int pWidth, int pHeight, int pQuality);

// Receives a thumbnail on the main thread; the picture belongs to the viewer then.
class IThumbnailViewer
{
public:
    virtual ~IThumbnailViewer() = default;
    virtual void SetThumbnail(const QImage& pBitmap, int pIndex, qintptr pTag) = 0;
};

enum TQuorIconType : quint8
{
    itNormal,
    itSelected,
    itOverlay
};
using TQuorIconTypes = quint8; // bit n = TQuorIconType n

// Receives icon indexes on the main thread.
class IIconViewer
{
public:
    virtual ~IIconViewer() = default;
    virtual void SetIcon(int pIconIndex, TQuorIconType pIconType, qintptr pTag) = 0;
};

// Makes a thumbnail on a worker.
class TThumbnailWorkItem : public TBasicWorkItem
{
public:
    TThumbnailWorkItem(const IItemIdListPtr& absItemIdList, int aWidth, int aHeight,
                       IThumbnailViewer* aThumbnailViewer, int aIndex, qintptr aTag,
                       qintptr aGroupTag, bool pIconInstead, const QColor& pBackgroundColor);

    void DoWork() override;
    void Terminate() override;

protected:
    virtual void DeliverThumbnail();

private:
    int fWidth;
    int fHeight;
    QColor fBackgroundColor;
    QImage fBitmap;
    IItemIdListPtr fAbsoluteItemIdList;
    std::atomic<IThumbnailViewer*> fThumbnailViewer;
    int fIndex;
    bool fIconInstead;
};

// Finds icon indexes on a worker.
class TIconWorkItem : public TBasicWorkItem
{
public:
    TIconWorkItem(const QString& aPath, TQuorIconTypes aIconType, IIconViewer* aIconViewer,
                  qintptr aTag, qintptr aGroupTag);
    TIconWorkItem(const IItemIdListPtr& aAbsoluteItemIdList, TQuorIconTypes aIconType,
                  IIconViewer* aIconViewer, qintptr aTag, qintptr aGroupTag);

    void DoWork() override;
    void Terminate() override;

private:
    void DeliverIcons();

    int fNormalIconIndex = -1;
    int fSelectedIconIndex = -1;
    int fOverlayIconIndex = -1;
    IItemIdListPtr fAbsoluteItemIdList;
    QString fPath;
    std::atomic<IIconViewer*> fIconViewer;
    TQuorIconTypes fIconType;
};
