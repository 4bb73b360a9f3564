/*
 * Derives an account's bank code and looks up the transaction versions the account allows.
 */
#include "platform/bac/TBACAccount.h"

#include "platform/bac/TBACSegment.h"

QString TBACAccount::BankCode() const
{
    if (!fBankCode.isEmpty())
        return fBankCode;
    // A German IBAN carries the bank code in places 5 to 12.
    QString iban = fIBAN;
    // Blanks are removed first, so a grouped IBAN of 27 characters (22 plus 5 blanks) still counts
    // as 22.
    iban.remove(u' ');
    if (iban.size() == 22 && iban.startsWith(QLatin1String("DE"), Qt::CaseInsensitive))
        return iban.mid(4, 8);
    // A non-German IBAN, or one of the wrong length, gives an empty code.
    return {};
}

std::shared_ptr<IBACSegment3> TBACAccount::AllowedTransaction(const QString& pSegmentType,
                                                              int /*pReserved*/) const
{
    // The name is uppercased before the lookup, so this matches only keys that are stored in upper
    // case, as BACAccountFromJson stores them.
    const auto found = fAllowed.constFind(pSegmentType.toUpper());
    if (found == fAllowed.constEnd())
        return {};
    // Returns a new HIUPD segment that carries the stored version. pReserved is ignored.
    return TBACSegment::Create(QStringLiteral("HIUPD"), found.value());
}
