#pragma once

#include "payments/storage/TBookingAutocorrection.h"

#include <QDialog>

class QTreeWidget;

// Shows what the automatic correction would change, booking by booking and field by field, before
// anything is stored; OK stores the changes, Cancel drops all of them.
class TAutocorrectionPreview : public QDialog
{
    Q_OBJECT

public:
    TAutocorrectionPreview(const QList<TBookingCorrection>& pCorrections, QWidget* pOwner);

    // The German name of a corrected column ("Ausführungstermin" for Datum).
    static QString FieldCaption(const QString& pField);
    // The number of bookings with changes to store.
    static int ChangedBookings(const QList<TBookingCorrection>& pCorrections);
    // The number of bookings the rules cannot correct.
    static int FaultyBookings(const QList<TBookingCorrection>& pCorrections);
    // The booking as the user knows it: "payee, amount €".
    static QString BookingCaption(const TBookingCorrection& pCorrection);

    QTreeWidget* Changes() const { return fChanges; }

private:
    QTreeWidget* fChanges = nullptr;
};
