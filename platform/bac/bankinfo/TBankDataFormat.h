#pragma once

// The layout of our bank-data file, shared by the build-time generator and the loader so that the
// two cannot drift apart. The file is UTF-8 text, one line per bank, fields separated by tabs:
//   line 1:      the magic word, a tab and the format version
//   "#source" lines: kind, file name, date (yyyy-MM-dd) and package version of each source
//   "#columns":  the column names below, in this order
//   then one line per bank code, sorted by bank code.
// Values never contain tabs or line breaks; the generator replaces them by blanks.
struct TBankDataFormat
{
    static constexpr const char* Magic = "REMITRA-BANKDATA";
    static constexpr int Version = 1;
    static constexpr const char* SourcePrefix = "#source";
    static constexpr const char* ColumnsPrefix = "#columns";
    static constexpr const char* FileName = "bankdata.tsv";

    enum TColumn : int
    {
        colBLZ,
        colBIC,
        colName,
        colCity,
        colPAN,
        colCheckMethod,
        colSuccessor,
        colHBCI_IP,
        colHBCI_Ver,
        colPTAN_URL,
        colPTAN_Ver,
        colCount
    };
    static constexpr const char* ColumnNames[colCount] = {
        "BLZ",       "BIC",     "NAME",     "CITY",     "PAN",     "CHECKMETHOD",
        "SUCCESSOR", "HBCI_IP", "HBCI_VER", "PTAN_URL", "PTAN_VER"};
};
