/*
 * Stands in for a bank's server by answering from a JSON scenario, either read from a file or
 * built by DefaultScenario. Synchronize writes the scenario's bank parameter data, accounts and
 * bank name into the contact, and OpenDialog hands out a TSimulatedDialog that holds its own copy
 * of the scenario. That dialogue answers each executed segment by looking up a rule, first by the
 * segment's position in the dialogue and then by its name. It builds return segments from the
 * rule's codes or from defaults, and appends accepted SEPA and DTA orders to the journal file. Its
 * result code only ever rises over the life of one dialogue.
 */
#include "platform/bac/TBACSimulatedBank.h"

#include "platform/bac/BACError.h"
#include "platform/bac/IBACDialog.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACBankParameterData.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACMessage.h"
#include "platform/bac/TBACSegment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

// Builds one account from an entry of the scenario's "accounts" array; Synchronize calls it for
// every entry.
std::shared_ptr<TBACAccount> BACAccountFromJson(const QJsonObject& pObject);

namespace
{
// Used only when the scenario's "balance" object has no "value".
constexpr int cDefaultBalanceCents = 123450;

// Raises when the file cannot be opened, when its content is not valid JSON, or when the top level
// is not an object. A JSON array at the top level is therefore rejected too.
QJsonObject ReadScenario(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        RaiseBACError(QStringLiteral("Die Szenariodatei der Testbank kann nicht gelesen werden: "
                                     "%1 (%2)")
                          .arg(pPath, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        RaiseBACError(QStringLiteral("Die Szenariodatei %1 ist fehlerhaft: %2")
                          .arg(pPath, error.errorString()));
    return document.object();
}

// Orders of the older DTA kind; an accepted one is journaled like a SEPA order, but its descriptor
// is never checked.
bool IsDTAOrder(const QString& pName)
{
    return pName == QLatin1String("HKSUB") || pName == QLatin1String("HKTSE") ||
           pName == QLatin1String("HKSLA");
}

// The SEPA orders: only these have their pain descriptor checked against the bank parameter data,
// and an accepted one is journaled.
bool IsSEPAOrder(const QString& pName)
{
    static const QStringList orders{
        QStringLiteral("HKCCS"), QStringLiteral("HKCCM"), QStringLiteral("HKCSE"),
        QStringLiteral("HKCME"), QStringLiteral("HKDSE"), QStringLiteral("HKDME"),
        QStringLiteral("HKDSC"), QStringLiteral("HKDMC"), QStringLiteral("HKBSE"),
        QStringLiteral("HKBME")};
    return orders.contains(pName);
}

// The dialogue of the test bank: executes segments by the scenario's rules and writes what it
// accepted to the scenario's journal, so a test sees exactly which orders reached the bank.
class TSimulatedDialog : public IBACDialog
{
public:
    // pPINValid is decided by OpenDialog; a wrong PIN does not stop the dialogue from opening and
    // only fails the first executed segment.
    TSimulatedDialog(QJsonObject pScenario, std::shared_ptr<TBACContact> pContact, bool pPINValid)
        : fScenario(std::move(pScenario)), fContact(std::move(pContact)), fPINValid(pPINValid)
    {}

    int State() const override { return fState; }
    QString HBCIResult() const override { return fHBCIResult; }
    int ResultCode() const override { return fResultCode; }

    // The integer arguments are ignored; only an empty ID is refused, and the dialogue opens
    // whatever its previous state.
    std::shared_ptr<IBACMessage2> BeginDialog(int, const QString& pID, int) override
    {
        if (pID.isEmpty())
            RaiseBACError(QStringLiteral("Kunden- oder Benutzerkennung fehlt."));
        fState = dsOpen;
        auto message = std::make_shared<TBACMessage>();
        message->fReturn = ReturnSegment(QStringLiteral("HIRMG"), {{10, QStringLiteral(
                                                                            "Nachricht "
                                                                            "entgegengenommen.")}});
        Finish(*message);
        return message;
    }

    std::shared_ptr<IBACMessage2> ExecuteSegment(const std::shared_ptr<IBACSegment3>& pSegment) override
    {
        if (fState != dsOpen)
            RaiseBACError(QStringLiteral("Der Dialog ist nicht geöffnet."));
        if (!pSegment)
            RaiseBACError(QStringLiteral("Kein Segment zum Ausführen."));
        // The position is taken before the PIN and rule checks, so a segment that raises still
        // uses up its index; the next segment gets rule "segments"/"1" even if segment 0 failed.
        const int index = fExecuted++;
        if (!fPINValid)
            RaiseBACError(QStringLiteral("9931 PIN ungültig."));
        const QString name = pSegment->Name();
        // An empty rule object, when the scenario says nothing about this segment, leads to
        // DefaultCodes and no error, TAN, abort or silence.
        const QJsonObject rule = TBACSimulatedBank::Rule(fScenario, name, index);
        const QString error = rule.value(QStringLiteral("error")).toString();
        if (!error.isEmpty())
            RaiseBACError(error);
        // The TAN the user types is never compared with anything; only a cancel matters, and it
        // aborts the dialogue with no answer.
        if (rule.value(QStringLiteral("tan")).toBool())
        {
            TBACTanChallenge challenge;
            challenge.Text = QStringLiteral("Bitte geben Sie die TAN für den Auftrag %1 ein.").arg(name);
            QString tan;
            if (!GetBACUserInterface()->AskTAN(challenge, tan))
            {
                fState = dsAborted;
                return {};
            }
        }
        // An abort leaves the dialogue unusable: later ExecuteSegment calls raise and EndDialog
        // returns nothing.
        if (rule.value(QStringLiteral("abort")).toBool())
        {
            fState = dsAborted;
            return {};
        }
        // Unlike abort, the dialogue stays open after a missing answer, so the next segment can
        // still be executed.
        if (rule.value(QStringLiteral("noAnswer")).toBool())
            return {};

        auto transaction = std::make_shared<TBACBusinessTransaction>();
        transaction->fOrder = pSegment;
        // Rule codes replace the defaults entirely, so a rule can make an order fail or succeed
        // regardless of its descriptor.
        QList<QPair<int, QString>> codes = TBACSimulatedBank::RuleCodes(rule);
        if (codes.isEmpty())
            codes = DefaultCodes(*pSegment);
        transaction->fReturn = ReturnSegment(QStringLiteral("HIRMS"), codes);
        // Any code of 9000 or more counts as failure; for example codes {20, 3076, 9210} fail the
        // order.
        bool failed = false;
        for (const auto& code : codes)
            failed = failed || code.first >= 9000;
        // A failed balance request gets no HISAL answer, and a failed order is left out of the
        // journal.
        if (name == QLatin1String("HKSAL") && !failed)
            transaction->fAnswers << BalanceSegment();
        if ((IsSEPAOrder(name) || IsDTAOrder(name)) && !failed)
            Journal(name, *pSegment);
        auto message = std::make_shared<TBACMessage>();
        // The message-level code mirrors the transaction: 9050 when any of its codes failed,
        // otherwise 10.
        message->fReturn = ReturnSegment(
            QStringLiteral("HIRMG"),
            {failed ? qMakePair(9050, QStringLiteral("Die Nachricht enthält Fehler."))
                    : qMakePair(10, QStringLiteral("Nachricht entgegengenommen."))});
        message->fTransactions << transaction;
        Finish(*message);
        return message;
    }

    std::shared_ptr<IBACMessage2> EndDialog() override
    {
        // Ending a dialogue that is not open, whether new, aborted or already ended, returns no
        // message and changes no state.
        if (fState != dsOpen)
            return {};
        fState = dsEnded;
        auto message = std::make_shared<TBACMessage>();
        message->fReturn =
            ReturnSegment(QStringLiteral("HIRMG"), {{100, QStringLiteral("Dialog beendet.")}});
        Finish(*message);
        return message;
    }

private:
    // Used only when the rule gives no codes; DTA orders and every other segment are simply
    // reported as executed.
    QList<QPair<int, QString>> DefaultCodes(const IBACSegment3& pSegment) const
    {
        if (pSegment.Name() == QLatin1String("HKSAL"))
            return {{20, QStringLiteral("Saldo ermittelt.")}};
        if (IsSEPAOrder(pSegment.Name()) && !DescriptorSupported(pSegment))
            return {{9210, QStringLiteral("SEPA-Descriptor ungültig.")}};
        return {{20, QStringLiteral("Auftrag ausgeführt.")}};
    }

    // The pain version of the order must be one the bank named in its parameter data.
    bool DescriptorSupported(const IBACSegment3& pSegment) const
    {
        // An order without a descriptor counts as unsupported and gets code 9210.
        if (!pSegment.HasValue(QStringLiteral("SEPADescriptor1"), QStringLiteral("1")))
            return false;
        // Takes only the version part of the descriptor, so
        // "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03" is matched as "pain.001.001.03".
        static const QRegularExpression painPattern(QStringLiteral("pain\\.\\d{3}\\.\\d{3}\\.\\d{2}"));
        const QString descriptor =
            painPattern
                .match(pSegment.Value(QStringLiteral("SEPADescriptor1"), QStringLiteral("1")))
                .captured();
        if (descriptor.isEmpty())
            return false;
        // Any parameter of HISPAS or HIDMCS that contains the version counts. In the default
        // scenario HIDMCS has no parameters, so only the HISPAS list decides.
        const auto& bpd = *fContact->BPD();
        for (const auto& segment : bpd.Segments())
            if (segment.name == QLatin1String("HISPAS") || segment.name == QLatin1String("HIDMCS"))
                for (const QString& parameter : segment.parameters)
                    if (parameter.contains(descriptor, Qt::CaseInsensitive))
                        return true;
        return false;
    }

    // The mark defaults to "C" and the currency is always EUR, whatever the scenario says.
    std::shared_ptr<IBACSegment3> BalanceSegment() const
    {
        const QJsonObject balance = fScenario.value(QStringLiteral("balance")).toObject();
        auto segment = TBACSegment::Create(QStringLiteral("HISAL"), 5);
        segment->SetValue(QStringLiteral("SaldoGebucht1"), QStringLiteral("SollHabenKennzeichen1"),
                          balance.value(QStringLiteral("mark")).toString(QStringLiteral("C")));
        // With no value in the scenario, the text is whole units, a comma and the tens digit of
        // the cents: 123450 gives "1234,5".
        segment->SetValue(QStringLiteral("SaldoGebucht1"), QStringLiteral("Wert1"),
                          balance.value(QStringLiteral("value"))
                              .toString(QStringLiteral("%1,%2")
                                            .arg(cDefaultBalanceCents / 100)
                                            .arg(cDefaultBalanceCents % 100 / 10)));
        segment->SetValue(QStringLiteral("SaldoGebucht1"), QStringLiteral("Waehrung1"),
                          QStringLiteral("EUR"));
        return segment;
    }

    // Each code becomes its own return entry, in the order given, with the code and its text.
    static std::shared_ptr<IBACSegment3> ReturnSegment(const QString& pName,
                                                       const QList<QPair<int, QString>>& pCodes)
    {
        auto segment = TBACSegment::Create(pName, 2);
        for (const auto& code : pCodes)
            segment->AddReturn(code.first, code.second);
        return segment;
    }

    // Must run on every message handed out, so that ResultCode and HBCIResult reflect it.
    void Finish(const TBACMessage& pMessage)
    {
        int highest = 0;
        // Return entries start at group 2 and are read until the first group without a code;
        // non-numeric codes count as 0.
        for (const auto& segment : pMessage.Segments())
            for (int group = 2;; ++group)
            {
                const auto code = segment->ReturnValue(group, 1);
                if (!code)
                    break;
                highest = qMax(highest, code->toInt());
            }
        // The dialogue's code is the highest of all its answers so far.
        fResultCode = qMax(fResultCode, highest);
        // The text is taken from group 2, element 3 of the message's return segment, and is empty
        // when that segment or value is absent.
        fHBCIResult = pMessage.ReturnSegment()
                          ? pMessage.ReturnSegment()->ReturnValue(2, 3).value_or(QString())
                          : QString();
    }

    // Orders without a pain message are still journaled, only without a message id.
    void Journal(const QString& pName, const IBACSegment3& pSegment) const
    {
        TBACSimulatedBank::Journal(
            fScenario, pName,
            pSegment.HasValue(QStringLiteral("SEPAPainMessage1"), QStringLiteral("1"))
                ? pSegment.Value(QStringLiteral("SEPAPainMessage1"), QStringLiteral("1"))
                : QString());
    }

    QJsonObject fScenario;
    std::shared_ptr<TBACContact> fContact;
    bool fPINValid;
    // dsNew until BeginDialog; ExecuteSegment works only in dsOpen.
    int fState = dsNew;
    // The count of ExecuteSegment calls past the open and null checks; it is the key Rule looks up
    // under "segments".
    int fExecuted = 0;
    // Only rises: a later successful segment never lowers a 9xxx code already seen.
    int fResultCode = 0;
    QString fHBCIResult;
};
} // namespace

// An empty path selects the built-in scenario; any other path must read and parse, or construction
// raises.
TBACSimulatedBank::TBACSimulatedBank(const QString& pScenarioFile)
    : fScenario(pScenarioFile.isEmpty() ? DefaultScenario() : ReadScenario(pScenarioFile))
{}

// The built-in scenario has no "pin", so any non-empty PIN is accepted. It has no "accounts", so
// AccountOnRequest supplies accounts, and no "journal", so nothing is written.
QJsonObject TBACSimulatedBank::DefaultScenario()
{
    QJsonArray bpd;
    const auto add = [&](const QString& pName, int pVersion, const QStringList& pParameters = {}) {
        bpd.append(QJsonObject{{QStringLiteral("name"), pName},
                               {QStringLiteral("version"), pVersion},
                               {QStringLiteral("parameters"),
                                QJsonArray::fromStringList(pParameters)}});
    };
    // These versions are what DescriptorSupported matches against, so an order in any other pain
    // version gets 9210 by default.
    add(QStringLiteral("HISPAS"), 1,
        {QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.002.02"),
         QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.002.03"),
         QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.003.03"),
         QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"),
         QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.002.01"),
         QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.002.02"),
         QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.003.02"),
         QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02")});
    // Parameter segments without parameters, one per order type, so each order is present in the
    // parameter data.
    for (const char* name : {"HICCSS", "HICCMS", "HICSES", "HICMES", "HIDSES", "HIDMES", "HIDSCS",
                             "HIDMCS", "HIBSES", "HIBMES", "HISUBS", "HITSES", "HISLAS"})
        add(QString::fromLatin1(name), 1);
    add(QStringLiteral("HISALS"), 5);
    // "pinRequired" true makes NeedsPIN demand a PIN, and an empty PIN makes every segment fail.
    return {{QStringLiteral("bankName"), QStringLiteral("Offline-Testbank")},
            {QStringLiteral("pinRequired"), true},
            {QStringLiteral("bpd"), bpd}};
}

QJsonObject TBACSimulatedBank::Rule(const QJsonObject& pScenario, const QString& pName, int pIndex)
{
    const QJsonObject bySegment = pScenario.value(QStringLiteral("segments")).toObject();
    // A positional rule wins over a rule by name: with "segments": {"0": {...}}, the first segment
    // uses that rule whatever its name.
    if (bySegment.contains(QString::number(pIndex)))
        return bySegment.value(QString::number(pIndex)).toObject();
    // Neither rule present yields an empty object.
    return pScenario.value(QStringLiteral("transactions")).toObject().value(pName).toObject();
}

QList<QPair<int, QString>> TBACSimulatedBank::RuleCodes(const QJsonObject& pRule)
{
    QList<QPair<int, QString>> codes;
    for (const auto& value : pRule.value(QStringLiteral("codes")).toArray())
    {
        const QJsonArray pair = value.toArray();
        // Each entry is read as [code, text]; a missing element gives 0 or an empty text instead
        // of raising.
        codes << qMakePair(pair.at(0).toInt(), pair.at(1).toString());
    }
    return codes;
}

void TBACSimulatedBank::Journal(const QJsonObject& pScenario, const QString& pName,
                                const QString& pXml)
{
    const QString path = pScenario.value(QStringLiteral("journal")).toString();
    // Without a journal path nothing is recorded, and no error is raised.
    if (path.isEmpty())
        return;
    // Only the first MsgId in the XML is noted; none gives a line with just the name and a
    // trailing space, e.g. "HKSUB ".
    static const QRegularExpression msgId(QStringLiteral("<MsgId>([^<]*)</MsgId>"));
    QFile file(path);
    // Each call appends a line; a file that cannot be opened is silently skipped.
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((pName + u' ' + msgId.match(pXml).captured(1) + u'\n').toUtf8());
}

// A scenario that does not mention "pinRequired" requires a PIN.
bool TBACSimulatedBank::NeedsPIN() const
{
    return fScenario.value(QStringLiteral("pinRequired")).toBool(true);
}

void TBACSimulatedBank::Synchronize(TBACContact& pContact)
{
    const QJsonObject sync = fScenario.value(QStringLiteral("sync")).toObject();
    // A refused synchronisation raises before anything in the contact is changed.
    if (sync.value(QStringLiteral("fail")).toBool())
        RaiseBACError(sync.value(QStringLiteral("text"))
                          .toString(QStringLiteral("9800 Synchronisierung abgelehnt.")));
    // The parameter data is replaced even when the scenario has no "bpd", which leaves it empty.
    pContact.BPD()->SetSegments(
        TBACBankParameterData::FromJson(fScenario.value(QStringLiteral("bpd")).toArray()));
    const QJsonArray accounts = fScenario.value(QStringLiteral("accounts")).toArray();
    // An absent or empty accounts list leaves the contact's accounts as they were.
    if (!accounts.isEmpty())
    {
        QList<std::shared_ptr<TBACAccount>> list;
        for (const auto& account : accounts)
        {
            auto item = BACAccountFromJson(account.toObject());
            // Accounts without a customer ID take the contact's own, so they belong to the
            // synchronised user.
            if (item->CustomerID().isEmpty())
                item->SetCustomerID(pContact.GetProperty(QStringLiteral("CustomerID")));
            list << item;
        }
        pContact.SetAccounts(list);
    }
    const QString bankName = fScenario.value(QStringLiteral("bankName")).toString();
    if (!bankName.isEmpty())
        pContact.SetProperty(QStringLiteral("BankName"), bankName);
    // Fixed values that mark the contact as synchronised, whatever the scenario holds.
    pContact.SetProperty(QStringLiteral("BPDVersion"), QStringLiteral("1"));
    pContact.SetProperty(QStringLiteral("UPDVersion"), QStringLiteral("1"));
    pContact.SetProperty(QStringLiteral("CustomerSystemStatus"), QStringLiteral("1"));
    pContact.SetProperty(QStringLiteral("NeedSynchronisation"), QStringLiteral("0"));
}

std::shared_ptr<IBACDialog> TBACSimulatedBank::OpenDialog(
    const std::shared_ptr<TBACContact>& pContact, const QString& pPIN)
{
    const QJsonObject dialog = fScenario.value(QStringLiteral("dialog")).toObject();
    // "dialog": {"open": false} makes opening fail by returning no dialogue, rather than by
    // raising.
    if (!dialog.value(QStringLiteral("open")).toBool(true))
        return {};
    const QString expected = fScenario.value(QStringLiteral("pin")).toString();
    // With a PIN required, an empty PIN is always wrong; a scenario without "pin" accepts any
    // other PIN. For example, with "pin": "12345", the PIN "1234" is rejected.
    const bool valid = !NeedsPIN() || (!pPIN.isEmpty() && (expected.isEmpty() || pPIN == expected));
    return std::make_shared<TSimulatedDialog>(fScenario, pContact, valid);
}

std::shared_ptr<TBACAccount> TBACSimulatedBank::AccountOnRequest(const TBACContact& pContact,
                                                                 const QString& pIBAN,
                                                                 const QString& pBIC,
                                                                 const QString& pAccountNo,
                                                                 const QString& pBankCode)
{
    // Checks only that the key exists, so even an empty "accounts" array turns on-request accounts
    // off, although Synchronize then leaves the accounts untouched.
    if (fScenario.contains(QStringLiteral("accounts")))
        return {};
    const QString bankCode = pContact.BankCode();
    const QString iban = pIBAN.trimmed().toUpper();
    // A German IBAN holds the bank code in its characters 5 to 12.
    const bool atThisBank = (iban.startsWith(QLatin1String("DE")) && iban.mid(4, 8) == bankCode) ||
                            (iban.isEmpty() && pBankCode.trimmed() == bankCode);
    // An empty IBAN is accepted only with a matching bank code and an account number; an IBAN
    // outside Germany never matches. For example, "DE0012345678…" matches bank code "12345678".
    if (bankCode.isEmpty() || !atThisBank || (iban.isEmpty() && pAccountNo.trimmed().isEmpty()))
        return {};
    auto account = std::make_shared<TBACAccount>();
    account->SetIBAN(iban);
    account->SetBIC(pBIC.trimmed().toUpper());
    account->SetAccountNumber(pAccountNo.trimmed());
    account->SetBankCode(bankCode);
    // Only accounts given by IBAN count as SEPA accounts; one given by account number alone does
    // not.
    account->SetIsSepa(!iban.isEmpty());
    account->SetCustomerID(pContact.GetProperty(QStringLiteral("CustomerID")));
    account->SetName1(pContact.GetProperty(QStringLiteral("Contact")));
    account->SetAcctName(QStringLiteral("Girokonto"));
    return account;
}
