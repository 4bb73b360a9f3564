/*
 * Simulates a FinTS bank behind a local HTTP endpoint for tests. A server thread listens on
 * loopback, collects each request body, base64-decodes it, records it for Received and passes it
 * to TBank::Answer, then writes back the base64 answer. Answer reads the message head, opens or
 * continues a dialog, checks the PIN, answers each inner segment by its name, and holds orders
 * that need a TAN until a later HKTAN of process 2 brings their reference and TAN. Orders run
 * through the scenario's rules in Execute. Answer segments collect in the state, numbered from 3,
 * and are then wrapped in HIRMG and the encryption envelope.
 */
#include "platform/bac/fints/TFinTSBankServer.h"

#include "platform/bac/BACError.h"
#include "platform/bac/TBACBankParameterData.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/bankinfo/TIbanRules.h"
#include "platform/bac/fints/TFinTSSyntax.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace
{
using TCodes = QList<QPair<int, QString>>;

QByteArray Latin1(const QString& pText)
{
    return pText.toLatin1();
}

// The order segments whose pain message the bank checks and journals.
bool IsSEPAOrder(const QByteArray& pName)
{
    // Only these segments get the pain descriptor check and the journal in Execute; HKSAL is
    // answered separately, and any other order gets 9120.
    static const QList<QByteArray> orders{"HKCCS", "HKCCM", "HKCSE", "HKCME", "HKDSE",
                                          "HKDME", "HKDSC", "HKDMC", "HKBSE", "HKBME"};
    return orders.contains(pName);
}

// The highest code, or 0 for an empty list; Answer reads 9000 and up as errors and 3000 and up as
// warnings.
int Worst(const TCodes& pCodes)
{
    int worst = 0;
    for (const auto& code : pCodes)
        worst = qMax(worst, code.first);
    return worst;
}

QByteArray Code(int pCode)
{
    // Codes go out four digits wide: 20 becomes "0020", 9800 stays as it is.
    return QByteArray::number(pCode).rightJustified(4, '0');
}

// "9800 Text" as the error of a scenario rule: the leading number is the bank's code.
QPair<int, QString> ErrorCode(const QString& pError)
{
    // Example: "9800 Dialog abgebrochen." gives {9800, "Dialog abgebrochen."}; a text without four
    // leading digits, such as "kaputt", keeps its whole text under code 9999.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})\\s*(.*)$"));
    const auto match = pattern.match(pError);
    if (match.hasMatch())
        return {match.captured(1).toInt(), match.captured(2)};
    return {9999, pError};
}
} // namespace

struct TFinTSBankServer::TBank::TState
{
    QJsonObject scenario;
    QString bankCode;
    // Counter behind the dialog ids DLG1, DLG2 and so on; ids are never reused, even after a
    // dialog is removed.
    int nextDialog = 1;
    struct TDialog
    {
        // The number of orders run so far in this dialog, used as the rule index, so the n-th
        // order meets the n-th rule; Execute raises it, also on the error path.
        int executed = 0;
        // Orders that wait for their TAN, by the reference the bank gave them.
        QHash<QByteArray, TFinTSSegment> pending;
    };
    // Keyed by the dialog id of the message head; an entry is made when a message arrives with id
    // 0 and removed on HKEND or a wrong PIN.
    QHash<QByteArray, TDialog> dialogs;
    // Counter for the TAN references REF1, REF2 and so on, shared by all dialogs.
    int nextReference = 1;

    // Answer under construction.
    QList<TFinTSSegment> answer;
    // Answer segments start at 3 because HNHBK takes 1 and HIRMG 2; Answer resets this for each
    // message.
    int nextNumber = 3;

    // The returned reference points into answer and holds only until the next append, so callers
    // finish chaining on one segment before adding another.
    TFinTSSegment& Add(const QByteArray& pName, int pVersion, int pReference)
    {
        TFinTSSegment segment;
        segment.fName = pName;
        segment.fNumber = nextNumber++;
        segment.fVersion = pVersion;
        segment.fReference = pReference;
        answer << segment;
        return answer.last();
    }

    void Return(int pReference, const TCodes& pCodes)
    {
        // One group per code: the four-digit code, an empty element and the text cut to 80
        // characters.
        TFinTSSegment& segment = Add("HIRMS", 2, pReference);
        for (const auto& code : pCodes)
            segment.AddGroup({Code(code.first), {}, Latin1(code.second.left(80))});
    }

    QByteArray Kik() const { return Latin1(bankCode); }

    QJsonArray Accounts() const
    {
        QJsonArray accounts = scenario.value(QStringLiteral("accounts")).toArray();
        // A scenario without accounts gets one default account. Its IBAN comes from the bank code
        // and is empty when that code is not eight digits, since GenerateGermanIBAN returns
        // nothing then.
        if (accounts.isEmpty())
            accounts << QJsonObject{
                {QStringLiteral("accountNumber"), QStringLiteral("1234567890")},
                {QStringLiteral("iban"),
                 TIbanRules::GenerateGermanIBAN(bankCode, QStringLiteral("1234567890"))},
                {QStringLiteral("bic"), QStringLiteral("TESTDEFFXXX")},
                {QStringLiteral("name"), QStringLiteral("Testkunde")},
                {QStringLiteral("acctName"), QStringLiteral("Girokonto")}};
        return accounts;
    }

    QList<TBACBankParameterData::TSegment> Bpd() const
    {
        // A "bpd" key replaces the default parameters whole, even when its array is empty; each
        // call converts the JSON anew.
        const QJsonArray bpd = scenario.contains(QStringLiteral("bpd"))
                                   ? scenario.value(QStringLiteral("bpd")).toArray()
                                   : TBACSimulatedBank::DefaultScenario()
                                         .value(QStringLiteral("bpd"))
                                         .toArray();
        return TBACBankParameterData::FromJson(bpd);
    }

    // The scenario's rule for an order. A client may send a batch segment for a single order or
    // the other way round; a rule for either form of the business transaction applies.
    QJsonObject Rule(const QByteArray& pName, int pIndex) const
    {
        static const QHash<QByteArray, QByteArray> siblings{
            {"HKCCS", "HKCCM"}, {"HKCCM", "HKCCS"}, {"HKCSE", "HKCME"}, {"HKCME", "HKCSE"},
            {"HKDSE", "HKDME"}, {"HKDME", "HKDSE"}, {"HKDSC", "HKDMC"}, {"HKDMC", "HKDSC"},
            {"HKBSE", "HKBME"}, {"HKBME", "HKBSE"}};
        // Example: with a rule only for HKCCM, an HKCCS order finds nothing under its own name and
        // then takes the HKCCM rule at the same index.
        QJsonObject rule = TBACSimulatedBank::Rule(scenario, QString::fromLatin1(pName), pIndex);
        if (rule.isEmpty() && siblings.contains(pName))
            rule = TBACSimulatedBank::Rule(scenario, QString::fromLatin1(siblings.value(pName)),
                                           pIndex);
        return rule;
    }

    QStringList PainVersions() const
    {
        // Parameters of the first HISPAS segment in the BPD; with none, Execute accepts no pain
        // version and answers 9210.
        for (const auto& segment : Bpd())
            if (segment.name == QLatin1String("HISPAS"))
                return segment.parameters;
        return {};
    }

    bool Announced(const QString& pParameterSegment) const
    {
        for (const auto& segment : Bpd())
            if (segment.name == pParameterSegment)
                return true;
        return false;
    }

    // The procedures the bank allows the user, its preferred first: the scenario's
    // "tanProcedures" (a list) or "tanProcedure", each "chipTAN", "photoTAN" or "text".
    QList<QByteArray> TanFunctions() const
    {
        const auto function = [](const QString& pKind) -> QByteArray {
            if (pKind == QLatin1String("photoTAN"))
                return "902";
            if (pKind == QLatin1String("text"))
                return "920";
            // Any other kind, including an empty or missing value, maps to 942.
            return "942";
        };
        QList<QByteArray> functions;
        for (const auto& kind : scenario.value(QStringLiteral("tanProcedures")).toArray())
            functions << function(kind.toString());
        // The fallback also runs when neither key exists, so the list always has at least one
        // entry, which TanFunction's first() depends on.
        if (functions.isEmpty())
            functions << function(scenario.value(QStringLiteral("tanProcedure")).toString());
        return functions;
    }

    // The procedure a message is signed with, when the bank allows it; else its preferred one.
    QByteArray TanFunction(const QByteArray& pSigned) const
    {
        const QList<QByteArray> functions = TanFunctions();
        // Example: allowed {902, 942} and a message signed with 920 gives 902.
        return functions.contains(pSigned) ? pSigned : functions.first();
    }

    // A photoTAN challenge: the length of the MIME type in two bytes, the type, the length of
    // the image in two bytes, the image; the image is the scenario's "tanImage" (base64).
    QByteArray PhotoChallenge() const
    {
        const QByteArray mime = "image/png";
        const QByteArray image = QByteArray::fromBase64(
            scenario.value(QStringLiteral("tanImage")).toString().toLatin1());
        const auto length = [](qsizetype pLength) {
            QByteArray bytes(2, '\0');
            // Lengths go high byte first: "image/png" has 9 bytes, so 0x00 0x09. A missing
            // "tanImage" yields an empty image with length 0x00 0x00.
            bytes[0] = char((pLength >> 8) & 0xff);
            bytes[1] = char(pLength & 0xff);
            return bytes;
        };
        return length(mime.size()) + mime + length(image.size()) + image;
    }

    void AddBankParameters(int pReference)
    {
        // The bank name defaults to "Offline-Testbank" when the scenario has none.
        Add("HIBPA", 3, pReference)
            .Add("1")
            .AddGroup({"280", Kik()})
            .Add(Latin1(scenario.value(QStringLiteral("bankName"))
                            .toString(QStringLiteral("Offline-Testbank"))))
            .Add("3")
            .Add("1")
            .Add("300")
            .Add("0");
        Add("HISHV", 3, pReference).Add("N").AddGroup({"PIN", "1"});
        // The HIPINS group begins with these values and then lists pairs of an order name and a J
        // or N flag; each announced job adds its order with J.
        QList<QByteArray> pins{"4", "20", "6", "Benutzerkennung", "Kunden-ID"};
        // Business transaction, parameter segment, version, its parameters.
        struct TJob
        {
            QByteArray order;
            QByteArray parameters;
            int version;
            QList<QByteArray> values;
        };
        const QList<TJob> jobs{
            {"HKSAL", "HISALS", 5, {}},
            {"HKCCS", "HICCSS", 1, {}},
            {"HKCCM", "HICCMS", 1, {"1000", "N", "N"}},
            {"HKDSE", "HIDSES", 1, {"1", "30", "1", "30"}},
            {"HKDME", "HIDMES", 1, {"1", "30", "1", "30", "1000", "N", "N"}},
            {"HKDSC", "HIDSCS", 1, {"1", "30", "1", "30"}},
            {"HKDMC", "HIDMCS", 1, {"1000", "N", "N", "1", "30", "1", "30"}},
        };
        for (const TJob& job : jobs)
        {
            // Only jobs whose parameter segment the BPD lists are advertised, so the scenario's
            // BPD decides which of these orders the client sees.
            if (!Announced(QString::fromLatin1(job.parameters)))
                continue;
            TFinTSSegment& segment = Add(job.parameters, job.version, pReference);
            segment.Add("1").Add("1");
            // HISALS has one element fewer than the other parameter segments.
            if (job.parameters != "HISALS")
                segment.Add("0");
            if (!job.values.isEmpty())
                segment.AddGroup(job.values);
            pins << job.order << "J";
        }
        // HISPAS carries three flags followed by each pain version of the BPD.
        QList<QByteArray> spas{"J", "N", "N"};
        for (const QString& pain : PainVersions())
            spas << Latin1(pain);
        Add("HISPAS", 1, pReference).Add("1").Add("1").Add("0").AddGroup(spas);
        pins << "HKSPA" << "N" << "HKTAN" << "N";
        Add("HIPINS", 1, pReference).Add("1").Add("1").Add("0").AddGroup(pins);
        // Each procedure: function, process, id, name and version of the procedure, its name,
        // lengths, format, prompt and the options of a procedure of process 2.
        const auto procedure = [](QList<QByteArray>& pTarget, const QByteArray& pFunction,
                                  const QByteArray& pId, const QByteArray& pZka,
                                  const QByteArray& pName) {
            pTarget << pFunction << "2" << pId << pZka << "1.4" << pName << "6" << "1"
                    << "TAN" << "2048" << "N" << "1" << "N" << "0" << "0" << "N" << "J"
                    << "00" << "0" << "N" << "1";
        };
        // HITANS always lists all three procedures; which of them the user may use is sent
        // separately as the parameters of 3920 in the HKVVB answer.
        QList<QByteArray> tans{"N", "N", "0"};
        procedure(tans, "942", "HHD1.4OPT", "HHD", "chipTAN optisch");
        procedure(tans, "902", "MS1.0.0", "photoTAN", "photoTAN-Verfahren");
        procedure(tans, "920", "mTAN", "mobileTAN", "mobileTAN");
        Add("HITANS", 6, pReference).Add("1").Add("1").Add("1").AddGroup(tans);
    }

    void AddUserParameters(int pReference, const QByteArray& pUser, const QByteArray& pCustomer)
    {
        Add("HIUPA", 4, pReference).Add(pUser).Add("1").Add("0");
        for (const auto& value : Accounts())
        {
            const QJsonObject account = value.toObject();
            // An account's own "customerID" wins; otherwise the customer id from HKIDN is used.
            const QByteArray customer =
                Latin1(account.value(QStringLiteral("customerID")).toString());
            TFinTSSegment& segment = Add("HIUPD", 6, pReference);
            segment
                .AddGroup({Latin1(account.value(QStringLiteral("accountNumber")).toString()), {},
                           "280", Kik()})
                .Add(Latin1(account.value(QStringLiteral("iban")).toString()))
                .Add(customer.isEmpty() ? pCustomer : customer)
                .Add("1")
                .Add(Latin1(account.value(QStringLiteral("currency")).toString(
                    QStringLiteral("EUR"))))
                .Add(Latin1(account.value(QStringLiteral("name")).toString(
                    QStringLiteral("Testkunde"))))
                .Add({})
                .Add(Latin1(account.value(QStringLiteral("acctName")).toString()))
                .Add({});
            // Every account allows this fixed list of orders, whatever the BPD announces.
            for (const char* job : {"HKSAL", "HKCCS", "HKCCM", "HKDSE", "HKDME", "HKDSC", "HKDMC",
                                    "HKSPA", "HKTAN"})
                segment.AddGroup({job, "1"});
        }
    }

    void AddSepaAccounts(int pReference)
    {
        TFinTSSegment& segment = Add("HISPA", 1, pReference);
        for (const auto& value : Accounts())
        {
            const QJsonObject account = value.toObject();
            // One group per account, in the order of Accounts.
            segment.AddGroup({"J", Latin1(account.value(QStringLiteral("iban")).toString()),
                              Latin1(account.value(QStringLiteral("bic")).toString()),
                              Latin1(account.value(QStringLiteral("accountNumber")).toString()),
                              {}, "280", Kik()});
        }
    }

    void AddBalance(const TFinTSSegment& pOrder, int pReference)
    {
        const QJsonObject balance = scenario.value(QStringLiteral("balance")).toObject();
        // The answer takes the order's version and copies its first group, the account the order
        // named; an order without elements yields an empty group through value().
        TFinTSSegment& segment = Add("HISAL", pOrder.fVersion, pReference);
        segment.fElements << pOrder.fElements.value(0);
        // Defaults: credit mark "C", value "1234,5", and today's date.
        segment.Add("Girokonto")
            .Add("EUR")
            .AddGroup({Latin1(balance.value(QStringLiteral("mark")).toString(QStringLiteral("C"))),
                       Latin1(balance.value(QStringLiteral("value")).toString(
                           QStringLiteral("1234,5"))),
                       "EUR", QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1()});
    }

    // Executes an order, TAN or not; returns its codes and adds its answer segments.
    TCodes Execute(TDialog& pDialog, const TFinTSSegment& pOrder, int pReference)
    {
        // The rule index is the count before the increment; the increment also happens on the
        // error path, so the next order meets the next rule.
        const QJsonObject rule = Rule(pOrder.fName, pDialog.executed++);
        const QString error = rule.value(QStringLiteral("error")).toString();
        // A rule error ends the order with that single code: no balance and no journal entry.
        if (!error.isEmpty())
            return {ErrorCode(error)};
        TCodes codes = TBACSimulatedBank::RuleCodes(rule);
        if (pOrder.fName == "HKSAL")
        {
            // An HKSAL without rule codes succeeds with 0020, and the balance is added only while
            // no code reaches 9000.
            if (codes.isEmpty())
                codes = {{20, QStringLiteral("Saldo ermittelt.")}};
            if (Worst(codes) < 9000)
                AddBalance(pOrder, pReference);
            return codes;
        }
        if (!IsSEPAOrder(pOrder.fName))
            return {{9120, QStringLiteral("Geschäftsvorfall wird nicht unterstützt.")}};
        QByteArray descriptor;
        QByteArray pain;
        // The last binary element becomes the pain document and the last text element containing
        // "pain." becomes the descriptor.
        for (const TFinTSGroup& group : pOrder.fElements)
            for (const TFinTSElement& element : group)
                if (element.fBinary)
                    pain = element.fValue;
                else if (element.fValue.contains("pain."))
                    descriptor = element.fValue;
        // Explicit rule codes skip the descriptor check altogether.
        if (codes.isEmpty())
        {
            static const QRegularExpression painPattern(
                QStringLiteral("pain\\.\\d{3}\\.\\d{3}\\.\\d{2}"));
            // Example: the descriptor "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09" yields
            // "pain.001.001.09", accepted when any HISPAS parameter contains that text; a missing
            // descriptor leaves the version empty and ends in 9210.
            const QString version = painPattern.match(QString::fromLatin1(descriptor)).captured();
            bool supported = false;
            for (const QString& accepted : PainVersions())
                supported = supported || (!version.isEmpty() && accepted.contains(version));
            codes = supported ? TCodes{{20, QStringLiteral("Auftrag ausgeführt.")}}
                              : TCodes{{9210, QStringLiteral("SEPA-Descriptor ungültig.")}};
        }
        // Journaled whenever no code reaches 9000, warnings from rule codes included.
        if (Worst(codes) < 9000)
            TBACSimulatedBank::Journal(scenario, QString::fromLatin1(pOrder.fName),
                                       QString::fromUtf8(pain));
        return codes;
    }
};

TFinTSBankServer::TBank::TBank(QJsonObject pScenario, QString pBankCode)
    : s(std::make_unique<TState>())
{
    s->scenario = std::move(pScenario);
    s->bankCode = std::move(pBankCode);
}

TFinTSBankServer::TBank::~TBank() = default;

QByteArray TFinTSBankServer::TBank::Answer(const QByteArray& pMessage)
{
    // Only the answer under construction is reset per message; dialogs, their pending orders and
    // the counters carry over.
    s->answer.clear();
    s->nextNumber = 3;
    TCodes messageCodes;
    // If parsing fails before the head is read, the answer goes out under dialog "0" and message
    // number 1.
    QByteArray dialogId = "0";
    int messageNumber = 1;
    QList<TFinTSSegment> inner;
    try
    {
        // Any std::exception thrown while parsing lands in the catch as 9010; the dialog and
        // segment handling is then skipped, but an envelope is still built.
        const QList<TFinTSSegment> outer = FinTS::Parse(pMessage);
        const TFinTSSegment* head = FinTS::Find(outer, "HNHBK");
        if (!head)
            RaiseBACError(QStringLiteral("Nachrichtenkopf fehlt."));
        dialogId = head->Value(2);
        messageNumber = head->Value(3).toInt();
        // With an HNVSD envelope the inner segments are its first element parsed again; without
        // one, everything between head and end counts as inner.
        if (const TFinTSSegment* data = FinTS::Find(outer, "HNVSD"))
            inner = FinTS::Parse(data->Value(0));
        else
            for (const TFinTSSegment& segment : outer)
                if (segment.fName != "HNHBK" && segment.fName != "HNHBS")
                    inner << segment;
    }
    catch (const std::exception&)
    {
        messageCodes << qMakePair(9010, QStringLiteral("Nachricht syntaktisch fehlerhaft."));
    }

    // Id "0" opens a new dialog; an unknown non-zero id is answered with 9800 and no entry is
    // made, so the segment handling below is skipped.
    if (messageCodes.isEmpty() && (dialogId == "0" || !s->dialogs.contains(dialogId)))
    {
        if (dialogId != "0")
            messageCodes << qMakePair(9800, QStringLiteral("Dialog abgebrochen: unbekannter Dialog."));
        else
        {
            dialogId = "DLG" + QByteArray::number(s->nextDialog++);
            s->dialogs.insert(dialogId, {});
        }
    }

    QByteArray user;
    QByteArray customer;
    const TFinTSSegment* signature = FinTS::Find(inner, "HNSHA");
    QByteArray securityFunction;
    if (const TFinTSSegment* signatureHead = FinTS::Find(inner, "HNSHK"))
    {
        securityFunction = signatureHead->Value(1);
        // The user id is the third component of HNSHK's eleventh element.
        user = signatureHead->Value(10, 2);
    }
    if (const TFinTSSegment* ident = FinTS::Find(inner, "HKIDN"))
        customer = ident->Value(1);
    // PIN and TAN are the first and second components of HNSHA's third element; without HNSHA both
    // are empty and the PIN check below is skipped.
    const QString pin = signature ? QString::fromLatin1(signature->Value(2, 0)) : QString();
    const QByteArray tan = signature ? signature->Value(2, 1) : QByteArray();

    const QString expectedPin = s->scenario.value(QStringLiteral("pin")).toString();
    const bool pinRequired = s->scenario.value(QStringLiteral("pinRequired")).toBool(true);
    // An empty PIN always fails; a non-empty PIN passes with any value when the scenario sets no
    // "pin".
    if (messageCodes.isEmpty() && signature && pinRequired &&
        (pin.isEmpty() || (!expectedPin.isEmpty() && pin != expectedPin)))
    {
        messageCodes << qMakePair(9800, QStringLiteral("Dialog abgebrochen."));
        s->Return(signature->fNumber, {{9931, QStringLiteral("PIN ungültig.")}});
        // The dialog is dropped, so the client has to open a new one; the 9931 refers to the HNSHA
        // segment.
        s->dialogs.remove(dialogId);
    }

    if (messageCodes.isEmpty())
    {
        // The entry exists here: it was either created above or found under the message's id.
        TState::TDialog& dialog = s->dialogs[dialogId];
        // HKTAN is looked up now but answered after the loop, so orders of this message are
        // already parked when the 3076 case checks for pending orders.
        const TFinTSSegment* tanSegment = FinTS::Find(inner, "HKTAN");
        bool ended = false;
        for (const TFinTSSegment& segment : inner)
        {
            const QByteArray& name = segment.fName;
            // Signature segments get no answer of their own, and HKTAN is answered after the loop.
            if (name == "HNSHK" || name == "HNSHA" || name == "HKTAN")
                continue;
            if (name == "HKIDN")
                s->Return(segment.fNumber, {{20, QStringLiteral("Auftrag ausgeführt.")}});
            else if (name == "HKVVB")
            {
                s->Return(segment.fNumber,
                          {{20, QStringLiteral("Informationen fehlerfrei entgegengenommen.")},
                           {3920, QStringLiteral("Zugelassene TAN-Verfahren für den Benutzer")}});
                // The procedure the user may use goes as the parameter of 3920.
                for (const QByteArray& function : s->TanFunctions())
                    s->answer.last().fElements.last() << TFinTSElement{function, false};
                s->AddBankParameters(segment.fNumber);
                s->AddUserParameters(segment.fNumber, user, customer);
            }
            else if (name == "HKSYN")
            {
                const QJsonObject sync = s->scenario.value(QStringLiteral("sync")).toObject();
                // The default failure text passes through ErrorCode, so it is answered with 9800.
                if (sync.value(QStringLiteral("fail")).toBool())
                    s->Return(segment.fNumber,
                              {ErrorCode(sync.value(QStringLiteral("text"))
                                             .toString(QStringLiteral("9800 Synchronisierung "
                                                                      "abgelehnt.")))});
                else
                {
                    s->Return(segment.fNumber, {{20, QStringLiteral("Auftrag ausgeführt.")}});
                    // The same fixed system id appears in the HNVSK of every answer.
                    s->Add("HISYN", 4, segment.fNumber).Add("SYS4711");
                }
            }
            else if (name == "HKSPA")
            {
                s->Return(segment.fNumber, {{20, QStringLiteral("Auftrag ausgeführt.")}});
                s->AddSepaAccounts(segment.fNumber);
            }
            else if (name == "HKEND")
            {
                s->Return(segment.fNumber, {{100, QStringLiteral("Dialog beendet.")}});
                // Removal waits until after the HKTAN handling, so a TAN sent in the ending
                // message still finds the dialog's pending orders.
                ended = true;
            }
            else if (name == "HKSAL" || IsSEPAOrder(name))
            {
                // The rule is only looked at here; the count goes up when Execute runs the order,
                // now or after its TAN.
                const QJsonObject rule = s->Rule(name, dialog.executed);
                // A TAN is demanded only when the message carries HKTAN; without it the order runs
                // at once, even when the rule asks for a TAN.
                if (tanSegment && rule.value(QStringLiteral("tan")).toBool())
                {
                    const QByteArray reference = "REF" + QByteArray::number(s->nextReference++);
                    // A copy of the whole order waits under its reference until an HKTAN of
                    // process 2 names it.
                    dialog.pending.insert(reference, segment);
                    s->Return(tanSegment->fNumber,
                              {{30, QStringLiteral("Auftrag empfangen - Sicherheitsfreigabe "
                                                   "erforderlich.")}});
                    TFinTSSegment& challenge = s->Add("HITAN", 6, tanSegment->fNumber);
                    // The process 4 challenge carries an empty element, the reference and a prompt
                    // naming the order.
                    challenge.Add("4").Add({}).Add(reference).Add(
                        Latin1(QStringLiteral("Bitte geben Sie die TAN für den Auftrag %1 ein.")
                                   .arg(QString::fromLatin1(name))));
                    const QByteArray function = s->TanFunction(securityFunction);
                    // 942 sends the scenario's "hhdCode" or the default one, 902 sends
                    // PhotoChallenge, and 920 sends the prompt only.
                    if (function == "942")
                        challenge.AddBinary(s->scenario.value(QStringLiteral("hhdCode"))
                                                .toString(QStringLiteral("0248A01204520199"
                                                                         "80812345678"))
                                                .toLatin1());
                    else if (function == "902")
                        challenge.AddBinary(s->PhotoChallenge());
                    continue;
                }
                const TCodes codes = s->Execute(dialog, segment, segment.fNumber);
                s->Return(segment.fNumber, codes);
            }
            else
                s->Return(segment.fNumber,
                          {{9120, QStringLiteral("Geschäftsvorfall wird nicht unterstützt.")}});
        }
        if (tanSegment)
        {
            const QByteArray process = tanSegment->Value(0);
            if (process == "2")
            {
                // The order reference is the fifth element of HKTAN.
                const QByteArray reference = tanSegment->Value(4);
                if (!dialog.pending.contains(reference))
                    s->Return(tanSegment->fNumber,
                              {{9210, QStringLiteral("Auftragsreferenz unbekannt.")}});
                else if (tan.isEmpty() ||
                         (s->scenario.contains(QStringLiteral("tan")) &&
                          tan != Latin1(s->scenario.value(QStringLiteral("tan")).toString())))
                    s->Return(tanSegment->fNumber, {{9941, QStringLiteral("TAN ungültig.")}});
                else
                {
                    // Taking the order out means a reference works only once; a wrong TAN leaves
                    // the order pending for another try.
                    const TFinTSSegment order = dialog.pending.take(reference);
                    // Here HITAN comes before HIRMS; Execute runs as the argument before Return
                    // adds its segment, so a HISAL also comes before the HIRMS.
                    s->Add("HITAN", 6, tanSegment->fNumber).Add("2").Add({}).Add(reference);
                    s->Return(tanSegment->fNumber,
                              s->Execute(dialog, order, tanSegment->fNumber));
                }
            }
            else if (dialog.pending.isEmpty())
            {
                s->Return(tanSegment->fNumber,
                          {{3076, QStringLiteral("Starke Kundenauthentifizierung nicht "
                                                 "notwendig.")}});
                s->Add("HITAN", 6, tanSegment->fNumber).Add("4").Add({}).Add("noref").Add(
                    "nochallenge");
            }
        }
        if (ended)
            s->dialogs.remove(dialogId);
    }

    // Example: an HKVVB answer with 0020 and 3920 gives a worst of 3920 and so HIRMG 3060; codes
    // already set by the message checks (9010, 9800) go out unchanged.
    int worst = Worst(messageCodes);
    for (const TFinTSSegment& segment : s->answer)
        if (segment.fName == "HIRMS")
            for (const TFinTSGroup& group : segment.fElements)
                worst = qMax(worst, group.value(0).fValue.toInt());
    if (messageCodes.isEmpty())
        messageCodes << (worst >= 9000   ? qMakePair(9050, QStringLiteral("Die Nachricht enthält "
                                                                          "Fehler."))
                         : worst >= 3000 ? qMakePair(3060, QStringLiteral("Bitte beachten Sie die "
                                                                          "enthaltenen Warnungen/"
                                                                          "Hinweise."))
                                         : qMakePair(10, QStringLiteral("Nachricht "
                                                                        "entgegengenommen.")));
    TFinTSSegment result;
    result.fName = "HIRMG";
    // HIRMG always takes number 2 and comes first in the inner answer.
    result.fNumber = 2;
    result.fVersion = 2;
    for (const auto& code : messageCodes)
        result.AddGroup({Code(code.first), {}, Latin1(code.second)});
    QList<TFinTSSegment> innerAnswer{result};
    innerAnswer << s->answer;

    const QDateTime now = QDateTime::currentDateTime();
    TFinTSSegment cryptHead;
    cryptHead.fName = "HNVSK";
    // The envelope segments take the fixed numbers 998 and 999, outside the inner numbering.
    cryptHead.fNumber = 998;
    cryptHead.fVersion = 3;
    cryptHead.AddGroup({"PIN", "1"})
        .Add("998")
        .Add("1")
        .AddGroup({"2", {}, "SYS4711"})
        .AddGroup({"1", now.toString(QStringLiteral("yyyyMMdd")).toLatin1(),
                   now.toString(QStringLiteral("hhmmss")).toLatin1()});
    cryptHead.fElements << TFinTSGroup{{"2", false}, {"2", false}, {"13", false},
                                       {"00000000", true}, {"5", false}, {"1", false}};
    cryptHead.AddGroup({"280", s->Kik(), user, "V", "0", "0"}).Add("0");
    TFinTSSegment cryptData;
    cryptData.fName = "HNVSD";
    cryptData.fNumber = 999;
    cryptData.fVersion = 1;
    // The whole inner answer travels serialised as the binary element of HNVSD.
    cryptData.AddBinary(FinTS::Serialize(innerAnswer));
    TFinTSSegment end;
    end.fName = "HNHBS";
    // The end segment takes the number after the last inner answer segment.
    end.fNumber = s->nextNumber;
    end.fVersion = 1;
    end.Add(QByteArray::number(messageNumber));

    const auto message = [&](qsizetype pLength) {
        TFinTSSegment head;
        head.fName = "HNHBK";
        head.fNumber = 1;
        head.fVersion = 3;
        head.Add(QByteArray::number(pLength).rightJustified(12, '0'))
            .Add("300")
            .Add(dialogId)
            .Add(QByteArray::number(messageNumber))
            .AddGroup({dialogId, QByteArray::number(messageNumber)});
        return FinTS::Serialize(QList<TFinTSSegment>{head, cryptHead, cryptData, end});
    };
    // The head carries the length of the whole message, itself included; its field has a
    // fixed width, so one measurement suffices.
    return message(message(0).size());
}

namespace
{
class TServerThread : public QThread
{
public:
    TServerThread(QJsonObject pScenario, QString pBankCode)
        : fBank(std::move(pScenario), std::move(pBankCode))
    {}

    // Released once fPort and fError are set, and the constructor waits on it, so both are read
    // only after run has written them.
    QSemaphore fReady;
    quint16 fPort = 0;
    QString fError;
    mutable QMutex fMutex;
    QList<QByteArray> fReceived;

protected:
    void run() override
    {
        // The server object is created inside run, so it and its sockets belong to this thread and
        // go away when the event loop ends.
        QTcpServer server;
        // Port 0 lets the system pick a free port on the loopback interface only.
        if (!server.listen(QHostAddress::LocalHost, 0))
            fError = server.errorString();
        fPort = server.serverPort();
        // With the server as context, the handler runs in this thread; each socket deletes itself
        // after disconnecting.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection())
            {
                QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                 &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { Serve(socket); });
            }
        });
        fReady.release();
        // After a failed listen, run returns without an event loop, and the constructor's wait
        // then comes back.
        if (fError.isEmpty())
            exec();
    }

private:
    void Serve(QTcpSocket* pSocket)
    {
        // A request can arrive in pieces, so the bytes gather in a socket property across
        // readyRead calls until the headers and the Content-Length body are complete.
        QByteArray buffer = pSocket->property("buffer").toByteArray() + pSocket->readAll();
        pSocket->setProperty("buffer", buffer);
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        static const QRegularExpression lengthPattern(
            QStringLiteral("content-length:\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        const auto match = lengthPattern.match(QString::fromLatin1(buffer.left(headerEnd)));
        // Without a Content-Length header the body length is 0, and the request is answered as an
        // empty message.
        const qsizetype length = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buffer.mid(headerEnd + 4, length);
        const QByteArray message = QByteArray::fromBase64(body.trimmed());
        {
            // Locked because Received reads this list from the caller's thread.
            QMutexLocker lock(&fMutex);
            fReceived << message;
        }
        // fBank is reached only from Serve, which runs in this thread, so the bank state needs no
        // lock.
        const QByteArray answer = fBank.Answer(message).toBase64();
        pSocket->write("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n"
                       "Content-Length: " +
                       QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" +
                       answer);
        // One request per connection, matching the HTTP/1.0 reply with "Connection: close".
        pSocket->disconnectFromHost();
    }

    TFinTSBankServer::TBank fBank;
};
} // namespace

struct TFinTSBankServer::TPrivate
{
    std::unique_ptr<TServerThread> thread;
};

TFinTSBankServer::TFinTSBankServer(const QJsonObject& pScenario, const QString& pBankCode)
    : d(std::make_unique<TPrivate>())
{
    d->thread = std::make_unique<TServerThread>(pScenario, pBankCode);
    d->thread->start();
    // Waits until port or error is known, so Url is usable as soon as construction returns.
    d->thread->fReady.acquire();
    if (!d->thread->fError.isEmpty())
    {
        // The thread is waited for before raising, so it has finished when the thread object is
        // destroyed during unwinding.
        d->thread->wait();
        RaiseBACError(QStringLiteral("Die Testbank kann keinen FinTS-Server öffnen: %1")
                          .arg(d->thread->fError));
    }
}

TFinTSBankServer::~TFinTSBankServer()
{
    // quit ends the event loop; waiting lets run destroy the server and its sockets before the
    // thread object goes away.
    d->thread->quit();
    d->thread->wait();
}

QString TFinTSBankServer::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1/fints").arg(d->thread->fPort);
}

QList<QByteArray> TFinTSBankServer::Received() const
{
    // Returns a copy taken under the lock, so the caller never reads the list while the server
    // thread appends.
    QMutexLocker lock(&d->thread->fMutex);
    return d->thread->fReceived;
}
