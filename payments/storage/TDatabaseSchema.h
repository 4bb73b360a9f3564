#pragma once

#include "payments/storage/TTableSchema.h"

#include <QString>
#include <QStringList>

// The application database's tables and saved queries as this program version writes them
// (schema version 9, plus the legacy import-layout table that exists from version 1 until the
// step to version 9). Money is INTEGER ten-thousandths, dates ISO text, booleans 0/1.
class TDatabaseSchema
{
public:
    static constexpr int CurrentVersion = 9;

    // Known tables: Kontos, Buchungen, Mandates, Imports, BLZ, MetaInformation,
    // Importspaltenschema, ExportedFiles. pWithForeignKey adds the link of Buchungen to Kontos, which
    // databases have from version 3 on. Raises EInvalidOperation for another name.
    static TTableSchema Table(const QString& pName, bool pWithForeignKey = true);
    static bool IsTable(const QString& pName);
    // The saved queries Offene, Erledigte, AllBuUnion1, AllBuUnion2, in dependency order.
    static QStringList ViewNames();
    static bool IsView(const QString& pName);
    static QString CreateViewStatement(const QString& pName);
    // The statement for the foreign key from Buchungen to Kontos.
    static TForeignKeySchema BookingAccountKey();
    // The index pIndex of table pTable; raises EDatabaseError when the table has none of that name.
    static TIndexSchema Index(const QString& pTable, const QString& pIndex);
    // The index of open bookings by name, which the main window lists them by.
    static QString OpenBookingsByNameIndex();
};
