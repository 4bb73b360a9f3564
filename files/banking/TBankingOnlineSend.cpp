// The sending half and the balance query of TBankingOnline.
#include "files/banking/TBankingOnline.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/rtl/Format.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/utils/StringUtils.h"
#include "files/banking/TDialogOnline.h"
#include "files/dta/TQuorDTA.h"
#include "files/import/EImportException.h"
#include "files/import/TImportSettings.h"
#include "files/import/TSEPAXMLImporter.h"
#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACBusinessTransaction.h"
#include "platform/bac/IBACCustomer4.h"
#include "platform/bac/IBACDialog.h"
#include "platform/bac/IBACMessage2.h"
#include "platform/bac/IBACSegment3.h"
#include "platform/bac/IBACSepaMessage1.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace
{
const QString& CRLF()
{
    static const QString crlf = QStringLiteral("\r\n");
    return crlf;
}

// Every debug line of the sending and balance code goes to the message manager under the
// "OnlineBanking" category, so one filter shows the whole exchange with the bank.
void Debug(const QString& pText)
{
    TCommonMessageManager::WriteDebug(pText, QStringLiteral("OnlineBanking"));
}

// Joins result texts with a CRLF line break; all texts the user sees here are built this way.
QString Join(const QString& pFirst, const QString& pSecond)
{
    return ConcatWithSeparator(pFirst, pSecond, CRLF());
}

QString NotSupportedText(const QString& pTransaction)
{
    return QStringLiteral("Ihre Bank unterstützt den angeforderten Vorgang nicht (%1).\r\nEine "
                          "Synchronisation Ihres Online-Banking Kontos könnte dieses Problem "
                          "beheben.\r\nErscheint diese Meldung nach der Synchronisation erneut, "
                          "setzen Sie das Ausführungsdatum der Überweisungen auf heute.")
        .arg(pTransaction);
}

// pPrevious comes first, then a blank line, the hint with the label of the chosen order type, and
// the advice to synchronise.
QString NoSegmentText(const QString& pPrevious, const QString& pLabel)
{
    return pPrevious + CRLF() +
           QStringLiteral(
               "\r\nDer folgende Geschäftsvorfall wird möglicherweise vom HBCI Banksystem nicht "
               "unterstützt: ") +
           pLabel +
           QStringLiteral(
               "\r\n\r\nEine Synchronisation Ihres Online-Banking Kontos sollte dieses Problem "
               "beheben. Bitte klicken Sie dazu in den Einstellungen unter \"Online-Banking\" auf "
               "die Schaltfläche \"Zugangseinstellungen testen und mit Bank synchronisieren\". "
               "Nach Abschluss des Synchronisationsassistenten sollte das Senden von Buchungen "
               "wieder möglich sein. Andernfalls liegt möglicherweise eine Störung des "
               "Online-Banking Servers Ihrer Bank vor.");
}

// Must give exactly the text of DialogAbortedText: SendSegments tests the end of its result
// message against it to tell a broken-off dialogue from a bank error.
QString DialogAborted()
{
    return TBankingOnline::DialogAbortedText();
}

QString NoContactText()
{
    return QStringLiteral("Es wurde kein Online-Banking-Kontakt angegeben.");
}

QString FileNotFoundText(const QString& pPath)
{
    return QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(pPath);
}

// Adds the return messages of one return segment to pText and raises pCode; codes below
// pThreshold, 3060 and 9050, and the touchdown notice of a continued answer, are left out.
void CollectReturnSegment(const IBACSegment3& pSegment, int pThreshold, QString& pText,
                          int* pCode)
{
    // Each group of a return segment holds the code in element 1, the text in element 3 and a
    // reference in element 4; the scan stops at the first group without a code or after group 100.
    for (int group = 2; group <= 100; ++group)
    {
        const auto codeText = pSegment.ReturnValue(group, 1);
        if (!codeText)
            break;
        const int code = codeText->toInt();
        // In an HIRMS segment marked as continued, a 3040 that carries a reference in element 4 is
        // passed over entirely, so it adds neither text nor code.
        if (pSegment.Name() == QLatin1String("HIRMS") && pSegment.Continuation() && code == 3040 &&
            !pSegment.ReturnValue(group, 4).value_or(QString()).isEmpty())
            continue;
        // Codes under pThreshold, 3060 and 9050 give neither text nor code; with pThreshold 3000,
        // a 0020 and a 3060 are dropped and a 3010 is kept.
        if (code < pThreshold || code == 3060 || code == 9050)
            continue;
        pText = ConcatWithSeparator(pText, pSegment.ReturnValue(group, 3).value_or(QString()),
                                    QStringLiteral(" "));
        // A null pCode collects text only; CollectWholeMessage passes null for every segment but
        // the message's own return segment, so only that one can raise the code.
        if (pCode && code > *pCode)
            *pCode = code;
    }
}

// Gathers texts from the message return segment, the signature returns, the return segment of each
// business transaction and every HIRMS segment, in that order; only the message return segment can
// raise pCode.
void CollectWholeMessage(const IBACMessage2& pMessage, int pThreshold, QString& pText, int& pCode)
{
    if (const auto returns = pMessage.ReturnSegment())
        CollectReturnSegment(*returns, pThreshold, pText, &pCode);
    else
    {
        // Without a message return segment the text is replaced, not appended, and a code above
        // 9000 is capped at 9000 (9800 becomes 9000, 3010 stays).
        pText = QStringLiteral("Keine Rückmeldung vom Kreditinstitut!");
        if (pCode > 9000)
            pCode = 9000;
    }
    // A message that raised no code still leaves a nonzero code; ResultOfCode reads 10 as success.
    if (pCode == 0)
        pCode = 10;
    for (const auto& segment : pMessage.SignatureReturnSegments())
        CollectReturnSegment(*segment, pThreshold, pText, nullptr);
    for (const auto& transaction : pMessage.BusinessTransactions())
        if (const auto returns = transaction->ReturnSegment())
            CollectReturnSegment(*returns, pThreshold, pText, nullptr);
    for (const auto& segment : pMessage.Segments())
        if (segment->Name() == QLatin1String("HIRMS"))
            CollectReturnSegment(*segment, pThreshold, pText, nullptr);
}

QString LogTail(int pCode, const QString& pMessage)
{
    return QString::number(pCode) + QStringLiteral(" - pResultMessage: ") + pMessage;
}

// PAIN versions 4 to 7 are taken as debit files; every other version is taken as a transfer file.
bool IsDebitVersion(int pPAINVersion)
{
    return pPAINVersion >= 4 && pPAINVersion <= 7;
}
} // namespace

// Maps a code to a result range by range: -1 gives user cancel, 0 to 999 success, 1000 to 1999
// information, 3000 to 3999 warning. Any code outside those ranges fails, for example 2500, 9010
// or -5.
TResultOnline TBankingOnline::ResultOfCode(int pResultCode)
{
    if (pResultCode == -1)
        return hrUserCancel;
    if (pResultCode >= 0 && pResultCode <= 999)
        return hrSuccess;
    if (pResultCode >= 1000 && pResultCode <= 1999)
        return hrInformation;
    if (pResultCode >= 3000 && pResultCode <= 3999)
        return hrWarning;
    return hrFailure;
}

// Builds one SEPA order segment from a pain file. On any failure it returns an empty pointer and
// leaves the reason in pResultMessage; the caller decides whether to show it.
std::shared_ptr<IBACSegment3> TBankingOnline::CreateSegmentSendSEPAFile(
    const std::shared_ptr<IBACCustomer4>& pContact, const std::shared_ptr<IBACAccount1>& pAccount,
    const QString& pSEPAFilePath, QString& pResultMessage)
{
    pResultMessage.clear();
    if (!FileExists(pSEPAFilePath))
    {
        pResultMessage = FileNotFoundText(pSEPAFilePath);
        return {};
    }
    Debug(QStringLiteral("pContact assigned: ") + (pContact ? "True" : "False"));
    Debug(QStringLiteral("pAccount assigned: ") + (pAccount ? "True" : "False"));
    if (pContact)
        Debug(pContact->UserID() + u' ' + pContact->BankCode());
    if (pAccount)
        Debug(pAccount->IBAN() + u' ' + pAccount->CustomerID());
    Debug(pSEPAFilePath + u' ' + pResultMessage);

    // The importer reads the file named in the settings; Prepare must run before PAINVersion,
    // OrderDates and the other queries below.
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFilePath(pSEPAFilePath);
    TSEPAXMLImporter importer(settings);
    try
    {
        importer.Prepare();
    }
    catch (const EImportException& e)
    {
        pResultMessage = e.Message();
        return {};
    }

    QString label;
    try
    {
        QString single;
        QString multi;
        bool scheduledTransfer = false;
        // Debit files choose by scheme in a fixed order: B2B first, then COR1, then CORE. The COR1
        // flag is only read when the B2B flag is false.
        if (IsDebitVersion(importer.PAINVersion()))
        {
            if (importer.B2BDebit())
                single = QStringLiteral("HKBSE"), multi = QStringLiteral("HKBME"),
                label = QStringLiteral("B2B");
            else if (importer.COR1Debit())
                single = QStringLiteral("HKDSC"), multi = QStringLiteral("HKDMC"),
                label = QStringLiteral("COR1");
            else
                single = QStringLiteral("HKDSE"), multi = QStringLiteral("HKDME"),
                label = QStringLiteral("CORE");
        }
        else if (const QList<QDate> dates = importer.OrderDates();
                 std::any_of(dates.cbegin(), dates.cend(),
                             [](const QDate& pDate) { return pDate <= QDate::currentDate(); }) &&
                 std::any_of(dates.cbegin(), dates.cend(),
                             [](const QDate& pDate) { return pDate > QDate::currentDate(); }))
        {
            // One order goes either at once or on its dates: sent as one, the later blocks would
            // be paid too early.
            pResultMessage = QStringLiteral(
                "Die Datei enthält sofort auszuführende und terminierte Überweisungen. Bitte "
                "senden Sie zuerst die fälligen Überweisungen (\"Offene Buchungen bis heute\") und "
                "danach die übrigen.");
            return {};
        }
        else if (QDate::currentDate() >= importer.ExecutionDate())
            single = QStringLiteral("HKCCS"), multi = QStringLiteral("HKCCM"),
            label = QStringLiteral("Nicht Terminiert");
        else
        {
            single = QStringLiteral("HKCSE"), multi = QStringLiteral("HKCME");
            label = QStringLiteral("Terminiert");
            scheduledTransfer = true;
        }

        QString chosen;
        // A file with one order prefers the single segment and falls back to the multi segment.
        // For example, a bank without HKCCS but with HKCCM gives the label "Nicht Terminiert Multi
        // (statt Single)". Two or more orders need the multi segment.
        if (importer.OrdersCount() < 2)
        {
            if (SupportesTransactionSegment(pContact, single))
                chosen = single, label += QStringLiteral(" Single");
            else if (SupportesTransactionSegment(pContact, multi))
                chosen = multi, label += QStringLiteral(" Multi (statt Single)");
            else
            {
                pResultMessage = NotSupportedText(single);
                return {};
            }
        }
        else if (SupportesTransactionSegment(pContact, multi))
            chosen = multi, label += QStringLiteral(" Multi");
        else
        {
            pResultMessage = NotSupportedText(multi);
            return {};
        }
        // The execution date is changed only after the segment type has been chosen, and before
        // the XML is taken from the importer's message below.
        const auto segment = CreateTransactionSegment(pContact, pAccount, chosen);
        // The component's date for "execute at once".
        if (!IsDebitVersion(importer.PAINVersion()) && !scheduledTransfer)
            importer.SetExecutionDate(QDate(1999, 1, 1));
        // pResultMessage is still empty at this point, so NoSegmentText begins with an empty line.
        if (!segment)
        {
            pResultMessage = NoSegmentText(pResultMessage, label);
            return {};
        }
        // The SEPA message is bound to the segment and, when an account is given, to the initiator
        // account before its descriptor and XML are read.
        const auto message = importer.SEPAMessage();
        message->SetSegment(segment);
        if (pAccount)
            message->SetInitiatorAccount(pAccount);
        // The component's descriptor is prefixed with the ISO 20022 schema namespace.
        segment->SetValue(QStringLiteral("SEPADescriptor1"), QStringLiteral("1"),
                          QStringLiteral("urn:iso:std:iso:20022:tech:xsd:") +
                              message->Descriptor());
        segment->SetValue(QStringLiteral("SEPAPainMessage1"), QStringLiteral("1"), message->XML());
        // The control sum of the file travels as a currency string. The currency is the account's
        // currency, or EUR when no account is given.
        segment->SetValue(QStringLiteral("Summenfeld1"), QStringLiteral("Wert1"),
                          CurrToStr(importer.ControlSum()));
        segment->SetValue(QStringLiteral("Summenfeld1"), QStringLiteral("Waehrung1"),
                          pAccount ? pAccount->Currency() : QStringLiteral("EUR"));
        Debug(QStringLiteral("CreateSegmentSendSEPAFile: ") + label);
        return segment;
    }
    catch (const std::exception& e)
    {
        // label holds only as much as had been chosen before the exception, for example "CORE"
        // without " Single".
        pResultMessage = NoSegmentText(pResultMessage, label);
        TCommonMessageManager::WriteDebug(QStringLiteral("CreateSegmentSendSEPAFile ") + label, e);
        return {};
    }
}

std::shared_ptr<IBACSegment3> TBankingOnline::CreateSegmentSendDTAFile(
    const std::shared_ptr<IBACCustomer4>& pContact, const std::shared_ptr<IBACAccount1>& pAccount,
    const QString& pFileName, QString& pResultMessage, bool pHasExecDateInFuture)
{
    // The message is set before the existence check. Only the unsupported-debit branch replaces
    // it, so every other empty return below leaves this text in place.
    pResultMessage = FileNotFoundText(pFileName);
    if (!FileExists(pFileName))
        return {};
    try
    {
        TQuorDTA dta;
        const QFileInfo info(pFileName);
        dta.SetPath(info.absolutePath());
        dta.SetDTAFilename(info.fileName());
        dta.PrepareImport();
        // A DTAUS file with Lastschriften is a debit file ("LK"); any other file is a transfer
        // file ("GK").
        const QString fileType = dta.Lastschriften() ? QStringLiteral("LK") : QStringLiteral("GK");
        QString type;
        if (fileType == QLatin1String("GK"))
        {
            // HKTSE is used only when the caller reports a future date and the bank supports it;
            // otherwise the file goes as HKSUB.
            if (pHasExecDateInFuture && SupportesTransactionSegment(pContact, QStringLiteral("HKTSE")))
                type = QStringLiteral("HKTSE");
            else if (SupportesTransactionSegment(pContact, QStringLiteral("HKSUB")))
                type = QStringLiteral("HKSUB");
            else
                return {};
        }
        else if (SupportesTransactionSegment(pContact, QStringLiteral("HKSLA")))
            type = QStringLiteral("HKSLA");
        else
        {
            pResultMessage = NotSupportedText(QStringLiteral("HKSUB, HKSLA"));
            return {};
        }
        const auto segment = CreateTransactionSegment(pContact, pAccount, type);
        if (!segment)
            return {};
        QFile file(pFileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The DTAUS bytes travel unchanged; Latin-1 keeps every byte as one character.
        segment->SetValue(QStringLiteral("DTADatensatz1"), QStringLiteral("1"),
                          QString::fromLatin1(file.readAll()));
        // The ordering account goes into every HKSUB, but into HKSLA only from segment version 5.
        if (type == QLatin1String("HKSUB") ||
            (type == QLatin1String("HKSLA") && segment->Version() >= 5))
            SetAccountDataToSegment(pAccount, segment);
        return segment;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("CreateSegmentSendDTAFile"), e);
        return {};
    }
}

TResultOnline TBankingOnline::SendDTA(const std::shared_ptr<IBACCustomer4>& pContact,
                                      const std::shared_ptr<IBACAccount1>& pAccount,
                                      const QString& pFileName, QString& pResultMessage,
                                      bool lhasExecDateInFuture, const QString& pPassphrase)
{
    // The same path as SendSepaFile, with pSEPA false, so the file is read as DTAUS.
    return SendFile(pContact, pAccount, pFileName, pResultMessage, lhasExecDateInFuture, false,
                    pPassphrase);
}

// Builds an HKSAL query for one account. A missing account makes SetAccountDataToSegment throw
// EInvalidOperation, which is turned into an empty result here.
std::shared_ptr<IBACSegment3>
TBankingOnline::CreateBalanceSegment(const std::shared_ptr<IBACCustomer4>& pContact,
                                     const std::shared_ptr<IBACAccount1>& pAccount)
{
    const auto segment = CreateTransactionSegment(pContact, pAccount, QStringLiteral("HKSAL"));
    if (!segment)
        return {};
    try
    {
        SetAccountDataToSegment(pAccount, segment);
    }
    catch (const EInvalidOperation&)
    {
        return {};
    }
    segment->SetValue(QStringLiteral("Kontowaehrung1"), QStringLiteral("1"), pAccount->Currency());
    // AlleKonten1 is set to "N", so the query is tied to the account data written above.
    segment->SetValue(QStringLiteral("AlleKonten1"), QStringLiteral("1"), QStringLiteral("N"));
    return segment;
}

// Writes the account number, sub-account, country and bank code into the ordering account group.
// Non-SEPA accounts stop there. SEPA accounts also get IBAN and BIC. Both pointers must be set, or
// EInvalidOperation is thrown.
void TBankingOnline::SetAccountDataToSegment(const std::shared_ptr<IBACAccount1>& pAccount,
                                             const std::shared_ptr<IBACSegment3>& pSegment)
{
    if (!pAccount)
        throw EInvalidOperation(QStringLiteral("Account must be set"));
    if (!pSegment)
        throw EInvalidOperation(QStringLiteral("Segment must be set"));
    const QString group = QStringLiteral("AuftraggeberKontoverbindung1");
    pSegment->SetValue(group, QStringLiteral("Kontonummer1"), pAccount->AccountNumber());
    pSegment->SetValue(group, QStringLiteral("Unterkontomerkmal1"), pAccount->SubAccountNumber());
    pSegment->SetValue(group, QStringLiteral("Laenderkennzeichen1"), pAccount->CountryCode());
    pSegment->SetValue(group, QStringLiteral("Kreditinstitutcode1"), pAccount->BankCode());
    Debug(QStringLiteral("SetAccountDataToSegment: Before Check: AccountToString: ") +
          AccountToString(*pAccount));
    Debug(QStringLiteral("SetAccountDataToSegment: Before Check: pAccount.IsSepa = ") +
          (pAccount->IsSepa() ? "True" : "False"));
    Debug(QStringLiteral("SetAccountDataToSegment: Before Check: pAccount.IBAN = ") +
          pAccount->IBAN());
    if (!pAccount->IsSepa())
        return;
    if (!pAccount->IBAN().isEmpty())
    {
        pSegment->SetValue(group, QStringLiteral("IBAN1"), pAccount->IBAN());
        pSegment->SetValue(group, QStringLiteral("BIC1"), pAccount->BIC());
    }
    else
    {
        // Without a stored IBAN, one is generated as a German IBAN from the bank code and account
        // number.
        const auto directory = TBankData::GetInstance();
        const QString iban = directory->GenerateIBAN(QStringLiteral("DE"), pAccount->BankCode(),
                                                     pAccount->AccountNumber(), {}, {});
        pSegment->SetValue(group, QStringLiteral("IBAN1"), iban);
        // The IBAN is written back to the account, so later calls on the same object take the
        // branch above.
        pAccount->SetIBAN(iban);
        // The BIC comes from the bank directory entry for the bank code. An empty BIC is written
        // neither to the segment nor to the account.
        const QString bic = directory->GetInfomationForBLZ(pAccount->BankCode())->BIC();
        if (!bic.isEmpty())
        {
            pSegment->SetValue(group, QStringLiteral("BIC1"), bic);
            pAccount->SetBIC(bic);
        }
    }
    Debug(QStringLiteral("SetAccountDataToSegment: After Check: pAccount.IsSepa = ") +
          (pAccount->IsSepa() ? "True" : "False"));
    Debug(QStringLiteral("SetAccountDataToSegment: After Check: pAccount.IBAN = ") +
          pAccount->IBAN());
}

// Reduces the bank's answer to one order to a text and a code. It reads only the first business
// transaction of the answer and never lowers pResultCode.
void TBankingOnline::ReportResult(const std::shared_ptr<IBACMessage2>& pAnswer,
                                  const std::shared_ptr<IBACSegment3>& /*pSegment*/,
                                  QString& pText, int& pResultCode, TDialogOnline& pDialog)
{
    // The dialogue's HBCI result only goes to the debug log; a dialogue that was never opened
    // gives an empty string.
    const QString hbciResult = pDialog.Dialog() ? pDialog.Dialog()->HBCIResult() : QString();
    Debug(QStringLiteral("ReportResult: pDialog.HBCIResult: ") + hbciResult);
    pText.clear();
    int code = 0;
    const auto transactions = pAnswer->BusinessTransactions();
    // An answer without a business transaction counts as 9000.
    if (transactions.isEmpty())
    {
        code = 9000;
        pText = QStringLiteral("Die Antwort der Bank enthält den Auftrag nicht.");
    }
    else
    {
        const auto& transaction = transactions.first();
        // Without a transaction return segment, the whole message is searched from threshold 0.
        // With one, codes below 3000 are dropped when the bank sent answer segments. Example:
        // returns 0020 and 3010 with answer data give only 3010.
        if (!transaction->ReturnSegment())
            CollectWholeMessage(*pAnswer, 0, pText, code);
        else
            CollectReturnSegment(*transaction->ReturnSegment(),
                                 transaction->AnswerSegments().isEmpty() ? 0 : 3000, pText, &code);
    }
    // Example: a dialogue code of 20 and an answer code of 3010 give 3010; a dialogue code of 9010
    // stays 9010.
    pResultCode = qMax(pResultCode, code);
    Debug(QStringLiteral("Report Result : ") + pText + QStringLiteral(" with returnCode: ") +
          QString::number(pResultCode));
}

// Sends all segments in order within one FinTS dialogue and collects their answers in pAnswers. It
// stops at an aborted dialogue, a code above 8999, or a missing answer for any segment but the
// last. The last segment is the balance query.
bool TBankingOnline::SendSegments(QList<int>* pInvalidSegmentsId,
                                  const std::shared_ptr<IBACCustomer4>& pContact,
                                  const QString& pPassphrase, int& pResultCode,
                                  QList<std::shared_ptr<IBACMessage2>>& pAnswers,
                                  QString& pResultMessage,
                                  const QList<std::shared_ptr<IBACSegment3>>& pSegments)
{
    pResultMessage.clear();
    bool errorAppeared = false;
    if (!pContact)
    {
        pResultMessage = NoContactText();
        return false;
    }
    // pAnswers is cleared only after the contact check, so a call without a contact leaves the
    // caller's list as it was.
    pAnswers.clear();
    const auto log = [&](const QString& pText) {
        Debug(pText + LogTail(pResultCode, pResultMessage));
    };
    // The orders from pFirst on that did not reach the bank; the last segment is the balance.
    const auto markUnsent = [&](int pFirst) {
        // Indices run only up to size minus 2, so the balance query at the end is never listed.
        // Example: 3 orders and a balance query, failing at k = 1, add 1 and 2; an index already
        // present is not added twice.
        if (!pInvalidSegmentsId)
            return;
        for (int i = pFirst; i <= pSegments.size() - 2; ++i)
            if (!pInvalidSegmentsId->contains(i))
                pInvalidSegmentsId->append(i);
    };

    // The dialogue is bound to the contact. Opening it with the passphrase may raise a component
    // error, which is passed on as EOnlineSendException.
    TDialogOnline dialog(pContact);
    try
    {
        dialog.NewDialog(pPassphrase);
    }
    catch (const EOleException& e)
    {
        log(QStringLiteral("SendSegments: EOLEException in lDialog.NewDialog. "
                           "EOnlineSendException will be raised. pResultcode: "));
        throw EOnlineSendException(e.Message());
    }
    if (!dialog.Dialog())
    {
        // -1 makes ResultOfCode report a user cancel.
        pResultCode = -1;
        pResultMessage = DialogAborted();
        log(QStringLiteral("SendSegments: lDialog.Dialog = nil. Exit(False). pResultcode: "));
        return false;
    }

    const int count = int(pSegments.size());
    // k lives outside the loop, so the handlers and the error branch after it know which segment
    // the run stopped at.
    int k = 0;
    try
    {
        dialog.BeginDialog();
        for (k = 0; k < count; ++k)
        {
            const auto& segment = pSegments.at(k);
            // Only an empty segment in the last position is skipped; an empty balance query
            // therefore never reaches the dialogue.
            if (!segment && k == count - 1)
                continue;
            std::shared_ptr<IBACMessage2> answer;
            try
            {
                answer = dialog.ExecuteSegment(segment);
            }
            catch (const std::exception& e)
            {
                // A failing segment ends the dialogue and raises EOnlineSendException. The handler
                // that rethrows it below keeps it from being caught a second time by the general
                // handler.
                errorAppeared = true;
                // Every order from this one on counts as not executed.
                markUnsent(k);
                if (dialog.Dialog() && dialog.Dialog()->State() == dsAborted)
                {
                    pResultMessage = DialogAborted();
                    log(QStringLiteral("SendSegments: Exception in lDialog.ExecuteSegment. Dialog "
                                       "aborted. pResultcode: "));
                }
                else if (k == 0)
                    // The bank's own words go with the guess, so the user sees what it said.
                    pResultMessage =
                        Join(QStringLiteral("Die angegebene PIN ist anscheinend ungültig."),
                             QString::fromUtf8(e.what()));
                else
                    pResultMessage = Join(pResultMessage, QString::fromUtf8(e.what()));
                log(QStringLiteral("SendSegments: Exception in lDialog.ExecuteSegment. "
                                   "EOnlineSendException will be raised. pResultcode: "));
                dialog.EndDialog();
                throw EOnlineSendException(pResultMessage);
            }
            if (answer)
                pAnswers.append(answer);
            // The state is checked after each answer; the break keeps k at this segment, so the
            // error branch below marks it and the later orders as unsent.
            if (dialog.Dialog()->State() == dsAborted)
            {
                pResultMessage = DialogAborted();
                errorAppeared = true;
                log(QStringLiteral("SendSegments: Dialog aborted. pResultcode: "));
                break;
            }
            // The dialogue's code of the latest segment replaces the earlier value. ReportResult
            // can then only raise it with the codes of that segment's answer.
            pResultCode = dialog.Dialog()->ResultCode();
            log(QStringLiteral("SendSegments: pResultCode fetched from lDialog. pResultcode: "));
            if (answer)
            {
                QString text;
                ReportResult(answer, segment, text, pResultCode, dialog);
                pResultMessage = Join(pResultMessage, text);
                log(QStringLiteral("SendSegments: after ReportResult. pResultcode: "));
                // A code of 9000 or more stops the run. When the answer was appended, as it is
                // when it exists, the caller still gets it.
                if (pResultCode > 8999)
                {
                    errorAppeared = true;
                    break;
                }
            }
            else if (k != count - 1)
            {
                pResultMessage = Join(pResultMessage,
                                      QStringLiteral("Die angegebene TAN ist anscheinend ungültig."));
                errorAppeared = true;
                log(QStringLiteral("SendSegments: lLastSegmentId < (pSegments.Count - 1). "
                                   "pResultcode: "));
                break;
            }
        }
    }
    catch (const EOnlineSendException&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        // Errors from BeginDialog or from evaluating an answer end up here. Unlike the per-segment
        // handler, this one does not call EndDialog.
        TCommonMessageManager::WriteDebug(QStringLiteral("dialog.ExecuteSegment"), e);
        errorAppeared = true;
        // Whatever was not confirmed stays open, so nothing unsent is marked as sent.
        if (k < count - 1)
            markUnsent(k);
        pResultMessage = Join(pResultMessage, QString::fromUtf8(e.what()));
        log(QStringLiteral("SendSegments: Exception in or after lDialog.BeginDialog. "
                           "EOnlineSendException will be raised. pResultcode: "));
        throw EOnlineSendException(pResultMessage);
    }
    dialog.EndDialog();
    if (errorAppeared)
    {
        // A dialogue that broke off (TAN not given) or gave no answer must never pass for a
        // success: the orders behind it did not reach the bank.
        if (pResultMessage.endsWith(DialogAborted()) && pResultCode < 9000)
            pResultCode = -1;
        else if (pResultCode >= 0 && pResultCode < 9000)
            pResultCode = 9000;
        // When the loop ran to its end, k equals count and nothing is marked. A break on order k
        // marks k and every later order.
        if (k < count - 1)
            markUnsent(k);
        log(QStringLiteral("SendSegments: lErrorAppeared. pResultcode: "));
        return false;
    }
    return true;
}

bool TBankingOnline::SendSegment(const std::shared_ptr<IBACCustomer4>& pContact,
                                 const std::shared_ptr<IBACSegment3>& pSegment,
                                 const QString& pPassphrase, int& pResultCode,
                                 std::shared_ptr<IBACMessage2>& pAnswer, QString& pResultMessage)
{
    // Sends one segment in its own dialogue without a list of unsent orders. pAnswer is set only
    // when the send succeeded and an answer came back.
    QList<std::shared_ptr<IBACMessage2>> answers;
    pAnswer.reset();
    const bool sent =
        SendSegments(nullptr, pContact, pPassphrase, pResultCode, answers, pResultMessage, {pSegment});
    if (sent && !answers.isEmpty())
        pAnswer = answers.first();
    return sent;
}

// Reads the balance from the answer segments of the first business transaction. An answer without
// a transaction leaves pMessage unchanged. A component error while reading is appended as the
// bank's error text.
void TBankingOnline::AppendBalance(const std::shared_ptr<IBACMessage2>& pAnswer, QString& pMessage)
{
    const auto transactions = pAnswer->BusinessTransactions();
    if (transactions.isEmpty())
        return;
    try
    {
        pMessage = Join(pMessage, QStringLiteral("Der aktuelle Kontostand beträgt:\r\n%1")
                                      .arg(GetAccountBalanceResponse(
                                          transactions.first()->AnswerSegments())));
    }
    catch (const EOleException& e)
    {
        pMessage = Join(pMessage,
                        QStringLiteral("Die Fehlermeldung der Bank lautet:\r\n%1").arg(e.Message()));
    }
}

TResultOnline TBankingOnline::SendFile(const std::shared_ptr<IBACCustomer4>& pContact,
                                       const std::shared_ptr<IBACAccount1>& pAccount,
                                       const QString& pFileName, QString& pResultMessage,
                                       bool lhasExecDateInFuture, bool pSEPA,
                                       const QString& pPassphrase)
{
    // The message is preset to the no-contact text and cleared only once a contact is present.
    pResultMessage = NoContactText();
    if (!pContact)
        return hrFailure;
    pResultMessage.clear();
    const auto order =
        pSEPA ? CreateSegmentSendSEPAFile(pContact, pAccount, pFileName, pResultMessage)
              : CreateSegmentSendDTAFile(pContact, pAccount, pFileName, pResultMessage,
                                         lhasExecDateInFuture);
    // Every failure to build the order replaces the specific reason in pResultMessage with this
    // general advice.
    if (!order)
    {
        pResultMessage = QStringLiteral(
            "Fehler in der externen \"Homebanking Kontakte\"-Komponente. Bitte versuchen Sie, Ihr "
            "Konto erneut zu synchronisieren (Systemsteuerung -> Homebanking Kontakte -> Kontakt "
            "auswählen, Synchronisieren).");
        return hrFailure;
    }
    int resultCode = 0;
    QList<std::shared_ptr<IBACMessage2>> answers;
    try
    {
        // The balance query rides in the same dialogue behind the order. If it could not be built,
        // it is the empty last entry that SendSegments skips. The return value is not used: the
        // result comes from the code alone.
        SendSegments(nullptr, pContact, pPassphrase, resultCode, answers, pResultMessage,
                     {order, CreateBalanceSegment(pContact, pAccount)});
    }
    catch (const EOnlineSendException& e)
    {
        // The code is whatever SendSegments set before it threw, for example "Code: 0" when the
        // dialogue could not be opened.
        pResultMessage = Join(e.Message(), QStringLiteral("Code: %1").arg(resultCode));
        Debug(QStringLiteral("SendFile(!): EOnlineSendException in SendSegments. ResultOnline "
                             "will be set to hrFailure. resultCode: ") +
              LogTail(resultCode, pResultMessage));
        return hrFailure;
    }
    // Warnings and failures get the code appended; success and information leave the text as the
    // bank gave it.
    const TResultOnline result = ResultOfCode(resultCode);
    if (result == hrWarning)
        pResultMessage = Join(pResultMessage, QStringLiteral("Code: %1\r\n").arg(resultCode));
    else if (result == hrFailure)
        pResultMessage =
            Join(pResultMessage, QStringLiteral("Unbekannter Code: %1\r\n").arg(resultCode));
    // Only non-empty answers are collected, so a second answer exists only when both the order and
    // the balance query were answered.
    if (answers.size() >= 2)
        AppendBalance(answers.at(1), pResultMessage);
    return result;
}

TResultOnline TBankingOnline::SendSepaFile(const std::shared_ptr<IBACCustomer4>& pContact,
                                           const std::shared_ptr<IBACAccount1>& pAccount,
                                           const QString& pFileName, QString& pResultMessage,
                                           const QString& pPassphrase)
{
    return SendFile(pContact, pAccount, pFileName, pResultMessage, false, true, pPassphrase);
}

TResultOnline TBankingOnline::SendFiles(QList<int>* pInvalidSegmentsId,
                                        const std::shared_ptr<IBACCustomer4>& pContact,
                                        const std::shared_ptr<IBACAccount1>& pAccount,
                                        const QStringList& pFileNames, QString& pResultMessage,
                                        bool /*pHasExecDateInFuture*/, bool /*pSEPA*/,
                                        const QString& pPassphrase)
{
    // Every file becomes a SEPA segment. The position of a file in pFileNames equals its segment
    // index, which is what pInvalidSegmentsId reports.
    pResultMessage.clear();
    if (!pContact)
    {
        pResultMessage = NoContactText();
        return hrFailure;
    }
    QList<std::shared_ptr<IBACSegment3>> segments;
    for (const QString& file : pFileNames)
    {
        // The message is cleared for each file, so a failure shows only the reason of the file
        // that failed. Nothing is sent once any file fails.
        pResultMessage.clear();
        const auto segment = CreateSegmentSendSEPAFile(pContact, pAccount, file, pResultMessage);
        if (!segment)
            return hrFailure;
        segments << segment;
    }
    // The balance query always comes last, empty or not, so indices 0 to size minus 2 are the
    // orders.
    segments << CreateBalanceSegment(pContact, pAccount);

    int resultCode = 0;
    QList<std::shared_ptr<IBACMessage2>> answers;
    bool sent = false;
    try
    {
        sent = SendSegments(pInvalidSegmentsId, pContact, pPassphrase, resultCode, answers,
                            pResultMessage, segments);
    }
    catch (const EOnlineSendException& e)
    {
        pResultMessage = Join(e.Message(), QStringLiteral("Code: %1").arg(resultCode));
        Debug(QStringLiteral("SendFiles: EOnlineSendException in SendSegments. ResultOnline will "
                             "be set to hrFailure. lResultCode: ") +
              LogTail(resultCode, pResultMessage));
        return hrFailure;
    }
    // Every order was answered and only the balance query behind them failed: the orders stand,
    // so they must be marked as sent, or a second send would pay them twice.
    if (!sent && resultCode > 8999 && answers.size() == segments.size() &&
        (!pInvalidSegmentsId || pInvalidSegmentsId->isEmpty()))
    {
        int ordersCode = 0;
        for (int i = 0; i < answers.size() - 1; ++i)
        {
            QString text;
            // This dialogue object is never opened; ReportResult reads its HBCI result only when
            // Dialog() is set.
            TDialogOnline none(pContact);
            ReportResult(answers.at(i), segments.at(i), text, ordersCode, none);
        }
        // Example: orders answered with 20 and 3010 and a balance answer of 9010 give 3010, a
        // warning. An order with a code of 9000 or more keeps the failing code.
        if (ordersCode < 9000)
            resultCode = ordersCode;
    }
    TResultOnline result = ResultOfCode(resultCode);
    if (result == hrWarning)
    {
        pResultMessage = Join(pResultMessage, QStringLiteral("Code: %1\r\n").arg(resultCode));
        Debug(QStringLiteral("SendFiles: ResultOnline set to hrWarning. pResultMessage: ") +
              pResultMessage);
    }
    else if (result == hrFailure)
    {
        pResultMessage = Join(pResultMessage, QStringLiteral("Code: %1\r\n").arg(resultCode));
        // Code 9210 together with the bank's "SEPA-Descriptor ungültig." text adds advice to pick
        // an older SEPA version.
        if (resultCode == 9210 &&
            pResultMessage.contains(QStringLiteral("SEPA-Descriptor ungültig."), Qt::CaseInsensitive))
            pResultMessage =
                Join(pResultMessage + CRLF(),
                     QStringLiteral("Bitte wählen Sie eine ältere SEPA-Version in der "
                                    "Einstellungen aus."));
        Debug(QStringLiteral("SendFiles: ResultOnline set to hrFailure. lResultCode: ") +
              LogTail(resultCode, pResultMessage));
    }
    // The balance is shown only when every segment was answered and the last answer carries a
    // business transaction; otherwise a fixed note is appended.
    if (answers.size() >= 2 && !answers.last()->BusinessTransactions().isEmpty() &&
        answers.size() == segments.size())
        AppendBalance(answers.last(), pResultMessage);
    else
        pResultMessage =
            Join(pResultMessage, QStringLiteral("Der Kontostand konnte nicht abgefragt werden."));
    return result;
}

QString TBankingOnline::FormatBalance(const QString& pValue)
{
    // Works on a copy of the global format settings with the euro sign and CurrencyFormat 3, so
    // the program's own settings stay untouched.
    TFormatSettings settings = *FormatSettings();
    settings.CurrencyString = QStringLiteral("€");
    settings.CurrencyFormat = 3;
    return Format(QStringLiteral("%m"), {StrToCurr(pValue, settings)}, settings);
}

// Gives one formatted balance line per answer segment, joined by CRLF. An empty list gives a fixed
// note instead of throwing.
QString TBankingOnline::GetAccountBalanceResponse(const QList<std::shared_ptr<IBACSegment3>>& pSegments)
{
    if (pSegments.isEmpty())
        return QStringLiteral("Der Kontostand konnte nicht abgefragt werden.");
    QString result;
    for (const auto& segment : pSegments)
    {
        Debug(QStringLiteral("SALDO RESPONSE"));
        const QString xml = segment->XML();
        QString value;
        QString mark;
        try
        {
            // The balance is read through the component first; a component error falls back to
            // scanning the segment's XML text.
            value = segment->Value(QStringLiteral("SaldoGebucht1"), QStringLiteral("Wert1"));
            mark = segment->Value(QStringLiteral("SaldoGebucht1"),
                                  QStringLiteral("SollHabenKennzeichen1"));
        }
        catch (const EOleException& e)
        {
            Debug(QStringLiteral("SALDO xml"));
            Debug(xml);
            // Without XML there is nothing to scan, so the original error is rethrown.
            if (xml.isEmpty())
                throw;
            // Returns the text between the first pStart and the next pEnd after it, or empty when
            // either is missing; between("<a>5</a>", "<a>", "</a>") gives "5".
            const auto between = [](const QString& pText, const QString& pStart,
                                    const QString& pEnd) {
                const qsizetype start = pText.indexOf(pStart);
                if (start < 0)
                    return QString();
                const qsizetype from = start + pStart.size();
                const qsizetype end = pText.indexOf(pEnd, from);
                return end < 0 ? QString() : pText.mid(from, end - from);
            };
            const QString balance =
                between(xml, QStringLiteral("<SaldoGebucht>"), QStringLiteral("</SaldoGebucht>"));
            const QString markTag =
                QStringLiteral("<SollHabenKennzeichen Format=\"alphanumeric\">");
            const qsizetype markAt = balance.indexOf(markTag);
            value = between(balance, QStringLiteral("<Wert Format=\"value\">"),
                            QStringLiteral("</Wert>"));
            // Both the amount and the mark tag must be found, or the original component error is
            // raised again.
            if (markAt < 0 || value.isEmpty())
            {
                Debug(QStringLiteral("SALDO xml could not be read"));
                throw e;
            }
            // The mark is the single character that follows the opening mark tag.
            mark = balance.mid(markAt + markTag.size(), 1);
        }
        QString formatted = FormatBalance(value);
        // Any mark other than "C" gives a negative amount: "1234,5" with "D" becomes "-1.234,50
        // €".
        if (mark != QLatin1String("C"))
            formatted.prepend(u'-');
        result = result.isEmpty() ? formatted : result + CRLF() + formatted;
    }
    return result;
}

bool TBankingOnline::GetAccountBalance(const std::shared_ptr<IBACCustomer4>& pContact,
                                       const std::shared_ptr<IBACAccount1>& pAccount,
                                       QString& pResult, const QString& pPassphrase)
{
    // The synchronisation hint stays in pResult when no query segment can be built. A missing
    // account also ends here.
    pResult = QStringLiteral("Eine Accountsynchronisierung könnte das Problem beheben.");
    const auto segment = pAccount ? CreateBalanceSegment(pContact, pAccount) : nullptr;
    if (!segment)
        return false;
    int resultCode = 0;
    std::shared_ptr<IBACMessage2> answer;
    try
    {
        // On failure, pResult already holds the text that SendSegments produced.
        if (!SendSegment(pContact, segment, pPassphrase, resultCode, answer, pResult))
            return false;
    }
    catch (const EOnlineSendException& e)
    {
        pResult = e.Message();
        return false;
    }
    // Without an answer or a business transaction, pResult keeps whatever report text the send
    // left in it.
    if (!answer || answer->BusinessTransactions().isEmpty())
        return false;
    const auto answers = answer->BusinessTransactions().first()->AnswerSegments();
    try
    {
        pResult = GetAccountBalanceResponse(answers);
    }
    catch (const EOleException& e)
    {
        pResult = e.Message();
        return false;
    }
    // An answer without balance segments puts the fixed note into pResult and returns false.
    return !answers.isEmpty();
}

bool TBankingOnline::GetAccountBalance(const std::shared_ptr<IBACCustomer4>& pContact,
                                       const QString& pAccountNo, QString& pResult,
                                       const QString& pPassphrase)
{
    pResult = QStringLiteral("Eine Accountsynchronisierung könnte das Problem beheben.");
    // The account is looked up by number alone, with an empty bank code.
    const auto account = GetContactAccount(pContact, pAccountNo, QString());
    if (!account)
        return false;
    return GetAccountBalance(pContact, account, pResult, pPassphrase);
}
