/*
 * Builds the wizard frames that edit one shared IImportSettings object for table-shaped sources:
 * choosing a table or sheet, setting the decimal and column separators, setting the first row and
 * how many rows to import, and showing a read-only preview. Each frame writes user changes
 * straight into the settings and reports them through std::function callbacks given by its owner,
 * which may be empty. ReadSettingsAndUpdateFrame pulls the current settings into a frame's
 * controls. Two of these loaders block widget signals so that filling a control does not write
 * half-loaded values back. The preview frame hands reading and caching of rows to
 * TTablePreviewReader.
 */
#include "files/importwizard/TTableFrames.h"

#include "core/errors/Exceptions.h"
#include "core/rtl/FormatSettings.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportConnection.h"
#include "files/import/TImportFile.h"
#include "files/import/TImportLib.h"
#include "files/importwizard/TTablePreviewReader.h"
#include "platform/spreadsheet/TSheetRowReader.h"
#include "ui/forms/FormUtils.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

namespace
{
// Creates the shared button that opens the file. The callback is copied into the lambda and
// checked on each click, so an owner may pass an empty function. Using pParent as the connection
// context ends the connection when the frame is destroyed.
QPushButton* LookAtFileButton(QWidget* pParent, const std::function<void()>& pOpen)
{
    auto* button = new QPushButton(QStringLiteral("Datei anzeigen"), pParent);
    button->setToolTip(QStringLiteral("Öffnet die Datei im zugeordneten Programm"));
    QObject::connect(button, &QPushButton::clicked, pParent, [pOpen] {
        if (pOpen)
            pOpen();
    });
    return button;
}

// True only for a plain file whose path TImportFile classifies as CSV; a database connection never
// counts, whatever the file path setting holds.
bool IsCsv(const IImportSettings& pSettings)
{
    return pSettings.GetFileType() == ftFile &&
           TImportFile::GetFileType(pSettings.GetFilePath()) == ffCsv;
}
} // namespace

// ---------------------------------------------------------------------------------------------

TTableSelectionFrame::TTableSelectionFrame(QWidget* pOwner,
                                           std::function<void()> pOnTableSelectionChanged,
                                           std::function<void()> pOnConnectionOrFileOpen,
                                           std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings)),
      fOnTableSelectionChanged(std::move(pOnTableSelectionChanged)),
      fOnConnectionOrFileOpen(std::move(pOnConnectionOrFileOpen))
{
    auto* layout = new QVBoxLayout(this);
    Tables_ListBox = new QListWidget(this);
    ConnectionOrReadError_Label = new QLabel(this);
    ConnectionOrReadError_Label->setWordWrap(true);
    ConnectionOrReadError_Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ConnectionOrReadError_Label->setStyleSheet(QStringLiteral("color: red"));
    // The red label takes the list's place only after a failed open (see ShowError) and stays
    // hidden until then.
    ConnectionOrReadError_Label->hide();
    layout->addWidget(Tables_ListBox);
    layout->addWidget(ConnectionOrReadError_Label);
    // itemClicked fires only for user clicks, so code that changes the current row must call
    // Tables_ListBoxClick itself, as ReadSettingsAndUpdateFrame does.
    connect(Tables_ListBox, &QListWidget::itemClicked, this, [this] { Tables_ListBoxClick(); });
}

int TTableSelectionFrame::TableCount() const
{
    return Tables_ListBox->count();
}

// Reloads only when the source (connection string for databases, file path otherwise) differs
// case-insensitively from the one read last; switching from Data.xlsx to data.XLSX does nothing.
// After a reload it selects the stored table if the list has it, otherwise the first entry.
void TTableSelectionFrame::ReadSettingsAndUpdateFrame()
{
    const QString source = fImportSettings->GetFileType() == ftDBConnection
                               ? fImportSettings->GetDBConnection()
                               : fImportSettings->GetFilePath();
    if (source.compare(fOldFilePathOrConnectionString, Qt::CaseInsensitive) == 0)
        return;
    fOldFilePathOrConnectionString = source;
    ReadTableList();

    // An empty list, as for CSV files or after a failed open, leaves the selection and the stored
    // table name untouched.
    if (Tables_ListBox->count() == 0)
        return;
    const QString table = fImportSettings->GetTableName();
    // MatchFixedString compares the whole text case-insensitively, so a stored 'sheet1' finds
    // 'Sheet1'. A found table is only highlighted: neither the settings setter nor the selection
    // callback is called on that path.
    const QList<QListWidgetItem*> found = Tables_ListBox->findItems(table, Qt::MatchFixedString);
    if (!table.trimmed().isEmpty() && !found.isEmpty())
        Tables_ListBox->setCurrentItem(found.first());
    else
    {
        // setCurrentRow emits no itemClicked, so the click handler is called directly to store the
        // first table's name and notify the owner.
        Tables_ListBox->setCurrentRow(0);
        Tables_ListBoxClick();
    }
}

// Swaps the list for the error label and sets the flag that OpenErrorOccurred reports until the
// next ReadTableList.
void TTableSelectionFrame::ShowError(const QString& pMessage)
{
    ConnectionOrReadError_Label->setText(QStringLiteral("Fehler beim Öffnen:\n") + pMessage);
    Tables_ListBox->hide();
    ConnectionOrReadError_Label->show();
    fOpenErrorOccurred = true;
}

void TTableSelectionFrame::ReadTableList()
{
    // Each read starts from a clean state (flag cleared, entries removed, list shown, label
    // hidden), so an earlier error does not outlive a successful reopen.
    fOpenErrorOccurred = false;
    Tables_ListBox->clear();
    Tables_ListBox->show();
    ConnectionOrReadError_Label->hide();
    const bool database = fImportSettings->GetFileType() == ftDBConnection;
    const TFileFilter kind =
        database ? ffUndefined : TImportFile::GetFileType(fImportSettings->GetFilePath());
    // Workbooks list their sheet names. A case-insensitive .xls suffix picks the Excel 97 reader
    // and any other name the 2007 format, e.g. 'a.XLS' versus 'a.xlsx'.
    if (kind == ffExcelOpen || kind == ffExcelSave)
    {
        try
        {
            // The names only: an .xlsx workbook's sheets are not read for them.
            const QString path = fImportSettings->GetFilePath();
            const TSheetRowReader workbook(
                path, path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ? xvExcel97
                                                                                : xvExcel2007);
            Tables_ListBox->addItems(workbook.SheetNames());
        }
        catch (const Exception& e)
        {
            // The reader's message names the file and what is wrong with it.
            ShowError(QStringLiteral("Fehler beim Öffnen der Datei. Die Datei %1 ist "
                                     "möglicherweise beschädigt.\n\n%2")
                          .arg(fImportSettings->GetFilePath(), e.Message()));
        }
    }
    else if (database || kind == ffAccess)
    {
        // Databases and Access files both list tables through a connection set up by
        // TImportLib::ConfigureADOConnection; it is closed on the success path and on the failure
        // path.
        TImportConnection connection;
        try
        {
            TImportLib::ConfigureADOConnection(connection, *fImportSettings);
            connection.Open();
            Tables_ListBox->addItems(connection.TableNames());
            connection.Close();
        }
        catch (const Exception&)
        {
            connection.Close();
            ShowError(database ? QStringLiteral("Fehler beim Verbindungsaufbau zur "
                                                "Quelldatenbank. ")
                               : QStringLiteral("Fehler beim Verbindungsaufbau zur "
                                                "Quelldatenbank. Bitte stellen Sie sicher, dass "
                                                "die Datei nicht passwortgeschützt ist."));
        }
    }
    // Fires after every attempt, including CSV files that list nothing and failed reads, so the
    // owner can check TableCount and OpenErrorOccurred afterwards.
    if (fOnConnectionOrFileOpen)
        fOnConnectionOrFileOpen();
}

// Stores the current item's text as the table name when an item is current, then notifies the
// owner even if none is.
void TTableSelectionFrame::Tables_ListBoxClick()
{
    if (QListWidgetItem* item = Tables_ListBox->currentItem())
        fImportSettings->SetTableName(item->text());
    if (fOnTableSelectionChanged)
        fOnTableSelectionChanged();
}

// ---------------------------------------------------------------------------------------------

TSeparatorsFrame::TSeparatorsFrame(QWidget* pOwner, std::function<void()> pOnOpenSelectedFile,
                                   std::function<void()> pOnColumnSeparatorChanged,
                                   std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings)),
      fOnOpenSelectedFile(std::move(pOnOpenSelectedFile)),
      fOnColumnSeparatorChanged(std::move(pOnColumnSeparatorChanged))
{
    auto* layout = new QGridLayout(this);
    DecimalSeparator_ComboBox = new QComboBox(this);
    // Index 0 is the comma and index 1 the point. The code maps the decimal character to these
    // indexes and reads it back from the first character of the item text.
    DecimalSeparator_ComboBox->addItems({QStringLiteral(", (Komma)"), QStringLiteral(". (Punkt)")});
    ColumnSeparator_ComboBox = new QComboBox(this);
    // Every item text begins with the separator character itself, which SelectColumnSeparator and
    // CheckAndWriteSettings rely on; the tab entry begins with a real tab character.
    ColumnSeparator_ComboBox->addItems(
        {QStringLiteral("; (Semikolon)"), QStringLiteral(": (Doppelpunkt)"),
         QStringLiteral(", (Komma)"), QStringLiteral("\t (Tabulator)")});
    ColumnSeparator_ComboBox->setToolTip(QStringLiteral(
        "Wählen Sie bei Text- und CSV-Dateien hier das Zeichen aus, mit dem die Spalten getrennt "
        "sind"));
    ColumnSeparator_Label = new QLabel(QStringLiteral("Spaltentrennzeichen"), this);
    LookAtFile_Button = LookAtFileButton(this, fOnOpenSelectedFile);
    Error_Label = new QLabel(this);
    Error_Label->setWordWrap(true);
    Error_Label->setStyleSheet(QStringLiteral("color: red"));
    Error_Label->hide();
    layout->addWidget(new QLabel(QStringLiteral("Dezimaltrennzeichen"), this), 0, 0);
    layout->addWidget(DecimalSeparator_ComboBox, 0, 1);
    layout->addWidget(ColumnSeparator_Label, 1, 0);
    layout->addWidget(ColumnSeparator_ComboBox, 1, 1);
    layout->addWidget(LookAtFile_Button, 0, 3);
    layout->addWidget(Error_Label, 2, 0, 1, 4);
    layout->setColumnStretch(2, 1);
    // Only the column list passes true, so only it triggers the column-separator callback; a
    // decimal change just rewrites and rechecks the settings.
    connect(DecimalSeparator_ComboBox, &QComboBox::currentIndexChanged, this,
            [this] { CheckAndWriteSettings(false); });
    connect(ColumnSeparator_ComboBox, &QComboBox::currentIndexChanged, this,
            [this] { CheckAndWriteSettings(true); });
}

// isHidden reflects only an explicit hide, so the answer holds even while the frame or its parent
// is not on screen, when isVisible would be false.
bool TSeparatorsFrame::ColumnSeparatorShown() const
{
    return !ColumnSeparator_ComboBox->isHidden();
}

// Selects the first item whose text begins with pSeparator. It returns false and keeps the current
// selection for characters not in the list, such as a null QChar or '|'.
bool TSeparatorsFrame::SelectColumnSeparator(QChar pSeparator)
{
    for (int i = 0; i < ColumnSeparator_ComboBox->count(); ++i)
        if (ColumnSeparator_ComboBox->itemText(i).at(0) == pSeparator)
        {
            ColumnSeparator_ComboBox->setCurrentIndex(i);
            return true;
        }
    return false;
}

void TSeparatorsFrame::ReadSettingsAndUpdateFrame()
{
    {
        // Signals stay blocked while the controls are filled, so no intermediate state is written
        // back. The single CheckAndWriteSettings call after this block then stores the final
        // choice without firing the column callback.
        const QSignalBlocker decimalBlocker(DecimalSeparator_ComboBox);
        const QSignalBlocker columnBlocker(ColumnSeparator_ComboBox);
        LookAtFile_Button->setVisible(fImportSettings->GetFileType() == ftFile);
        const bool csv = IsCsv(*fImportSettings);
        // The column separator applies only to CSV files; for other sources it is hidden and
        // stored as a null character.
        ColumnSeparator_ComboBox->setVisible(csv);
        ColumnSeparator_Label->setVisible(csv);
        // A stored column separator missing from the list starts detection from the file. For
        // example, a stored '|' is replaced by whatever SpecifySeparator finds, which is then
        // selected if the list has it.
        if (csv && !SelectColumnSeparator(fImportSettings->GetActualColumnSeparator()))
        {
            const QChar decimalBefore = fImportSettings->GetActualDecimalSeparator();
            TImportLib::SpecifySeparator(*fImportSettings);
            // The detection may guess a decimal separator too; the stored one stays the user's.
            fImportSettings->SetDecimalSeparator(decimalBefore);
            SelectColumnSeparator(fImportSettings->GetActualColumnSeparator());
        }
        QChar decimal = fImportSettings->GetActualDecimalSeparator();
        // A decimal character other than comma or point falls back to the system setting. Anything
        // but a point then ends on index 0, the comma.
        if (decimal != u',' && decimal != u'.')
            decimal = FormatSettings()->DecimalSeparator;
        DecimalSeparator_ComboBox->setCurrentIndex(decimal == u'.' ? 1 : 0);
    }
    CheckAndWriteSettings(false);
}

// Copies both combos into the settings and shows warnings. The stored decimal is read first
// because a null one means none has been chosen yet, and then it is derived instead.
void TSeparatorsFrame::CheckAndWriteSettings(bool pFromColumnList)
{
    const QChar system = FormatSettings()->DecimalSeparator;
    const bool columnShown = ColumnSeparatorShown();
    const QChar storedDecimal = fImportSettings->GetActualDecimalSeparator();
    fImportSettings->SetColumnSeparator(columnShown ? ColumnSeparator_ComboBox->currentText().at(0)
                                                    : QChar());
    fImportSettings->SetDecimalSeparator(DecimalSeparator_ComboBox->currentText().at(0));
    // A missing decimal becomes the system separator unless that equals the column separator.
    // System ',' with column ',' gives '.', while system ',' with column ';' keeps ','.
    if (storedDecimal.isNull())
    {
        const QChar column = fImportSettings->GetActualColumnSeparator();
        QChar decimal = system;
        if (column == system)
            decimal = column == u',' ? u'.' : u',';
        fImportSettings->SetDecimalSeparator(decimal);
        // Blocked so that showing the derived value does not re-enter this method through
        // currentIndexChanged.
        const QSignalBlocker blocker(DecimalSeparator_ComboBox);
        DecimalSeparator_ComboBox->setCurrentIndex(decimal == u'.' ? 1 : 0);
    }

    QStringList messages;
    const QChar decimal = fImportSettings->GetActualDecimalSeparator();
    if (decimal != system)
        messages << QStringLiteral(
            "Das Dezimaltrennzeichen entspricht nicht dem Systemstandard. Überprüfen Sie, ob in "
            "der ausgewählten Datei Euro- und Centbeträge tatsächlich durch dieses Zeichen "
            "getrennt werden.");
    // Given the two lists, a clash is only possible when both are the comma, which is what this
    // warning names.
    if (columnShown && decimal == fImportSettings->GetActualColumnSeparator())
        messages << QStringLiteral(
            "Das Komma (,) wurde sowohl als Dezimaltrennzeichen und auch als Spaltentrennzeichen "
            "angegeben. Sollte dies in der zu importierenden Datei tatsächlich der Fall sein, kann "
            "Remitra Datenspalten nicht von Zahlenwerten unterscheiden. Der Import könnte "
            "fehlerhaft sein.");
    // Warnings are joined by blank lines, and the label is hidden when there are none.
    Error_Label->setText(messages.join(QStringLiteral("\n\n")));
    Error_Label->setVisible(!messages.isEmpty());
    if (pFromColumnList && fOnColumnSeparatorChanged)
        fOnColumnSeparatorChanged();
}

// ---------------------------------------------------------------------------------------------

TStartRowSelectionFrame::TStartRowSelectionFrame(QWidget* pOwner,
                                                 std::function<void()> pOnStartRowChanged,
                                                 std::function<void()> pOnOpenSelectedFile,
                                                 std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings)),
      fOnStartRowChanged(std::move(pOnStartRowChanged))
{
    auto* layout = new QGridLayout(this);
    ImportAllLines_RadioButton =
        new QRadioButton(QStringLiteral("Tabelle ab der ersten Zeile importieren"), this);
    ImportFromLine_RadioButton = new QRadioButton(QStringLiteral("Beginne Import bei Zeile"), this);
    StartAtLine_SpinEdit = new QSpinBox(this);
    StartAtLine_SpinEdit->setRange(2, INT_MAX);
    LookAtFile_Button = LookAtFileButton(this, pOnOpenSelectedFile);
    layout->addWidget(ImportAllLines_RadioButton, 0, 0, 1, 2);
    layout->addWidget(LookAtFile_Button, 0, 3);
    layout->addWidget(ImportFromLine_RadioButton, 1, 0);
    layout->addWidget(StartAtLine_SpinEdit, 1, 1);
    layout->setColumnStretch(2, 1);
    // When the choice changes, toggled fires on both buttons, one turning off and one on. Only the
    // one turning on writes, so each switch writes once.
    for (QRadioButton* button : {ImportAllLines_RadioButton, ImportFromLine_RadioButton})
        connect(button, &QRadioButton::toggled, this, [this](bool pOn) {
            if (pOn)
                WriteSettings();
        });
    connect(StartAtLine_SpinEdit, &QSpinBox::valueChanged, this, [this] { WriteSettings(); });
}

void TStartRowSelectionFrame::ReadSettingsAndUpdateFrame()
{
    // All three blockers last for the whole method, so loading never calls WriteSettings or the
    // start-row callback.
    const QSignalBlocker all(ImportAllLines_RadioButton);
    const QSignalBlocker from(ImportFromLine_RadioButton);
    const QSignalBlocker spin(StartAtLine_SpinEdit);
    LookAtFile_Button->setVisible(fImportSettings->GetFileType() == ftFile);
    // Without a column scheme, the file's titles are scanned. Recognised titles reset the column
    // indices to as many zeros as before. Otherwise a skip of exactly 1 is cleared to 0, so the
    // first line is imported as data.
    if (!TImportLib::IsColumnSchemeAvailable(*fImportSettings))
    {
        const QStringList titles = TImportLib::ScanFileColumnTitles(fImportSettings);
        if (TImportLib::FindWellKnownColumns(*fImportSettings, titles))
            fImportSettings->SetColumnIndices(
                QList<int>(fImportSettings->GetColumnIndices().size(), 0));
        else if (fImportSettings->GetNumberOfLinesToIngoreFromBeginning() == 1)
            fImportSettings->SetNumberOfLinesToIngoreFromBeginning(0);
    }
    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    ImportFromLine_RadioButton->setChecked(skip > 0);
    ImportAllLines_RadioButton->setChecked(skip <= 0);
    StartAtLine_SpinEdit->setValue(skip > 0 ? skip + 1 : 2);
    StartAtLine_SpinEdit->setEnabled(skip > 0);
}

void TStartRowSelectionFrame::WriteSettings()
{
    const bool from = ImportFromLine_RadioButton->isChecked();
    StartAtLine_SpinEdit->setEnabled(from);
    fImportSettings->SetNumberOfLinesToIngoreFromBeginning(from ? StartAtLine_SpinEdit->value() - 1
                                                                : 0);
    if (fOnStartRowChanged)
        fOnStartRowChanged();
}

// ---------------------------------------------------------------------------------------------

TLineSelectionFrame::TLineSelectionFrame(QWidget* pOwner, std::function<void()> pOnOpenSelectedFile,
                                         std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QGridLayout(this);
    ImportAllLines_RadioButton = new QRadioButton(QStringLiteral("Alle Zeilen importieren"), this);
    ImportSpecificNumberOfLines_RadioButton =
        new QRadioButton(QStringLiteral("Nur die folgende Anzahl Zeilen importieren"), this);
    NumberOfLinesToImport_SpinEdit = new QSpinBox(this);
    // At least one row: 0 in the settings means all rows, which the other button stands for.
    NumberOfLinesToImport_SpinEdit->setRange(1, INT_MAX);
    LookAtFile_Button = LookAtFileButton(this, pOnOpenSelectedFile);
    auto* info = new QLabel(QStringLiteral("Wenn Sie beipielsweise nur die ersten 100 Zeilen aus "
                                           "Ihrer Datei als Buchungen importieren möchten, können "
                                           "Sie dies hier einstellen."),
                            this);
    info->setWordWrap(true);
    layout->addWidget(ImportAllLines_RadioButton, 0, 0, 1, 2);
    layout->addWidget(LookAtFile_Button, 0, 3);
    layout->addWidget(ImportSpecificNumberOfLines_RadioButton, 1, 0);
    layout->addWidget(NumberOfLinesToImport_SpinEdit, 1, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    layout->addWidget(info, 3, 0, 1, 4);

    // This frame reads the settings once, in its constructor. The connections are made afterwards,
    // so the initial setChecked and setValue calls write nothing.
    LookAtFile_Button->setVisible(fImportSettings->GetFileType() == ftFile);
    const int lines = fImportSettings->GetNumberOfLinesToImport();
    ImportAllLines_RadioButton->setChecked(lines <= 0);
    ImportSpecificNumberOfLines_RadioButton->setChecked(lines > 0);
    NumberOfLinesToImport_SpinEdit->setValue(lines > 0 ? lines : 1);
    NumberOfLinesToImport_SpinEdit->setEnabled(lines > 0);

    // clicked, unlike toggled, fires only for the button the user clicked, so each click writes
    // once.
    connect(ImportAllLines_RadioButton, &QRadioButton::clicked, this,
            [this] { WriteSettings(ImportAllLines_RadioButton); });
    connect(ImportSpecificNumberOfLines_RadioButton, &QRadioButton::clicked, this,
            [this] { WriteSettings(ImportSpecificNumberOfLines_RadioButton); });
    connect(NumberOfLinesToImport_SpinEdit, &QSpinBox::valueChanged, this,
            [this] { WriteSettings(NumberOfLinesToImport_SpinEdit); });
}

// Writes the spin value when the specific-count button is checked, otherwise 0 for all rows. The
// spin box is enabled only when the change came from that button or the spin box itself, so
// clicking the all-rows button disables it.
void TLineSelectionFrame::WriteSettings(QObject* pSender)
{
    fImportSettings->SetNumberOfLinesToImport(ImportSpecificNumberOfLines_RadioButton->isChecked()
                                                  ? NumberOfLinesToImport_SpinEdit->value()
                                                  : 0);
    NumberOfLinesToImport_SpinEdit->setEnabled(pSender == ImportSpecificNumberOfLines_RadioButton ||
                                               pSender == NumberOfLinesToImport_SpinEdit);
}

// ---------------------------------------------------------------------------------------------

TTablePreviewFrame::TTablePreviewFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings)),
      fReader(std::make_unique<TTablePreviewReader>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 0, 9, 0);
    PreviewCaption_Label = new QLabel(QStringLiteral("Datenvorschau:"), this);
    PreviewCaption_Label->setWordWrap(true);
    Table_StringGrid = new QTableWidget(this);
    Table_StringGrid->verticalHeader()->hide();
    Table_StringGrid->horizontalHeader()->hide();
    // The grid is display-only: no editing and no selection.
    Table_StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table_StringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(PreviewCaption_Label);
    layout->addWidget(Table_StringGrid, 1);
}

// Defined here, where TTablePreviewReader is a complete type, because the unique_ptr member needs
// the full type to delete it.
TTablePreviewFrame::~TTablePreviewFrame() = default;

// Resets the caption first so that an earlier error does not linger. On a read error only the
// caption changes and the grid keeps its old rows; when the reader reports Unchanged the grid is
// left as it is.
void TTablePreviewFrame::ReadSettingsAndUpdateFrame()
{
    PreviewCaption_Label->setText(QStringLiteral("Datenvorschau:"));
    PreviewCaption_Label->setStyleSheet(QString());
    const TTablePreviewReader::TResult result =
        fReader->Read(fImportSettings, fShowPreviewFromFirstLine);
    if (result.ReadError)
    {
        PreviewCaption_Label->setText(
            QStringLiteral("Fehler beim Einlesen. Schließen Sie andere Programme, in denen die "
                           "Datei geöffnet ist, und starten Sie den Import erneut.") +
            (result.Reason.isEmpty() ? QString() : QStringLiteral("\n") + result.Reason));
        PreviewCaption_Label->setStyleSheet(QStringLiteral("color: red"));
        return;
    }
    if (result.Unchanged)
        return;
    // An empty result, such as an unmatched sheet or an unsupported file kind, hides the grid
    // instead of showing an empty one.
    Table_StringGrid->setVisible(!result.Rows.isEmpty());
    Table_StringGrid->clear();
    // Rows can differ in length, so the column count is that of the longest row; shorter rows
    // leave cells empty.
    int columns = 0;
    for (const QStringList& row : result.Rows)
        columns = std::max(columns, static_cast<int>(row.size()));
    Table_StringGrid->setRowCount(static_cast<int>(result.Rows.size()));
    Table_StringGrid->setColumnCount(columns);
    QFont bold = Table_StringGrid->font();
    bold.setBold(true);
    for (int row = 0; row < result.Rows.size(); ++row)
        for (int column = 0; column < result.Rows.at(row).size(); ++column)
        {
            auto* item = new QTableWidgetItem(result.Rows.at(row).at(column));
            // Row 0 holds either the column letters, the line just before the first imported one,
            // or a database's field names, and is styled like a header.
            if (row == 0)
            {
                item->setFont(bold);
                item->setBackground(Table_StringGrid->palette().color(QPalette::Button));
            }
            Table_StringGrid->setItem(row, column, item);
        }
    // Widths are measured with the bold font across all rows so that header text fits too, plus 20
    // pixels scaled for screen density.
    const QFontMetrics metrics(bold);
    for (int column = 0; column < columns; ++column)
    {
        int width = 0;
        for (const QStringList& row : result.Rows)
            width = std::max(width, metrics.horizontalAdvance(row.value(column)));
        Table_StringGrid->setColumnWidth(column, width + ScaleForDpi(this, 20));
    }
}
