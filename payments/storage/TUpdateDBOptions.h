#pragma once

#include <QString>

// The former program options that the upgrade steps move into the database or apply to the
// converted data. The data module fills them from the program options; the defaults are those
// of a fresh installation.
struct TUpdateDBOptions
{
    int DebitType = -1;
    bool LastschriftAlsAAuftrag = false;
    bool DebitAsSEPADebit = false;
    bool AutoCorrectSepaExecutionDate = true;
    // Minutes after midnight.
    int SEPAInstituteDeadline = 930;
    int SEPAExecutionDateOffset = 1;
    QString ZipPassword;
    bool ZipDTA = false;
    bool DTAImportIntoCurrentAccount = true;
    // A TBookingKind ordinal.
    int ImportAsTemplateType = 0;
    bool ImportIgnoreErrors = false;
    bool MultiMandate = false;
    bool UsePurposeAsMandateRef = false;
    int PurposeAsMandateRefLine = 1;
    int PurposeAsMandateRefFrom = 1;
    int PurposeAsMandateRefLength = 27;
    // The database folder; the log of removed duplicate mandates is written there.
    QString DBPath;
};
