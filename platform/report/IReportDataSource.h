#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The rows a report band walks, as the report sees them: named columns and values by row. The
// program adapts its record sets to this, so the report layer needs no database. Money is handed
// over as Currency (see TReportValue.h), never as a double.
class IReportDataSource
{
public:
    virtual ~IReportDataSource() = default;

    virtual QStringList FieldNames() const = 0;
    virtual int RowCount() const = 0;
    virtual QVariant Value(int pRow, int pField) const = 0;
    // The row that bands outside a data band show (a sheet about one account of many).
    virtual int CurrentRow() const { return 0; }
};

// Rows held in memory; for small sets the program fills itself and for tests.
class TReportTable : public IReportDataSource
{
public:
    explicit TReportTable(QStringList pFieldNames) : fFieldNames(std::move(pFieldNames)) {}

    void AddRow(QVariantList pValues) { fRows << std::move(pValues); }
    void SetCurrentRow(int pRow) { fCurrentRow = pRow; }

    QStringList FieldNames() const override { return fFieldNames; }
    int RowCount() const override { return int(fRows.size()); }
    QVariant Value(int pRow, int pField) const override { return fRows.value(pRow).value(pField); }
    int CurrentRow() const override { return fCurrentRow; }

private:
    QStringList fFieldNames;
    QList<QVariantList> fRows;
    int fCurrentRow = 0;
};
