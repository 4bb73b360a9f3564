#pragma once

// The three frames that choose the source of an import: its kind, the file (in an explorer
// browser) and the database connection.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class IImportSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TQuorExplorerBrowser;

class TFileTypeFrame : public QWidget
{
    Q_OBJECT

public:
    TFileTypeFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    void FileType_RadioButtonClick();

    QRadioButton* XLSCSV_RadioButton;
    QRadioButton* Database_RadioButton;
    QRadioButton* SEPA_RadioButton;
    QRadioButton* DTA_RadioButton;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
};

// The file page: an explorer browser over the folders, filtered by the chosen file kinds, and the
// filter list. Selecting files checks them at once.
class TFilePathFrame : public QWidget
{
    Q_OBJECT

public:
    TFilePathFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    // Checks the selection, writes FileType and FilePath and collects the messages for the user.
    bool FilePathValid();
    QString ErrorMessage() const { return fErrorMessage; }
    int HelpContext() const { return fHelpContext; }

    // The shown folder, without a trailing "/".
    QString CurrentFolder() const;
    // Shows the folder unless the browser shows it already (compared without regard to case).
    void NavigateTo(const QString& pFolder);
    // Shows the folder of the first file and selects the named files that it lists.
    void SelectFiles(const QStringList& pPaths);
    // The selected files; folders are left out.
    QStringList SelectedPaths() const;
    bool MultiSelect() const { return fMultiSelect; }

    // Double-click or Enter on a file.
    std::function<void()> OnDefaultAction;

    TQuorExplorerBrowser* FilePath_QuorExplorerBrowser;
    QComboBox* FileFilter_ComboBox;

private:
    void FileFilter_ComboBoxChange();
    void FilePath_QuorExplorerBrowserDefaultAction();
    // A file path typed into the address bar: shown, selected (with every file kind listed when
    // the filter leaves it out) and taken as a double click takes it.
    void FilePath_QuorExplorerBrowserFileTyped(const QString& pPath);
    // The chosen files are selected again when their folder has been listed.
    void FilePath_QuorExplorerBrowserPopulated();
    bool ShowsFolder(const QString& pFolder) const;

    std::shared_ptr<IImportSettings> fImportSettings;
    QString fErrorMessage;
    bool fMultiSelect = false;
    int fHelpContext = 70;
};

// Edits a connection string in the form the stored import settings use: a Qt SQL driver or an
// ODBC data source of unixODBC, the server or file, the database and the login.
class TDataLinkDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TDataLinkDialog(const QString& pConnectionString, QWidget* pParent = nullptr);

    QString ConnectionString() const;

    QComboBox* Provider_ComboBox;
    QComboBox* DataSource_ComboBox;
    QLineEdit* DataSource_Edit;
    QLineEdit* Database_Edit;
    QLineEdit* User_Edit;
    QLineEdit* Password_Edit;
    QSpinBox* Port_SpinBox;

private:
    void ProviderChanged();
};

class TDBConnectionFrame : public QWidget
{
    Q_OBJECT

public:
    TDBConnectionFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    // Tests the connection string and writes the outcome into the settings.
    void CheckDBConnection();
    void SetConnectionString(const QString& pConnectionString);
    QString ConnectionString() const { return fConnectionString; }
    bool ConnectionSucceeded() const { return fConnectionSucceeded; }
    void DBConnectionSelect_ButtonClick();

    std::function<void()> OnConnectionChanged;
    // The editing dialog; tests replace it. Returns the old string when cancelled.
    std::function<QString(const QString& pConnectionString, QWidget* pParent)> EditConnection;

    QPushButton* DBConnectionSelect_Button;
    QLabel* DBConnection_Label;
    QLabel* Error_Label;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
    QString fConnectionString;
    bool fConnectionSucceeded = false;
};
