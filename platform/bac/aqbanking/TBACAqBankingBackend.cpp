#include "platform/bac/aqbanking/TBACAqBankingBackend.h"

#include "core/files/Directory.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"
#include "core/utils/TQuorFileOperation.h"
#include "platform/bac/BACError.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACBankParameterData.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/aqbanking/AqBankingMapping.h"
#include "platform/bac/aqbanking/TAqBankingDialog.h"
#include "platform/bac/aqbanking/TAqBankingSession.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"

#include <aqbanking/banking.h>
#include <aqbanking/banking_online.h>
#include <aqbanking/types/account_spec.h>
#include <gwenhywfar/db.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace
{
QString Text(const char* pText)
{
    return QString::fromUtf8(pText ? pText : "");
}

// The parameter segments as AqBanking keeps them from the bank's parameter data: below
// "bpd/bpdjobs" a group per segment ("HISPAS") with a group per version ("1") holding its values,
// among them the SEPA formats the bank accepts. The groups of order names ("HKCCS") say whether
// an order needs a TAN and are no parameter segments.
QList<TBACBankParameterData::TSegment> ReadBankParameters(GWEN_DB_NODE* pBackend)
{
    QList<TBACBankParameterData::TSegment> segments;
    GWEN_DB_NODE* jobs = GWEN_DB_GetGroup(pBackend, GWEN_PATH_FLAGS_NAMEMUSTEXIST, "bpd/bpdjobs");
    for (GWEN_DB_NODE* job = jobs ? GWEN_DB_GetFirstGroup(jobs) : nullptr; job;
         job = GWEN_DB_GetNextGroup(job))
    {
        const QString name = Text(GWEN_DB_GroupName(job));
        if (!name.startsWith(QLatin1String("HI")) && !name.startsWith(QLatin1String("DI")))
            continue;
        for (GWEN_DB_NODE* version = GWEN_DB_GetFirstGroup(job); version;
             version = GWEN_DB_GetNextGroup(version))
        {
            TBACBankParameterData::TSegment segment;
            segment.name = name;
            segment.version = Text(GWEN_DB_GroupName(version)).toInt();
            GWEN_DB_NODE* formats =
                GWEN_DB_GetGroup(version, GWEN_PATH_FLAGS_NAMEMUSTEXIST, "SupportedSepaFormats");
            for (int i = 0; formats; ++i)
            {
                const char* format = GWEN_DB_GetCharValue(formats, "Format", i, nullptr);
                if (!format)
                    break;
                segment.parameters << Text(format);
            }
            segments << segment;
        }
    }
    return segments;
}

// The groups of a parameter segment's versions, e.g. of every "HITANS".
QList<GWEN_DB_NODE*> VersionGroups(GWEN_DB_NODE* pUser, const char* pName)
{
    QList<GWEN_DB_NODE*> groups;
    GWEN_DB_NODE* job = GWEN_DB_GetGroup(pUser, GWEN_PATH_FLAGS_NAMEMUSTEXIST,
                                         (QByteArray("data/backend/bpd/bpdjobs/") + pName).constData());
    for (GWEN_DB_NODE* version = job ? GWEN_DB_GetFirstGroup(job) : nullptr; version;
         version = GWEN_DB_GetNextGroup(version))
        groups << version;
    return groups;
}

// AqBanking learns the TAN procedures the bank allows for the user (code 3920) but picks none,
// and without a mechanism of its own it shows every challenge as plain text. The contact learns
// them with their names; the one the user chose is used while the bank allows it, else the
// bank's preferred (first) one.
void ApplyTanProcedure(TAqBankingSession& pSession, const QString& pUser, TBACContact& pContact)
{
    GWEN_DB_NODE* db = GWEN_DB_Group_new("user");
    QList<TBACContact::TTanProcedure> allowed;
    QHash<QString, QString> mechanisms;
    QHash<QString, int> modes;
    int selected = 0;
    // Each procedure is a group "tanMethod" of its own; read without the flag, they would all
    // be merged into the first.
    if (GWEN_DB_ReadFile(db, pSession.UserFile().toUtf8().constData(),
                         GWEN_DB_FLAGS_DEFAULT | GWEN_PATH_FLAGS_CREATE_GROUP) == 0)
    {
        selected = GWEN_DB_GetIntValue(db, "data/backend/selectedTanMethod", 0, 0);
        QHash<int, QString> names;
        for (GWEN_DB_NODE* version : VersionGroups(db, "HITANS"))
            for (GWEN_DB_NODE* method = GWEN_DB_FindFirstGroup(version, "tanMethod"); method;
                 method = GWEN_DB_FindNextGroup(method, "tanMethod"))
            {
                const int function = GWEN_DB_GetIntValue(method, "function", 0, -1);
                const QString name = Text(GWEN_DB_GetCharValue(method, "methodName", 0, ""));
                names.insert(function, name);
                // AqBanking names a procedure by the version of its parameter segment and its
                // function: 6942; the newest version wins.
                modes.insert(QString::number(function),
                             qMax(modes.value(QString::number(function)),
                                  Text(GWEN_DB_GroupName(version)).toInt() * 1000 + function));
                mechanisms.insert(QString::number(function),
                                  AqBankingTanMechanism(
                                      Text(GWEN_DB_GetCharValue(method, "methodId", 0, "")),
                                      Text(GWEN_DB_GetCharValue(method, "zkaTanName", 0, "")),
                                      name));
            }
        for (int i = 0;; ++i)
        {
            const int function = GWEN_DB_GetIntValue(db, "data/backend/tanMethodList", i, 0);
            if (function == 0)
                break;
            const QString name = names.value(function);
            allowed << TBACContact::TTanProcedure{
                QString::number(function),
                name.isEmpty() ? QStringLiteral("Verfahren %1").arg(function) : name};
        }
    }
    GWEN_DB_Group_free(db);
    if (allowed.isEmpty())
        return;
    pContact.SetTanProcedures(allowed);
    const QString wanted = pContact.EffectiveTanProcedure();
    const int mode = modes.value(wanted);
    if (mode == 0 || mode == selected)
        return;
    pSession.Control({QStringLiteral("setitanmode"), QStringLiteral("-u"), pUser,
                      QStringLiteral("-m"), QString::number(mode)},
                     QStringLiteral("Die Wahl des TAN-Verfahrens"));
    const QString mechanism = mechanisms.value(wanted);
    pSession.Control({QStringLiteral("setTanMechanism"), QStringLiteral("-u"), pUser,
                      QStringLiteral("--mechanism=") +
                          (mechanism.isEmpty() ? QStringLiteral("auto") : mechanism)},
                     QStringLiteral("Die Wahl der TAN-Anzeige"));
}
} // namespace

namespace
{
QString ConfigRoot()
{
    const QString folder =
        TPath::GetProductPathForSpecialFolder(SF_LOCAL_APPDATA, QStringLiteral("Remitra"), true);
    return QDir(folder).filePath(QStringLiteral("banking/aqbanking"));
}
} // namespace

QString TBACAqBankingBackend::ConfigFolder(const TBACContact& pContact)
{
    // The id comes from the contact file; one that is no plain name must not lead elsewhere.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9-]+$"));
    QString id = pContact.Id();
    if (!plain.match(id).hasMatch())
        id = QString::fromLatin1(
            QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex());
    return QDir(ConfigRoot()).filePath(id);
}

bool TBACAqBankingBackend::RemoveConfigFolder(const TBACContact& pContact)
{
    const QString folder = QDir::cleanPath(ConfigFolder(pContact));
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return true;
    // The folder itself may be a link (removed as such), but the way to it must not be one.
    const QString root = QFileInfo(ConfigRoot()).canonicalFilePath();
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (root.isEmpty() || parent != root || TQuorFileOperation::IsProtectedPath(folder) ||
        TQuorFileOperation::IsProtectedPath(root))
    {
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TBACAqBankingBackend.RemoveConfigFolder: refused to remove %1, it is "
                           "not below %2")
                .arg(folder, ConfigRoot()));
        return false;
    }
    const quint32 result = DeleteDirectoryTree(folder, false);
    if (result != 0)
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TBACAqBankingBackend.RemoveConfigFolder: %1 not removed (error %2)")
                .arg(folder)
                .arg(result));
    return result == 0;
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
    // Test runs set this so that no contact of theirs can reach a bank's real server.
    if (qEnvironmentVariableIsSet("REMITRA_FINTS_LOOPBACK_ONLY") &&
        QUrl(url).host() != QLatin1String("127.0.0.1"))
        RaiseBACError(QStringLiteral("FinTS-Verbindungen sind hier nur zur Testbank auf 127.0.0.1 "
                                     "erlaubt, nicht zu %1.")
                          .arg(url));
    return url;
}

QString TBACAqBankingBackend::PrepareUser(TAqBankingSession& pSession, TBACContact& pContact,
                                          bool pFetch)
{
    bool made = false;
    const QString user = pSession.EnsureUser(&made);
    if (made || pFetch)
    {
        pSession.Control({QStringLiteral("getsysid"), QStringLiteral("-u"), user},
                         QStringLiteral("Die Synchronisierung mit der Bank"));
        pSession.Control({QStringLiteral("getaccounts"), QStringLiteral("-u"), user},
                         QStringLiteral("Das Abrufen der Konten"));
    }
    ApplyTanProcedure(pSession, user, pContact);
    return user;
}

void TBACAqBankingBackend::Synchronize(TBACContact& pContact)
{
    TAqBankingSession session(pContact, QString());
    PrepareUser(session, pContact, true);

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

    AB_ACCOUNT_SPEC_LIST* accountEntries = nullptr;
    QList<std::shared_ptr<TBACAccount>> accounts;
    if (AB_Banking_GetAccountSpecList(session.Banking(), &accountEntries) >= 0 && accountEntries)
    {
        for (AB_ACCOUNT_SPEC* accountEntry = AB_AccountSpec_List_First(accountEntries); accountEntry;
             accountEntry = AB_AccountSpec_List_Next(accountEntry))
        {
            // AqBanking may have taken over accounts of an older configuration of its own
            // (~/.aqbanking); the contact's are those at its bank.
            if (Text(AB_AccountSpec_GetBankCode(accountEntry)) != pContact.BankCode())
                continue;
            auto account = std::make_shared<TBACAccount>();
            account->SetAccountNumber(Text(AB_AccountSpec_GetAccountNumber(accountEntry)));
            account->SetSubAccountNumber(Text(AB_AccountSpec_GetSubAccountNumber(accountEntry)));
            account->SetBankCode(Text(AB_AccountSpec_GetBankCode(accountEntry)));
            account->SetCountryCode(QStringLiteral("280"));
            account->SetIBAN(Text(AB_AccountSpec_GetIban(accountEntry)));
            account->SetBIC(Text(AB_AccountSpec_GetBic(accountEntry)));
            account->SetIsSepa(!account->IBAN().isEmpty());
            account->SetCurrency(Text(AB_AccountSpec_GetCurrency(accountEntry)).isEmpty()
                                     ? QStringLiteral("EUR")
                                     : Text(AB_AccountSpec_GetCurrency(accountEntry)));
            account->SetName1(Text(AB_AccountSpec_GetOwnerName(accountEntry)));
            account->SetAcctName(Text(AB_AccountSpec_GetAccountName(accountEntry)));
            account->SetCustomerID(pContact.GetProperty(QStringLiteral("CustomerID")));
            accounts << account;
        }
        AB_AccountSpec_List_free(accountEntries);
    }
    if (!accounts.isEmpty())
        pContact.SetAccounts(accounts);
    pContact.SetProperty(QStringLiteral("CustomerSystemStatus"), QStringLiteral("1"));
    pContact.SetProperty(QStringLiteral("NeedSynchronisation"), QStringLiteral("0"));
}

std::shared_ptr<IBACDialog> TBACAqBankingBackend::OpenDialog(
    const std::shared_ptr<TBACContact>& pContact, const QString& pPIN)
{
    // A bank without an address cannot be reached; say so before anything is prepared.
    ServerUrl(*pContact);
    return std::make_shared<TAqBankingDialog>(pContact, pPIN);
}
