/*
 * Carries the component's dialogue over AqBanking. BeginDialog only marks the dialogue open and
 * answers with code 10. ExecuteSegment turns one segment into AqBanking commands, sends them
 * through a TAqBankingSession created for that call, and builds a message from the order statuses
 * and the bank's codes. EndDialog closes the dialogue and blanks the PIN. ExecuteSegment needs
 * state dsOpen, so BeginDialog must come first; a cancelled PIN or TAN question sets dsAborted and
 * returns an empty message, while fResultCode keeps the highest code over all calls.
 */
#include "platform/bac/aqbanking/TAqBankingDialog.h"

#include "platform/bac/BACError.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACMessage.h"
#include "platform/bac/TBACSegment.h"
#include "platform/bac/aqbanking/AqBankingMapping.h"
#include "platform/bac/aqbanking/TAqBankingSession.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"
#include "platform/bac/sepa/TSepaXmlReader.h"

#include <QRegularExpression>

#include <aqbanking/banking.h>
#include <aqbanking/banking_online.h>
#include <aqbanking/types/account_spec.h>
#include <aqbanking/types/balance.h>
#include <aqbanking/types/imexporter_context.h>
#include <aqbanking/types/transaction.h>

namespace
{
using TCodes = QList<QPair<int, QString>>;

// The pointer from constData() on the returned temporary stays valid only until the end of the
// full expression that made it, which is why each call site reads it inside the setter call.
QByteArray Utf8(const QString& pText)
{
    return pText.toUtf8();
}

// The caller owns the returned date and frees it with GWEN_Date_free once it has been passed on,
// as every call site does.
GWEN_DATE* Date(const QDate& pDate)
{
    return GWEN_Date_fromGregorian(pDate.year(), pDate.month(), pDate.day());
}

// The AqBanking account of the ordering party: by IBAN, else by account number.
AB_ACCOUNT_SPEC* FindAccount(AB_ACCOUNT_SPEC_LIST* pAccountEntries, const QString& pIban,
                             const QString& pAccountNumber)
{
    // The first entry matching either key wins; the IBAN is compared case-insensitively ("de89…"
    // matches "DE89…"), the account number exactly, and an empty key never matches.
    for (AB_ACCOUNT_SPEC* accountEntry = AB_AccountSpec_List_First(pAccountEntries); accountEntry;
         accountEntry = AB_AccountSpec_List_Next(accountEntry))
    {
        const QString iban = QString::fromUtf8(AB_AccountSpec_GetIban(accountEntry));
        const QString number = QString::fromUtf8(AB_AccountSpec_GetAccountNumber(accountEntry));
        if ((!pIban.isEmpty() && iban.compare(pIban, Qt::CaseInsensitive) == 0) ||
            (!pAccountNumber.isEmpty() && number == pAccountNumber))
            return accountEntry;
    }
    // Never another account than the one the order names.
    return pIban.isEmpty() && pAccountNumber.isEmpty() ? AB_AccountSpec_List_First(pAccountEntries)
                                                       : nullptr;
}

// Version 2 return segment with one return entry per code, in the order given.
std::shared_ptr<IBACSegment3> ReturnSegment(const QString& pName, const TCodes& pCodes)
{
    auto segment = TBACSegment::Create(pName, 2);
    for (const auto& code : pCodes)
        segment->AddReturn(code.first, code.second);
    return segment;
}
// The bank's return messages that AqBanking put only into its error text, one "NNNN text" a line
// ("9210 Falsches Format."): they are the bank's answer and keep its words.
TCodes CodesInText(const QString& pText)
{
    // Static and multiline so that ^ and $ hold per line: four digits, whitespace, then text
    // starting with a non-space; "921 x" or "9210" alone do not match.
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d{4})\\s+(\\S.*)$"),
                                         QRegularExpression::MultilineOption);
    TCodes codes;
    for (auto it = line.globalMatch(pText); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        codes << qMakePair(match.captured(1).toInt(), match.captured(2).trimmed());
    }
    return codes;
}
} // namespace

// Starts as dsNew, so ExecuteSegment refuses to run until BeginDialog has been called.
TAqBankingDialog::TAqBankingDialog(std::shared_ptr<TBACContact> pContact, QString pPIN)
    : fContact(std::move(pContact)), fPIN(std::move(pPIN)), fState(dsNew)
{}

TAqBankingDialog::~TAqBankingDialog()
{
    // The PIN's characters are overwritten before the string is released.
    fPIN.fill(QLatin1Char(' '));
}

std::shared_ptr<IBACMessage2> TAqBankingDialog::BeginDialog(int, const QString& pID, int)
{
    // Both int arguments are ignored; only the ID is checked.
    if (pID.isEmpty())
        RaiseBACError(QStringLiteral("Kunden- oder Benutzerkennung fehlt."));
    // AqBanking opens its FinTS dialogue for each sending; this one only begins ours.
    fState = dsOpen;
    auto message = std::make_shared<TBACMessage>();
    message->fReturn =
        ReturnSegment(QStringLiteral("HIRMG"), {{10, QStringLiteral("Nachricht entgegengenommen.")}});
    return message;
}

std::shared_ptr<IBACMessage2>
TAqBankingDialog::ExecuteSegment(const std::shared_ptr<IBACSegment3>& pSegment)
{
    if (fState != dsOpen)
        RaiseBACError(QStringLiteral("Der Dialog ist nicht geöffnet."));
    if (!pSegment)
        RaiseBACError(QStringLiteral("Kein Segment zum Ausführen."));
    const QString name = pSegment->Name();
    // HKSAL is handled as a balance query; every other name goes through AqBankingCommand, and a
    // result of None stops the call here.
    const bool balance = name == QLatin1String("HKSAL");
    const auto command = AB_TRANSACTION_COMMAND(AqBankingCommand(name));
    if (command == AB_Transaction_CommandNone)
    {
        QString what;
        // Only dated transfers and B2B debits get an extra reason; other unsupported segments get
        // the plain message.
        if (name == QLatin1String("HKCSE") || name == QLatin1String("HKCME"))
            what = QStringLiteral(" (AqBanking kennt keine terminierte SEPA-Überweisung)");
        else if (name == QLatin1String("HKBSE") || name == QLatin1String("HKBME"))
            what = QStringLiteral(" (AqBanking kennt keine Firmenlastschrift B2B)");
        RaiseBACError(QStringLiteral("Der Auftrag %1 kann über AqBanking nicht gesendet werden%2.")
                          .arg(name, what));
    }

    // The ordering account is read from the first account group; a missing field becomes an empty
    // string.
    const QString group = QStringLiteral("AuftraggeberKontoverbindung1");
    QString iban = pSegment->HasValue(group, QStringLiteral("IBAN1"))
                       ? pSegment->Value(group, QStringLiteral("IBAN1"))
                       : QString();
    const QString accountNumber = pSegment->HasValue(group, QStringLiteral("Kontonummer1"))
                                      ? pSegment->Value(group, QStringLiteral("Kontonummer1"))
                                      : QString();

    std::optional<TSepaDocument> document;
    if (!balance)
    {
        // Non-balance segments carry a pain XML message; when the segment names no IBAN, the first
        // payment info's IBAN is used for the account lookup.
        const QString xml = pSegment->Value(QStringLiteral("SEPAPainMessage1"), QStringLiteral("1"));
        document = TSepaXmlReader::Read(xml).fDocument;
        if (!document)
            RaiseBACError(QStringLiteral("Die SEPA-Nachricht des Auftrags %1 ist nicht lesbar.").arg(name));
        if (iban.isEmpty() && !document->fPaymentInfos.empty())
            iban = document->fPaymentInfos.front().fIban;
    }

    // The session sets up AqBanking for this call only and is torn down at the end of the
    // function, after every AqBanking list and context below has been freed.
    TAqBankingSession session(*fContact, fPIN);
    // Access data changed since the last synchronisation reach AqBanking before anything is
    // sent, and so does the TAN procedure the user chose.
    TBACAqBankingBackend::PrepareUser(session, *fContact, false);
    AB_BANKING* banking = session.Banking();
    AB_ACCOUNT_SPEC_LIST* accountEntries = nullptr;
    // A failing call, a null list and an empty list all end here; the list is freed if one was
    // returned.
    if (AB_Banking_GetAccountSpecList(banking, &accountEntries) < 0 || !accountEntries ||
        AB_AccountSpec_List_GetCount(accountEntries) == 0)
    {
        if (accountEntries)
            AB_AccountSpec_List_free(accountEntries);
        RaiseBACError(QStringLiteral("AqBanking kennt kein Konto des Kontakts. Synchronisieren Sie "
                                     "den Kontakt mit der Bank."));
    }
    // Null only when the order names an IBAN or account number that no AqBanking account has.
    AB_ACCOUNT_SPEC* account = FindAccount(accountEntries, iban, accountNumber);
    if (!account)
    {
        AB_AccountSpec_List_free(accountEntries);
        RaiseBACError(QStringLiteral("Das Konto %1 ist dem Kontakt bei der Bank nicht bekannt. "
                                     "Synchronisieren Sie den Kontakt mit der Bank.")
                          .arg(iban.isEmpty() ? accountNumber : iban));
    }
    const uint32_t accountId = AB_AccountSpec_GetUniqueId(account);

    // A balance query is one command; otherwise each SEPA transaction of each payment info becomes
    // one command, e.g. payment infos with 3 and 2 transactions give 5 commands.
    AB_TRANSACTION_LIST2* commands = AB_Transaction_List2_new();
    if (balance)
    {
        AB_TRANSACTION* t = AB_Transaction_new();
        AB_Transaction_SetCommand(t, AB_Transaction_CommandGetBalance);
        AB_Transaction_SetUniqueAccountId(t, accountId);
        AB_Transaction_List2_PushBack(commands, t);
    }
    else
        for (const TSepaPaymentInfo& info : document->fPaymentInfos)
            for (const TSepaTransaction& order : info.fTransactions)
            {
                AB_TRANSACTION* t = AB_Transaction_new();
                AB_Transaction_SetCommand(t, command);
                // Only the two SEPA debit commands are typed as debit notes; every other command
                // is a transfer.
                AB_Transaction_SetType(t, command == AB_Transaction_CommandSepaDebitNote ||
                                                  command == AB_Transaction_CommandSepaFlashDebitNote
                                              ? AB_Transaction_TypeDebitNote
                                              : AB_Transaction_TypeTransfer);
                AB_Transaction_SetUniqueAccountId(t, accountId);
                AB_Transaction_SetLocalIban(t, Utf8(info.fIban).constData());
                AB_Transaction_SetLocalBic(t, Utf8(info.fAgentBic).constData());
                AB_Transaction_SetLocalName(t, Utf8(info.fName).constData());
                AB_Transaction_SetRemoteIban(t, Utf8(order.fIban).constData());
                AB_Transaction_SetRemoteBic(t, Utf8(order.fAgentBic).constData());
                AB_Transaction_SetRemoteName(t, Utf8(order.fName).constData());
                // The amount reaches AqBanking as text, built with '.' as the separator passed to
                // ToString.
                AB_VALUE* value = AB_Value_fromString(Utf8(order.fAmount.ToString(QLatin1Char('.'), QChar())).constData());
                AB_Value_SetCurrency(value, Utf8(order.fCurrency).constData());
                AB_Transaction_SetValue(t, value);
                AB_Value_free(value);
                AB_Transaction_SetPurpose(t, Utf8(order.fRemittance).constData());
                AB_Transaction_SetEndToEndReference(t, Utf8(order.fEndToEndId).constData());
                // An invalid date, or one in 1999 or earlier, leaves the execution date unset.
                if (info.fRequestedDate.isValid() && info.fRequestedDate.year() > 1999)
                {
                    GWEN_DATE* date = Date(info.fRequestedDate);
                    AB_Transaction_SetDate(t, date);
                    GWEN_Date_free(date);
                }
                // Mandate data is set only for orders with a mandate ID; the order's own creditor
                // ID takes precedence over the payment info's.
                if (!order.fMandateId.isEmpty())
                {
                    AB_Transaction_SetMandateId(t, Utf8(order.fMandateId).constData());
                    GWEN_DATE* signature = Date(order.fSignatureDate);
                    AB_Transaction_SetMandateDate(t, signature);
                    GWEN_Date_free(signature);
                    AB_Transaction_SetSequence(t, AB_TRANSACTION_SEQUENCE(AqBankingSequence(info.fSequenceType)));
                    AB_Transaction_SetCreditorSchemeId(
                        t, Utf8(order.fCreditorId.isEmpty() ? info.fCreditorId : order.fCreditorId)
                               .constData());
                }
                AB_Transaction_List2_PushBack(commands, t);
            }

    AB_IMEXPORTER_CONTEXT* context = AB_ImExporterContext_new();
    const int result = AB_Banking_SendCommands(banking, commands, context);

    // Every order must have been accepted for the segment to count as executed.
    bool accepted = result == 0;
    AB_TRANSACTION_LIST2_ITERATOR* it = AB_Transaction_List2_First(commands);
    // A status of Rejected, Error or None clears acceptance, so a result of 0 with one rejected
    // order still counts as not accepted.
    for (AB_TRANSACTION* t = it ? AB_Transaction_List2Iterator_Data(it) : nullptr; t;
         t = AB_Transaction_List2Iterator_Next(it))
    {
        const AB_TRANSACTION_STATUS status = AB_Transaction_GetStatus(t);
        accepted = accepted && status != AB_Transaction_StatusRejected &&
                   status != AB_Transaction_StatusError && status != AB_Transaction_StatusNone;
    }
    if (it)
        AB_Transaction_List2Iterator_free(it);

    auto transaction = std::make_shared<TBACBusinessTransaction>();
    transaction->fOrder = pSegment;
    // Only an accepted balance query answers with HISAL, taken from the first balance of the first
    // account info: -12.5 EUR becomes "D", "12,50", "EUR".
    if (balance && accepted)
    {
        const AB_IMEXPORTER_ACCOUNTINFO* info = AB_ImExporterContext_GetFirstAccountInfo(context);
        const AB_BALANCE* found = info ? AB_ImExporterAccountInfo_GetFirstBalance(info) : nullptr;
        if (found && AB_Balance_GetValue(found))
        {
            const double amount = AB_Value_GetValueAsDouble(AB_Balance_GetValue(found));
            auto answer = TBACSegment::Create(QStringLiteral("HISAL"), 5);
            answer->SetValue(QStringLiteral("SaldoGebucht1"), QStringLiteral("SollHabenKennzeichen1"),
                             amount < 0 ? QStringLiteral("D") : QStringLiteral("C"));
            answer->SetValue(QStringLiteral("SaldoGebucht1"), QStringLiteral("Wert1"),
                             QString::number(qAbs(amount), 'f', 2).replace(u'.', u','));
            answer->SetValue(QStringLiteral("SaldoGebucht1"), QStringLiteral("Waehrung1"),
                             QString::fromUtf8(AB_Value_GetCurrency(AB_Balance_GetValue(found))));
            transaction->fAnswers << answer;
        }
    }
    AB_ImExporterContext_free(context);
    AB_Transaction_List2_freeAll(commands);
    AB_AccountSpec_List_free(accountEntries);

    // A cancelled PIN or TAN question returns no message and leaves fResultCode and fHBCIResult
    // unchanged.
    if (session.Cancelled())
    {
        fState = dsAborted;
        return {};
    }
    TCodes codes;
    // Repeated code/text pairs are dropped, keeping the order of first appearance.
    for (const auto& code : session.OrderCodes())
        if (!codes.contains(code))
            codes << code;
    int highest = 0;
    for (const auto& code : codes)
        highest = qMax(highest, code.first);
    // A failed send with no bank error of 9000 or more falls back to codes parsed from the error
    // text; if there are still none, the call raises, and if none reaches 9000, a 9999 entry is
    // added so the message counts as failed, e.g. only (3010, …) plus a failure gives (3010, …),
    // (9999, text).
    if (!accepted && highest < 9000)
    {
        const QString text = session.ErrorText();
        if (codes.isEmpty())
        {
            codes = CodesInText(text);
            for (const auto& code : codes)
                highest = qMax(highest, code.first);
        }
        // AqBanking failed without a code of the bank (no connection, refused locally).
        if (codes.isEmpty())
            RaiseBACError(QStringLiteral("Der Auftrag %1 konnte nicht gesendet werden. %2")
                              .arg(name, text)
                              .trimmed());
        if (highest < 9000)
        {
            codes << qMakePair(9999, text.isEmpty() ? QStringLiteral("Auftrag abgelehnt.") : text);
            highest = 9999;
        }
    }
    // An accepted order for which the bank sent no code is reported with 20.
    if (codes.isEmpty())
        codes << qMakePair(20, QStringLiteral("Auftrag ausgeführt."));
    transaction->fReturn = ReturnSegment(QStringLiteral("HIRMS"), codes);
    auto message = std::make_shared<TBACMessage>();
    // The message-level code is 9050 as soon as any order code is 9000 or more, otherwise 10.
    message->fReturn = ReturnSegment(
        QStringLiteral("HIRMG"),
        {highest >= 9000 ? qMakePair(9050, QStringLiteral("Die Nachricht enthält Fehler."))
                         : qMakePair(10, QStringLiteral("Nachricht entgegengenommen."))});
    message->fTransactions << transaction;
    // fResultCode never decreases and is at least 10 after any completed call; fHBCIResult is the
    // message segment's value at (2, 3), or empty when it has none.
    fResultCode = qMax(fResultCode, qMax(highest, 10));
    fHBCIResult = message->fReturn->ReturnValue(2, 3).value_or(QString());
    return message;
}

std::shared_ptr<IBACMessage2> TAqBankingDialog::EndDialog()
{
    // Calling it when the dialogue is not open, including a second call, returns an empty message
    // and leaves the state unchanged.
    if (fState != dsOpen)
        return {};
    fState = dsEnded;
    fPIN.fill(QLatin1Char(' '));
    auto message = std::make_shared<TBACMessage>();
    message->fReturn = ReturnSegment(QStringLiteral("HIRMG"), {{100, QStringLiteral("Dialog beendet.")}});
    return message;
}
