#include "platform/bac/aqbanking/TAqBankingSession.h"

#include "core/utils/TCertificate.h"
#include "platform/bac/BACError.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/aqbanking/AqBankingMapping.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"

#include "core/rtl/TThreadCLocale.h"

#include <aqbanking/banking.h>
#include <aqbanking/banking_online.h>
#include <gwenhywfar/db.h>
#include <gwenhywfar/gui_be.h>
#include <gwenhywfar/gwenhywfar.h>
#include <gwenhywfar/ssl_cert_descr.h>
#include <gwenhywfar/syncio_tls.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cstring>
#include <vector>

namespace
{
// AqBanking's callbacks carry no pointer of ours; the session in use is the one of this thread.
thread_local TAqBankingSession::TPrivate* tCurrent = nullptr;

} // namespace

struct TAqBankingSession::TPrivate
{
    // AqBanking's log lines are read for the bank's answers ("Response received", "9210 - ..."),
    // which a German desktop would translate: the session reads them untranslated.
    const TThreadCLocale untranslated{LC_MESSAGES_MASK};
    const TBACContact* contact = nullptr;
    QString pin;
    QString folder;
    AB_BANKING* banking = nullptr;
    GWEN_GUI* gui = nullptr;
    GWEN_GUI* previousGui = nullptr;
    TPrivate* previousSession = nullptr;
    QList<QPair<int, QString>> codes;
    QList<QPair<int, QString>> orderCodes;
    int responses = 0;
    bool closing = false;
    QStringList errors;
    bool cancelled = false;
    bool pinGiven = false;
    GWEN_GUI_GETSYNCIO_FN defaultGetSyncIo = nullptr;

    int Password(uint32_t pFlags, const char* pText, char* pBuffer, int pMaxLength,
                 GWEN_GUI_PASSWORD_METHOD pMethod, GWEN_DB_NODE* pParams)
    {
        QString answer;
        if (pFlags & GWEN_GUI_INPUT_FLAGS_TAN)
        {
            const TBACTanChallenge challenge = AqBankingTanChallenge(pMethod, pText, pParams);
            if (!GetBACUserInterface()->AskTAN(challenge, answer))
            {
                cancelled = true;
                return GWEN_ERROR_USER_ABORTED;
            }
        }
        else
        {
            // A second question for the PIN means the bank refused it: asking again would
            // only bring the bank nearer to locking the access.
            if (pFlags & GWEN_GUI_INPUT_FLAGS_RETRY)
                return GWEN_ERROR_USER_ABORTED;
            if (!pinGiven)
            {
                if (!GetBACUserInterface()->AskPIN(contact->DisplayText(), pin))
                {
                    cancelled = true;
                    return GWEN_ERROR_USER_ABORTED;
                }
                pinGiven = true;
            }
            answer = pin;
        }
        const QByteArray bytes = answer.toUtf8();
        if (bytes.size() + 1 > pMaxLength)
            return GWEN_ERROR_BUFFER_OVERFLOW;
        std::memcpy(pBuffer, bytes.constData(), size_t(bytes.size()));
        pBuffer[bytes.size()] = 0;
        return 0;
    }

    // Puts back the session and the GUI that were in use before, and lets ours go.
    void Restore()
    {
        tCurrent = previousSession;
        GWEN_Gui_SetGui(previousGui);
        if (previousGui)
            GWEN_Gui_free(previousGui);
        GWEN_Gui_free(gui);
        gui = nullptr;
    }

    void Log(GWEN_LOGGER_LEVEL pLevel, const char* pText)
    {
        const QString text = AqBankingPlainText(pText);
        // The bank's answers reach the log as "HBCI: 9210 - text (M)".
        static const QRegularExpression code(QStringLiteral("(\\d{4}) - (.*?)( \\([MS]\\))?$"));
        const auto match = code.match(text);
        // AqBanking opens a dialogue of its own around the orders: the answers between its
        // first message and its closing are the ones to the orders.
        if (text == QLatin1String("Response received"))
            ++responses;
        else if (text == QLatin1String("Closing dialog"))
            closing = true;
        if (match.hasMatch())
        {
            const auto pair = qMakePair(match.captured(1).toInt(), match.captured(2).trimmed());
            codes << pair;
            // Codes of the TAN procedure (TAN required, none needed, procedures allowed, PIN
            // valid) are answered by AqBanking itself and say nothing about the orders.
            static const QList<int> tanProcess{30, 901, 3076, 3920, 3955};
            if (responses >= 2 && !closing && match.captured(3).contains(u'S') &&
                !tanProcess.contains(pair.first))
                orderCodes << pair;
        }
        else if (pLevel <= GWEN_LoggerLevel_Error && !text.isEmpty())
            errors << text;
    }
};

namespace
{
int GWENHYWFAR_CB GetPassword(GWEN_GUI*, uint32_t pFlags, const char*, const char*,
                              const char* pText, char* pBuffer, int, int pMaxLength,
                              GWEN_GUI_PASSWORD_METHOD pMethod, GWEN_DB_NODE* pParams, uint32_t)
{
    if (!tCurrent)
        return GWEN_ERROR_USER_ABORTED;
    return tCurrent->Password(pFlags, pText, pBuffer, pMaxLength, pMethod, pParams);
}

// No password is kept anywhere, so there is nothing to mark as good or bad.
int GWENHYWFAR_CB SetPasswordStatus(GWEN_GUI*, const char*, const char*, GWEN_GUI_PASSWORD_STATUS,
                                    uint32_t)
{
    return 0;
}

// AqBanking writes its own diagnostics, message dumps included, to the standard error of the
// program; they stay off unless someone asks for them with AqBanking's own variable.
int GWENHYWFAR_CB LogHook(GWEN_GUI*, const char*, GWEN_LOGGER_LEVEL, const char*)
{
    static const bool wanted = qEnvironmentVariableIsSet("AQHBCI_LOGLEVEL");
    return wanted ? 0 : 1;
}

int GWENHYWFAR_CB ProgressLog(GWEN_GUI*, uint32_t, GWEN_LOGGER_LEVEL pLevel, const char* pText)
{
    if (tCurrent)
        tCurrent->Log(pLevel, pText);
    return 0;
}

// Questions AqBanking asks on its own are answered with its first, default button; the ones
// that matter (PIN, TAN, certificates) have callbacks of their own.
int GWENHYWFAR_CB MessageBox(GWEN_GUI*, uint32_t, const char*, const char* pText, const char*,
                             const char*, const char*, uint32_t)
{
    if (tCurrent)
        tCurrent->Log(GWEN_LoggerLevel_Notice, pText);
    return 1;
}

int GWENHYWFAR_CB InputBox(GWEN_GUI*, uint32_t, const char*, const char*, char* pBuffer, int,
                           int pMaxLength, uint32_t)
{
    if (pMaxLength > 0)
        pBuffer[0] = 0;
    return GWEN_ERROR_USER_ABORTED;
}

// Only a certificate the system trusts for the address is accepted; there is no question to
// the user that would let a wrong server through.
int GWENHYWFAR_CB CheckCert(GWEN_GUI*, const GWEN_SSLCERTDESCR* pCert, GWEN_SYNCIO*, uint32_t)
{
    if (GWEN_SslCertDescr_GetStatusFlags(pCert) == GWEN_SSL_CERT_FLAGS_OK)
        return 0;
    if (tCurrent)
        tCurrent->errors << QStringLiteral("Das Zertifikat des Bankservers ist nicht vertrauenswürdig: %1")
                                .arg(QString::fromUtf8(GWEN_SslCertDescr_GetStatusText(pCert)));
    return GWEN_ERROR_SSL_SECURITY;
}

// The bank server's connection also trusts the authorities installed with /INSTALLCERTIFICATE.
int GWENHYWFAR_CB GetSyncIo(GWEN_GUI* pGui, const char* pUrl, const char* pDefaultProto,
                            int pDefaultPort, GWEN_SYNCIO** pSio)
{
    if (!tCurrent || !tCurrent->defaultGetSyncIo)
        return GWEN_ERROR_NOT_IMPLEMENTED;
    const int result = tCurrent->defaultGetSyncIo(pGui, pUrl, pDefaultProto, pDefaultPort, pSio);
    if (result < 0 || !pSio || !*pSio)
        return result;
    GWEN_SYNCIO* tls = GWEN_SyncIo_GetBaseIoByTypeName(*pSio, GWEN_SYNCIO_TLS_TYPE);
    const QString bundle = TCertificate::TrustedBundleFile();
    if (tls && QFile::exists(bundle))
        GWEN_SyncIo_Tls_SetLocalTrustFile(tls, QFile::encodeName(bundle).constData());
    return result;
}

void InitGwen()
{
    static const bool initialised = [] {
        GWEN_Init();
        return true;
    }();
    Q_UNUSED(initialised);
}
} // namespace

TAqBankingSession::TAqBankingSession(const TBACContact& pContact, const QString& pPIN)
    : d(std::make_unique<TPrivate>())
{
    InitGwen();
    d->contact = &pContact;
    d->pin = pPIN;
    d->pinGiven = !pPIN.isEmpty();
    d->folder = TBACAqBankingBackend::ConfigFolder(pContact);
    if (!QDir().mkpath(d->folder))
        RaiseBACError(QStringLiteral("Der Ordner %1 für AqBanking kann nicht angelegt werden.")
                          .arg(d->folder));
    QFile::setPermissions(d->folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    d->gui = GWEN_Gui_new();
    GWEN_Gui_SetGetPasswordFn(d->gui, GetPassword);
    GWEN_Gui_SetSetPasswordStatusFn(d->gui, SetPasswordStatus);
    GWEN_Gui_SetProgressLogFn(d->gui, ProgressLog);
    GWEN_Gui_SetMessageBoxFn(d->gui, MessageBox);
    GWEN_Gui_SetInputBoxFn(d->gui, InputBox);
    GWEN_Gui_SetCheckCertFn(d->gui, CheckCert);
    d->defaultGetSyncIo = GWEN_Gui_SetGetSyncIoFn(d->gui, GetSyncIo);
    GWEN_Gui_SetLogHookFn(d->gui, LogHook);
    d->previousGui = GWEN_Gui_GetGui();
    if (d->previousGui)
        GWEN_Gui_Attach(d->previousGui);
    GWEN_Gui_SetGui(d->gui);
    d->previousSession = tCurrent;
    tCurrent = d.get();

    d->banking = AB_Banking_new("Remitra", d->folder.toUtf8().constData(), 0);
    const int result = AB_Banking_Init(d->banking);
    if (result < 0)
    {
        AB_Banking_free(d->banking);
        d->banking = nullptr;
        d->Restore();
        RaiseBACError(QStringLiteral("AqBanking kann nicht gestartet werden (Fehler %1).").arg(result));
    }
}

TAqBankingSession::~TAqBankingSession()
{
    if (d->banking)
    {
        AB_Banking_Fini(d->banking);
        AB_Banking_free(d->banking);
    }
    d->Restore();
    // The PIN does not outlive the operation.
    d->pin.fill(QLatin1Char(' '));
    d->pin.clear();
}

AB_BANKING* TAqBankingSession::Banking() const
{
    return d->banking;
}

void TAqBankingSession::Control(const QStringList& pArguments, const QString& pWhat)
{
    std::vector<QByteArray> bytes;
    for (const QString& argument : pArguments)
        bytes.push_back(argument.toUtf8());
    std::vector<char*> arguments;
    for (QByteArray& argument : bytes)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    const int result =
        AB_Banking_ProviderControl(d->banking, "aqhbci", int(bytes.size()), arguments.data());
    if (result != 0)
        RaiseBACError(QStringLiteral("%1 ist fehlgeschlagen. %2").arg(pWhat, ErrorText()).trimmed());
}

const QList<QPair<int, QString>>& TAqBankingSession::Codes() const
{
    return d->codes;
}

const QList<QPair<int, QString>>& TAqBankingSession::OrderCodes() const
{
    return d->orderCodes;
}

bool TAqBankingSession::Cancelled() const
{
    return d->cancelled;
}

QString TAqBankingSession::ErrorText() const
{
    if (d->cancelled)
        return QStringLiteral("Vom Benutzer abgebrochen.");
    QStringList lines;
    for (const auto& code : d->codes)
        if (code.first >= 9000)
            lines << QStringLiteral("%1 %2").arg(code.first, 4, 10, QLatin1Char('0')).arg(code.second);
    if (lines.isEmpty())
        lines = d->errors;
    return lines.join(QLatin1Char('\n'));
}

QString TAqBankingSession::UserFile() const
{
    // On its first start in a folder AqBanking takes over the users of an older configuration
    // in the home folder; only the user of this contact is ours.
    const QDir users(QDir(d->folder).filePath(QStringLiteral("settings6/users")));
    for (const QString& name : users.entryList({QStringLiteral("*.conf")}, QDir::Files))
    {
        GWEN_DB_NODE* db = GWEN_DB_Group_new("user");
        bool ours = false;
        if (GWEN_DB_ReadFile(db, users.filePath(name).toUtf8().constData(),
                             GWEN_DB_FLAGS_DEFAULT) == 0)
            ours = QString::fromUtf8(GWEN_DB_GetCharValue(db, "userId", 0, "")) ==
                       d->contact->UserID() &&
                   QString::fromUtf8(GWEN_DB_GetCharValue(db, "bankCode", 0, "")) ==
                       d->contact->BankCode();
        GWEN_DB_Group_free(db);
        if (ours)
            return users.filePath(name);
    }
    return {};
}

namespace
{
QString DbText(GWEN_DB_NODE* pDb, const char* pName)
{
    return QString::fromUtf8(GWEN_DB_GetCharValue(pDb, pName, 0, ""));
}

// The same FinTS server: scheme, host and port alike, the path apart from a closing slash.
bool SameServer(const QString& pA, const QString& pB)
{
    const QUrl a(pA);
    const QUrl b(pB);
    const auto port = [](const QUrl& pUrl) {
        return pUrl.port(pUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                             ? 443
                             : 80);
    };
    return a.isValid() && b.isValid() &&
           a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b) &&
           a.adjusted(QUrl::StripTrailingSlash).path() ==
               b.adjusted(QUrl::StripTrailingSlash).path() &&
           a.query() == b.query();
}

// Every group file in a folder of AqBanking's settings, read.
template <typename TVisit>
void ForEachSetting(const QString& pFolder, TVisit pVisit)
{
    const QDir dir(pFolder);
    for (const QString& name : dir.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name))
    {
        GWEN_DB_NODE* db = GWEN_DB_Group_new("settings");
        if (GWEN_DB_ReadFile(db, dir.filePath(name).toUtf8().constData(), GWEN_DB_FLAGS_DEFAULT) == 0)
            pVisit(db);
        GWEN_DB_Group_free(db);
    }
}
} // namespace

QString TAqBankingSession::EnsureUser(bool* pMade)
{
    if (pMade)
        *pMade = false;
    const TBACContact& contact = *d->contact;
    QString customer = contact.GetProperty(QStringLiteral("CustomerID"));
    if (customer.isEmpty())
        customer = contact.UserID();
    const QString server = TBACAqBankingBackend::ServerUrl(contact);

    const QString settings = QDir(d->folder).filePath(QStringLiteral("settings6"));
    QString id;
    QList<int> stale;
    ForEachSetting(settings + QStringLiteral("/users"), [&](GWEN_DB_NODE* pUser) {
        const int uniqueId = GWEN_DB_GetIntValue(pUser, "uniqueId", 0, 0);
        const bool current = DbText(pUser, "userId") == contact.UserID() &&
                             DbText(pUser, "bankCode") == contact.BankCode() &&
                             DbText(pUser, "customerId") == customer &&
                             SameServer(DbText(pUser, "data/backend/server"), server);
        if (current && id.isEmpty() && uniqueId > 0)
            id = QString::number(uniqueId);
        else if (uniqueId > 0)
            stale << uniqueId;
    });
    if (!stale.isEmpty())
    {
        // AqBanking keeps a user as long as an account refers to it.
        QStringList accounts;
        ForEachSetting(settings + QStringLiteral("/accounts"), [&](GWEN_DB_NODE* pAccount) {
            if (stale.contains(GWEN_DB_GetIntValue(pAccount, "userId", 0, 0)))
                accounts << QString::number(GWEN_DB_GetIntValue(pAccount, "uniqueId", 0, 0));
        });
        for (const QString& account : accounts)
            Control({QStringLiteral("delaccount"), QStringLiteral("-a"), account},
                    QStringLiteral("Das Entfernen eines früheren Kontos aus AqBanking"));
        for (const int user : stale)
            Control({QStringLiteral("deluser"), QStringLiteral("-u"), QString::number(user)},
                    QStringLiteral("Das Entfernen früherer Zugangsdaten aus AqBanking"));
    }
    if (!id.isEmpty())
        return id;

    Control({QStringLiteral("adduser"), QStringLiteral("-t"), QStringLiteral("pintan"),
             QStringLiteral("-b"), contact.BankCode(), QStringLiteral("-u"), contact.UserID(),
             QStringLiteral("-c"), customer, QStringLiteral("-s"), server, QStringLiteral("-N"),
             contact.DisplayText(), QStringLiteral("--hbciversion=300")},
            QStringLiteral("Das Anlegen des Benutzers in AqBanking"));
    const QString file = UserFile();
    GWEN_DB_NODE* db = GWEN_DB_Group_new("user");
    if (!file.isEmpty() &&
        GWEN_DB_ReadFile(db, file.toUtf8().constData(), GWEN_DB_FLAGS_DEFAULT) == 0)
        id = QString::number(GWEN_DB_GetIntValue(db, "uniqueId", 0, 0));
    GWEN_DB_Group_free(db);
    if (id.isEmpty() || id == QLatin1String("0"))
        RaiseBACError(QStringLiteral("AqBanking hat den Benutzer nicht angelegt."));
    if (pMade)
        *pMade = true;
    return id;
}
