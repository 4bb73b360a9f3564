#pragma once

#include "platform/report/TReportObject.h"

#include <QString>

#include <vector>

enum TReportBandKind : quint8
{
    bkTitle,
    bkPageHeader,
    bkData,
    bkPageFooter,
    bkSummary
};

// A strip of the page: the title once at the top of the first page, the page header and footer
// on every page, a data band once per row of its data source, the summary after the last row.
// Heights are millimetres and fixed, so a report knows its page count before it prints.
struct TReportBand
{
    TReportBandKind Kind = bkData;
    QString Name;
    double Height = 10;
    bool Visible = true;
    QString DataSource;   // data bands: the source's name
    bool NewPage = false; // data bands: every row on a page of its own (forms)
    std::vector<TReportObject> Objects;
};
