#pragma once

#include "core/rtl/Currency.h"

#include <QDate>
#include <QString>

// What the accompanying note ("Diskettenbegleitzettel") of a DTAUS file states: the figures the
// bank compares with the file, and the sender who signs it. The text form and the printed form
// are both made from it, so they never disagree.
struct TDTAAccompanyingNote
{
    // Empty when the content went to no file.
    QString FileName;
    QString VolumeName;
    QDate Date;
    bool Lastschriften = false;
    int AnzahlBuchungen = 0;
    Currency SummeBetrag;
    quint64 SummeKontonummer = 0;
    quint64 SummeBLZ = 0;
    qint32 AuftraggeberBLZ = 0;
    qint64 AuftraggeberKontoNr = 0;
    QString AuftraggeberName;
};
