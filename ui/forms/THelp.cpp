/*
 * Keeps the name of the help index in a function-local static and resolves a relative name against
 * the program's folder. Help pages are opened as local files through the desktop's URL handler.
 * ShowHelpTopic looks for a page in the index's folder by context id, then by keyword, and
 * otherwise falls back to the index. Widgets store their ids and keywords as dynamic properties.
 */
#include "ui/forms/THelp.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Files.h"
#include "core/utils/TSystem.h"
#include "ui/product/QuorProduct.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace
{
QString& HelpFileName()
{
    // The default is relative and is only resolved when HelpFile is read.
    static QString fileName = QStringLiteral("help/index.html");
    return fileName;
}

QString Resolve(const QString& pFileName)
{
    // An empty name stays empty so that RequiredHelpFile can report it; absolute names are used as
    // given.
    if (pFileName.isEmpty() || QDir::isAbsolutePath(pFileName))
        return pFileName;
    const QString programFolder = TSystem::GetExecutableDir();
    const QString beside = programFolder + u'/' + pFileName;
    if (FileExists(beside))
        return beside;
    // Otherwise the share folder one level above the program's folder is used; cleanPath folds the
    // "..", so /opt/app/bin gives /opt/app/share/….
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/remitra/") + pFileName);
}

void OpenLocalPage(const QString& pPath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(pPath));
}
} // namespace

QString THelp::HelpFile()
{
    return Resolve(HelpFileName());
}

void THelp::SetHelpFile(const QString& pFileName)
{
    HelpFileName() = pFileName;
}

QString THelp::RequiredHelpFile()
{
    const QString file = HelpFile();
    if (file.isEmpty() || !FileExists(file))
        throw EInvalidOpException(QStringLiteral("There is no help file set for this project"));
    return file;
}

void THelp::SetHelpContext(QWidget* pWidget, int pContext)
{
    pWidget->setProperty("HelpContext", pContext);
}

int THelp::HelpContext(const QWidget* pWidget)
{
    // A widget without the property gives an invalid QVariant, and toInt turns that into 0,
    // meaning no context.
    return pWidget->property("HelpContext").toInt();
}

void THelp::SetHelpKeyword(QWidget* pWidget, const QString& pKeyword)
{
    pWidget->setProperty("HelpKeyword", pKeyword);
}

QString THelp::HelpKeyword(const QWidget* pWidget)
{
    return pWidget->property("HelpKeyword").toString();
}

QString THelp::ShowHelpTopic(int pContext, const QString& pKeyword)
{
    // This throws before anything is opened when the index is unset or missing.
    const QString index = RequiredHelpFile();
    const QString folder = QFileInfo(index).absolutePath();
    QString page;
    // Context 42 gives <folder>/42.html; 0 or below looks up no page by id.
    if (pContext > 0)
        page = folder + QStringLiteral("/%1.html").arg(pContext);
    if ((page.isEmpty() || !FileExists(page)) && !pKeyword.isEmpty())
        page = folder + u'/' + pKeyword + QStringLiteral(".html");
    // A missing context page, a missing keyword page, or both, lead to the index.
    if (page.isEmpty() || !FileExists(page))
        page = index;
    OpenLocalPage(page);
    return page;
}

QString THelp::ShowHelpContext(int pContext)
{
    return ShowHelpTopic(pContext, QString());
}

QString THelp::ShowContents()
{
    return ShowHelpTopic(0, QString());
}

QString THelp::OnlineHelpUrl()
{
    return MakerWebSite() + QStringLiteral("/remitra/online_manual/DE/");
}

void THelp::OpenUrl(const QString& pUrl)
{
    QDesktopServices::openUrl(QUrl(pUrl));
}
