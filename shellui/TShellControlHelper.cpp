/*
 * Static helpers that connect browsing widgets to the desktop. They cover path completion, file
 * lists carried as local-file URLs in QMimeData, font, tree style and DPI scaling, a
 * folder-listing probe, synthetic key presses and registering an icon for a file extension. The
 * functions keep no state between calls. AssociateIconWithExtension writes an icon theme file and
 * a mime package into the user's generic data location, then asks the system image list for the
 * extension's index.
 */
#include "shellui/TShellControlHelper.h"

#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellContextMenu.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/ShellFileIcons.h"
#include "system/shell/TNodewalk.h"

#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <QXmlStreamWriter>

bool TShellControlHelper::EnableAutoComplete(QLineEdit* pEdit, bool pFileSystem, bool pURL)
{
    if (!pEdit)
        return false;
    // With both flags false, any existing completer is removed and the call still reports success;
    // either flag alone installs the same file-system completer.
    if (!pFileSystem && !pURL)
    {
        pEdit->setCompleter(nullptr);
        return true;
    }
    // The completer is parented to the edit and the model to the completer, so both are freed with
    // the edit.
    auto* completer = new QCompleter(pEdit);
    auto* model = new QFileSystemModel(completer);
    model->setRootPath(QString());
    completer->setModel(model);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    pEdit->setCompleter(completer);
    return true;
}

QStringList TShellControlHelper::GetFilenamesFromClipboard()
{
    return ::GetFilenamesFromClipboard();
}

QMimeData* TShellControlHelper::GetDataObjectForMultiFiles(const QStringList& pFiles)
{
    // The object has no parent, so the caller owns it, typically by handing it to a drag or to the
    // clipboard.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : pFiles)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    return data;
}

QStringList TShellControlHelper::GetFileNamesFromDataObject(const QMimeData* pData)
{
    QStringList files;
    if (!pData)
        return files;
    // URLs that are not local files are dropped, so a drop of web links yields an empty list.
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

void TShellControlHelper::ApplyExplorerFont(QFont& pFont)
{
    pFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

void TShellControlHelper::ApplyExplorerStyle(QTreeView* pTreeView)
{
    if (!pTreeView)
        return;
    pTreeView->setRootIsDecorated(true);
    pTreeView->setUniformRowHeights(true);
    pTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
}

int TShellControlHelper::ScaledPixels(int pPixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 dpi is assumed, which returns pPixels unchanged; at 144 dpi, 10 pixels
    // become 15, and fractions are truncated.
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(pPixels * dpi / 96.0);
}

QWidget* TShellControlHelper::GetOwningWindowHandle()
{
    return QApplication::activeWindow();
}

quint32 TShellControlHelper::Authenticate(const QString& pPath)
{
    try
    {
        // A throwaway cursor lists the first entry of the folder; only ENodewalkError becomes 3,
        // and any other exception reaches the caller.
        TNodewalk cursor(static_cast<const TNodewalk*>(nullptr));
        cursor.SetFolder(pPath);
        cursor.Next();
        return 0;
    }
    catch (const ENodewalkError&)
    {
        return 3;
    }
}

int TShellControlHelper::GetTextWidth(const QString& pText, const QWidget* pControl)
{
    return pControl ? pControl->fontMetrics().horizontalAdvance(pText) : 0;
}

void TShellControlHelper::PostKeyPress(QWidget* pWindow, int pKey, Qt::KeyboardModifiers pShift,
                                       bool pExtended)
{
    if (!pWindow)
        return;
    const Qt::KeyboardModifiers modifiers =
        pShift | (pExtended ? Qt::KeypadModifier : Qt::NoModifier);
    // The text a plain letter or digit types; control combinations type none.
    QString text;
    // Text is set only for printable ASCII without Control or Alt: for key 0x41, Shift gives "A"
    // and no modifier gives "a", while Control+A carries no text.
    if (pKey < 0x80 && QChar(pKey).isPrint() && !(pShift & (Qt::ControlModifier | Qt::AltModifier)))
        text = pShift & Qt::ShiftModifier ? QString(QChar(pKey)).toUpper()
                                          : QString(QChar(pKey)).toLower();
    QCoreApplication::postEvent(pWindow, new QKeyEvent(QEvent::KeyPress, pKey, modifiers, text));
    QCoreApplication::postEvent(pWindow, new QKeyEvent(QEvent::KeyRelease, pKey, modifiers, text));
    // Processing events here delivers both posted events before the call returns, so the caller
    // sees the window's reaction at once.
    QCoreApplication::processEvents();
}

int TShellControlHelper::AssociateIconWithExtension(const QString& pFileExtension,
                                                    const QString& pIconFile, int pIconIndex)
{
    QString extension = pFileExtension.toLower();
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    // After lowering and dropping one leading dot, the extension must match this pattern because
    // it becomes part of file names and of the mime glob; ".Tar.gz" is refused for its inner dot.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_+~-]+$"));
    if (!plain.match(extension).hasMatch())
        return -1;

    QImageReader reader(ApiPath(pIconFile));
    // An index of zero or below reads the current picture without jumping; a positive index that
    // the file lacks makes the call fail.
    if (pIconIndex > 0 && !reader.jumpToImage(pIconIndex))
        return -1;
    QImage picture = reader.read();
    if (picture.isNull())
        return -1;
    // The theme's folders have fixed sizes; another size is scaled into the nearest larger one.
    static const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    // Example: a 40 x 30 picture has longest side 40, lands in the 48 folder and is scaled to 48 x
    // 36 keeping its aspect; anything above 256 goes to 256.
    const int longest = qMax(picture.width(), picture.height());
    int size = 256;
    for (const int candidate : sizes)
        if (candidate >= longest)
        {
            size = candidate;
            break;
        }
    if (picture.width() != size || picture.height() != size)
        picture = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString iconName = QStringLiteral("remitra-x-") + extension;
    const QString iconFolder =
        QStringLiteral("%1/icons/hicolor/%2x%2/mimetypes").arg(data).arg(size);
    if (!ForceDirectories(iconFolder))
        return -1;
    // QSaveFile leaves any earlier icon of that name untouched until the write is committed.
    QSaveFile icon(iconFolder + u'/' + iconName + QStringLiteral(".png"));
    if (!icon.open(QIODevice::WriteOnly) || !picture.save(&icon, "PNG") || !CommitWhole(icon))
        return -1;

    const QMimeType known = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension,
                                                            QMimeDatabase::MatchExtension);
    // A type the database already knows by this extension keeps its name, so only its icon
    // changes; otherwise a private type is declared for the glob.
    const QString type = known.isValid() && !known.isDefault()
                             ? known.name()
                             : QStringLiteral("application/x-remitra-") + extension;
    const QString packages = data + QStringLiteral("/mime/packages");
    if (!ForceDirectories(packages))
        return -1;
    QSaveFile package(packages + QStringLiteral("/remitra-") + extension + QStringLiteral(".xml"));
    if (!package.open(QIODevice::WriteOnly))
        return -1;
    QXmlStreamWriter xml(&package);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), type);
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + extension);
    xml.writeEmptyElement(QStringLiteral("icon"));
    xml.writeAttribute(QStringLiteral("name"), iconName);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!CommitWhole(package))
        return -1;

    // The desktop reads the package once its database is rebuilt; without the tool the package
    // still takes effect at the next rebuild.
    const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (update.isEmpty() || QProcess::execute(update, {data + QStringLiteral("/mime")}) != 0)
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TShellControlHelper.AssociateIconWithExtension: the mime database "
                           "below %1 was not rebuilt")
                .arg(data));
    // The extension's icon name is recorded before the image list is asked for the extension's
    // index.
    SetShellFileIconName(extension, iconName);
    return TQuorSystemImageList::GetIndexFromExtension(extension);
}
