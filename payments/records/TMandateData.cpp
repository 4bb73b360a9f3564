/*
 * Holds a mandate's values in its own fields and copies them from another mandate record, on top
 * of what TBaseData copies and resets. The constructor calls Reset, so a new record and a reset
 * one have the same values. ToString turns the record into one readable line and depends on the
 * mandate type being one of the four known values.
 */
#include "payments/records/TMandateData.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/rtl/DateTimeText.h"

TMandateData::TMandateData()
{
    // Calls Reset rather than relying on the field initializers alone, so the TBaseData part also
    // gets its reset values.
    Reset();
}

void TMandateData::Assign(const std::shared_ptr<IBaseData>& pData)
{
    const auto mandate = std::dynamic_pointer_cast<IMandateData>(pData);
    // A record that is not a mandate is refused here, before either the base part or any mandate
    // field has been changed.
    if (pData && !mandate)
        throw EInvalidArgumentValue(QStringLiteral("TMandateData.Assign: pData is not a mandate"));
    // The base part is copied first, then each mandate field from the getters.
    TBaseData::Assign(pData);
    fCreditorID = mandate->GetCreditorID();
    fDebitorIBAN = mandate->GetDebitorIBAN();
    fExpiryDate = mandate->GetExpiryDate();
    fFirstDate = mandate->GetFirstDate();
    fGrantDate = mandate->GetGrantDate();
    fReference = mandate->GetReference();
    fMandateType = mandate->GetMandateType();
}

void TMandateData::Reset()
{
    TBaseData::Reset();
    fCreditorID.clear();
    fDebitorIBAN.clear();
    fExpiryDate = NoDateTime;
    fFirstDate = NoDateTime;
    fGrantDate = NoDateTime;
    fReference.clear();
    fMandateType = mtOneOff;
}

QString TMandateData::ToString() const
{
    QString typeName;
    switch (fMandateType)
    {
    case mtOneOff:
        typeName = QStringLiteral("OneOff");
        break;
    case mtFirst:
        typeName = QStringLiteral("First");
        break;
    case mtRecurrent:
        typeName = QStringLiteral("Recurrent");
        break;
    case mtFinal:
        typeName = QStringLiteral("Final");
        break;
    }
    // Each case sets a non-empty name, and the switch has no default, so an empty name means a
    // type outside the four.
    if (typeName.isEmpty())
        throw EArgumentOutOfRangeException(QStringLiteral("Unknown mandate type: ") +
                                           QString::number(int(fMandateType)));
    return QStringLiteral("Reference: ") + fReference + QStringLiteral(", Creditor ID: ") +
           fCreditorID + QStringLiteral(", Debitor IBAN: ") + fDebitorIBAN +
           QStringLiteral(", Type: ") + typeName + QStringLiteral(", Grant Date: ") +
           DateToStr(fGrantDate) + QStringLiteral(", First Date: ") + DateToStr(fFirstDate) +
           QStringLiteral(", Expiry Date: ") + DateToStr(fExpiryDate);
}
