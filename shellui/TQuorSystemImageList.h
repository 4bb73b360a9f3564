#pragma once

#include "system/shell/IItemIdList.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

class TQuorImageList;

enum TQuorImageListSize : quint8
{
    si_small,
    si_large,
    si_extralarge,
    si_jumbo
};

// The icons of the namespace in one size: an index of the process-wide icon index turns into the
// icon theme's picture (the style's standard picture where the theme has none). Four shared
// instances, one per size, serve the views.
class TQuorSystemImageList
{
public:
    explicit TQuorSystemImageList(TQuorImageListSize pSize = si_small) : fSize(pSize) {}

    TQuorImageListSize Size() const { return fSize; }
    void SetSize(TQuorImageListSize pValue) { fSize = pValue; }
    // 16, 32, 48 or 256 pixels.
    int Width() const;

    static TQuorSystemImageList* GetInstance(TQuorImageListSize pSize);
    // The list for a pixel width: small below the large width, large below the extra-large one,
    // jumbo from the jumbo width on, extra-large otherwise.
    static TQuorSystemImageList* GetInstance(int pWidth);

    QIcon Icon(int pIndex) const;
    QPixmap Pixmap(int pIndex) const;

    // Icon indexes; -1 when nothing can be had.
    static int GetIndexFromItemIdList(const IItemIdListPtr& pList, bool pOpened);
    static int GetIndexFromPath(const QString& pFullPath, bool pOpened);
    // Without touching the file: by the name's extension; a path ending in "/" or naming a
    // server or share gives the folder icon.
    static int GetIndexFromPathByExt(const QString& pPath, bool pOpened);
    static int GetIndexFromExtension(const QString& pExtension);
    static int GetFolderIconNumber(bool pOpened);
    static int GetUnknownFileIconNumber();
    int GetSpecialFolderIcon(int pFolder) const;
    // The desktop's own icon.
    static int GetDesktopIconIndex();
    // Draws the icon into a picture of the target list's size (by the shared list whose size
    // suits that width), adds it to the list and gives its index there.
    static int CopySystemImageTo(TQuorImageList& pImageList, int pIconNumber);
    // The type text of an extension ("Textdokument").
    static QString GetFileType(const QString& pExtension);
    // The icon drawn centred into a picture of that size, on the background and with a border
    // unless the border colour is invalid.
    QImage GetAsBitmap(int pIconNumber, int pHeight, int pWidth, const QColor& pBorderColor,
                       const QColor& pBackgroundColor) const;

private:
    TQuorImageListSize fSize;
};
