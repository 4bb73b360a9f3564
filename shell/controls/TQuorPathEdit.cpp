/*
 * A line edit and a square browse button together edit one file or folder path. The text is read
 * through TypedPath. The button runs Browse, which opens a folder chooser in folder mode or a file
 * dialog otherwise, and writes the chosen path back through SetPath. Both child widgets are
 * watched by eventFilter, which passes keys, clicks and focus loss on to the On* callbacks. Resize
 * and font events keep the layout through Arrange and the tool tip through UpdateHint.
 */
#include "shell/controls/TQuorPathEdit.h"

#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "shell/controls/TTypedPath.h"
#include "shell/dialogs/TQuorBrowseForFolder.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellControlHelper.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

TQuorPathEdit::TQuorPathEdit(QWidget* pOwner)
    : QWidget(pOwner), fEdit(new QLineEdit(this)), fButton(new QToolButton(this))
{
    fEdit->setObjectName(QStringLiteral("PathEdit"));
    fButton->setObjectName(QStringLiteral("BrowseButton"));
    fButton->setToolTip(QStringLiteral("Durchsuchen"));
    // Focus given to the composite widget goes to the edit.
    setFocusProxy(fEdit);
    // The height follows the edit's own hint but never drops below 20 pixels.
    fMinHeight = qMax(20, fEdit->sizeHint().height());
    setMinimumHeight(fMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(200, fMinHeight);
    // Filtering both children lets key and focus events reach the callbacks whichever child has
    // focus.
    fEdit->installEventFilter(this);
    fButton->installEventFilter(this);
    // OnClick runs before the dialog opens, and Browse runs whether or not a handler is set.
    connect(fButton, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
        Browse();
    });
    connect(fEdit, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    TShellControlHelper::EnableAutoComplete(fEdit, true, false);
    AddTypedPathKeys(fEdit, false);
    SetShowImage(true);
    Arrange();
}

TQuorPathEdit::~TQuorPathEdit() = default;

QString TQuorPathEdit::Version() const
{
    return QStringLiteral("TQuorPathEdit V10.3.0.812");
}

QString TQuorPathEdit::Path() const
{
    // Read as typed or pasted: "~/Export" is the folder in the home folder.
    return TypedPath(fEdit->text());
}

void TQuorPathEdit::SetPath(const QString& pValue)
{
    // The comparison ignores letter case. A value that differs only in case leaves the text alone,
    // so textChanged and OnChange do not fire.
    if (pValue.compare(fEdit->text(), Qt::CaseInsensitive) == 0)
        return;
    fEdit->setText(pValue);
    UpdateHint();
}

void TQuorPathEdit::UpdateHint()
{
    // A path too long for the field is shown in full as its tool tip.
    const bool tooWide = TShellControlHelper::GetTextWidth(fEdit->text(), this) > fEdit->width();
    if (tooWide)
    {
        // The tool tip set by others is saved only on the first switch to the path. Repeated
        // too-wide calls therefore do not overwrite the saved hint with the path itself.
        if (!fShowsPathAsHint)
            fHint = toolTip();
        fShowsPathAsHint = true;
        setToolTip(fEdit->text());
    }
    else if (fShowsPathAsHint)
    {
        fShowsPathAsHint = false;
        setToolTip(fHint);
    }
}

bool TQuorPathEdit::ShowImage() const
{
    // Whether the image is shown is read back from the button's icon; there is no separate flag.
    return !fButton->icon().isNull();
}

void TQuorPathEdit::SetShowImage(bool pValue)
{
    if (pValue)
    {
        fButton->setText(QString());
        fButton->setIcon(TQuorSystemImageList::GetInstance(si_small)->Icon(
            TQuorSystemImageList::GetFolderIconNumber(true)));
        fButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    else
    {
        fButton->setIcon(QIcon());
        fButton->setText(QStringLiteral("..."));
        fButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
}

void TQuorPathEdit::SetUseSystemFont(bool pValue)
{
    fUseSystemFont = pValue;
    // Turning the option off keeps the current font. Only turning it on applies the explorer font.
    if (!pValue)
        return;
    QFont explorerFont = font();
    TShellControlHelper::ApplyExplorerFont(explorerFont);
    setFont(explorerFont);
}

void TQuorPathEdit::SetOpenDialogButtonEnabled(bool pValue)
{
    fOpenDialogButtonEnabled = pValue;
    // The button is enabled only while both this flag and the widget are enabled; changeEvent
    // applies the same rule when the widget's enabled state changes.
    fButton->setEnabled(pValue && isEnabled());
}

void TQuorPathEdit::SetPopupMenu(QMenu* pMenu)
{
    // The same menu goes to both children. The button is skipped when SetPopupMenuButton has given
    // it its own menu, which is marked by the "ownMenu" property.
    for (QWidget* target : {static_cast<QWidget*>(fEdit), static_cast<QWidget*>(fButton)})
    {
        if (target == fButton && fButton->property("ownMenu").toBool())
            continue;
        target->setContextMenuPolicy(pMenu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
        // Dropping earlier connections keeps old menus from popping up as well. A null menu
        // returns the child to its default context menu.
        disconnect(target, &QWidget::customContextMenuRequested, nullptr, nullptr);
        if (pMenu)
            connect(
                target, &QWidget::customContextMenuRequested, pMenu,
                [pMenu, target](const QPoint& pPos) { pMenu->popup(target->mapToGlobal(pPos)); });
    }
}

void TQuorPathEdit::SetPopupMenuButton(QMenu* pMenu)
{
    // The property is what SetPopupMenu checks before replacing the button's menu.
    fButton->setProperty("ownMenu", pMenu != nullptr);
    fButton->setContextMenuPolicy(pMenu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    disconnect(fButton, &QWidget::customContextMenuRequested, nullptr, nullptr);
    if (pMenu)
        connect(fButton, &QWidget::customContextMenuRequested, pMenu,
                [this, pMenu](const QPoint& pPos) { pMenu->popup(fButton->mapToGlobal(pPos)); });
}

bool TQuorPathEdit::IsValidPath() const
{
    const QString path = Path();
    if (path.isEmpty())
        return false;
    // In folder mode, a drive or share root counts as valid alongside an existing directory. In
    // file mode, the file must exist. An empty path is never valid.
    if (fFolderMode)
        return IsDriveOrShareRoot(path) || DirectoryExists(path);
    return FileExists(path);
}

QStringList TQuorPathEdit::FileDialogFilters(const QString& pFileFilter)
{
    QStringList filters;
    if (pFileFilter.isEmpty())
        return filters;
    // The filter alternates names and masks, separated by '|', and semicolons between masks become
    // spaces. For example, "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log)" and "All
    // (*.*)". A trailing name without a mask uses itself as the mask.
    const QStringList parts = pFileFilter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2)
    {
        const QString name = parts.at(i);
        QString masks = i + 1 < parts.size() ? parts.at(i + 1) : name;
        masks.replace(u';', u' ');
        filters << QStringLiteral("%1 (%2)").arg(name, masks);
    }
    return filters;
}

void TQuorPathEdit::Browse()
{
    if (fFolderMode)
    {
        TQuorBrowseForFolder chooser(parent() ? parent() : this);
        // An empty field falls back to the configured initial path.
        QString start = Path().isEmpty() ? fInitialDialogPath : Path();
        // A path that names a file starts the chooser in the file's folder.
        if (!start.isEmpty() && !DirectoryExists(start) && !IsDriveOrShareRoot(start))
            start = start.section(u'/', 0, -2, QString::SectionIncludeLeadingSep);
        chooser.SetPath(start);
        chooser.SetDialogButtonCaption(fDialogButtonCaption);
        chooser.SetTitle(fDialogTitle);
        chooser.SetOptions(bfNewDialogStyle | bfFileSystemOnly | bfEditBox);
        // The text changes only when the chooser is confirmed; cancelling leaves the field as it
        // was.
        if (chooser.Execute(window()))
            SetPath(chooser.Path());
        return;
    }
    QFileDialog dialog(window(), fDialogTitle);
    dialog.setObjectName(QStringLiteral("PathEditFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = FileDialogFilters(fFileFilter);
    if (!filters.isEmpty())
    {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.constFirst());
    }
    // The last part of the typed path is always dropped here, so the dialog opens in the folder
    // that holds it.
    const QString start = Path().isEmpty()
                              ? fInitialDialogPath
                              : Path().section(u'/', 0, -2, QString::SectionIncludeLeadingSep);
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (!fDefaultExt.isEmpty())
        dialog.setDefaultSuffix(fDefaultExt);
    if (!fDialogButtonCaption.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, fDialogButtonCaption);
    // Only the first selected file is used.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SetPath(dialog.selectedFiles().constFirst());
}

void TQuorPathEdit::Arrange()
{
    // The button is square at the full height of the field; the edit takes the rest.
    const int height = qMax(this->height(), fMinHeight);
    // For example, a 200x22 widget puts a 22x22 button at x 178 and gives the edit a width of 177,
    // leaving a one-pixel gap between them.
    fButton->setGeometry(width() - height, 0, height, height);
    fEdit->setGeometry(0, 0, qMax(0, width() - height - 1), height);
}

QSize TQuorPathEdit::sizeHint() const
{
    return {200, fMinHeight};
}

void TQuorPathEdit::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    Arrange();
    UpdateHint();
}

void TQuorPathEdit::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange)
    {
        // The edit's size hint follows the font, so the minimum height and the layout are worked
        // out again.
        fMinHeight = qMax(20, fEdit->sizeHint().height());
        setMinimumHeight(fMinHeight);
        Arrange();
    }
    else if (pEvent->type() == QEvent::EnabledChange)
        fButton->setEnabled(isEnabled() && fOpenDialogButtonEnabled);
}

bool TQuorPathEdit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type())
    {
    case QEvent::KeyPress:
        // Key events from either child reach OnKeyDown and OnKeyUp. Mouse clicks are reported only
        // for the edit, because the button's clicked signal already calls OnClick.
        if (OnKeyDown)
            OnKeyDown(this, static_cast<QKeyEvent*>(pEvent));
        break;
    case QEvent::KeyRelease:
        if (OnKeyUp)
            OnKeyUp(this, static_cast<QKeyEvent*>(pEvent));
        break;
    case QEvent::MouseButtonRelease:
        if (pWatched == fEdit && OnClick)
            OnClick(this);
        break;
    case QEvent::MouseButtonDblClick:
        if (pWatched == fEdit && OnDblClick)
            OnDblClick(this);
        break;
    case QEvent::FocusOut: {
        // Leaving for the button (or back) stays inside the path edit.
        QWidget* next = QApplication::focusWidget();
        if (OnExit && next != fEdit && next != fButton)
            OnExit(this);
        break;
    }
    default:
        break;
    }
    // The events are only observed, never consumed, so the children still handle them as usual.
    return QWidget::eventFilter(pWatched, pEvent);
}
