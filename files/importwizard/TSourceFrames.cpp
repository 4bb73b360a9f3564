/*
 * Implements the three source pages of the import wizard: picking the kind of source, picking
 * files in an explorer browser, and setting up and testing a database connection. All frames share
 * one IImportSettings object. ReadSettingsAndUpdateFrame copies the settings into the widgets, and
 * the click handlers, FilePathValid and CheckDBConnection write the user's choices back. On the
 * file page, ReadSettingsAndUpdateFrame sets the selection mode and filter and then navigates.
 * Once the browser has listed a folder, its Populated callback selects the stored files again.
 * Every selection change runs FilePathValid, which can correct the stored file type. The database
 * page edits the string through EditConnection, tests it, and then either stores it or clears it
 * before calling OnConnectionChanged.
 */
#include "files/importwizard/TSourceFrames.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportConnection.h"
#include "files/import/TImportFile.h"
#include "files/import/TImportLib.h"
#include "files/importwizard/TDataSources.h"
#include "payments/storage/ConnectionString.h"
#include "shell/explorer/TQuorExplorerBrowser.h"
#include "ui/forms/FormUtils.h"
#include "ui/input/TCapsLockNotice.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// Word-wrapped, bottom-aligned text label; the type page puts it below a stretch so the
// explanation sits at the bottom of the page.
QLabel* InfoLabel(const QString& pText, QWidget* pParent)
{
    auto* label = new QLabel(pText, pParent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

// The file kinds read row by row, which the ftFile source kind accepts; FilePathValid uses this
// both to detect a mismatch and to pick the corrected type.
bool IsTableKind(TFileFilter pKind)
{
    return pKind == ffCsv || pKind == ffExcelOpen || pKind == ffExcelSave || pKind == ffAccess;
}

// Separates messages with a blank line, so the first message is added without a leading separator
// and ErrorMessage can carry several messages.
void Append(QString& pMessages, const QString& pMessage)
{
    if (!pMessages.isEmpty())
        pMessages += QStringLiteral("\r\n\r\n");
    pMessages += pMessage;
}

struct TFilterEntry
{
    const char* Entry;
    const char* Patterns;
};

// Combo box entries in this exact order: the combo index is the index into this array.
// ReadSettingsAndUpdateFrame relies on 0 being all files, 1 the table kinds and 3 SEPA. Patterns
// are semicolon-separated and passed to the browser's SetFilter unchanged.
const TFilterEntry cFilters[] = {
    {"Alle Dateien", "*"},
    {"Excel-Dateien (*.xls;*.xlsx;*.xlsm), CSV-Dateien (*.csv), Textdateien (*.txt), "
     "Access-Dateien (*.mdb;*.accdb)",
     "*.xls;*.xlsx;*.xlsm;*.csv;*.txt;*.mdb;*.accdb"},
    {"DTA-Dateien (*.dta;*.txt)", "*.dta;*.txt"},
    {"SEPA-Dateien (*.xml)", "*.xml"},
    {"Excel-Dateien (*.xls;*.xlsx;*.xlsm)", "*.xls;*.xlsx;*.xlsm"},
    {"CSV-Dateien (*.csv)", "*.csv"},
    {"Textdateien (*.txt)", "*.txt"},
    {"Access-Dateien (*.mdb;*.accdb)", "*.mdb;*.accdb"},
};
} // namespace

// ---------------------------------------------------------------------------------------------

TFileTypeFrame::TFileTypeFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QVBoxLayout(this);
    XLSCSV_RadioButton = new QRadioButton(
        QStringLiteral("Excel-, CSV-, Text- oder nicht passwortgeschützte MDB- oder ACCDB-Datei"),
        this);
    Database_RadioButton = new QRadioButton(QStringLiteral("Datenbankverbindung"), this);
    SEPA_RadioButton = new QRadioButton(QStringLiteral("SEPA-Datei"), this);
    DTA_RadioButton = new QRadioButton(QStringLiteral("DTA-Datei"), this);
    for (QRadioButton* button :
         {XLSCSV_RadioButton, Database_RadioButton, SEPA_RadioButton, DTA_RadioButton})
    {
        layout->addWidget(button);
        // All four buttons share one handler, which looks at which button is checked rather than
        // which one was clicked.
        connect(button, &QRadioButton::clicked, this, [this] { FileType_RadioButtonClick(); });
    }
    layout->addStretch(1);
    layout->addWidget(InfoLabel(
        QStringLiteral(
            "Remitra kann Buchungen aus den oben genannten Dateiformaten importieren.\n\nAus "
            "Excel-, CSV-, Text-, MDB- und ACCDB-Dateien sowie Datenbanken werden Buchungen "
            "zeilenweise eingelesen.\nDie einzelnen Werte (z.B. IBAN oder Betrag) müssen dazu in "
            "je einer Spalte der Datei auffindbar sein.\n\nSEPA ist das zur Zeit gültige "
            "internationale Dateiformat zur Übertragung von Buchungen an Ihre Bank.\nSEPA-Dateien "
            "können von Remitra selbstverständlich auch eingelesen werden.\n\nDTA ist das alte "
            "allgemeine Dateiformat zur maschinenlesbaren Speicherung von Buchungen.\nDateien "
            "dieses Typs dürfen von Banken seit einiger Zeit nicht mehr angenommen werden.\n"
            "Remitra kann DTA-Dateien einlesen und die darin gespeicherten Buchungen u.a. in das "
            "aktuelle SEPA-Format exportieren."),
        this));
}

void TFileTypeFrame::ReadSettingsAndUpdateFrame()
{
    // There is no default branch, so a file type not listed leaves the buttons as they were.
    switch (fImportSettings->GetFileType())
    {
    case ftDBConnection:
        Database_RadioButton->setChecked(true);
        break;
    case ftSEPA:
        SEPA_RadioButton->setChecked(true);
        break;
    case ftDTA:
        DTA_RadioButton->setChecked(true);
        break;
    case ftFile:
        XLSCSV_RadioButton->setChecked(true);
        break;
    }
}

// Writes the checked button's type into the settings; throws EArgumentOutOfRangeException if no
// button is checked.
void TFileTypeFrame::FileType_RadioButtonClick()
{
    if (XLSCSV_RadioButton->isChecked())
        fImportSettings->SetFileType(ftFile);
    else if (Database_RadioButton->isChecked())
        fImportSettings->SetFileType(ftDBConnection);
    else if (SEPA_RadioButton->isChecked())
        fImportSettings->SetFileType(ftSEPA);
    else if (DTA_RadioButton->isChecked())
        fImportSettings->SetFileType(ftDTA);
    else
        throw EArgumentOutOfRangeException(
            QStringLiteral("This should never happen. No import filetype RadioButton checked."));
}

// ---------------------------------------------------------------------------------------------

TFilePathFrame::TFilePathFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QVBoxLayout(this);
    FilePath_QuorExplorerBrowser = new TQuorExplorerBrowser(this);
    FilePath_QuorExplorerBrowser->setObjectName(QStringLiteral("FilePath_QuorExplorerBrowser"));
    FilePath_QuorExplorerBrowser->SetFilter(QStringLiteral("*"));
    FilePath_QuorExplorerBrowser->SetIconDimensions(16);
    FilePath_QuorExplorerBrowser->SetSpecialFolder(SF_DRIVES);
    FilePath_QuorExplorerBrowser->SetViewStyle(vmDetails);
    FilePath_QuorExplorerBrowser->SetVisiblePanes({epNavigation, epAddressBar, epHistory});
    FilePath_QuorExplorerBrowser->setFocusPolicy(Qt::StrongFocus);
    FilePath_QuorExplorerBrowser->OnDefaultAction = [this](QObject*) {
        FilePath_QuorExplorerBrowserDefaultAction();
    };
    FilePath_QuorExplorerBrowser->OnPopulated = [this](QObject*) {
        FilePath_QuorExplorerBrowserPopulated();
    };
    // Each selection change is validated at once, so the stored file type and paths follow the
    // selection.
    FilePath_QuorExplorerBrowser->OnSelectionChanged = [this](QObject*) { FilePathValid(); };
    FilePath_QuorExplorerBrowser->OnFileTyped = [this](const QString& pPath) {
        FilePath_QuorExplorerBrowserFileTyped(pPath);
    };
    layout->addWidget(FilePath_QuorExplorerBrowser, 1);

    layout->addWidget(new QLabel(QStringLiteral("Dateityp:"), this));
    FileFilter_ComboBox = new QComboBox(this);
    // Filled in cFilters order so that combo indices match the array.
    for (const TFilterEntry& filter : cFilters)
        FileFilter_ComboBox->addItem(QString::fromUtf8(filter.Entry));
    layout->addWidget(FileFilter_ComboBox);
    connect(FileFilter_ComboBox, &QComboBox::currentIndexChanged, this,
            [this] { FileFilter_ComboBoxChange(); });
}

void TFilePathFrame::FileFilter_ComboBoxChange()
{
    // currentIndex is -1 when no item is current; clamping to 0 keeps the array access in range
    // and falls back to all files.
    const int index = std::max(0, FileFilter_ComboBox->currentIndex());
    FilePath_QuorExplorerBrowser->SetFilter(QString::fromLatin1(cFilters[index].Patterns));
}

void TFilePathFrame::ReadSettingsAndUpdateFrame()
{
    const TFileType type = fImportSettings->GetFileType();
    // Only DTA and SEPA imports may take several files, so single-select is removed from the
    // folder options just for them.
    fMultiSelect = type == ftDTA || type == ftSEPA;
    TQuorShellFolderFlags flags = FilePath_QuorExplorerBrowser->FolderOptions();
    fMultiSelect ? flags.Exclude(ffSingleSelect) : flags.Include(ffSingleSelect);
    FilePath_QuorExplorerBrowser->SetFolderOptions(flags);
    // Filter index by type: ftFile gives 1 (table kinds), ftSEPA gives 3 (*.xml), and ftDTA or
    // ftDBConnection give 0 (all files).
    int filter = 0;
    if (type == ftFile)
        filter = 1;
    else if (type == ftSEPA)
        filter = 3;
    {
        // Blocks currentIndexChanged while setting the index; the filter is then applied
        // explicitly, so it takes effect exactly once even when the index did not change.
        const QSignalBlocker blocker(FileFilter_ComboBox);
        FileFilter_ComboBox->setCurrentIndex(filter);
    }
    FileFilter_ComboBoxChange();

    // Chooses the start folder. The folder of the first stored file is used if a file path is
    // stored, the file is not on drive A or B, and its folder exists with access error 0.
    // Otherwise the desktop is used, and if that is empty or missing, the home directory.
    QString folder;
    const QStringList paths = fImportSettings->GetFilePaths();
    if (!fImportSettings->GetFilePath().isEmpty() && !paths.isEmpty())
    {
        const QString candidate = QFileInfo(paths.first()).absolutePath();
        if (!TImportLib::IsFileOnDriveAOrB(paths.first()) && DirectoryExists(candidate) &&
            GetFolderAccessError(candidate) == 0)
            folder = candidate;
    }
    if (folder.isEmpty())
        folder = GetSpecialFolderPath(SF_DESKTOPDIRECTORY);
    if (folder.isEmpty() || !DirectoryExists(folder))
        folder = QDir::homePath();
    NavigateTo(folder);
}

QString TFilePathFrame::CurrentFolder() const
{
    QString folder = FilePath_QuorExplorerBrowser->Path();
    // The size check keeps the root "/" intact: "/data/in/" becomes "/data/in", while "/" stays
    // "/".
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

bool TFilePathFrame::ShowsFolder(const QString& pFolder) const
{
    // cleanPath also strips a trailing slash, so both sides have the same form before the
    // case-insensitive comparison.
    return QDir::cleanPath(pFolder).compare(CurrentFolder(), Qt::CaseInsensitive) == 0;
}

void TFilePathFrame::NavigateTo(const QString& pFolder)
{
    // The folder shown already stays as it is, with its selection.
    if (pFolder.isEmpty() || !DirectoryExists(pFolder) || ShowsFolder(pFolder))
        return;
    FilePath_QuorExplorerBrowser->SetPath(QDir::cleanPath(pFolder));
}

void TFilePathFrame::FilePath_QuorExplorerBrowserPopulated()
{
    // Runs after each listing. It selects again only when a file path is stored and the listed
    // folder is the one holding the first stored file. Files that no longer exist or are not
    // listed are skipped, and files already selected are left alone.
    const QStringList paths = fImportSettings->GetFilePaths();
    if (fImportSettings->GetFilePath().isEmpty() || paths.isEmpty() ||
        !ShowsFolder(QFileInfo(paths.first()).absolutePath()))
        return;
    for (const QString& path : paths)
    {
        if (!FileExists(path))
            continue;
        const int index = FilePath_QuorExplorerBrowser->IndexOf(path);
        if (index >= 0 && !FilePath_QuorExplorerBrowser->IsSelected(index))
            FilePath_QuorExplorerBrowser->SelectItem(index, true);
    }
}

void TFilePathFrame::SelectFiles(const QStringList& pPaths)
{
    // An empty list changes nothing, not even the current selection.
    if (pPaths.isEmpty())
        return;
    NavigateTo(QFileInfo(pPaths.first()).absolutePath());
    // Clearing first means the selection afterwards is exactly those named files that the folder
    // lists; files hidden by the filter end up unselected.
    FilePath_QuorExplorerBrowser->DeselectAll();
    for (const QString& path : pPaths)
    {
        const int index = FilePath_QuorExplorerBrowser->IndexOf(path);
        if (index >= 0)
            FilePath_QuorExplorerBrowser->SelectItem(index, true);
    }
}

QStringList TFilePathFrame::SelectedPaths() const
{
    QStringList paths;
    // Folders are left out, so a selection of only folders gives an empty list, which
    // FilePathValid rejects.
    for (const IItemIdListPtr& item : FilePath_QuorExplorerBrowser->SelectedItems())
        if (!item->IsFolder())
            paths.append(item->DisplayPath());
    return paths;
}

void TFilePathFrame::FilePath_QuorExplorerBrowserDefaultAction()
{
    // Only the first selected item decides. A folder is opened through the browser's "default"
    // command, and a file is passed on to the wizard's OnDefaultAction, if one is set.
    const TItemIdLists selected = FilePath_QuorExplorerBrowser->SelectedItems();
    if (selected.isEmpty())
        return;
    if (selected.first()->IsFolder())
        FilePath_QuorExplorerBrowser->InvokeCommandOnSelected(QStringLiteral("default"));
    else if (OnDefaultAction)
        OnDefaultAction();
}

void TFilePathFrame::FilePath_QuorExplorerBrowserFileTyped(const QString& pPath)
{
    // If the typed file is not listed, for example because the filter hides it, switching the
    // combo to index 0 emits currentIndexChanged and so sets the "*" filter before the file is
    // selected.
    NavigateTo(QFileInfo(pPath).absolutePath());
    if (FilePath_QuorExplorerBrowser->IndexOf(pPath) < 0 &&
        FileFilter_ComboBox->currentIndex() != 0)
        FileFilter_ComboBox->setCurrentIndex(0);
    SelectFiles({pPath});
    // The default action fires only when exactly the typed path ended up selected; a path that
    // still is not listed is just navigated to.
    if (SelectedPaths() == QStringList{pPath} && OnDefaultAction)
        OnDefaultAction();
}

bool TFilePathFrame::FilePathValid()
{
    // Reset on each call, so ErrorMessage only describes the latest selection.
    fHelpContext = 70;
    fErrorMessage.clear();
    const QStringList selected = SelectedPaths();
    if (selected.isEmpty() || selected.first().isEmpty() || !FileExists(selected.first()))
    {
        Append(fErrorMessage, QStringLiteral("Bitte wählen Sie eine gültige Datei aus, bevor Sie "
                                             "auf \"Weiter\" klicken."));
        return false;
    }

    const QString first = selected.first();
    const TFileFilter kind = TImportFile::GetFileType(first);
    const TFileType type = fImportSettings->GetFileType();
    // A mismatch between the chosen source kind and the first file's kind. ftDBConnection always
    // counts as wrong here, because a file was chosen. The type is then corrected from the file
    // kind: for example, ftDTA with a first file of kind ffCsv becomes ftFile.
    const bool wrongKind = (type == ftFile && !IsTableKind(kind)) ||
                           (type == ftDTA && kind != ffText) || (type == ftSEPA && kind != ffXml) ||
                           type == ftDBConnection;
    if (wrongKind)
    {
        if (IsTableKind(kind))
            fImportSettings->SetFileType(ftFile);
        else if (kind == ffText)
            fImportSettings->SetFileType(ftDTA);
        else if (kind == ffXml)
            fImportSettings->SetFileType(ftSEPA);
        else
        {
            Append(fErrorMessage,
                   QStringLiteral("Der Dateityp der ausgewählten Datei wurde nicht erkannt oder "
                                  "wird von Remitra nicht unterstützt."));
            // Returns before any path is written, so the settings keep the previous file path.
            return false;
        }
    }

    // mdbtools reads .accdb files itself, so no further provider is needed here.
    if (kind == ffAccess && !TImportLib::IsAccessFileAccessible(first))
    {
        // Rejects Access files that cannot be opened, which points to password protection. This
        // also happens before the path is written, leaving the settings unchanged.
        Append(
            fErrorMessage,
            QStringLiteral(
                "Die Access-Datei kann nicht importiert werden.\nVermutlich haben Sie eine "
                "passwortgeschützte MDB- oder ACCDB-Datei ausgewählt.\nVerwenden Sie bitte den "
                "Datenbankimport, um passwortgeschützte Access-Dateien zu importieren. Gehen Sie "
                "dazu zur vorherigen Seite des Import-Assistenten zurück und wählen Sie "
                "\"Datenbankverbindung\"."));
        return false;
    }

    // The first selected file always becomes FilePath. The type is read again because it may have
    // just been corrected.
    fImportSettings->SetFilePath(first);
    const TFileType newType = fImportSettings->GetFileType();
    if ((newType == ftDTA || newType == ftSEPA) && selected.size() > 1)
    {
        const TFileFilter wanted = newType == ftDTA ? ffText : ffXml;
        QStringList chosen;
        bool noticed = false;
        // Walks backwards and prepends, so the kept files stay in selection order. Files of
        // another kind are dropped, and the message is added only once. Example: a.xml, b.txt,
        // c.xml under SEPA gives [a.xml, c.xml] plus one message. The first file always survives,
        // since its kind set the type.
        for (qsizetype i = selected.size() - 1; i >= 0; --i)
        {
            if (TImportFile::GetFileType(selected.at(i)) == wanted)
                chosen.prepend(selected.at(i));
            else if (!noticed)
            {
                noticed = true;
                Append(
                    fErrorMessage,
                    QStringLiteral("Mindestens eine ausgewählte Datei ist keine %1-Datei und "
                                   "wird beim Import ausgelassen.")
                        .arg(newType == ftSEPA ? QStringLiteral("SEPA") : QStringLiteral("DTA")));
            }
        }
        fImportSettings->SetFilePaths(chosen);
    }
    else if (selected.size() > 1)
        Append(fErrorMessage,
               QStringLiteral("Sie haben mehr als eine Datei ausgewählt. Dies ist nur bei SEPA- "
                              "und DTA-Dateien möglich.\nDer Import wird mit der Datei %1 "
                              "fortgesetzt.")
                   .arg(TPath::ExtractFileName(first)));
    // A true result can still carry messages that the wizard should show.
    return true;
}

// ---------------------------------------------------------------------------------------------

TDataLinkDialog::TDataLinkDialog(const QString& pConnectionString, QWidget* pParent)
    : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Datenverknüpfungseigenschaften"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Provider_ComboBox = new QComboBox(this);
    // The provider list holds the Qt SQL driver names; ProviderChanged and ConnectionString
    // compare against names such as "QODBC" and the "QSQLITE" prefix.
    Provider_ComboBox->addItems(TDataSources::SqlDrivers());
    DataSource_ComboBox = new QComboBox(this);
    DataSource_ComboBox->addItems(TDataSources::ODBCDataSources());
    DataSource_Edit = new QLineEdit(this);
    Database_Edit = new QLineEdit(this);
    User_Edit = new QLineEdit(this);
    Password_Edit = new QLineEdit(this);
    TCapsLockNotice::MakeSecretField(*Password_Edit);
    Port_SpinBox = new QSpinBox(this);
    // 0 is the minimum, so it shows the special text "Standard"; a string without a Port value or
    // with a non-numeric one gives toInt() 0 and so the default.
    Port_SpinBox->setRange(0, 65535);
    Port_SpinBox->setSpecialValueText(QStringLiteral("Standard"));
    form->addRow(QStringLiteral("Treiber:"), Provider_ComboBox);
    form->addRow(QStringLiteral("ODBC-Datenquelle:"), DataSource_ComboBox);
    form->addRow(QStringLiteral("Server oder Datei:"), DataSource_Edit);
    form->addRow(QStringLiteral("Datenbank:"), Database_Edit);
    form->addRow(QStringLiteral("Benutzername:"), User_Edit);
    form->addRow(QStringLiteral("Kennwort:"), Password_Edit);
    form->addRow(QStringLiteral("Port:"), Port_SpinBox);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    setMinimumWidth(ScaleForDpi(this, 460));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const QString provider = GetProviderFromConnectionString(pConnectionString);
    const QString source = GetDataSourceFromConnectionString(pConnectionString);
    // MatchFixedString matches the driver name case-insensitively; an unknown provider leaves the
    // first driver selected.
    if (Provider_ComboBox->findText(provider, Qt::MatchFixedString) >= 0)
        Provider_ComboBox->setCurrentIndex(
            Provider_ComboBox->findText(provider, Qt::MatchFixedString));
    if (DataSource_ComboBox->findText(source) >= 0)
        DataSource_ComboBox->setCurrentIndex(DataSource_ComboBox->findText(source));
    // The source goes into the edit as well, so it survives when it is not one of the listed ODBC
    // sources or when the driver is not ODBC.
    DataSource_Edit->setText(source);
    Database_Edit->setText(GetDatabaseFromConnectionString(pConnectionString));
    User_Edit->setText(GetConnectionStringValue(pConnectionString, QStringLiteral(";User ID=")));
    Password_Edit->setText(
        GetConnectionStringValue(pConnectionString, QStringLiteral(";Password=")));
    Port_SpinBox->setValue(
        GetConnectionStringValue(pConnectionString, QStringLiteral(";Port=")).toInt());
    // Connected only after the fields are filled, so filling does not trigger it; the explicit
    // call then sets the enabled states once.
    connect(Provider_ComboBox, &QComboBox::currentIndexChanged, this,
            [this] { ProviderChanged(); });
    ProviderChanged();
}

void TDataLinkDialog::ProviderChanged()
{
    // ODBC uses the source combo when unixODBC lists any sources, and otherwise the edit; all
    // other drivers use the edit. Exactly one of the two is enabled.
    const bool odbc = Provider_ComboBox->currentText() == QLatin1String("QODBC");
    DataSource_ComboBox->setEnabled(odbc && DataSource_ComboBox->count() > 0);
    DataSource_Edit->setEnabled(!odbc || DataSource_ComboBox->count() == 0);
    // SQLite needs only the file, so database, login and port are disabled for it.
    const bool sqlite = Provider_ComboBox->currentText().startsWith(QLatin1String("QSQLITE"));
    for (QWidget* edit :
         {static_cast<QWidget*>(Database_Edit), static_cast<QWidget*>(User_Edit),
          static_cast<QWidget*>(Password_Edit), static_cast<QWidget*>(Port_SpinBox)})
        edit->setEnabled(!sqlite);
}

QString TDataLinkDialog::ConnectionString() const
{
    const QString provider = Provider_ComboBox->currentText();
    const bool sqlite = provider.startsWith(QLatin1String("QSQLITE"));
    // Reads the source from whichever of the two widgets ProviderChanged left enabled. Text fields
    // are trimmed, but the password is passed as typed.
    const QString source = DataSource_ComboBox->isEnabled() ? DataSource_ComboBox->currentText()
                                                            : DataSource_Edit->text().trimmed();
    if (sqlite)
        return TDataSources::BuildConnectionString(provider, source, {}, {}, {}, 0);
    return TDataSources::BuildConnectionString(provider, source, Database_Edit->text().trimmed(),
                                               User_Edit->text().trimmed(), Password_Edit->text(),
                                               Port_SpinBox->value());
}

// ---------------------------------------------------------------------------------------------

TDBConnectionFrame::TDBConnectionFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QVBoxLayout(this);
    DBConnectionSelect_Button =
        new QPushButton(QStringLiteral("Datenbankverbindung einrichten"), this);
    DBConnection_Label = new QLabel(QStringLiteral("Datenquelle: Noch nicht eingerichtet"), this);
    DBConnection_Label->setWordWrap(true);
    Error_Label = new QLabel(this);
    Error_Label->setWordWrap(true);
    Error_Label->setStyleSheet(QStringLiteral("color: red"));
    Error_Label->hide();
    auto* buttonLine = new QHBoxLayout;
    buttonLine->addWidget(DBConnectionSelect_Button);
    buttonLine->addStretch(1);
    layout->addLayout(buttonLine);
    layout->addWidget(DBConnection_Label);
    layout->addWidget(Error_Label);
    layout->addStretch(1);
    // Starts from the stored connection, so reopening the dialog edits the current string.
    fConnectionString = fImportSettings->GetDBConnection();
    // Default editor: a modal TDataLinkDialog; cancelling returns the input unchanged.
    EditConnection = [](const QString& pConnectionString, QWidget* pParent) {
        TDataLinkDialog dialog(pConnectionString, pParent);
        return dialog.exec() == QDialog::Accepted ? dialog.ConnectionString() : pConnectionString;
    };
    // Exceptions raised while editing or testing are shown as an error dialog instead of leaving
    // the slot.
    connect(DBConnectionSelect_Button, &QPushButton::clicked, this, [this] {
        try
        {
            DBConnectionSelect_ButtonClick();
        }
        catch (const Exception& e)
        {
            TDialog::ShowError(e, QString());
        }
    });
}

void TDBConnectionFrame::SetConnectionString(const QString& pConnectionString)
{
    fConnectionString = pConnectionString;
}

void TDBConnectionFrame::DBConnectionSelect_ButtonClick()
{
    // Disabled while the editor is open so the dialog cannot be opened twice. It is enabled again
    // on both the normal and the exception path, and the exception is rethrown.
    DBConnectionSelect_Button->setEnabled(false);
    try
    {
        fConnectionString = EditConnection(fConnectionString, this);
        // Tests only when the string differs, ignoring case, from the stored one. A cancel or an
        // unchanged string keeps the previous outcome and label.
        if (fConnectionString.compare(fImportSettings->GetDBConnection(), Qt::CaseInsensitive) != 0)
            CheckDBConnection();
    }
    catch (...)
    {
        DBConnectionSelect_Button->setEnabled(true);
        throw;
    }
    DBConnectionSelect_Button->setEnabled(true);
}

void TDBConnectionFrame::CheckDBConnection()
{
    Error_Label->hide();
    bool connected = false;
    if (!fConnectionString.trimmed().isEmpty())
    {
        // The key is matched against a lowercased copy, and the value is compared ignoring case.
        // An explicit false means the password would not be kept, so the string is refused without
        // trying to connect.
        const QString persist = GetConnectionStringValue(fConnectionString.toLower(),
                                                         QStringLiteral("persist security info="));
        if (persist.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        {
            Error_Label->setText(QStringLiteral(
                "Bitte setzen Sie im Datenbank-Verbindungsdialog die Option 'Kennwort speichern "
                "zulassen' und versuchen Sie es erneut. Sollten Sie diese Option bereits gesetzt "
                "haben, wird der Provider nicht unterstützt."));
            Error_Label->show();
        }
        else
        {
            // The test opens the connection and lists its tables, with the result discarded. Any
            // Exception counts as failure, and the connection is closed on both paths.
            TImportConnection connection;
            try
            {
                connection.SetConnectionString(fConnectionString);
                connection.Open();
                connection.TableNames();
                connection.Close();
                connected = true;
            }
            catch (const Exception&)
            {
                connection.Close();
                Error_Label->setText(
                    QStringLiteral("Fehler beim Verbindungsaufbau zur Quelldatenbank."));
                Error_Label->show();
            }
        }
    }
    // The settings get the string only after a successful test. Any failure, including an empty
    // string, clears the stored connection and resets the label.
    if (connected)
    {
        fImportSettings->SetDBConnection(fConnectionString);
        DBConnection_Label->setText(QStringLiteral("Datenquelle: ") +
                                    TImportLib::GetCaptionForImportSettings(*fImportSettings));
    }
    else
    {
        fImportSettings->SetDBConnection(QString());
        DBConnection_Label->setText(QStringLiteral("Datenquelle: Noch nicht eingerichtet"));
    }
    // Set before OnConnectionChanged runs, so the callback can read ConnectionSucceeded.
    fConnectionSucceeded = connected;
    if (OnConnectionChanged)
        OnConnectionChanged();
}
