/*
 * Declares the five frame widgets for table sources. Each receives one shared IImportSettings at
 * construction, edits it directly and reports changes through std::function callbacks that may be
 * empty. Their child widgets are public members. The preview frame owns its TTablePreviewReader,
 * which is only forward-declared here.
 */
#pragma once

// The frames of table sources: which table or sheet, which separators, from which row and how
// many rows, and the preview of the source below them.

#include <QWidget>

#include <functional>
#include <memory>

class IImportSettings;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class TTablePreviewReader;

// Lists the tables or sheets of the chosen source and writes the selected name into the settings.
class TTableSelectionFrame : public QWidget
{
    Q_OBJECT

public:
    TTableSelectionFrame(QWidget* pOwner, std::function<void()> pOnTableSelectionChanged,
                         std::function<void()> pOnConnectionOrFileOpen,
                         std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    // True after the last list read failed; reset at the start of each read.
    bool OpenErrorOccurred() const { return fOpenErrorOccurred; }
    int TableCount() const;
    void Tables_ListBoxClick();

    QListWidget* Tables_ListBox;
    QLabel* ConnectionOrReadError_Label;

private:
    void ReadTableList();
    void ShowError(const QString& pMessage);

    std::shared_ptr<IImportSettings> fImportSettings;
    std::function<void()> fOnTableSelectionChanged;
    std::function<void()> fOnConnectionOrFileOpen;
    bool fOpenErrorOccurred = false;
    // Source read last, compared case-insensitively so that the same list is not loaded twice.
    QString fOldFilePathOrConnectionString;
};

// Edits the decimal separator and, for CSV files, the column separator, and warns about risky
// combinations.
class TSeparatorsFrame : public QWidget
{
    Q_OBJECT

public:
    TSeparatorsFrame(QWidget* pOwner, std::function<void()> pOnOpenSelectedFile,
                     std::function<void()> pOnColumnSeparatorChanged,
                     std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    void CheckAndWriteSettings(bool pFromColumnList);
    bool ColumnSeparatorShown() const;

    QComboBox* DecimalSeparator_ComboBox;
    QComboBox* ColumnSeparator_ComboBox;
    QLabel* ColumnSeparator_Label;
    QPushButton* LookAtFile_Button;
    QLabel* Error_Label;

private:
    bool SelectColumnSeparator(QChar pSeparator);

    std::shared_ptr<IImportSettings> fImportSettings;
    std::function<void()> fOnOpenSelectedFile;
    std::function<void()> fOnColumnSeparatorChanged;
};

// Sets how many leading lines are skipped, shown as the line number where the import starts.
class TStartRowSelectionFrame : public QWidget
{
    Q_OBJECT

public:
    TStartRowSelectionFrame(QWidget* pOwner, std::function<void()> pOnStartRowChanged,
                            std::function<void()> pOnOpenSelectedFile,
                            std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    void WriteSettings();

    QRadioButton* ImportAllLines_RadioButton;
    QRadioButton* ImportFromLine_RadioButton;
    QSpinBox* StartAtLine_SpinEdit;
    QPushButton* LookAtFile_Button;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
    std::function<void()> fOnStartRowChanged;
};

// Limits how many rows are imported; 0 in the settings stands for all rows.
class TLineSelectionFrame : public QWidget
{
    Q_OBJECT

public:
    TLineSelectionFrame(QWidget* pOwner, std::function<void()> pOnOpenSelectedFile,
                        std::shared_ptr<IImportSettings> pSettings);

    void WriteSettings(QObject* pSender);

    QRadioButton* ImportAllLines_RadioButton;
    QRadioButton* ImportSpecificNumberOfLines_RadioButton;
    QSpinBox* NumberOfLinesToImport_SpinEdit;
    QPushButton* LookAtFile_Button;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
};

// Shows the first rows of the source as the reader returns them, with row 0 styled as a header.
class TTablePreviewFrame : public QWidget
{
    Q_OBJECT

public:
    TTablePreviewFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);
    ~TTablePreviewFrame() override;

    void ReadSettingsAndUpdateFrame();
    bool ShowPreviewFromFirstLine() const { return fShowPreviewFromFirstLine; }
    void SetShowPreviewFromFirstLine(bool pValue) { fShowPreviewFromFirstLine = pValue; }

    QLabel* PreviewCaption_Label;
    QTableWidget* Table_StringGrid;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
    // Passed to each read: when true, the preview starts at the first line with column letters,
    // whatever the skip setting.
    bool fShowPreviewFromFirstLine = false;
    std::unique_ptr<TTablePreviewReader> fReader;
};
