/*
 * Implements the fixed bank directory entry. The constructor stores each argument in its field and
 * the getters return them unchanged. The two Required checks treat an empty value and the bank
 * lists' placeholder alike as not set. ToString renders every field as a labelled line.
 */
#include "payments/rules/TBankInfoOnline.h"

#include <QStringList>

namespace
{
// The bank lists write this where a bank has no such field.
bool IsSet(const QString& pValue)
{
    // An empty value counts as not set as well, so a default-made entry for an unknown bank
    // requires neither value.
    return !pValue.isEmpty() && pValue != QLatin1String("(nicht belegt)");
}
} // namespace

// The parameter order differs from the field order (HBCI_IP comes before HBCI_ID here). All ten
// are QStrings, so a swapped argument still compiles.
TBankInfoOnline::TBankInfoOnline(const QString& pBLZ, const QString& pBIC, const QString& pName,
                                 const QString& pHBCI_IP, const QString& pHBCI_Ver,
                                 const QString& pHBCI_ID, const QString& pPTAN_URL,
                                 const QString& pPTAN_Ver, const QString& pPTAN_Usr,
                                 const QString& pPTAN_ID)
    : fBlz(pBLZ), fBIC(pBIC), fName(pName), fHBCI_Id(pHBCI_ID), fHBCI_IP(pHBCI_IP),
      fHBCI_Ver(pHBCI_Ver), fPTAN_Id(pPTAN_ID), fPTAN_URL(pPTAN_URL), fPTAN_Usr(pPTAN_Usr),
      fPTAN_Ver(pPTAN_Ver)
{}

bool TBankInfoOnline::PTan_Usr_Required() const
{
    return IsSet(fPTAN_Usr);
}

bool TBankInfoOnline::PTan_ID_Required() const
{
    return IsSet(fPTAN_Id);
}

QString TBankInfoOnline::ToString() const
{
    // Ten labelled lines in a fixed order, joined by CR LF with no trailing break. Unset fields
    // still appear, with nothing after the label.
    return QStringList{
        QStringLiteral("BLZ: ") + fBlz,           QStringLiteral("NAME: ") + fName,
        QStringLiteral("BIC: ") + fBIC,           QStringLiteral("HBCI_IP: ") + fHBCI_IP,
        QStringLiteral("HBCI_VER: ") + fHBCI_Ver, QStringLiteral("HBCI_ID: ") + fHBCI_Id,
        QStringLiteral("PTAN_URL: ") + fPTAN_URL, QStringLiteral("PTAN_VER: ") + fPTAN_Ver,
        QStringLiteral("PTAN_USR: ") + fPTAN_Usr, QStringLiteral("PTAN_ID: ") + fPTAN_Id}
        .join(QStringLiteral("\r\n"));
}
