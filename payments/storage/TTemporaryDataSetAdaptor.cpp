#include "payments/storage/TTemporaryDataSetAdaptor.h"

#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/rules/IBankingBridge.h"

#include <algorithm>

TTemporaryDataSetAdaptor::TTemporaryDataSetAdaptor(TRecordSet& pSource,
                                                   bool pCopyOnlySpecificAmountOfBookings)
    : fSource(pSource)
{
    CopyFrom(pSource, pCopyOnlySpecificAmountOfBookings);
}

void TTemporaryDataSetAdaptor::CopyFrom(TRecordSet& pSource, bool pCopyOnlySpecificAmountOfBookings)
{
    const bool opened = !pSource.Active();
    if (opened)
        pSource.Open();
    try
    {
        QList<TFieldDef> fields = pSource.FieldDefs();
        // The copy is free to rewrite every column; the source's read-only key is copied as is.
        for (TFieldDef& field : fields)
            field.ReadOnly = false;
        SetFieldDefs(fields);
        Open();
        int limit = 0;
        if (pCopyOnlySpecificAmountOfBookings)
            limit = TCurrentAccount::GetInstance()->GetMaximumAmountOfBookingsToExportAtOnce();
        const int count =
            limit > 0 ? std::min(limit, pSource.RecordCount()) : pSource.RecordCount();
        for (int row = 0; row < count; ++row)
        {
            Append();
            for (int field = 0; field < fields.size(); ++field)
                SetValue(fields[field].Name, pSource.RowValue(row, field));
            Post();
        }
        Close();
    }
    catch (...)
    {
        if (opened)
            pSource.Close();
        throw;
    }
    if (opened)
        pSource.Close();
}

void TTemporaryDataSetAdaptor::FillBankNameField(const QString& pFieldName,
                                                 const QString& pBICField)
{
    Open();
    const auto bridge = GetBankingBridge();
    for (First(); !Eof(); Next())
    {
        const QString name = bridge->getBankName(AsString(pBICField));
        if (name == AsString(pFieldName))
            continue;
        Edit();
        SetValue(pFieldName, name);
        Post();
    }
    Close();
}
