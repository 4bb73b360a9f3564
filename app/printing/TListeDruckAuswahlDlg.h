#pragma once

#include "ui/forms/TQUORForm.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TRecordSet;

// "Auswahl des Speichervorgangs": the user chooses which bookings of the current account a
// following print or re-write works on: all open bookings, the open bookings of one day or up to
// one day, or one executed batch (the bookings processed together at one second with one
// execution kind). In write-again mode only batches written as DTA files are offered. After OK
// the selection holds the chosen bookings with every booking column and "PrintVerw1".
class TListeDruckAuswahlDlg : public TQUORForm
{
    Q_OBJECT

public:
    // pOpenBookings tells whether the main window shows open bookings ("Alle offenen Buchungen"
    // is offered first then).
    TListeDruckAuswahlDlg(const QSqlDatabase& pConnection, bool pOpenBookings,
                          QWidget* pParent = nullptr);
    ~TListeDruckAuswahlDlg() override;

    bool WriteAgainMode() const { return fWriteAgainMode; }
    void SetWriteAgainMode(bool pValue) { fWriteAgainMode = pValue; }
    // Counts the account's eligible bookings and reads the entries; false when there are none.
    bool HasTransactions();
    bool IsSEPAFile() const { return GetIsSEPAFile(); }
    bool GetIsSEPAFile() const;

    // The chosen bookings, open after OK.
    TRecordSet& ListeAuswahl_ADODataSet() { return *fSelection; }
    QListWidget& List() { return *lsb_listdruck; }
    QCheckBox& OnlyFirstPurpose() { return *OnlyFirstPurposeCB; }
    QRadioButton& FromButton() { return *OpenBookingsFrom_RadioButton; }
    QRadioButton& TillButton() { return *OpenBookingsTill_RadioButton; }
    QPushButton& OkButton() { return *btn_ldruckformok; }
    // What OK does: opens the selection of the chosen entry.
    void btn_ldruckformokClick();

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void FillList();

    struct TEntry
    {
        QDateTime Date;
        QString Kind;
        bool SEPAFile = false;
    };

    QSqlDatabase fConnection;
    bool fOpenBookings = false;
    bool fWriteAgainMode = false;
    QList<TEntry> fEntries; // one per list entry; "Alle offenen Buchungen" has an empty one
    std::unique_ptr<TRecordSet> fFill;
    std::unique_ptr<TRecordSet> fSelection;

    QLabel* Label1 = nullptr;
    QListWidget* lsb_listdruck = nullptr;
    QCheckBox* OnlyFirstPurposeCB = nullptr;
    QLabel* OpenBookingsFromOrTillDateFirstPart_Label = nullptr;
    QRadioButton* OpenBookingsFrom_RadioButton = nullptr;
    QLabel* OpenBookingsFromOrTillDateSecondPart_Label = nullptr;
    QRadioButton* OpenBookingsTill_RadioButton = nullptr;
    QLabel* OpenBookingsFromOrTillDateThirdPart_Label = nullptr;
    QPushButton* btn_ldruckformok = nullptr;
    QPushButton* btn_ldruckformabb = nullptr;
};
