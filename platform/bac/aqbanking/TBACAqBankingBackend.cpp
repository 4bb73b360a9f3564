#include "platform/bac/aqbanking/TBACAqBankingBackend.h"

#include "core/paths/TPath.h"
#include "platform/bac/BACError.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACBankParameterData.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/aqbanking/TAqBankingDialog.h"
#include "platform/bac/aqbanking/TAqBankingSession.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"

#include <aqbanking/banking.h>
#include <aqbanking/banking_online.h>
#include <aqbanking/types/account_spec.h>
#include <gwenhywfar/db.h>

#include <QDir>

namespace
{
QString Text(const char* pText)
{
    return QString::fromUtf8(pText ? pText : "");
}

// The business transactions and their parameters as AqBanking keeps them from the bank's
// parameter data: below "bpd/bpdjobs" one group per parameter segment ("HISPAS1") with its
// values, and the SEPA formats the bank accepts.
QList<TBACBankParameterData::TSegment> ReadBankParameters(GWEN_DB_NODE* pBackend)
{
    QList<TBACBankParameterData::TSegment> segments;
    GWEN_DB_NODE* jobs = GWEN_DB_GetGroup(pBackend, GWEN_PATH_FLAGS_NAMEMUSTEXIST, "bpd/bpdjobs");
    for (GWEN_DB_NODE* job = jobs ? GWEN_DB_GetFirstGroup(jobs) : nullptr; job;
         job = GWEN_DB_GetNextGroup(job))
    {
        TBACBankParameterData::TSegment segment;
        QString name = Text(GWEN_DB_GroupName(job));
        // AqBanking names the groups by code and version ("HISPAS1").
        int digits = 0;
        while (digits < name.size() && name.at(name.size() - 1 - digits).isDigit())
            ++digits;
        segment.version = digits > 0 ? name.right(digits).toInt() : 1;
        segment.name = name.left(name.size() - digits);
        if (segment.name == QLatin1String("HISPAS"))
        {
            GWEN_DB_NODE* formats =
                GWEN_DB_GetGroup(job, GWEN_PATH_FLAGS_NAMEMUSTEXIST, "SupportedSepaFormats");
            for (int i = 0; formats; ++i)
            {
                const char* format = GWEN_DB_GetCharValue(formats, "Format", i, nullptr);
                if (!format)
                    break;
                segment.parameters << Text(format);
            }
        }
        segments << segment;
    }
    return segments;
}
} // namespace

QString TBACAqBankingBackend::ConfigFolder(const TBACContact& pContact)
{
    const QString folder =
        TPath::GetProductPathForSpecialFolder(SF_LOCAL_APPDATA, QStringLiteral("Remitra"), true);
    return QDir(folder).filePath(QStringLiteral("banking/aqbanking/") + pContact.Id());
}

QString TBACAqBankingBackend::ServerUrl(const TBACContact& pContact)
{
    QString url = pContact.GetProperty(QStringLiteral("ServerURL")).trimmed();
    if (url.isEmpty())
    {
        // Without bank data the user can still give the address in the contact.
        try
        {
            const auto info = CoBlzInfo::Create();
            url = info->GetXPathText(info->GetBankInfoXML(pContact.BankCode()),
                                     QStringLiteral("/BANK/PTAN/URL"))
                      .trimmed();
        }
        catch (const std::exception&)
        {
        }
    }
    if (url.isEmpty())
        RaiseBACError(QStringLiteral("Für die Bankleitzahl %1 ist keine FinTS-Adresse (PIN/TAN) "
                                     "bekannt. Tragen Sie die Adresse Ihrer Bank im Kontakt ein.")
                          .arg(pContact.BankCode()));
    if (!url.contains(QLatin1String("://")))
        url.prepend(QStringLiteral("https://"));
    return url;
}

void TBACAqBankingBackend::Synchronize(TBACContact& pContact)
{
    TAqBankingSession session(pContact, QString());
    const QString user = session.EnsureUser();
    session.Control({QStringLiteral("getsysid"), QStringLiteral("-u"), user},
                    QStringLiteral("Die Synchronisierung mit der Bank"));
    session.Control({QStringLiteral("getaccounts"), QStringLiteral("-u"), user},
                    QStringLiteral("Das Abrufen der Konten"));

    GWEN_DB_NODE* db = GWEN_DB_Group_new("user");
    if (GWEN_DB_ReadFile(db, session.UserFile().toUtf8().constData(), GWEN_DB_FLAGS_DEFAULT) == 0)
    {
        GWEN_DB_NODE* backend =
            GWEN_DB_GetGroup(db, GWEN_PATH_FLAGS_NAMEMUSTEXIST, "data/backend");
        if (backend)
        {
            pContact.BPD()->SetSegments(ReadBankParameters(backend));
            const QString bankName = Text(GWEN_DB_GetCharValue(backend, "bpd/bankName", 0, ""));
            if (!bankName.isEmpty())
                pContact.SetProperty(QStringLiteral("BankName"), bankName);
            pContact.SetProperty(QStringLiteral("BPDVersion"),
                                 QString::number(GWEN_DB_GetIntValue(backend, "bpd/bpdversion", 0, 0)));
            pContact.SetProperty(QStringLiteral("UPDVersion"),
                                 QString::number(GWEN_DB_GetIntValue(backend, "updVersion", 0, 0)));
        }
    }
    GWEN_DB_Group_free(db);

    AB_ACCOUNT_SPEC_LIST* specs = nullptr;
    QList<std::shared_ptr<TBACAccount>> accounts;
    if (AB_Banking_GetAccountSpecList(session.Banking(), &specs) >= 0 && specs)
    {
        for (AB_ACCOUNT_SPEC* spec = AB_AccountSpec_List_First(specs); spec;
             spec = AB_AccountSpec_List_Next(spec))
        {
            auto account = std::make_shared<TBACAccount>();
            account->SetAccountNumber(Text(AB_AccountSpec_GetAccountNumber(spec)));
            account->SetSubAccountNumber(Text(AB_AccountSpec_GetSubAccountNumber(spec)));
            account->SetBankCode(Text(AB_AccountSpec_GetBankCode(spec)));
            account->SetCountryCode(QStringLiteral("280"));
            account->SetIBAN(Text(AB_AccountSpec_GetIban(spec)));
            account->SetBIC(Text(AB_AccountSpec_GetBic(spec)));
            account->SetIsSepa(!account->IBAN().isEmpty());
            account->SetCurrency(Text(AB_AccountSpec_GetCurrency(spec)).isEmpty()
                                     ? QStringLiteral("EUR")
                                     : Text(AB_AccountSpec_GetCurrency(spec)));
            account->SetName1(Text(AB_AccountSpec_GetOwnerName(spec)));
            account->SetAcctName(Text(AB_AccountSpec_GetAccountName(spec)));
            account->SetCustomerID(pContact.GetProperty(QStringLiteral("CustomerID")));
            accounts << account;
        }
        AB_AccountSpec_List_free(specs);
    }
    if (!accounts.isEmpty())
        pContact.SetAccounts(accounts);
    pContact.SetProperty(QStringLiteral("CustomerSystemStatus"), QStringLiteral("1"));
    pContact.SetProperty(QStringLiteral("NeedSynchronisation"), QStringLiteral("0"));
}

std::shared_ptr<IBACDialog> TBACAqBankingBackend::OpenDialog(
    const std::shared_ptr<TBACContact>& pContact, const QString& pPIN)
{
    return std::make_shared<TAqBankingDialog>(pContact, pPIN);
}
