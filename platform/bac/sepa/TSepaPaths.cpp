/*
 * Maps element paths of a SEPA payment file to fields of the typed document, for reading, writing
 * and setting single values. Static tables, built once, map a path below the header, block or
 * transaction level to an accessor: a getter that renders the field as text, a setter that parses
 * text into it, and a condition naming the versions where the path exists. A document path is
 * first split into its level and the rest, and the rest is looked up in that level's table. A path
 * outside its versions is treated like an unknown one. Some setters raise the banking layer's
 * error on text they refuse.
 */
#include "platform/bac/sepa/TSepaPaths.h"

#include "platform/bac/BACError.h"
#include "platform/bac/sepa/TSepaDocument.h"

#include <QHash>
#include <QRegularExpression>

#include <initializer_list>

namespace
{
using TMode = TSepaPaths::TMode;

// When a path exists, by version.
enum TWhen : quint8
{
    // Each value is tested by Applies against the version info. wAll is the default of every
    // accessor.
    wAll,
    wNot1002,          // every version but pain.001.001.02
    wOnly1002,         // pain.001.001.02 only
    wOwnAgentOptional, // own agent may be "NOTPROVIDED"
    wAgentOptional,    // counter-party agent may be "NOTPROVIDED"
    wCounts,           // block totals and batch booking
    wOnly8001,         // pain.008.001.02 only
    wNot8001
};

// Find calls this on every lookup, so a path of another version looks unknown: GetValue returns
// empty text and SetValue returns false.
bool Applies(TWhen pWhen, const TSepaVersionInfo& pInfo)
{
    switch (pWhen)
    {
    case wAll:
        return true;
    case wNot1002:
        return !pInfo.IsVersion1002();
    case wOnly1002:
        return pInfo.IsVersion1002();
    case wOwnAgentOptional:
        return pInfo.fOwnAgentOptional;
    case wAgentOptional:
        return pInfo.fAgentOptional;
    case wCounts:
        return pInfo.fPaymentInfoCounts;
    case wOnly8001:
        return pInfo.IsVersion8001();
    case wNot8001:
        return !pInfo.IsVersion8001();
    }
    // Reached only for a value outside the enum; such an entry counts as absent.
    return false;
}

// Plain function pointers: only lambdas without captures convert to them, which is why no lambda
// in the tables captures anything. fSet gets the mode so that a parser can either refuse or
// tolerate a bad value.
template <class T> struct TAccessor
{
    TWhen fWhen = wAll;
    QString (*fGet)(const T&) = nullptr;
    void (*fSet)(T&, const QString&, TMode) = nullptr;
};

template <class T> using TTable = QHash<QString, TAccessor<T>>;

// A function-local static built on first call, so every getter returns the same string object.
const QString& NotProvided()
{
    static const QString text = QStringLiteral("NOTPROVIDED");
    return text;
}

[[noreturn]] void RaiseBadValue(const char* pWhat, const QString& pValue)
{
    RaiseBACError(QStringLiteral("SEPA-Nachricht: \"%1\" ist als %2 ungültig.")
                      .arg(pValue, QString::fromUtf8(pWhat)));
}

// A null or invalid date, as a tolerant ParseDate can leave, becomes empty text.
QString DateText(const QDate& pDate)
{
    return pDate.isValid() ? pDate.toString(Qt::ISODate) : QString();
}

// The fast path takes exactly ten characters in the form "yyyy-mm-dd" and builds the numbers by
// hand. Month 02 with day 30 passes the digit checks and gives an invalid QDate.
QDate ParseDate(const QString& pValue, TMode pMode)
{
    // xs:date is "yyyy-mm-dd"; a time-zone suffix is allowed and carries no meaning here. The
    // plain form, which every date written by the program has, is read without a parser.
    const auto digit = [&](qsizetype pAt) { return pValue.at(pAt).unicode() - u'0'; };
    // The single test uint(...) > 9 catches both sides: a character below '0' gives a negative
    // difference that wraps to a large unsigned value.
    const auto isDigits = [&](qsizetype pFrom, qsizetype pTo) {
        for (qsizetype i = pFrom; i < pTo; ++i)
            if (uint(digit(i)) > 9)
                return false;
        return true;
    };
    // The size test comes first, so the at() calls on indexes 4 and 7 are always in range.
    if (pValue.size() == 10 && pValue.at(4) == u'-' && pValue.at(7) == u'-' && isDigits(0, 4) &&
        isDigits(5, 7) && isDigits(8, 10))
    {
        const QDate date(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3),
                         digit(5) * 10 + digit(6), digit(8) * 10 + digit(9));
        // Outside strict mode an invalid day is returned as it is. In strict mode it goes on to
        // the slow path, which fails again and raises below.
        if (date.isValid() || pMode != TSepaPaths::pmStrict)
            return date;
    }
    // The slow path trims the text, reads its first ten characters as an ISO date, and accepts
    // only "Z" or an offset such as "+01:00" after them. Any other tail makes the date invalid.
    const QString text = pValue.trimmed();
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (text.size() > 10)
    {
        static const QRegularExpression zone(QStringLiteral("^(Z|[+-]\\d\\d:\\d\\d)$"));
        if (!zone.match(text.mid(10)).hasMatch())
            date = QDate();
    }
    // Only strict mode refuses. Otherwise the invalid date is returned and the setter decides what
    // to keep.
    if (!date.isValid() && pMode == TSepaPaths::pmStrict)
        RaiseBadValue("Datum (JJJJ-MM-TT)", pValue);
    return date;
}

QString BoolText(const std::optional<bool>& pValue)
{
    if (!pValue)
        return {};
    return *pValue ? QStringLiteral("true") : QStringLiteral("false");
}

// After trimming, accepts only "true", "false", "1" and "0", compared case-sensitively. Anything
// else raises in strict mode and gives nullopt otherwise.
std::optional<bool> ParseBool(const QString& pValue, TMode pMode)
{
    const QString text = pValue.trimmed();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    if (pMode == TSepaPaths::pmStrict)
        RaiseBadValue("Schalter (true oder false)", pValue);
    return std::nullopt;
}

QString CountText(const std::optional<qint64>& pValue)
{
    return pValue ? QString::number(*pValue) : QString();
}

// A total is checked against the orders, so a total that cannot be read is refused, never
// taken as absent.
std::optional<qint64> ParseCount(const QString& pValue, TMode)
{
    // The mode is ignored. "-1" and "12a" are refused in every mode, while " 7 " reads as 7.
    bool ok = false;
    const qint64 count = pValue.trimmed().toLongLong(&ok);
    if (!ok || count < 0)
        RaiseBadValue("Anzahl der Transaktionen", pValue);
    return count;
}

QString SumText(const std::optional<Currency>& pValue)
{
    return pValue ? pValue->ToCString(2) : QString();
}

// A sum of money as SEPA writes it: digits, "." and at most two decimals. A third decimal is
// refused rather than rounded: 12.345 is not an amount a bank books, and rounding would change
// what the file says.
std::optional<Currency> ParseMoney(const QString& pValue)
{
    // A decimal comma and the exponent form are refused before ParseC sees the text. Then the
    // characters after the point are counted: "12.345" has size 6 and its point at index 2, giving
    // 3 decimals, so it is refused; "12.3" has 1 and passes.
    const QString text = pValue.trimmed();
    if (text.contains(u',') || text.contains(u'e', Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0 && text.size() - point - 1 > 2)
        return std::nullopt;
    return Currency::ParseC(text);
}

std::optional<Currency> ParseSum(const QString& pValue, TMode)
{
    // Like ParseCount, this refuses in every mode, whatever the caller's mode.
    const std::optional<Currency> sum = ParseMoney(pValue);
    if (!sum)
        RaiseBadValue("Kontrollsumme (höchstens zwei Nachkommastellen)", pValue);
    return sum;
}

Currency ParseAmount(const QString& pValue)
{
    // A payment without a readable amount is never guessed, in a file or from a caller.
    const std::optional<Currency> amount = ParseMoney(pValue);
    if (!amount)
        RaiseBadValue("Betrag (höchstens zwei Nachkommastellen)", pValue);
    // Dereferencing is reached only with a value, because RaiseBadValue never returns.
    return *amount;
}

template <class T, QString T::*Member> QString GetText(const T& pObject)
{
    return pObject.*Member;
}

template <class T, QString T::*Member> void SetText(T& pObject, const QString& pValue, TMode)
{
    pObject.*Member = pValue;
}

// The member pointer is a template argument, so each field gets its own GetText/SetText pair whose
// addresses fit TAccessor's pointers. The setter stores the text unchanged in every mode.
template <class T, QString T::*Member> TAccessor<T> Text(TWhen pWhen = wAll)
{
    return {pWhen, &GetText<T, Member>, &SetText<T, Member>};
}

// A file's value for such an element is accepted and dropped, whatever it is.
template <class T> TAccessor<T> Fixed(TWhen pWhen, QString (*pGet)(const T&))
{
    // An element whose content the schema fixes: setting it takes nothing.
    return {pWhen, pGet, [](T&, const QString&, TMode) {}};
}

// The agent of a party: its BIC, or "NOTPROVIDED" in place of one where the version allows.
template <class T> TAccessor<T> AgentOther(TWhen pWhen)
{
    // The getter gives "NOTPROVIDED" only when there is no BIC, and empty text otherwise. The
    // setter clears the BIC on that word in any letter case and ignores every other value. With
    // both a BIC and NOTPROVIDED in a file, the outcome depends on which path is set last.
    return {
        pWhen,
        [](const T& pObject) { return pObject.fAgentBic.isEmpty() ? NotProvided() : QString(); },
        [](T& pObject, const QString& pValue, TMode) {
            if (pValue.trimmed().compare(NotProvided(), Qt::CaseInsensitive) == 0)
                pObject.fAgentBic.clear();
        }};
}

template <QString TSepaAmendment::*Member>
TAccessor<TSepaTransaction> AmendmentText(TWhen pWhen = wAll)
{
    // The getter reads fAmendment only when it is present. The setter goes through Amendment()
    // even for an empty value, unlike DetailText, which skips an empty value on a transaction
    // without details.
    return {pWhen,
            [](const TSepaTransaction& pTx) {
                return pTx.fAmendment ? (*pTx.fAmendment).*Member : QString();
            },
            [](TSepaTransaction& pTx, const QString& pValue, TMode) {
                pTx.Amendment().*Member = pValue;
            }};
}

// A value of the transaction's details: reading a transaction without details gives the empty
// text, and setting an empty text does not make details for it.
template <QString TSepaTransactionDetails::*Member>
TAccessor<TSepaTransaction> DetailText(TWhen pWhen = wAll)
{
    return {pWhen, [](const TSepaTransaction& pTx) { return pTx.DetailsOrEmpty().*Member; },
            [](TSepaTransaction& pTx, const QString& pValue, TMode) {
                // Once details exist, an empty value does overwrite the field.
                if (pTx.fDetails || !pValue.isEmpty())
                    pTx.Details().*Member = pValue;
            }};
}

using TTx = TSepaTransaction;
using TBlock = TSepaPaymentInfo;
using THeader = TSepaGroupHeader;

// Paths shared by transfers and debits, below the transaction element.
void AddCommonTransactionPaths(TTable<TTx>& pTable, const QString& pAmountPath)
{
    // Transfers and debits differ here only in the amount's element, "Amt/InstdAmt" or "InstdAmt",
    // passed as pAmountPath. The currency attribute is that path plus "/@Ccy".
    pTable.insert(QStringLiteral("PmtId/InstrId"),
                  DetailText<&TSepaTransactionDetails::fInstrId>());
    pTable.insert(QStringLiteral("PmtId/EndToEndId"), Text<TTx, &TTx::fEndToEndId>());
    // The amount goes through ParseAmount, which refuses unreadable text in every mode, not only
    // in strict mode.
    pTable.insert(pAmountPath, {wAll, [](const TTx& pTx) { return pTx.fAmount.ToCString(2); },
                                [](TTx& pTx, const QString& pValue, TMode) {
                                    pTx.fAmount = ParseAmount(pValue);
                                }});
    pTable.insert(
        pAmountPath + QStringLiteral("/@Ccy"),
        {wAll, &GetText<TTx, &TTx::fCurrency>, [](TTx& pTx, const QString& pValue, TMode) {
             // Shares one text instead of a copy per order of a large file.
             static const QString euro = QStringLiteral("EUR");
             // Any other currency keeps the file's text as given.
             pTx.fCurrency = pValue == euro ? euro : pValue;
         }});
    pTable.insert(QStringLiteral("UltmtDbtr/Nm"),
                  DetailText<&TSepaTransactionDetails::fUltimateDebtor>(wNot1002));
    pTable.insert(QStringLiteral("UltmtCdtr/Nm"),
                  DetailText<&TSepaTransactionDetails::fUltimateCreditor>(wNot1002));
    pTable.insert(QStringLiteral("ChrgBr"),
                  DetailText<&TSepaTransactionDetails::fChargeBearer>(wNot1002));
    pTable.insert(QStringLiteral("Purp/Cd"),
                  DetailText<&TSepaTransactionDetails::fPurposeCode>(wNot1002));
    pTable.insert(QStringLiteral("RmtInf/Ustrd"), Text<TTx, &TTx::fRemittance>());
    // One field has two paths, a pain.001.001.02 one and a later one. wNot1002 and wOnly1002 make
    // exactly one of them visible in each version.
    pTable.insert(QStringLiteral("RmtInf/Strd/CdtrRefInf/Ref"),
                  DetailText<&TSepaTransactionDetails::fCreditorReference>(wNot1002));
    pTable.insert(QStringLiteral("RmtInf/Strd/CdtrRefInf/CdtrRef"),
                  DetailText<&TSepaTransactionDetails::fCreditorReference>(wOnly1002));
    // The type code "SCOR" is derived: it appears only when a creditor reference exists. Reading a
    // value for it changes nothing.
    const auto reference = [](const TTx& pTx) {
        return pTx.DetailsOrEmpty().fCreditorReference.isEmpty() ? QString()
                                                                 : QStringLiteral("SCOR");
    };
    pTable.insert(QStringLiteral("RmtInf/Strd/CdtrRefInf/Tp/CdOrPrtry/Cd"),
                  Fixed<TTx>(wNot1002, reference));
    pTable.insert(QStringLiteral("RmtInf/Strd/CdtrRefInf/CdtrRefTp/Cd"),
                  Fixed<TTx>(wOnly1002, reference));
    pTable.insert(QStringLiteral("RmtInf/Strd/CdtrRefInf/Tp/Issr"),
                  DetailText<&TSepaTransactionDetails::fCreditorReferenceIssuer>(wNot1002));
    pTable.insert(QStringLiteral("RmtInf/Strd/CdtrRefInf/CdtrRefTp/Issr"),
                  DetailText<&TSepaTransactionDetails::fCreditorReferenceIssuer>(wOnly1002));
}

const TTable<TTx>& TransferTransactionPaths()
{
    // Built once on first call by an immediately invoked lambda. A local static is initialized
    // thread-safely, so later calls share the table read-only.
    static const TTable<TTx> table = [] {
        TTable<TTx> t;
        AddCommonTransactionPaths(t, QStringLiteral("Amt/InstdAmt"));
        t.insert(QStringLiteral("CdtrAgt/FinInstnId/BIC"), Text<TTx, &TTx::fAgentBic>());
        t.insert(QStringLiteral("Cdtr/Nm"), Text<TTx, &TTx::fName>());
        t.insert(QStringLiteral("CdtrAcct/Id/IBAN"), Text<TTx, &TTx::fIban>());
        return t;
    }();
    return table;
}

const TTable<TTx>& DebitTransactionPaths()
{
    static const TTable<TTx> table = [] {
        TTable<TTx> t;
        AddCommonTransactionPaths(t, QStringLiteral("InstdAmt"));
        const QString mandate = QStringLiteral("DrctDbtTx/MndtRltdInf/");
        const QString amendment = mandate + QStringLiteral("AmdmntInfDtls/");
        t.insert(mandate + QStringLiteral("MndtId"), Text<TTx, &TTx::fMandateId>());
        t.insert(mandate + QStringLiteral("DtOfSgntr"),
                 {wAll,
                  [](const TTx& pTx) {
                      // The getter prefers a valid date and falls back to the text that could not
                      // be read, so a file read tolerantly writes back what it said.
                      return pTx.fSignatureDate.isValid()
                                 ? DateText(pTx.fSignatureDate)
                                 : pTx.DetailsOrEmpty().fUnreadSignatureDate;
                  },
                  [](TTx& pTx, const QString& pValue, TMode pMode) {
                      pTx.fSignatureDate = ParseDate(pValue, pMode);
                      const bool unread =
                          !pTx.fSignatureDate.isValid() && !pValue.trimmed().isEmpty();
                      // Details are created only to hold unread text. On a transaction that
                      // already has details, a readable date clears unread text left by an earlier
                      // set.
                      if (pTx.fDetails || unread)
                          pTx.Details().fUnreadSignatureDate = unread ? pValue : QString();
                  }});
        t.insert(mandate + QStringLiteral("AmdmntInd"),
                 {wAll, &GetText<TTx, &TTx::fAmendmentIndicator>,
                  [](TTx& pTx, const QString& pValue, TMode pMode) {
                      // The value is stored normalized: "1" is kept as "true" and "0" as "false".
                      // A value refused outside strict mode leaves the indicator empty.
                      pTx.fAmendmentIndicator = BoolText(ParseBool(pValue, pMode));
                  }});
        t.insert(amendment + QStringLiteral("OrgnlMndtId"),
                 AmendmentText<&TSepaAmendment::fOriginalMandateId>());
        t.insert(amendment + QStringLiteral("OrgnlCdtrSchmeId/Nm"),
                 AmendmentText<&TSepaAmendment::fOriginalCreditorName>());
        t.insert(amendment + QStringLiteral("OrgnlCdtrSchmeId/Id/PrvtId/Othr/Id"),
                 AmendmentText<&TSepaAmendment::fOriginalCreditorId>());
        t.insert(amendment + QStringLiteral("OrgnlCdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry"),
                 Fixed<TTx>(wAll, [](const TTx& pTx) {
                     // "SEPA" is written only beside an original creditor id.
                     return pTx.fAmendment && !pTx.fAmendment->fOriginalCreditorId.isEmpty()
                                ? QStringLiteral("SEPA")
                                : QString();
                 }));
        // The original debtor account has an IBAN path in every version and an Othr/Id path only
        // in pain.008.001.02. Both read and write the one field, so in that version both paths
        // give the same text.
        t.insert(amendment + QStringLiteral("OrgnlDbtrAcct/Id/IBAN"),
                 AmendmentText<&TSepaAmendment::fOriginalDebtorAccount>());
        t.insert(amendment + QStringLiteral("OrgnlDbtrAcct/Id/Othr/Id"),
                 AmendmentText<&TSepaAmendment::fOriginalDebtorAccount>(wOnly8001));
        // The original debtor agent is Othr/Id in every version but pain.008.001.02 and a BIC only
        // there. One field serves both paths.
        t.insert(amendment + QStringLiteral("OrgnlDbtrAgt/FinInstnId/Othr/Id"),
                 AmendmentText<&TSepaAmendment::fOriginalDebtorAgent>(wNot8001));
        t.insert(amendment + QStringLiteral("OrgnlDbtrAgt/FinInstnId/BIC"),
                 AmendmentText<&TSepaAmendment::fOriginalDebtorAgent>(wOnly8001));
        // The creditor scheme id exists here per transaction and in DebitBlockPaths per block;
        // each level has its own field.
        t.insert(QStringLiteral("DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id"),
                 Text<TTx, &TTx::fCreditorId>());
        t.insert(QStringLiteral("DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry"),
                 Fixed<TTx>(wAll, [](const TTx& pTx) {
                     return pTx.fCreditorId.isEmpty() ? QString() : QStringLiteral("SEPA");
                 }));
        t.insert(QStringLiteral("DbtrAgt/FinInstnId/BIC"), Text<TTx, &TTx::fAgentBic>());
        // NOTPROVIDED exists only where the version info sets fAgentOptional. In other versions
        // this path is unknown.
        t.insert(QStringLiteral("DbtrAgt/FinInstnId/Othr/Id"), AgentOther<TTx>(wAgentOptional));
        t.insert(QStringLiteral("Dbtr/Nm"), Text<TTx, &TTx::fName>());
        t.insert(QStringLiteral("DbtrAcct/Id/IBAN"), Text<TTx, &TTx::fIban>());
        return t;
    }();
    return table;
}

// pDebit picks the block's own party: the creditor (Cdtr) for a debit, the debtor (Dbtr) for a
// transfer. It also picks the date element, collection date or execution date. Every other path is
// the same for both.
void AddCommonBlockPaths(TTable<TBlock>& pTable, bool pDebit)
{
    pTable.insert(QStringLiteral("PmtInfId"), Text<TBlock, &TBlock::fPmtInfId>());
    // Unary + turns each captureless lambda into a function pointer, so both branches of the
    // conditional have one type.
    pTable.insert(QStringLiteral("PmtMtd"),
                  Fixed<TBlock>(
                      wAll, pDebit ? +[](const TBlock&) { return QStringLiteral("DD"); }
                                   : +[](const TBlock&) { return QStringLiteral("TRF"); }));
    // Batch booking and the block totals exist only where fPaymentInfoCounts is set; elsewhere
    // these paths are unknown.
    pTable.insert(QStringLiteral("BtchBookg"),
                  {wCounts, [](const TBlock& pBlock) { return BoolText(pBlock.fBatchBooking); },
                   [](TBlock& pBlock, const QString& pValue, TMode pMode) {
                       pBlock.fBatchBooking = ParseBool(pValue, pMode);
                   }});
    pTable.insert(QStringLiteral("NbOfTxs"),
                  {wCounts, [](const TBlock& pBlock) { return CountText(pBlock.fNbOfTxs); },
                   [](TBlock& pBlock, const QString& pValue, TMode pMode) {
                       pBlock.fNbOfTxs = ParseCount(pValue, pMode);
                   }});
    pTable.insert(QStringLiteral("CtrlSum"),
                  {wCounts, [](const TBlock& pBlock) { return SumText(pBlock.fCtrlSum); },
                   [](TBlock& pBlock, const QString& pValue, TMode pMode) {
                       pBlock.fCtrlSum = ParseSum(pValue, pMode);
                   }});
    pTable.insert(QStringLiteral("PmtTpInf/SvcLvl/Cd"), Text<TBlock, &TBlock::fServiceLevel>());
    pTable.insert(QStringLiteral("PmtTpInf/CtgyPurp/Cd"),
                  Text<TBlock, &TBlock::fCategoryPurpose>(wNot1002));
    pTable.insert(pDebit ? QStringLiteral("ReqdColltnDt") : QStringLiteral("ReqdExctnDt"),
                  {wAll, [](const TBlock& pBlock) { return DateText(pBlock.fRequestedDate); },
                   [](TBlock& pBlock, const QString& pValue, TMode pMode) {
                       pBlock.fRequestedDate = ParseDate(pValue, pMode);
                   }});
    const QString party = pDebit ? QStringLiteral("Cdtr") : QStringLiteral("Dbtr");
    pTable.insert(party + QStringLiteral("/Nm"), Text<TBlock, &TBlock::fName>());
    pTable.insert(party + QStringLiteral("Acct/Id/IBAN"), Text<TBlock, &TBlock::fIban>());
    pTable.insert(party + QStringLiteral("Acct/Ccy"),
                  Text<TBlock, &TBlock::fAccountCurrency>(wNot1002));
    pTable.insert(party + QStringLiteral("Agt/FinInstnId/BIC"), Text<TBlock, &TBlock::fAgentBic>());
    pTable.insert(party + QStringLiteral("Agt/FinInstnId/Othr/Id"),
                  AgentOther<TBlock>(wOwnAgentOptional));
    pTable.insert(QStringLiteral("Ultmt") + party + QStringLiteral("/Nm"),
                  Text<TBlock, &TBlock::fUltimateName>(wNot1002));
    // The block's ChrgBr exists in every version, while the transaction table's ChrgBr is absent
    // in pain.001.001.02.
    pTable.insert(QStringLiteral("ChrgBr"), Text<TBlock, &TBlock::fChargeBearer>());
}

const TTable<TBlock>& TransferBlockPaths()
{
    static const TTable<TBlock> table = [] {
        TTable<TBlock> t;
        AddCommonBlockPaths(t, false);
        // Only transfer blocks have an instruction priority, and not in pain.001.001.02.
        t.insert(QStringLiteral("PmtTpInf/InstrPrty"),
                 Text<TBlock, &TBlock::fInstructionPriority>(wNot1002));
        return t;
    }();
    return table;
}

const TTable<TBlock>& DebitBlockPaths()
{
    static const TTable<TBlock> table = [] {
        TTable<TBlock> t;
        AddCommonBlockPaths(t, true);
        t.insert(QStringLiteral("PmtTpInf/LclInstrm/Cd"),
                 Text<TBlock, &TBlock::fLocalInstrument>());
        t.insert(QStringLiteral("PmtTpInf/SeqTp"), Text<TBlock, &TBlock::fSequenceType>());
        t.insert(QStringLiteral("CdtrSchmeId/Id/PrvtId/Othr/Id"),
                 Text<TBlock, &TBlock::fCreditorId>());
        t.insert(QStringLiteral("CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry"),
                 Fixed<TBlock>(wAll, [](const TBlock& pBlock) {
                     return pBlock.fCreditorId.isEmpty() ? QString() : QStringLiteral("SEPA");
                 }));
        return t;
    }();
    return table;
}

const TTable<THeader>& HeaderPaths()
{
    static const TTable<THeader> table = [] {
        TTable<THeader> t;
        // Keys keep the "GrpHdr/" prefix, so SetHeaderValue needs paths that start with it.
        t.insert(QStringLiteral("GrpHdr/MsgId"), Text<THeader, &THeader::fMsgId>());
        t.insert(QStringLiteral("GrpHdr/CreDtTm"), Text<THeader, &THeader::fCreationDateTime>());
        // The header totals exist in every version, unlike the block totals, which depend on
        // wCounts.
        t.insert(QStringLiteral("GrpHdr/NbOfTxs"),
                 {wAll, [](const THeader& pHeader) { return CountText(pHeader.fNbOfTxs); },
                  [](THeader& pHeader, const QString& pValue, TMode pMode) {
                      pHeader.fNbOfTxs = ParseCount(pValue, pMode);
                  }});
        t.insert(QStringLiteral("GrpHdr/CtrlSum"),
                 {wAll, [](const THeader& pHeader) { return SumText(pHeader.fCtrlSum); },
                  [](THeader& pHeader, const QString& pValue, TMode pMode) {
                      pHeader.fCtrlSum = ParseSum(pValue, pMode);
                  }});
        // "GRPD" is written only for pain.001.001.02 and is ignored when read.
        t.insert(QStringLiteral("GrpHdr/Grpg"),
                 Fixed<THeader>(wOnly1002, [](const THeader&) { return QStringLiteral("GRPD"); }));
        t.insert(QStringLiteral("GrpHdr/InitgPty/Nm"), Text<THeader, &THeader::fInitiatorName>());
        return t;
    }();
    return table;
}

// An entry outside its versions comes back as nullptr, the same as a missing key, so callers
// cannot tell the two apart.
template <class T>
const TAccessor<T>* Find(const TTable<T>& pTable, const QString& pPath,
                         const TSepaVersionInfo& pInfo)
{
    const auto it = pTable.constFind(pPath);
    if (it == pTable.cend() || !Applies(it->fWhen, pInfo))
        return nullptr;
    return &*it;
}

template <class T>
const TAccessor<T>* Find(const TTable<T>& pTable, QStringView pPath, const TSepaVersionInfo& pInfo)
{
    // A key that refers to the caller's characters: a path is looked up for every value a file
    // sets or reads, and a copy of each would cost more than the lookup.
    return Find(pTable, QString::fromRawData(pPath.data(), pPath.size()), pInfo);
}

// Drops every leading slash, so "//R/GrpHdr/MsgId" and "R/GrpHdr/MsgId" split alike.
QStringView StripSlash(QStringView pPath)
{
    while (pPath.startsWith(u'/'))
        pPath = pPath.mid(1);
    return pPath;
}

// A document path split into the part that names the block level and the rest.
struct TDocumentPath
{
    enum TLevel
    {
        plNone,
        plHeader,
        plBlock,
        plTransaction
    } fLevel = plNone;
    QStringView fRest; // header: with "GrpHdr/"; block and transaction: below their element
};

TDocumentPath SplitDocumentPath(const TSepaVersionInfo& pInfo, QStringView pPath)
{
    TDocumentPath result;
    pPath = StripSlash(pPath);
    const qsizetype rootEnd = pPath.indexOf(u'/');
    // No slash, or an empty root as in "/x" after stripping, gives plNone.
    if (rootEnd <= 0)
        return result;
    const QStringView root = pPath.left(rootEnd);
    if (root != u"*" && root != QLatin1String(pInfo.fRootName))
        return result;
    const QStringView rest = pPath.mid(rootEnd + 1);
    if (rest.startsWith(u"GrpHdr/"))
    {
        result.fLevel = TDocumentPath::plHeader;
        result.fRest = rest;
        return result;
    }
    if (!rest.startsWith(u"PmtInf/"))
        return result;
    // Skips the seven characters of "PmtInf/".
    const QStringView blockRest = rest.mid(7);
    const QLatin1String txName(pInfo.fTxName);
    // The slash test keeps an element that only begins with the transaction's name from counting
    // as a transaction. A bare transaction name with nothing after it is looked up among the block
    // paths.
    if (blockRest.startsWith(txName) && blockRest.size() > txName.size() &&
        blockRest.at(txName.size()) == u'/')
    {
        result.fLevel = TDocumentPath::plTransaction;
        result.fRest = blockRest.mid(txName.size() + 1);
        return result;
    }
    result.fLevel = TDocumentPath::plBlock;
    result.fRest = blockRest;
    return result;
}

const TTable<TBlock>& BlockPaths(const TSepaVersionInfo& pInfo)
{
    // fDebit alone picks the table; the version conditions inside it are checked later, by Find.
    return pInfo.fDebit ? DebitBlockPaths() : TransferBlockPaths();
}

const TTable<TTx>& TransactionPaths(const TSepaVersionInfo& pInfo)
{
    return pInfo.fDebit ? DebitTransactionPaths() : TransferTransactionPaths();
}
} // namespace

// Reads only from the first block and its first transaction. A document without them returns empty
// text, as an unknown path does, so absent and empty look alike.
QString TSepaPaths::GetValue(const TSepaDocument& pDocument, QStringView pPath)
{
    const TSepaVersionInfo& info = pDocument.Info();
    const TDocumentPath path = SplitDocumentPath(info, pPath);
    switch (path.fLevel)
    {
    case TDocumentPath::plNone:
        return {};
    case TDocumentPath::plHeader:
        if (const auto* accessor = Find(HeaderPaths(), path.fRest, info))
            return accessor->fGet(pDocument.fGroupHeader);
        return {};
    case TDocumentPath::plBlock:
        if (pDocument.fPaymentInfos.empty())
            return {};
        if (const auto* accessor = Find(BlockPaths(info), path.fRest, info))
            return accessor->fGet(pDocument.fPaymentInfos.front());
        return {};
    case TDocumentPath::plTransaction:
        if (pDocument.fPaymentInfos.empty() ||
            pDocument.fPaymentInfos.front().fTransactions.empty())
            return {};
        // The transaction overload strips slashes again, which changes nothing for a rest that
        // SplitDocumentPath already cut below the element.
        return GetValue(pDocument.fPaymentInfos.front().fTransactions.front(), info, path.fRest);
    }
    return {};
}

// Always strict. For a block path on a document without blocks, the path is checked first, so that
// an unknown path does not leave a new block behind; a known one creates a block with its defaults
// through AddPaymentInfo. A transaction path needs an existing transaction and returns false
// otherwise.
bool TSepaPaths::SetValue(TSepaDocument& pDocument, QStringView pPath, const QString& pValue)
{
    const TSepaVersionInfo& info = pDocument.Info();
    const TDocumentPath path = SplitDocumentPath(info, pPath);
    switch (path.fLevel)
    {
    case TDocumentPath::plNone:
        return false;
    case TDocumentPath::plHeader:
        return SetHeaderValue(pDocument.fGroupHeader, info, path.fRest, pValue, pmStrict);
    case TDocumentPath::plBlock:
        if (!Find(BlockPaths(info), path.fRest, info))
            return false;
        if (pDocument.fPaymentInfos.empty())
            pDocument.AddPaymentInfo();
        return SetPaymentInfoValue(pDocument.fPaymentInfos.front(), info, path.fRest, pValue,
                                   pmStrict);
    case TDocumentPath::plTransaction:
        if (pDocument.fPaymentInfos.empty() ||
            pDocument.fPaymentInfos.front().fTransactions.empty())
            return false;
        return SetValue(pDocument.fPaymentInfos.front().fTransactions.front(), info, path.fRest,
                        pValue, pmStrict);
    }
    return false;
}

QString TSepaPaths::GetValue(const TSepaTransaction& pTransaction, const TSepaVersionInfo& pInfo,
                             QStringView pPath)
{
    if (const auto* accessor = Find(TransactionPaths(pInfo), StripSlash(pPath), pInfo))
        return accessor->fGet(pTransaction);
    return {};
}

bool TSepaPaths::SetValue(TSepaTransaction& pTransaction, const TSepaVersionInfo& pInfo,
                          QStringView pPath, const QString& pValue, TMode pMode)
{
    const auto* accessor = Find(TransactionPaths(pInfo), StripSlash(pPath), pInfo);
    if (!accessor)
        return false;
    // Returns true whenever the path exists, even where the setter kept nothing, as with a fixed
    // element or a value other than NOTPROVIDED for an agent.
    accessor->fSet(pTransaction, pValue, pMode);
    return true;
}

bool TSepaPaths::SetValue(TSepaTransaction& pTransaction, const TSepaVersionInfo& pInfo,
                          const QString& pPath, const QString& pValue, TMode pMode)
{
    // This QString overload skips StripSlash, so its path must start directly below the
    // transaction element, with no leading slash.
    const auto* accessor = Find(TransactionPaths(pInfo), pPath, pInfo);
    if (!accessor)
        return false;
    accessor->fSet(pTransaction, pValue, pMode);
    return true;
}

bool TSepaPaths::SetHeaderValue(TSepaGroupHeader& pHeader, const TSepaVersionInfo& pInfo,
                                QStringView pPath, const QString& pValue, TMode pMode)
{
    // The path must include "GrpHdr/", because the header table's keys start with it.
    const auto* accessor = Find(HeaderPaths(), StripSlash(pPath), pInfo);
    if (!accessor)
        return false;
    accessor->fSet(pHeader, pValue, pMode);
    return true;
}

bool TSepaPaths::SetPaymentInfoValue(TSepaPaymentInfo& pBlock, const TSepaVersionInfo& pInfo,
                                     QStringView pPath, const QString& pValue, TMode pMode)
{
    // The block is chosen by the caller, unlike the document SetValue, which always uses the first
    // block.
    const auto* accessor = Find(BlockPaths(pInfo), StripSlash(pPath), pInfo);
    if (!accessor)
        return false;
    accessor->fSet(pBlock, pValue, pMode);
    return true;
}
