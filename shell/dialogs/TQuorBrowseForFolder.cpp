/*
 * Runs a folder chooser that shows either its own tree dialog over TNamespaceFolderModel or, when
 * UsesFolderPicker holds, a non-native QFileDialog in directory mode. Properties set before
 * Execute decide the root, the start folder, the options, the texts and the position. While the
 * tree dialog runs, fDialogHandle points at it, so the setters for OK state, caption, title and
 * position act on it at once. Both dialogs pass selection changes through DoSelectionChange and
 * raise OnShow before the modal loop and OnClose after it. A chosen folder becomes the
 * process-wide start for the next chooser.
 */
#include "shell/dialogs/TQuorBrowseForFolder.h"

#include "core/paths/Nodewalk.h"
#include "core/registry/TRegistry.h"
#include "core/utils/TDialog.h"
#include "shell/controls/TTypedPath.h"
#include "shell/dialogs/TNamespaceFolderModel.h"
#include "shellui/TShellControlHelper.h"
#include "system/shell/TQuorItemIdList.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
// The last folder chosen in any chooser of the process.
IItemIdListPtr& LastChosenFolder()
{
    // Constructors start from it, successful runs set it and ResetLastChosenFolder clears it.
    static IItemIdListPtr folder;
    return folder;
}

// The file dialog's folder picker, asking the chooser before it lets OK close it.
class TFolderPickerDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;
    std::function<bool()> fCanClose;

    void accept() override
    {
        // Returning without calling the base class keeps the dialog open.
        if (fCanClose && !fCanClose())
            return;
        QFileDialog::accept();
    }
};

// The window that owns the chooser's dialog: the nearest window up the owner chain, else the
// program's active window.
QWidget* OwnerWindow(QObject* pOwner)
{
    // Takes the window of the first widget found up the parent chain.
    for (QObject* owner = pOwner; owner; owner = owner->parent())
        if (auto* widget = qobject_cast<QWidget*>(owner))
            return widget->window();
    return TShellControlHelper::GetOwningWindowHandle();
}

bool IsServerCore()
{
    try
    {
        // Reads the installation type from the local machine key in the 64-bit registry view. A
        // key that does not open or any other value gives false.
        TRegistry registry(KEY_READ | KEY_WOW64_64KEY);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        return registry.OpenKeyReadOnly(
                   QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion")) &&
               registry.ReadString(QStringLiteral("InstallationType")) ==
                   QLatin1String("Server Core");
    }
    catch (const std::exception&)
    {
        return false; // an unreadable value counts as any other machine
    }
}
} // namespace

TQuorBrowseForFolder::TQuorBrowseForFolder(QObject* pOwner) : QObject(pOwner)
{
    // Starts from the last folder chosen; without one the list is invalid.
    fItemIdList = LastChosenFolder() ? LastChosenFolder() : TQuorItemIdList::InvalidList();
}

TQuorBrowseForFolder::~TQuorBrowseForFolder() = default;

QString TQuorBrowseForFolder::Version() const
{
    return QStringLiteral("TQuorBrowseForFolder V10.3.0.812");
}

void TQuorBrowseForFolder::ResetLastChosenFolder()
{
    LastChosenFolder().reset();
}

void TQuorBrowseForFolder::SetItemIdList(const IItemIdListPtr& pValue)
{
    fItemIdList = pValue;
}

TQuorShellFolder TQuorBrowseForFolder::SpecialFolder() const
{
    // Without a list the special folder is SF_INVALID.
    return fItemIdList ? fItemIdList->SpecialFolder() : SF_INVALID;
}

void TQuorBrowseForFolder::SetSpecialFolder(TQuorShellFolder pValue)
{
    fItemIdList = TQuorItemIdList::CreateForSpecialFolder(pValue, true);
}

void TQuorBrowseForFolder::SetOKButtonEnabled(bool pValue)
{
    fOKButtonEnabled = pValue;
    // Stored for dialogs still to come and applied at once to a running tree dialog.
    ApplyOkButton();
}

void TQuorBrowseForFolder::ApplyOkButton()
{
    if (!fDialogHandle)
        return;
    // Only the tree dialog is held in fDialogHandle; in the folder picker the flag takes effect
    // through fCanClose instead.
    if (auto* buttons = fDialogHandle->findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setEnabled(fOKButtonEnabled);
}

void TQuorBrowseForFolder::SetOptions(TQuorBrowseFlags pValue)
{
    // The new style needs the name field: asking for the new style alone adds the field, unless
    // the field is the very thing being taken away, which drops the new style as well.
    if ((pValue & bfNewDialogStyle) && !(pValue & bfEditBox))
    {
        // For example, with bfEditBox set before, a new value of bfNewDialogStyle alone drops the
        // new style; without it before, bfEditBox is added.
        if (fOptions & bfEditBox)
            pValue &= ~bfNewDialogStyle;
        else
            pValue |= bfEditBox;
    }
    // Browsing for computers always uses the classic style.
    if (pValue & bfBrowseForComputer)
        pValue &= ~bfNewDialogStyle;
    fOptions = pValue;
}

void TQuorBrowseForFolder::SetRootedAtFileSystemFolder(const QString& pValue)
{
    fRootedAtFileSystemFolder = pValue;
    // A file-system folder root replaces the special-folder root; SetRootedAt with any other value
    // clears the path.
    fRootedAt = SF_FILESYSTEMFOLDER;
}

void TQuorBrowseForFolder::SetRootedAt(TQuorShellFolder pValue)
{
    fRootedAt = pValue;
    if (pValue != SF_FILESYSTEMFOLDER)
        fRootedAtFileSystemFolder.clear();
}

QString TQuorBrowseForFolder::Path() const
{
    return fItemIdList ? fItemIdList->Path() : QString();
}

void TQuorBrowseForFolder::SetPath(const QString& pValue)
{
    fItemIdList = TQuorItemIdList::Create(pValue);
}

int TQuorBrowseForFolder::DialogLeft() const
{
    // While the dialog runs, its live position is reported.
    return fDialogHandle ? fDialogHandle->x() : fDialogLeft;
}

void TQuorBrowseForFolder::SetDialogLeft(int pValue)
{
    fDialogLeft = pValue;
    PlaceDialog();
}

int TQuorBrowseForFolder::DialogTop() const
{
    return fDialogHandle ? fDialogHandle->y() : fDialogTop;
}

void TQuorBrowseForFolder::SetDialogTop(int pValue)
{
    fDialogTop = pValue;
    PlaceDialog();
}

void TQuorBrowseForFolder::SetWindowTitle(const QString& pValue)
{
    fWindowTitle = pValue;
    if (fDialogHandle && !pValue.isEmpty())
        fDialogHandle->setWindowTitle(pValue);
}

void TQuorBrowseForFolder::SetDialogButtonCaption(const QString& pValue)
{
    fDialogButtonCaption = pValue;
    if (!fDialogHandle || pValue.isEmpty())
        return;
    if (auto* buttons = fDialogHandle->findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(pValue);
}

void TQuorBrowseForFolder::PlaceDialog()
{
    if (!fDialogHandle)
        return;
    // Both coordinates must be positive to be used; otherwise the dialog is centred. A 400x500
    // frame on a 1920x1080 screen at the origin goes to 760,290.
    if (fDialogLeft > 0 && fDialogTop > 0)
    {
        fDialogHandle->move(fDialogLeft, fDialogTop);
        return;
    }
    const QScreen* screen =
        fDialogHandle->screen() ? fDialogHandle->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = fDialogHandle->frameGeometry().size();
    fDialogHandle->move(area.x() + area.width() / 2 - size.width() / 2,
                        area.y() + area.height() / 2 - size.height() / 2);
}

bool TQuorBrowseForFolder::UsesFolderPicker() const
{
    // The folder picker replaces the tree only when rooted at the desktop, without computer
    // browsing or files, in the new style, and when IsServerCore answers true.
    return fRootedAt == SF_DESKTOP && !(fOptions & (bfBrowseForComputer | bfBrowseIncludeFiles)) &&
           (fOptions & bfNewDialogStyle) && IsServerCore();
}

bool TQuorBrowseForFolder::Execute()
{
    return Execute(OwnerWindow(parent()));
}

bool TQuorBrowseForFolder::Execute(QWidget* pParentWnd)
{
    return UsesFolderPicker() ? ExecuteFolderPicker(pParentWnd) : ExecuteClassic(pParentWnd);
}

void TQuorBrowseForFolder::DoSelectionChange(const IItemIdListPtr& pSelected)
{
    // A null selection keeps the previous list but still updates the OK state and raises OnChange.
    if (pSelected)
        fItemIdList = pSelected;
    // With bfFileSystemOnly, OK needs a selection that has a path; in the folder picker it needs a
    // valid list.
    if (fOptions & bfFileSystemOnly)
        SetOKButtonEnabled(!Path().isEmpty());
    else if (UsesFolderPicker())
        SetOKButtonEnabled(fItemIdList && !fItemIdList->IsInvalid());
    if (OnChange)
        OnChange(this);
}

bool TQuorBrowseForFolder::DoOkButtonClicked()
{
    bool canClose = true;
    // The handler may clear canClose to keep the dialog open.
    if (OnOkButtonClicked)
        OnOkButtonClicked(this, canClose);
    return canClose;
}

bool TQuorBrowseForFolder::ExecuteClassic(QWidget* pParentWnd)
{
    fReturnInvalidPathEnteredInDialog = false;
    // The file-system folder is the root only when it exists; otherwise the special folder
    // fRootedAt is used.
    fRootedAtItemIdList =
        !fRootedAtFileSystemFolder.isEmpty() && PathExists(fRootedAtFileSystemFolder)
            ? TQuorItemIdList::Parse(fRootedAtFileSystemFolder)
            : TQuorItemIdList::CreateForSpecialFolder(fRootedAt, true);

    QDialog dialog(pParentWnd);
    dialog.setObjectName(QStringLiteral("BrowseForFolder"));
    // A fixed default title is used when none is set.
    dialog.setWindowTitle(fWindowTitle.isEmpty() ? QStringLiteral("Ordner suchen") : fWindowTitle);
    auto* layout = new QVBoxLayout(&dialog);
    if (!fTitle.isEmpty())
    {
        auto* title = new QLabel(fTitle, &dialog);
        title->setWordWrap(true);
        layout->addWidget(title);
    }
    auto* model = new TNamespaceFolderModel(fRootedAtItemIdList,
                                            (fOptions & bfBrowseIncludeFiles) != 0, &dialog);
    auto* tree = new QTreeView(&dialog);
    tree->setObjectName(QStringLiteral("FolderTree"));
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setMinimumSize(300, 280);
    TShellControlHelper::ApplyExplorerStyle(tree);
    layout->addWidget(tree, 1);

    QLineEdit* edit = nullptr;
    if (fOptions & bfEditBox)
    {
        auto* row = new QHBoxLayout();
        auto* label = new QLabel(QStringLiteral("&Ordner:"), &dialog);
        edit = new QLineEdit(&dialog);
        edit->setObjectName(QStringLiteral("FolderName"));
        label->setBuddy(edit);
        TShellControlHelper::EnableAutoComplete(edit, true, false);
        // Tab completes folders only, unless files are included.
        AddTypedPathKeys(edit, !(fOptions & bfBrowseIncludeFiles));
        row->addWidget(label);
        row->addWidget(edit, 1);
        layout->addLayout(row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    if (!fDialogButtonCaption.isEmpty())
        buttons->button(QDialogButtonBox::Ok)->setText(fDialogButtonCaption);
    layout->addWidget(buttons);
    // The new style can be resized; the classic one keeps its size.
    if (!(fOptions & bfNewDialogStyle))
        layout->setSizeConstraint(QLayout::SetFixedSize);
    else
        dialog.resize(380, 420);

    // Set by the OK handler, which captures it by reference, and read after exec returns.
    IItemIdListPtr typedFailed;
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, &dialog,
                     [this, model, edit](const QModelIndex& pCurrent) {
                         const IItemIdListPtr selected = model->ItemIdList(pCurrent);
                         if (edit && selected)
                             edit->setText(selected->DisplayName(dnfNormal));
                         DoSelectionChange(selected);
                     });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const IItemIdListPtr selected = model->ItemIdList(tree->currentIndex());
        const QString typed = edit ? TypedPath(edit->text()) : QString();
        // Typed text is used only when it is not empty and differs from the selected row's name;
        // otherwise the selection is taken.
        if (edit && selected && typed != selected->DisplayName(dnfNormal) && !typed.isEmpty())
        {
            // A typed name is taken relative to the selected folder unless it is a full path
            // (also one with "~" or a pasted file address).
            IItemIdListPtr named = typed.startsWith(u'/')
                                       ? TQuorItemIdList::Parse(QDir::cleanPath(typed))
                                       : TQuorItemIdList::Create(typed, selected);
            // A name that does not resolve, or that names a file when files are excluded, is
            // refused. With bfReturnInvalidPath the dialog closes holding the text as an invalid
            // list; otherwise an error is shown and the dialog stays open.
            if (!named || named->IsInvalid() ||
                (!(fOptions & bfBrowseIncludeFiles) && !named->IsFolder()))
            {
                if (fOptions & bfReturnInvalidPath)
                {
                    fReturnInvalidPathEnteredInDialog = true;
                    typedFailed = TQuorItemIdList::CreateInvalid(typed);
                    dialog.accept();
                    return;
                }
                TDialog::ShowError(
                    QStringLiteral("Der Ordner \"%1\" wurde nicht gefunden.").arg(typed), dtError,
                    TQuorDialogButtons{dbOk}, drOk);
                return;
            }
            fItemIdList = named;
        }
        else if (selected)
            fItemIdList = selected;
        dialog.accept();
    });

    // Set before the dialog is shown, so setters called from OnShow and from the handlers act on
    // it; it is cleared on every way out.
    fDialogHandle = &dialog;
    bool result = false;
    try
    {
        dialog.adjustSize();
        PlaceDialog();
        // Looked up before expanding; the lookup fetches every folder on the way.
        const QModelIndex start = model->FindItemIdList(fItemIdList);
        const QModelIndex top = model->index(0, 0, {});
        // Expanding the top row lists the root folder's children.
        tree->expand(top);
        if (fOptions & bfFileSystemOnly)
            SetOKButtonEnabled(!Path().isEmpty());
        // Making a row current raises currentChanged, which fills the field and runs
        // DoSelectionChange.
        tree->setCurrentIndex(start.isValid() ? start : top);
        // Scrolled once the tree has its real size, so the start folder is in the middle.
        QTimer::singleShot(0, tree, [tree] {
            tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
        if (!fWindowTitle.isEmpty())
            dialog.setWindowTitle(fWindowTitle);
        if (OnShow)
            OnShow(this);
        if (dialog.exec() == QDialog::Accepted)
        {
            if (fReturnInvalidPathEnteredInDialog)
            {
                // The typed text stays readable as Path; the last chosen folder is not touched.
                fItemIdList = typedFailed;
                // The dialog was accepted, yet false is returned; the caller can still read the
                // typed text through Path.
                result = false;
            }
            else
            {
                // Only a valid list counts as chosen and is remembered.
                result = fItemIdList && !fItemIdList->IsInvalid();
                if (result)
                    LastChosenFolder() = fItemIdList;
            }
        }
        else
            fItemIdList = TQuorItemIdList::InvalidList();
    }
    catch (...)
    {
        // On an exception the handle is also cleared and OnClose raised before the exception is
        // passed on.
        fDialogHandle = nullptr;
        if (OnClose)
            OnClose(this);
        throw;
    }
    fDialogHandle = nullptr;
    if (OnClose)
        OnClose(this);
    return result;
}

bool TQuorBrowseForFolder::ExecuteFolderPicker(QWidget* pParentWnd)
{
    fReturnInvalidPathEnteredInDialog = false;
    // The window title is given to the dialog as its caption.
    TFolderPickerDialog dialog(pParentWnd, fWindowTitle);
    dialog.setObjectName(QStringLiteral("FolderPicker"));
    // Our own dialog, so that it looks and behaves the same on every desktop and in tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!fDialogButtonCaption.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, fDialogButtonCaption);
    // Opens in the current folder when there is one.
    if (!Path().isEmpty())
        dialog.setDirectory(Path());
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [this](const QString& pPath) {
        DoSelectionChange(TQuorItemIdList::Parse(pPath));
    });
    // OK closes the dialog only when OnOkButtonClicked allows it and the last selection left OK
    // enabled.
    dialog.fCanClose = [this] { return DoOkButtonClicked() && fOKButtonEnabled; };

    if (OnShow)
        OnShow(this);
    bool result = false;
    // An accepted dialog with no selection counts as cancelled.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    {
        fItemIdList = TQuorItemIdList::Parse(dialog.selectedFiles().constFirst());
        // Unlike the tree dialog, the picker takes the accepted selection as it is and remembers
        // it without checking its validity.
        LastChosenFolder() = fItemIdList;
        result = true;
    }
    else
        fItemIdList = TQuorItemIdList::InvalidList();
    if (OnClose)
        OnClose(this);
    return result;
}
