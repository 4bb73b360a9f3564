#include "files/banking/TBankingOnline.h"

#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/TBankData.h"

namespace
{
bool IsGerman(const QString& pIBAN)
{
    return pIBAN.startsWith(QLatin1String("DE"), Qt::CaseInsensitive);
}

bool IsOneOf(const QString& pText, QLatin1String pFirst, QLatin1String pSecond)
{
    return pText == pFirst || pText == pSecond;
}

// The directory does not tell the branch BICs of these two banks apart: it gives the BIC of one
// branch for all of them. A head-office BIC that the user typed is then kept.
QString CorrectedBIC(const QString& pFoundBIC, const QString& pBIC)
{
    if (pFoundBIC.startsWith(QLatin1String("COBADE")) &&
        !pFoundBIC.startsWith(QLatin1String("COBADEHD")) &&
        IsOneOf(pBIC, QLatin1String("COBADEFFXXX"), QLatin1String("COBADEFF")))
        return pBIC;
    if (pFoundBIC.startsWith(QLatin1String("PBNKDE")) &&
        !IsOneOf(pFoundBIC, QLatin1String("PBNKDEFFDSL"), QLatin1String("PBNKDEFF380")) &&
        IsOneOf(pBIC, QLatin1String("PBNKDEFFXXX"), QLatin1String("PBNKDEFF")))
        return pBIC;
    return pFoundBIC;
}
} // namespace

std::shared_ptr<TBankingOnline> GetBankingOnline()
{
    static const std::shared_ptr<TBankingOnline> instance = std::make_shared<TBankingOnline>();
    return instance;
}

QString TBankingOnline::GenerateBLZ(const QString& pIBAN)
{
    return IsGerman(pIBAN) ? pIBAN.mid(4, 8) : QString();
}

QString TBankingOnline::GenerateKTO(const QString& pIBAN)
{
    if (!IsGerman(pIBAN))
        return {};
    const QString accountNo = pIBAN.mid(12, 10);
    qsizetype zeros = 0;
    while (zeros < accountNo.size() && accountNo.at(zeros) == u'0')
        ++zeros;
    return accountNo.mid(zeros);
}

bool TBankingOnline::EnsureBICforIBAN(const QString& pIBAN, QString& pBIC)
{
    QString found = TBankData::GetInstance()->FindBIC(pIBAN);
    if (found.isEmpty())
        return false;
    found = CorrectedBIC(found, pBIC);
    if (found.compare(pBIC, Qt::CaseInsensitive) == 0 ||
        (pBIC.size() == 8 && found.compare(pBIC + QLatin1String("XXX"), Qt::CaseInsensitive) == 0))
        return true;
    pBIC = found;
    return false;
}

QString TBankingOnline::getBankName(const QString& pBicOrBlz)
{
    if (pBicOrBlz.trimmed().isEmpty())
        return {};
    const std::shared_ptr<IBankData> directory = TBankData::GetInstance();
    const QString name = directory->GetInfomationForBLZ(pBicOrBlz)->Name();
    if (!name.isEmpty())
        return name;
    return directory->GetInfomationForBIC(pBicOrBlz)->Name();
}

bool TBankingOnline::IsKnownBIC(const QString& pBIC)
{
    const QString bic = pBIC.trimmed();
    if (bic.isEmpty())
        return false;
    const QString known = TBankData::GetInstance()->GetInfomationForBIC(bic)->BIC();
    if (known.isEmpty())
        return false;
    return known.startsWith(pBIC, Qt::CaseInsensitive); // equal or a prefix
}
