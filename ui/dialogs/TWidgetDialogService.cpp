/*
 * Implements with Qt widgets the dialog service that TDialog calls through: plain messages via
 * QMessageBox, task dialogs and error reports via TQuorTaskDialogForm, and file pickers via
 * QFileDialog. Each showing method first checks for a widget application and otherwise returns the
 * default answer or an empty name without showing anything; while a window is up, TModalGuard
 * hides the splash screen and sets an arrow cursor. The free functions translate between the
 * program's button, result and dialog kinds and Qt's standard buttons and icons, throwing
 * EUnknownEnumException on a value they do not know. Install loads Qt's own translation only once
 * an application object exists, and registers a new service with TDialog.
 */
#include "ui/dialogs/TWidgetDialogService.h"

#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/utils/TDialog.h"
#include "core/utils/TTaskDialogProperties.h"
#include "ui/dialogs/TGermanTexts.h"
#include "ui/dialogs/TQuorTaskDialogForm.h"
#include "ui/product/QuorProduct.h"
#include "ui/splash/TSplashScreen.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTranslator>
#include <QUrl>

namespace
{
// Modal result of the Help command link that ShowError adds; ShowError handles it and it never
// reaches the caller.
constexpr TModalResult cHelpButton = 100;

// Widgets need a widget application; a bare core application cannot show a window, and then the
// default button answers.
bool CanShowWindows()
{
    // True only for a QApplication; a bare QCoreApplication or no application at all gives false.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// While a dialog asks, the splash screen must not cover it and a busy cursor of the operation that
// asks (a progress display) must not hide that the dialog waits for the user; the cursor comes
// back also when the dialog ends by an exception.
class TModalGuard
{
public:
    TModalGuard()
    {
        TSplashScreen::Hide(0);
        // Override cursors stack, so this arrow sits above a busy cursor and the destructor's
        // restore brings the busy cursor back.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TModalGuard() { QApplication::restoreOverrideCursor(); }
    TModalGuard(const TModalGuard&) = delete;
    TModalGuard& operator=(const TModalGuard&) = delete;
};

// The file list of a file dialog that says why a rename is refused: Qt's own model refuses a name
// that is taken, or one it cannot give, without a word, and the file just keeps its old name.
class TRenameSayingModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Only edits of a QFileSystemModel entry go through the checks; any other role, source or
    // index is passed on unchanged.
    bool setData(const QModelIndex& pIndex, const QVariant& pValue, int pRole) override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || pRole != Qt::EditRole || !pIndex.isValid())
            return QSortFilterProxyModel::setData(pIndex, pValue, pRole);
        const QFileInfo old = files->fileInfo(mapToSource(pIndex));
        const QString name = pValue.toString();
        // Keeping the name counts as success, with nothing renamed.
        if (name == old.fileName())
            return true;
        QString refusal;
        // Names that are blank, contain a slash or are '.' or '..' are refused before any rename
        // is tried.
        if (name.trimmed().isEmpty() || name.contains(u'/') || name == QLatin1String(".") ||
            name == QLatin1String(".."))
            refusal = QStringLiteral("\"%1\" kann nicht umbenannt werden: \"%2\" ist kein "
                                     "gültiger Name. Ein Name darf nicht leer sein und keinen "
                                     "Schrägstrich (/) enthalten.")
                          .arg(old.fileName(), name);
        else if (QFileInfo::exists(old.dir().filePath(name)) ||
                 QFileInfo(old.dir().filePath(name)).isSymLink())
            refusal = QStringLiteral("\"%1\" kann nicht in \"%2\" umbenannt werden: In diesem "
                                     "Ordner gibt es bereits eine Datei oder einen Ordner mit "
                                     "diesem Namen. Bitte wählen Sie einen anderen Namen.")
                          .arg(old.fileName(), name);
        else if (QSortFilterProxyModel::setData(pIndex, pValue, pRole))
            return true;
        else
            refusal = QStringLiteral("\"%1\" kann nicht in \"%2\" umbenannt werden. "
                                     "Möglicherweise fehlen Ihnen die Schreibrechte in diesem "
                                     "Ordner.")
                          .arg(old.fileName(), name);
        // The taken-name check also looks for a symbolic link, because exists() follows links and
        // is false for one whose target is gone; a rename the model itself refuses gets the
        // message about write rights. Each refusal shows a warning with only OK, and returning
        // false leaves the old name in the view.
        TDialog::Show(refusal, dtWarning, TQuorDialogButtons{dbOk}, drOk);
        return false;
    }
};

// Builds the QMessageBox button flags; members of the set without an entry in the table add
// nothing.
QMessageBox::StandardButtons MessageButtons(TQuorDialogButtons pButtons)
{
    QMessageBox::StandardButtons result;
    const struct
    {
        TQuorDialogButton Button;
        QMessageBox::StandardButton Standard;
    } map[] = {{dbOk, QMessageBox::Ok},
               {dbCancel, QMessageBox::Cancel},
               {dbAbort, QMessageBox::Abort},
               {dbRetry, QMessageBox::Retry},
               {dbIgnore, QMessageBox::Ignore},
               {dbYes, QMessageBox::Yes},
               {dbNo, QMessageBox::No},
               {dbClose, QMessageBox::Close},
               {dbYesToAll, QMessageBox::YesToAll},
               {dbNoToAll, QMessageBox::NoToAll}};
    for (const auto& entry : map)
        if (pButtons.Contains(entry.Button))
            result |= entry.Standard;
    return result;
}

// drHelp maps to a Help button that MessageButtons never adds, so Show's check that the box has
// the button skips it.
QMessageBox::StandardButton DefaultMessageButton(TQuorDialogResult pDefaultButton)
{
    switch (pDefaultButton)
    {
    case drNone:
        return QMessageBox::NoButton;
    case drOk:
        return QMessageBox::Ok;
    case drCancel:
        return QMessageBox::Cancel;
    case drRetry:
        return QMessageBox::Retry;
    case drAbort:
        return QMessageBox::Abort;
    case drIgnore:
        return QMessageBox::Ignore;
    case drYes:
        return QMessageBox::Yes;
    case drNo:
        return QMessageBox::No;
    case drClose:
        return QMessageBox::Close;
    case drHelp:
        return QMessageBox::Help;
    case drNoToAll:
        return QMessageBox::NoToAll;
    case drYesToAll:
        return QMessageBox::YesToAll;
    }
    // Reached only for a value outside the enum.
    throw EUnknownEnumException(QStringLiteral("TQuorDialogResult"),
                                QString::number(int(pDefaultButton)));
}

// Turns the standard button value that exec returned back into a dialog result; an unlisted value,
// NoButton among them, throws.
TQuorDialogResult MessageResult(int pButton)
{
    switch (pButton)
    {
    case QMessageBox::Ok:
        return drOk;
    case QMessageBox::Cancel:
        return drCancel;
    case QMessageBox::Abort:
        return drAbort;
    case QMessageBox::Retry:
        return drRetry;
    case QMessageBox::Ignore:
        return drIgnore;
    case QMessageBox::Yes:
        return drYes;
    case QMessageBox::No:
        return drNo;
    case QMessageBox::Close:
        return drClose;
    case QMessageBox::Help:
        return drHelp;
    case QMessageBox::NoToAll:
        return drNoToAll;
    case QMessageBox::YesToAll:
        return drYesToAll;
    default:
        break;
    }
    throw EUnknownEnumException(QStringLiteral("TModalResult"), QString::number(pButton));
}

QMessageBox::Icon MessageIcon(TQuorDialogType pDlgType)
{
    switch (pDlgType)
    {
    case dtWarning:
        return QMessageBox::Warning;
    case dtError:
        return QMessageBox::Critical;
    case dtInformation:
        return QMessageBox::Information;
    case dtConfirmation:
        return QMessageBox::Question;
    case dtCustom:
        return QMessageBox::NoIcon;
    }
    throw EUnknownEnumException(QStringLiteral("TQuorDialogType"), QString::number(int(pDlgType)));
}
} // namespace

TWidgetDialogService::TWidgetDialogService(TUrlOpener pUrlOpener)
    : fUrlOpener(std::move(pUrlOpener))
{
    // An empty opener gets one that hands the URL to the desktop; tolerant parsing also accepts
    // URLs with unescaped characters such as spaces.
    if (!fUrlOpener)
        fUrlOpener = [](const QString& pUrl) {
            QDesktopServices::openUrl(QUrl(pUrl, QUrl::TolerantMode));
        };
}

void TWidgetDialogService::Install()
{
    InstallPlatformTranslation();
    TDialog::SetService(std::make_shared<TWidgetDialogService>());
}

void TWidgetDialogService::InstallPlatformTranslation()
{
    // Our own English resource texts read German in any locale; Qt's own follow the locale.
    TGermanTexts::Install();
    // The QPointer forgets the translator once it is destroyed with the application, its parent,
    // so a call under a new application loads again; while it lives, calls only install
    // TGermanTexts.
    static QPointer<QTranslator> installed;
    if (installed || !QCoreApplication::instance())
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Looks in Qt's translation folder for the base translation of the system locale, e.g.
    // qtbase_de for a German locale; when none loads, the translator is freed and Qt's texts stay
    // English.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    }
    else
        delete translator;
}

QWidget* TWidgetDialogService::DialogOwner()
{
    // A dialog asked from inside another modal dialog belongs to that one and so opens above it;
    // with no window active the result is null and the dialog has no owner.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

TQuorDialogResult TWidgetDialogService::Show(const QString& pUpperText, const QString& pLowerText,
                                             TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                             TQuorDialogResult pDefaultButton)
{
    // Both conversions run before the window check, so an unknown kind throws even in runs that
    // show nothing.
    const QMessageBox::Icon icon = MessageIcon(pDlgType);
    const QMessageBox::StandardButton defaultButton = DefaultMessageButton(pDefaultButton);
    // Without windows the caller gets its own default answer, drNone included.
    if (!CanShowWindows())
        return pDefaultButton;
    const TModalGuard modal;
    QMessageBox box(icon, TApplicationHelper::Title(), QString(), MessageButtons(pButtons),
                    DialogOwner());
    box.setTextFormat(Qt::PlainText);
    // Without an upper text the lower one becomes the main text instead of a small informative
    // line under an empty one.
    if (pUpperText.isEmpty())
        box.setText(pLowerText);
    else
    {
        box.setText(pUpperText);
        box.setInformativeText(pLowerText);
    }
    // With OK as default the platform chooses, as it does for an OK-only message.
    if (pDefaultButton != drOk && defaultButton != QMessageBox::NoButton &&
        box.button(defaultButton))
        box.setDefaultButton(defaultButton);
    // exec returns the pressed standard button, which MessageResult maps back to a dialog result.
    return MessageResult(box.exec());
}

TQuorDialogResult TWidgetDialogService::ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                                  TQuorDialogButtons pButtons,
                                                  TQuorDialogResult pDefaultButton)
{
    // Same report without a caption; the form then shows the application title.
    return ShowError(QString(), pMessage, pDlgType, pButtons, pDefaultButton);
}

TQuorDialogResult TWidgetDialogService::ShowError(const QString& pTitle, const QString& pMessage,
                                                  TQuorDialogType pDlgType,
                                                  TQuorDialogButtons pButtons,
                                                  TQuorDialogResult pDefaultButton)
{
    TTaskDialogProperties properties = TTaskDialogProperties::Create(QString());
    properties.MessageText = pMessage;
    properties.DialogCaption = pTitle;
    properties.IconType = diError;
    properties.CommonButtons = pButtons;
    properties.DefaultButton = pDefaultButton;
    // The Help entry has a hint, so the form shows every custom button, Help included, as command
    // links; and because a custom button exists, an empty pButtons gets no OK added.
    properties.CustomButtons()->Add(QStringLiteral("&Help"),
                                    QStringLiteral("Opens your web browser to search our "
                                                   "Knowledge Base"),
                                    cHelpButton);
    // Logged before the window check, so the message reaches the debug log even in silent runs.
    TCommonMessageManager::WriteDebug(QStringLiteral("TDialog.ShowError(): ") + pMessage);
    const TModalResult answer = ShowTaskDialog(properties);
    // Help opens the knowledge base search for this message and answers drHelp; the dialog is not
    // shown again.
    if (answer == cHelpButton)
    {
        fUrlOpener(KnowledgeBaseSearchUrl(pMessage));
        return drHelp;
    }
    // Any other modal result is converted by value.
    return TQuorDialogResult(answer);
}

TModalResult TWidgetDialogService::ShowTaskDialog(TTaskDialogProperties& pProperties)
{
    // Silent runs answer the default button and leave CheckState as it was.
    if (!CanShowWindows())
        return pProperties.DefaultButton;
    const TModalGuard modal;
    TQuorTaskDialogForm form(pProperties, DialogOwner());
    const int answer = form.exec();
    // The check state is written back only when a check box was shown.
    if (!pProperties.CheckBoxMessage.isEmpty())
        pProperties.CheckState = form.CheckState();
    // The form ends with done, so this is the modal result of the pressed button or of Escape.
    return answer;
}

QString TWidgetDialogService::PromptForFileNames(const TFileFilters& pExtensions,
                                                 TFileFilter pDefaultExt, const QString& pCaption,
                                                 const TOpenOptions& pAdditionalOptions,
                                                 bool pSaveFileDialog)
{
    if (!CanShowWindows())
        return {};
    // The default filter comes first because the dialog starts with its first name filter
    // selected; it is excluded from the rest so it is not listed twice.
    TFileFilters others = pExtensions;
    others.Exclude(pDefaultExt);
    QStringList filters =
        QtNameFilters(TFileFilterUtils::GetFilterString(TFileFilters{pDefaultExt}, true));
    filters += QtNameFilters(TFileFilterUtils::GetFilterString(others, true));

    const TModalGuard modal;
    // Unlike the message dialogs, this one gets no owner window.
    QFileDialog dialog(nullptr, pCaption);
    dialog.setAcceptMode(pSaveFileDialog ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog accepts any name; an open dialog demands an existing file only with
    // ofFileMustExist.
    if (pSaveFileDialog)
        dialog.setFileMode(QFileDialog::AnyFile);
    else
        dialog.setFileMode(pAdditionalOptions.Contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                                        : QFileDialog::AnyFile);
    // Saving asks before overwriting only with ofOverwritePrompt.
    if (pSaveFileDialog && !pAdditionalOptions.Contains(ofOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (pAdditionalOptions.Contains(ofForceShowHidden))
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setNameFilters(filters);
    // The dialog owns the proxy, which reports refused renames in the file list.
    dialog.setProxyModel(new TRenameSayingModel(&dialog));
    // The user's documents, not the folder the program happened to be started from.
    const QString documents = GetSpecialFolderPath(SF_PERSONAL);
    // An empty documents path keeps the dialog's own start folder.
    if (!documents.isEmpty())
        dialog.setDirectory(documents);
    // Cancelling, or accepting with no selection, gives an empty string; only the first selected
    // file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TWidgetDialogService::PathNeutralSearchText(const QString& pMessage)
{
    // A line break, together with any further breaks and the spaces around them, becomes one
    // space: 'a \r\n\r\n  b' gives 'a b'.
    static const QRegularExpression lineBreaks(
        QStringLiteral(R"( *(?:\r\n|\r|\n)(?: *(?:\r\n|\r|\n))* *)"));
    // A double-quoted part holding a backslash or an underscore becomes <var>, quotes included, so
    // messages about different files search alike: 'Cannot open "C:\data\a.txt".' gives 'Cannot
    // open <var>.'
    static const QRegularExpression quotedPath(QStringLiteral(R"re("([^"]*)([\\].*?|[\_].*?)")re"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString text = pMessage;
    text.replace(lineBreaks, QStringLiteral(" "));
    text.replace(quotedPath, QStringLiteral("<var>"));
    return text;
}

QString TWidgetDialogService::KnowledgeBaseSearchUrl(const QString& pMessage)
{
    // The chained arg calls fill %1 with the product id first and then %2 with the search text,
    // which goes in as it is.
    return MakerWebSite() + QStringLiteral("/knowledgebase/index.php") +
           QStringLiteral("?action=search&article_no=%1&searchvalue=%2")
               .arg(GetProductId())
               .arg(PathNeutralSearchText(pMessage));
}

QStringList TWidgetDialogService::QtNameFilters(const QString& pFilterString)
{
    // Strips a caption's trailing parenthesized pattern list, since the list is rebuilt from the
    // patterns below.
    static const QRegularExpression trailingPatterns(QStringLiteral(R"(\s*\([^()]*\)\s*$)"));
    QStringList result;
    // Parts alternate caption and pattern list, and an unpaired last part is ignored. Example:
    // 'Text (*.txt)|*.txt;*.log|All (*.*)|*.*' gives 'Text (*.txt *.log)' and 'All (*)'.
    const QStringList parts = pFilterString.split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
    {
        QString caption = parts.at(i);
        caption.remove(trailingPatterns);
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
        {
            pattern = pattern.trimmed();
            // "*.*" would hide every file without a dot here, and a save dialog would append
            // ".*" to a typed name: all files are "*".
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        result.append(caption + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return result;
}
