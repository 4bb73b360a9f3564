#pragma once

#include "core/utils/IQuorDialogService.h"

#include <QString>

#include <functional>

class QWidget;

// The dialog service with real windows: message boxes, task dialogs, error dialogs with a search
// of the maker's knowledge base, and the file prompt. TDialog calls it on the user-interface
// thread only, and never in silent runs.
class TWidgetDialogService : public IQuorDialogService
{
public:
    using TUrlOpener = std::function<void(const QString& pUrl)>;

    // Without an opener, addresses open in the desktop's browser.
    explicit TWidgetDialogService(TUrlOpener pUrlOpener = {});

    // Installs a widget service as TDialog's service, the German words of our own English
    // resource texts, and the platform's own texts (standard buttons, file dialogs) in the user's
    // language.
    static void Install();
    static void InstallPlatformTranslation();

    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                           TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                           TQuorDialogResult pDefaultButton) override;
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override;
    TQuorDialogResult ShowError(const QString& pTitle, const QString& pMessage,
                                TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override;
    TModalResult ShowTaskDialog(TTaskDialogProperties& pProperties) override;
    QString PromptForFileNames(const TFileFilters& pExtensions, TFileFilter pDefaultExt,
                               const QString& pCaption, const TOpenOptions& pAdditionalOptions,
                               bool pSaveFileDialog) override;

    // The message with line breaks as blanks and every double-quoted text holding a backslash or
    // an underscore (a path, an identifier) as "<var>", so that searches for the same fault meet.
    static QString PathNeutralSearchText(const QString& pMessage);
    // The knowledge-base search for the message, with the product id.
    static QString KnowledgeBaseSearchUrl(const QString& pMessage);
    // "Caption|*.a;*.b|..." as the filter list of a Qt file dialog.
    static QStringList QtNameFilters(const QString& pFilterString);
    // The window that owns a dialog: the active modal window, else the active window.
    static QWidget* DialogOwner();

private:
    TUrlOpener fUrlOpener;
};
