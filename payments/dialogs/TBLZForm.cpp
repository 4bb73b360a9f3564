/*
 * Shows a searchable table of banks from a TBankCodeList and returns the chosen row's bank code or
 * BIC. TBankCodeModel maps each table row to an index into the list, so filtering only rebuilds
 * that index list and never copies the rows. One form lives in a function-local static:
 * getInstance creates it on first use and a Qt post routine frees it. Button handlers run through
 * Guarded, which turns an exception into an error message. Both update paths hand the new data to
 * TBankDataUpdater, and on success LoadBankList rereads the list and resets the model.
 */
#include "payments/dialogs/TBLZForm.h"

#include "core/errors/Exceptions.h"
#include "core/files/TTemporaryFiles.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/rules/TBankDataUpdater.h"
#include "payments/storage/TDatamod.h"
#include "ui/forms/THelp.h"
#include "ui/graphics/Clipboard.h"
#include "ui/net/QuorNetDownload.h"
#include "ui/product/QuorProduct.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

// The grid's rows: the bank list, or the rows that the filter lets through.
class TBankCodeModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the form's list rather than a copy, so after the list reloads, a Reset
    // is enough to show the new rows.
    TBankCodeModel(const TBankCodeList& pList, QObject* pParent)
        : QAbstractTableModel(pParent), fList(pList)
    {}

    // Shows every row again and drops the filter. It must follow any reload of the list, because
    // fVisible holds indexes into the old rows.
    void Reset()
    {
        beginResetModel();
        fFilter.clear();
        fVisible.clear();
        fVisible.reserve(fList.Rows().size());
        for (int i = 0; i < fList.Rows().size(); ++i)
            fVisible.append(i);
        endResetModel();
    }

    // Rebuilds fVisible from the rows that match. For example, if list rows 1 and 3 of five match,
    // fVisible becomes {1, 3}, and table row 1 shows list row 3.
    void SetFilter(const QString& pText)
    {
        beginResetModel();
        fFilter = pText;
        fVisible.clear();
        for (int i = 0; i < fList.Rows().size(); ++i)
            if (TBankCodeList::Matches(fList.Rows().at(i), pText))
                fVisible.append(i);
        endResetModel();
    }

    const TBankCodeList::TRow* RowAt(int pRow) const
    {
        // Any row outside the visible range gives null, including -1 from an invalid current
        // index, so callers get empty strings instead of a crash.
        return pRow >= 0 && pRow < fVisible.size() ? &fList.Rows().at(fVisible.at(pRow)) : nullptr;
    }

    int rowCount(const QModelIndex& pParent = {}) const override
    {
        // The table is flat, so only the invisible root has rows.
        return pParent.isValid() ? 0 : int(fVisible.size());
    }
    int columnCount(const QModelIndex& pParent = {}) const override
    {
        return pParent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& pIndex, int pRole) const override
    {
        const TBankCodeList::TRow* row = RowAt(pIndex.row());
        // Only the display role is answered, so the view gets no data for alignment, colour or
        // tooltips.
        if (!row || pRole != Qt::DisplayRole)
            return {};
        switch (pIndex.column())
        {
        case 0:
            return row->BLZ;
        case 1:
            return row->BIC;
        // Column 2 is the bank name; columnCount never reports more than three columns.
        default:
            return row->Name;
        }
    }
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole) const override
    {
        if (pOrientation != Qt::Horizontal || pRole != Qt::DisplayRole)
            return {};
        static const char* const titles[] = {"BLZ", "BIC", "Bezeichnung"};
        return pSection >= 0 && pSection < 3 ? QString::fromLatin1(titles[pSection]) : QVariant();
    }

private:
    const TBankCodeList& fList;
    QString fFilter;
    QList<int> fVisible;
};

namespace
{
// Holding the form in a function-local static creates the pointer on first use. FreeInstance can
// empty it, and a later getInstance builds the form anew.
std::unique_ptr<TBLZForm>& Instance()
{
    static std::unique_ptr<TBLZForm> form;
    return form;
}

QSqlDatabase DataModuleConnection()
{
    // Without a data module, the form gets a default, invalid connection.
    return TDatamod::HasInstance() ? TDatamod::GetInstance().Connection() : QSqlDatabase();
}

// The name the update archive has on the maker's site.
const char* const cArchiveName = "bankdata.tsv.zip";
} // namespace

TBLZForm::TBLZForm(const QSqlDatabase& pDatabase, QWidget* pParent)
    : TQUORForm(pParent), fDatabase(pDatabase)
{
    setObjectName(QStringLiteral("BLZFORM"));
    setWindowTitle(QStringLiteral("Bankleitzahlen"));
    SetPosition(poMainFormCenter);
    THelp::SetHelpContext(this, cHelpContext);
    // The model must exist before BuildLayout, because the table view takes it through setModel
    // there.
    fModel = new TBankCodeModel(fList, this);
    BuildLayout();
    // This runs after the layout is built, because LoadBankList selects a row in dbg_blz.
    LoadBankList();
}

TBLZForm::~TBLZForm() = default;

void TBLZForm::BuildLayout()
{
    setMinimumSize(550, 350);
    resize(620, 460);
    auto* layout = new QVBoxLayout(this);

    auto* Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    auto* search = new QGridLayout();
    Label1 = new QLabel(QStringLiteral("Filtertext"), Panel1);
    edt_blzsuch = new QLineEdit(Panel1);
    Label1->setBuddy(edt_blzsuch);
    btn_blzsuch = new QPushButton(QStringLiteral("Fil&tern"), Panel1);
    btn_blzreset = new QPushButton(QStringLiteral("&Alle anzeigen"), Panel1);
    btn_blzupdate = new QPushButton(QStringLiteral("Online &Update"), Panel1);
    UpdateFromFileBtn = new QPushButton(QStringLiteral("&Datei Update"), Panel1);
    UpdateFromFileBtn->setToolTip(
        QStringLiteral("Aktualisiert die Bankleitzahlen aus einer Datei"));
    search->addWidget(Label1, 0, 0);
    search->addWidget(edt_blzsuch, 0, 1);
    search->addWidget(btn_blzsuch, 0, 2);
    search->addWidget(btn_blzreset, 0, 3);
    auto* updates = new QHBoxLayout();
    updates->addStretch();
    updates->addWidget(btn_blzupdate);
    updates->addWidget(UpdateFromFileBtn);
    search->addLayout(updates, 1, 0, 1, 4);
    search->setColumnStretch(1, 1);
    panelLayout->addLayout(search);

    dbg_blz = new QTableView(Panel1);
    dbg_blz->setObjectName(QStringLiteral("dbg_blz"));
    dbg_blz->setModel(fModel);
    dbg_blz->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg_blz->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg_blz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg_blz->setFocusPolicy(Qt::NoFocus);
    dbg_blz->verticalHeader()->hide();
    // Rows are six pixels taller than the font's line height.
    dbg_blz->verticalHeader()->setDefaultSectionSize(dbg_blz->fontMetrics().height() + 6);
    dbg_blz->horizontalHeader()->setStretchLastSection(true);
    // Logical pixels: Qt scales them with the screen, as the widths were meant at 96 dpi.
    dbg_blz->setColumnWidth(0, 80);
    dbg_blz->setColumnWidth(1, 110);
    dbg_blz->setColumnWidth(2, 338);
    panelLayout->addWidget(dbg_blz, 1);
    layout->addWidget(Panel1, 1);

    auto* buttons = new QDialogButtonBox(this);
    btn_blzok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btn_blzabb = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    btn_blzhelp = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    layout->addWidget(buttons);

    // Enter in the search edit filters; the OK button is no default, so it never steals Enter.
    btn_blzsuch->setDefault(true);
    btn_blzok->setAutoDefault(false);
    connect(edt_blzsuch, &QLineEdit::returnPressed, this,
            [this] { Guarded(&TBLZForm::btn_blzsuchClick); });
    connect(btn_blzsuch, &QPushButton::clicked, this,
            [this] { Guarded(&TBLZForm::btn_blzsuchClick); });
    connect(btn_blzreset, &QPushButton::clicked, this,
            [this] { Guarded(&TBLZForm::btn_blzresetClick); });
    connect(btn_blzupdate, &QPushButton::clicked, this,
            [this] { Guarded(&TBLZForm::btn_blzupdateClick); });
    connect(UpdateFromFileBtn, &QPushButton::clicked, this,
            [this] { Guarded(&TBLZForm::UpdateFromFileBtnClick); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btn_blzhelp, &QPushButton::clicked, this, [] {
        try
        {
            THelp::ShowHelpContext(cHelpContext);
        }
        catch (const std::exception& e)
        {
            TDialog::ShowError(e, QString());
        }
    });
    // A double-click accepts only when it hits a row, so double-clicking empty space does not
    // close the form.
    connect(dbg_blz, &QTableView::doubleClicked, this, [this](const QModelIndex& pIndex) {
        if (pIndex.isValid())
            accept();
    });
}

void TBLZForm::Guarded(void (TBLZForm::*pHandler)())
{
    try
    {
        (this->*pHandler)();
    }
    catch (const std::exception& e)
    {
        // Resets the cursor first, so a handler that failed while showing the wait cursor does not
        // leave it in place behind the message.
        QApplication::restoreOverrideCursor();
        TDialog::ShowError(e, QString());
    }
}

TBLZForm* TBLZForm::getInstance()
{
    // The post routine is registered only in this creating branch, so it is added once per created
    // form.
    if (!Instance())
    {
        Instance() = std::make_unique<TBLZForm>(DataModuleConnection());
        // A window must go while the application object still exists, not with the statics.
        qAddPostRoutine(&TBLZForm::FreeInstance);
    }
    return Instance().get();
}

void TBLZForm::FreeInstance()
{
    // Deletes the form; a later getInstance builds a new one.
    Instance().reset();
}

QString TBLZForm::SearchForBankDialog(bool pReturnBIC)
{
    TBLZForm* form = getInstance();
    // Runs modally; showEvent has already cleared the filter from any earlier use.
    if (form->exec() != QDialog::Accepted)
        return {};
    // Reads the row that is current when the form is accepted, through the model's visible-row
    // mapping.
    return pReturnBIC ? form->SelectedBIC() : form->SelectedBLZ();
}

QString TBLZForm::UpdateAddress()
{
    return MakerWebSite() + QStringLiteral("/remitra/blzupdate.php?format=2");
}

void TBLZForm::LoadBankList()
{
    // Reload before Reset: the model's visible indexes refer to the old rows until Reset rebuilds
    // them.
    fList.Load(fDatabase);
    fModel->Reset();
    // Selecting the first row means an immediate OK returns a bank, not an empty string.
    if (fModel->rowCount() > 0)
        dbg_blz->selectRow(0);
}

QString TBLZForm::SelectedBLZ() const
{
    const TBankCodeList::TRow* row = fModel->RowAt(dbg_blz->currentIndex().row());
    return row ? row->BLZ : QString();
}

QString TBLZForm::SelectedBIC() const
{
    const TBankCodeList::TRow* row = fModel->RowAt(dbg_blz->currentIndex().row());
    return row ? row->BIC : QString();
}

int TBLZForm::VisibleRowCount() const
{
    return fModel->rowCount();
}

void TBLZForm::showEvent(QShowEvent* pEvent)
{
    TQUORForm::showEvent(pEvent);
    // Because the single form is reused, each showing starts with the full list and an empty
    // search field.
    fModel->Reset();
    edt_blzsuch->clear();
    edt_blzsuch->setFocus();
    if (fModel->rowCount() > 0)
        dbg_blz->selectRow(0);
}

void TBLZForm::btn_blzsuchClick()
{
    // The text is trimmed, so a field holding only blanks is refused like an empty one.
    const QString text = edt_blzsuch->text().trimmed();
    if (text.isEmpty())
    {
        TDialog::ShowError(QStringLiteral("Bitte geben Sie eine Bank/BLZ ein!"), dtError,
                           TQuorDialogButtons{dbOk}, drOk);
        return;
    }
    fModel->SetFilter(text);
    if (fModel->rowCount() > 0)
        dbg_blz->selectRow(0);
}

void TBLZForm::btn_blzresetClick()
{
    fModel->Reset();
    edt_blzsuch->clear();
    edt_blzsuch->setFocus();
    if (fModel->rowCount() > 0)
        dbg_blz->selectRow(0);
}

void TBLZForm::btn_blzupdateClick()
{
    // Downloads into a temporary file that is removed on every path below, whether the update
    // succeeds, fails or throws.
    const QString zip = TTemporaryFiles::Get(QStringLiteral(".zip"));
    bool downloaded = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // If the download throws, the cursor is restored and the file removed before the exception is
    // rethrown to Guarded.
    try
    {
        downloaded = DownloadToFile(UpdateAddress(), zip);
    }
    catch (...)
    {
        QApplication::restoreOverrideCursor();
        QFile::remove(zip);
        throw;
    }
    QApplication::restoreOverrideCursor();
    // A false result is a normal failure and gets a connection hint; a thrown exception instead
    // reaches Guarded's general error message.
    if (!downloaded)
    {
        TDialog::ShowError(QStringLiteral("Die Bank-Informationsdatei konnte nicht heruntergeladen "
                                          "werden. Überprüfen Sie Ihre Internet-Verbindung oder "
                                          "versuchen Sie es später erneut."),
                           dtError, TQuorDialogButtons{dbOk}, drOk);
        return;
    }
    // Covers a download that reports success but leaves no file behind.
    if (!QFileInfo::exists(zip))
    {
        TRemitraDialog::ShowError(QStringLiteral("Es trat ein unvorhergesehener Fehler auf.\r\n"
                                                 "Versuchen Sie es bitte später erneut."));
        return;
    }
    bool installed = false;
    try
    {
        // The archive is extracted into the temporary file's own folder.
        installed = TBankDataUpdater::UpdateFromArchive(zip, QFileInfo(zip).absolutePath());
    }
    catch (...)
    {
        QFile::remove(zip);
        throw;
    }
    QFile::remove(zip);
    // The list is reread only when the updater reports that data was installed.
    if (installed)
        LoadBankList();
}

void TBLZForm::UpdateFromFileBtnClick()
{
    TDialog::Show(
        QStringLiteral("Aktualisierung der Bankleitzahlen"),
        QStringLiteral("Um die Bankleitzahlen zu aktualisieren, laden Sie bitte die "
                       "aktuelle \"%1\" Version der Bankleitzahlendatei von QUOR Software "
                       "in ein Verzeichnis Ihrer Wahl herunter. Ein entsprechender Link "
                       "wird nun in Ihre Zwischenablage kopiert.\r\n\r\nSie können auch "
                       "die Bankleitzahlendatei der Deutschen Bundesbank im Textformat "
                       "wählen.")
            .arg(QLatin1String(cArchiveName)),
        dtInformation, TQuorDialogButtons{dbOk}, drOk);
    ClipboardSetText(QApplication::clipboard(), UpdateAddress());

    const QString path = TDialog::PromptForFileNames(
        TFileFilters{ffZip, ffText}, ffZip, QStringLiteral("Bitte wählen Sie die Update-Datei"),
        TOpenOptions{ofFileMustExist}, false);
    // An empty path means the user cancelled the file prompt.
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path))
    {
        TDialog::Show(QStringLiteral("Aktualisierung fehlgeschlagen. Datei ") + path +
                          QStringLiteral(" wurde nicht gefunden."),
                      dtWarning, TQuorDialogButtons{dbOk}, drOk);
        return;
    }
    // A folder of its own in the temporary folder: the archive's entry has a fixed name.
    const QTemporaryDir extractFolder(QDir::tempPath() + QStringLiteral("/quor_blz_XXXXXX"));
    // A name ending in .zip, in any letter case, is treated as an update archive. Any other file
    // goes to the central bank text import. The temporary folder is removed when extractFolder
    // goes out of scope at the end of this method.
    const bool installed = path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)
                               ? TBankDataUpdater::UpdateFromArchive(path, extractFolder.path())
                               : TBankDataUpdater::UpdateFromCentralBankFile(path);
    if (installed)
        LoadBankList();
}
