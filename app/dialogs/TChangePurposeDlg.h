#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QGroupBox;
class QLabel;
class TQUOREdit;

// "Verwendungszweck ändern": new purpose lines for every chosen open booking. A line left empty
// keeps the bookings' line. As many lines as the option AnzVwz allows are shown; typing flows on
// into the next line when one is full, and Backspace in an empty line goes back.
class TChangePurposeDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int cLineLength = 27;
    static constexpr int cLines = 14;

    // pSEPA: the lines take the characters of a SEPA account's purposes, else the old format's.
    explicit TChangePurposeDlg(QWidget* pOwner = nullptr, bool pSEPA = false);

    // After OK: the fourteen lines in order, empty and hidden ones as empty texts.
    const QStringList& PurposesList() const { return fPurposesList; }
    const QList<TQUOREdit*>& VwzEdits() const { return fVwzEdits; }
    int VisibleLines() const { return fVisibleLines; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // True when the key was used up.
    bool HandleKey(int pLine, QKeyEvent& pEvent);

    QGroupBox* grp_vwz = nullptr;
    QLabel* ChangePurposeDescription_Label = nullptr;
    QList<TQUOREdit*> fVwzEdits;
    QStringList fPurposesList;
    int fVisibleLines = cLines;
};
