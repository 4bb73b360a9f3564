#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QMenu;
class QToolButton;

// An edit field for a file or folder path with a browse button at its right. Typed paths are
// completed from the file system; the button opens the folder chooser or the file dialog.
class TQuorPathEdit : public QWidget
{
    Q_OBJECT

public:
    using TKeyEvent = std::function<void(QObject* pSender, QKeyEvent* pEvent)>;

    explicit TQuorPathEdit(QWidget* pOwner = nullptr);
    ~TQuorPathEdit() override;

    QString Version() const;

    QString Path() const;
    void SetPath(const QString& pValue);
    QString InitialDialogPath() const { return fInitialDialogPath; }
    void SetInitialDialogPath(const QString& pValue) { fInitialDialogPath = pValue; }
    bool FolderMode() const { return fFolderMode; }
    void SetFolderMode(bool pValue) { fFolderMode = pValue; }
    QString DialogTitle() const { return fDialogTitle; }
    void SetDialogTitle(const QString& pValue) { fDialogTitle = pValue; }
    bool ShowImage() const;
    void SetShowImage(bool pValue);
    // Names and masks alternating, separated by "|" ("SEPA-Dateien|*.xml|Alle Dateien|*").
    QString FileFilter() const { return fFileFilter; }
    void SetFileFilter(const QString& pValue) { fFileFilter = pValue; }
    bool UseSystemFont() const { return fUseSystemFont; }
    void SetUseSystemFont(bool pValue);
    QString DefaultExt() const { return fDefaultExt; }
    void SetDefaultExt(const QString& pValue) { fDefaultExt = pValue; }
    QString DialogButtonCaption() const { return fDialogButtonCaption; }
    void SetDialogButtonCaption(const QString& pValue) { fDialogButtonCaption = pValue; }
    bool OpenDialogButtonEnabled() const { return fOpenDialogButtonEnabled; }
    void SetOpenDialogButtonEnabled(bool pValue);
    void SetPopupMenu(QMenu* pMenu);
    void SetPopupMenuButton(QMenu* pMenu);

    // In folder mode an existing folder or a mount root; in file mode an existing file.
    bool IsValidPath() const;
    // The name filters of the file dialog made from a "|"-separated filter; a lone last name is
    // its own mask.
    static QStringList FileDialogFilters(const QString& pFileFilter);

    QSize sizeHint() const override;

    QLineEdit* Edit() const { return fEdit; }
    QToolButton* Button() const { return fButton; }

    std::function<void(QObject* pSender)> OnChange;
    std::function<void(QObject* pSender)> OnClick;
    std::function<void(QObject* pSender)> OnDblClick;
    std::function<void(QObject* pSender)> OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void Arrange();
    void Browse();
    void UpdateHint();

    QLineEdit* fEdit;
    QToolButton* fButton;
    bool fFolderMode = false;
    QString fDialogTitle;
    QString fFileFilter;
    bool fUseSystemFont = false;
    QString fDefaultExt;
    QString fDialogButtonCaption;
    bool fOpenDialogButtonEnabled = true;
    QString fInitialDialogPath;
    int fMinHeight = 20;
    QString fHint;
    bool fShowsPathAsHint = false;
};
