#pragma once

#include <QString>

// How bookings left the open list; stored as text in Buchungen.Ausfuehrungsart.
enum TransactionExecuteType : quint8
{
    teDTAFile,
    teHBCITransmit,
    tePrint,
    teSEPAFile
};

// "DTA-Datei", "HBCI-Übertragung", "Ausdruck", "SEPA-Datei".
QString TransactionExecuteTypeText(TransactionExecuteType pType);
// The execution kind that marks a template row.
QString TemplateExecuteTypeText();
