#pragma once

#include "app/commands/TPurposeLinesWarning.h"
#include "ui/forms/TQUORForm.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class ISmartSEPADocumentData;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class TQuorPathEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class TRecordSet;
class TXDBGrid;

// The dialog in which the user chooses which open bookings of the current account go into a file
// (or an online send, or a print): transfers or debits, all of them or those due until today or a
// chosen day, the target path, batch booking with an optional payment-information id, one file
// per debit sequence and a log workbook. It shows the chosen bookings with count, sum and the
// execution date the file will carry, and explains account settings that make the chosen kind
// impossible. It writes nothing: after it closes with OK, DataSet() holds exactly the chosen
// bookings ordered by id, and the caller reads the properties.
class TOffeneBuchungenForm : public TQUORForm
{
    Q_OBJECT

public:
    TOffeneBuchungenForm(const QSqlDatabase& pConnection, QWidget* pPopupParent);
    ~TOffeneBuchungenForm() override;

    bool UseSEPA() const { return fUseSEPA; }
    void SetUseSEPA(bool pValue);
    bool SendHBCI() const { return fSendHBCI; }
    void SetSendHBCI(bool pValue);
    // A print or a DTA send keeps no file, so it hides the path group.
    void HidePathGroup();
    bool UsePrinting() const { return fUsePrinting; }
    void SetUsePrinting(bool pValue);
    bool ShowDebits() const { return fShowDebits; }
    void SetShowDebits(bool pValue) { fShowDebits = pValue; }
    bool ShowAllBuchungen() const { return fShowAllBuchungen; }
    void SetShowAllBuchungen(bool pValue) { fShowAllBuchungen = pValue; }
    QString PathText() const;
    void SetPathText(const QString& pValue);
    bool AsLastschriften() const;
    bool AllowDebits() const;
    void SetAllowDebits(bool pValue);
    bool WriteLogFile() const;
    void SetWriteLogFile(bool pValue);
    bool SplitDebitFiles() const;
    void SetSplitDebitFiles(bool pValue);
    // "Kein Sammler": every booking on its own line of the statement.
    bool DisableBatchBooking() const;
    void SetDisableBatchBooking(bool pValue);
    QString PaymentInformationID() const;

    // The open bookings of the account; after an OK the export selection.
    TRecordSet& DataSet() { return *fDataSet; }
    TXDBGrid& Grid() { return *fGrid; }

    // Explains why the chosen booking kind is impossible with the account's settings; true
    // when the dialog switched itself to transfers and the caller may go on with them.
    bool ShowAccountMisconfiguredMessage(bool pCalledFromMain);

    // The three scopes, for the callers that preset them and for tests.
    enum TScope : quint8
    {
        scAll,
        scUntilToday,
        scUntilDate
    };
    void SetScope(TScope pScope, const QDate& pUntil = {});
    void SetBookingKindDebit(bool pDebit);
    // The bookings the export writes and their sum; those it holds back are named apart
    // (HeldBackText), once every shown booking is checked (CountChecked).
    QString CountText() const;
    QString SumText() const;
    QString HeldBackText() const;
    bool CountChecked() const;
    QString ExecutionDateText() const;
    bool OkEnabled() const;
    // The misconfiguration message ended the export (its answer was not "go on with transfers").
    bool CancelledByMessage() const { return fCancelledByMessage; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void done(int pResult) override;

private:
    void BuildLayout();
    void OpenForDisplay();
    void ShowPurposeColumns();
    void BuildFilter();
    void UpdateExecutionDateLabel();
    bool ValidateBookingKind();
    void BookingKindClicked();
    void ScopeClicked();
    void WarnAboutPurposeLines(TPurposeLinesWarning::TRoad pRoad);
    void NormalizeDestination();
    void PaymentInformationIDChanged(const QString& pText);
    void DestinationChanged();
    void SetExecutionDateHint();
    void SortByColumn(int pLogicalIndex);
    // Offers to move execution dates the bank would refuse to the earliest valid day.
    void CorrectInvalidExecutionDates();
    // The count of what the export writes: the shown bookings are checked as the export checks
    // them, a long list in pieces while the dialog is open, so that it shows at once.
    struct TCount;
    void StartCount();
    void CountPiece();
    void ShowCount();

    QSqlDatabase fConnection;
    std::unique_ptr<TRecordSet> fDataSet;
    std::shared_ptr<ISmartSEPADocumentData> fSmartSEPADocument;

    bool fUseSEPA = false;
    bool fSendHBCI = false;
    bool fUsePrinting = false;
    bool fShowDebits = false;
    bool fShowAllBuchungen = true;
    bool fBlockBookingRadioButtons = false;
    bool fShowAccountMisconfiguredMessageCalledFromMain = false;
    bool fBuildFilterWasAlreadyCalledInBuchungUeberweisungLastschriftClick = false;
    bool fShown = false;
    // The misconfiguration message ended the export.
    bool fCancelledByMessage = false;
    std::function<bool(const TRecordSet&)> fCurrentFilter;
    QString fFileName;
    QString fFolder;
    QString fAccountName;
    QString fSortField = QStringLiteral("Datum");

    TXDBGrid* fGrid = nullptr;
    QRadioButton* rdb_offeneall = nullptr;
    QRadioButton* rdb_offeneheute = nullptr;
    QRadioButton* rdb_AllTransactionsuntildate = nullptr;
    QDateEdit* OffeneDate = nullptr;
    QLabel* lab_offeneanzahl = nullptr;
    QLabel* lab_offenesum = nullptr;
    QLabel* lab_filedate = nullptr;
    QLabel* lab_executionDateHint = nullptr;
    QLabel* lab_heldback = nullptr;
    std::unique_ptr<TCount> fCount;
    QTimer* fCountTimer = nullptr;
    QGroupBox* fKindGroup = nullptr;
    QRadioButton* buchungueberweisung = nullptr;
    QRadioButton* buchunglastschrift = nullptr;
    QGroupBox* fPathGroup = nullptr;
    TQuorPathEdit* EdDestination = nullptr;
    // While a key is held in the path edit, typing does not normalise on every keystroke.
    bool fDestinationKeyHeld = false;
    bool fNormalizingDestination = false;
    QCheckBox* cb_WriteLog = nullptr;
    QCheckBox* SplitDebitFiles_CheckBox = nullptr;
    QGroupBox* fPaymentInformationGroup = nullptr;
    QCheckBox* DisableBatchBooking_CheckBox = nullptr;
    QLineEdit* PaymentInformationID_Edit = nullptr;
    QPushButton* btn_ok = nullptr;
};
