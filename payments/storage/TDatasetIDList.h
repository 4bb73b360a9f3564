#pragma once

#include <QList>

// Booking ids handed between the export, the marking of processed bookings and the workbook
// output, for example the bookings a conversion had to leave out.
using TDatasetIDList = QList<qint64>;
