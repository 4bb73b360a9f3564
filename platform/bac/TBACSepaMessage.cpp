/*
 * Implements the SEPA message on top of a typed pain document. Setting a descriptor creates the
 * document or changes its version, and an ordering account, also one given before that, is copied
 * into every payment-information block. Orders are reached through an indexed collection that maps
 * a flat order number to a block and a position within it. Complete checks the whole document
 * against the version's rules and the bound business-transaction segment, then fills counts and
 * control sums. XML and SaveToFile write the document only if reading dropped no element. A loaded
 * file in the refused pain.008.001.01 is kept as its text with no document: calls that need the
 * document raise, and XML returns that text.
 */
#include "platform/bac/TBACSepaMessage.h"

#include "core/errors/Exceptions.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "platform/bac/BACError.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/IBACSegment3.h"
#include "platform/bac/IBACSepaOrders.h"
#include "platform/bac/TBACSepaOrder.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaPaths.h"
#include "platform/bac/sepa/TSepaText.h"
#include "platform/bac/sepa/TSepaXmlReader.h"
#include "platform/bac/sepa/TSepaXmlWriter.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace
{
// The orders with an index of where each block's first order stands, so that reaching an order
// is a binary search over the blocks and walking all orders is linear however they are laid out.
// The index follows the document: orders are only ever added at the end of the last block, and a
// change in the number of blocks or of the last block's orders rebuilds it.
class TBACSepaOrders : public IBACSepaOrders
{
public:
    // The index starts empty with fTotal 0, so the first Count or Item call builds it from the
    // document.
    explicit TBACSepaOrders(std::shared_ptr<TSepaDocument> pDocument)
        : fDocument(std::move(pDocument))
    {}

    // Orders compares this with the message's current document to decide whether the cached
    // collection still fits.
    const std::shared_ptr<TSepaDocument>& Document() const { return fDocument; }

    int Count() const override
    {
        // Refreshing first means that orders added to the shared document since the last call are
        // counted.
        Refresh();
        return int(fTotal);
    }

    std::shared_ptr<IBACSepaOrder> Item(int pIndex) const override
    {
        Refresh();
        // Negative indexes and indexes at or past the total both fall through to the error below.
        if (pIndex >= 0 && std::size_t(pIndex) < fTotal)
        {
            const std::size_t index = std::size_t(pIndex);
            // The last block whose first order is at or before the index; empty blocks share
            // their start with the next block, so the search skips them.
            const auto next = std::upper_bound(fStarts.begin(), fStarts.end(), index);
            // Example: starts {0, 3, 3, 5} (the second block empty), index 4. upper_bound points
            // at 5, the fourth entry, so the order is in block 2 at position 4 - 3 = 1.
            const std::size_t block = std::size_t(next - fStarts.begin()) - 1;
            return std::make_shared<TBACSepaOrder>(fDocument, block, index - fStarts[block]);
        }
        // The error names the current count, which Count computes from the index just refreshed.
        RaiseBACError(QStringLiteral("SEPA message: there is no order %1 (the message holds %2).")
                          .arg(pIndex)
                          .arg(Count()));
    }

    std::shared_ptr<IBACSepaOrder> Add() override
    {
        // A document with no blocks gets one first, so a new order always has a block to go into.
        if (fDocument->fPaymentInfos.empty())
            fDocument->AddPaymentInfo();
        TSepaPaymentInfo& block = fDocument->fPaymentInfos.back();
        // Orders are only appended to the last block; that is what lets Refresh keep the index
        // current by looking at the last block alone.
        TSepaTransaction& transaction = block.fTransactions.emplace_back();
        // A new order carries the end-to-end id NOTPROVIDED until SetEndToEndId replaces it.
        transaction.fEndToEndId = QStringLiteral("NOTPROVIDED");
        // The order addresses its transaction by block and position, not by flat index, so it
        // stays on the same transaction when the index is rebuilt.
        return std::make_shared<TBACSepaOrder>(fDocument, fDocument->fPaymentInfos.size() - 1,
                                               block.fTransactions.size() - 1);
    }

private:
    // Keeps fStarts, fTotal and fLastSize in step with the document. If the block count is
    // unchanged and the last block grew, or there is only one block, only the total moves; any
    // other change rebuilds all starts.
    void Refresh() const
    {
        const auto& blocks = fDocument->fPaymentInfos;
        if (blocks.size() == fStarts.size())
        {
            if (blocks.empty())
                return;
            const std::size_t last = blocks.back().fTransactions.size();
            // Nothing changed since the last call: the last start plus the last block's size still
            // equals the total.
            if (fStarts.back() + last == fTotal)
                return;
            // Example: starts {0, 4}, and the last block went from 2 to 5 orders, so fTotal
            // becomes 4 + 5 = 9 without touching the starts. With one block its start is always 0,
            // so any size is handled here. A last block that shrank behind other blocks falls
            // through to the rebuild.
            if (blocks.size() == 1 || last >= fLastSize)
            {
                fTotal = fStarts.back() + last;
                fLastSize = last;
                return;
            }
        }
        // Full rebuild: one start per block, each the running total of the blocks before it. An
        // empty block gets the same start as the block after it, which the upper_bound search in
        // Item steps over.
        fStarts.clear();
        fStarts.reserve(blocks.size());
        fTotal = 0;
        for (const TSepaPaymentInfo& block : blocks)
        {
            fStarts.push_back(fTotal);
            fTotal += block.fTransactions.size();
        }
        // An empty document gives a last size of 0, so the next call with no blocks takes the
        // early return above.
        fLastSize = blocks.empty() ? 0 : blocks.back().fTransactions.size();
    }

    std::shared_ptr<TSepaDocument> fDocument;
    // Mutable so that the const Count and Item can refresh the cached index.
    mutable std::vector<std::size_t> fStarts;
    mutable std::size_t fTotal = 0;
    mutable std::size_t fLastSize = 0;
};

// Runs a load so that only the component's own error leaves it: callers catch that one around
// every call into the banking component, and a file too large for memory is such a failure.
template <class F> void OwnErrorsOnly(F&& pWork)
{
    // EOleException is caught first and rethrown as it is, so no later, broader handler rewraps
    // it. Running out of memory, the project's Exception and any other std::exception become a BAC
    // error carrying their message. Any other exception passes through unchanged.
    try
    {
        pWork();
    }
    catch (const EOleException&)
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc derives from std::exception, so it must be handled before that handler to get
        // its own message.
        RaiseBACError(QStringLiteral("SEPA-Nachricht: Es ist nicht genügend Arbeitsspeicher "
                                     "verfügbar, um die Datei zu laden."));
    }
    catch (const Exception& e)
    {
        RaiseBACError(QStringLiteral("SEPA-Nachricht: %1").arg(e.Message()));
    }
    catch (const std::exception& e)
    {
        RaiseBACError(QStringLiteral("SEPA-Nachricht: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// Names starting HKD or HKB are debit business transactions, and names starting HKCC, HKCS or HKCM
// transfers. CheckSegment passes names already trimmed and upper-cased.
bool IsDebitSegment(const QString& pName)
{
    return pName.startsWith(QLatin1String("HKD")) || pName.startsWith(QLatin1String("HKB"));
}

bool IsTransferSegment(const QString& pName)
{
    return pName.startsWith(QLatin1String("HKCC")) || pName.startsWith(QLatin1String("HKCS")) ||
           pName.startsWith(QLatin1String("HKCM"));
}

// The local instrument a debit business transaction stands for.
QString InstrumentOfSegment(const QString& pName)
{
    // A name starting HKB gives B2B, exactly HKDSC or HKDMC gives COR1, and any other name gives
    // CORE.
    if (pName.startsWith(QLatin1String("HKB")))
        return QStringLiteral("B2B");
    if (pName == u"HKDSC" || pName == u"HKDMC")
        return QStringLiteral("COR1");
    return QStringLiteral("CORE");
}

QString InstrumentOf(const TSepaPaymentInfo& pBlock)
{
    // A block with no local instrument counts as CORE, so it compares equal to a CORE segment; "
    // cor1 " compares as "COR1".
    const QString instrument = pBlock.fLocalInstrument.trimmed().toUpper();
    return instrument.isEmpty() ? QStringLiteral("CORE") : instrument;
}
} // namespace

TBACSepaMessage::TBACSepaMessage() = default;
TBACSepaMessage::~TBACSepaMessage() = default;

TSepaDocument& TBACSepaMessage::RequireDocument() const
{
    // No document means either a loaded file of the refused version or no descriptor set yet, and
    // the error says which.
    if (!fDocument)
    {
        if (!fRefusedDescriptor.isEmpty())
            RaiseBACError(QStringLiteral("SEPA message: the pain version %1 is no longer "
                                         "supported.")
                              .arg(fRefusedDescriptor));
        RaiseBACError(QStringLiteral("SEPA message: no pain version is set (the descriptor is "
                                     "empty)."));
    }
    return *fDocument;
}

QString TBACSepaMessage::Descriptor() const
{
    // With a refused file loaded, the descriptor read from that file is reported even though no
    // document exists.
    return fDocument ? fDocument->Info().Descriptor() : fRefusedDescriptor;
}

void TBACSepaMessage::SetDescriptor(const QString& pDescriptor)
{
    // A blank descriptor is ignored: the message stays as it was, without an error.
    if (pDescriptor.trimmed().isEmpty())
        return;
    const std::optional<TSepaVersion> version = TSepaVersionInfo::FromDescriptor(pDescriptor);
    if (!version)
    {
        // The withdrawn debit version gets its own message pointing to newer versions; every other
        // unknown descriptor gets the generic error.
        if (pDescriptor.trimmed().compare(QLatin1String(TSepaVersionInfo::RefusedDebitDescriptor),
                                          Qt::CaseInsensitive) == 0)
            RaiseBACError(QStringLiteral("SEPA message: the pain version pain.008.001.01 is no "
                                         "longer supported; use pain.008.001.02 or newer."));
        RaiseBACError(
            QStringLiteral("SEPA message: unknown SEPA descriptor \"%1\".").arg(pDescriptor));
    }
    // A valid descriptor drops any refused file loaded before.
    fRefusedDescriptor.clear();
    fRefusedXML.clear();
    // No document yet: create one. Same kind, debit or transfer: only the version changes and
    // every order is kept. A different kind is allowed only while there are no orders, and then a
    // fresh document replaces the old one.
    if (!fDocument)
        NewDocument(*version);
    else if (fDocument->Info().fDebit == TSepaVersionInfo::Get(*version).fDebit)
        fDocument->fVersion = *version;
    else if (fDocument->TransactionCount() > 0)
        RaiseBACError(QStringLiteral("SEPA message: the descriptor %1 does not fit a message that "
                                     "already holds %2 orders.")
                          .arg(pDescriptor, fDocument->Info().fDebit ? QStringLiteral("debit")
                                                                     : QStringLiteral("transfer")));
    else
        NewDocument(*version);
}

void TBACSepaMessage::NewDocument(TSepaVersion pVersion)
{
    // Identification is filled and the first block added before the stored ordering account is
    // applied, so an account set before the version lands in that block.
    fDocument = std::make_shared<TSepaDocument>(pVersion);
    fDocument->FillIdentification();
    fDocument->AddPaymentInfo();
    ApplyInitiatorAccount();
}

std::shared_ptr<IBACAccount1> TBACSepaMessage::InitiatorAccount() const
{
    // Always a new account object, so changes made to it do not reach the message. Its values come
    // from the first block if there is one, else from the account as given.
    std::shared_ptr<IBACAccount1> account = CoBACAccount::Create();
    if (fDocument && !fDocument->fPaymentInfos.empty())
    {
        const TSepaPaymentInfo& block = fDocument->fPaymentInfos.front();
        account->SetIBAN(block.fIban);
        account->SetBIC(block.fAgentBic);
        // The block holds the joined name, so it all comes back as Name1 and Name2 stays empty.
        account->SetName1(block.fName);
    }
    else if (fInitiatorAccount)
    {
        account->SetIBAN(fInitiatorAccount->IBAN());
        account->SetBIC(fInitiatorAccount->BIC());
        account->SetName1(fInitiatorAccount->Name1());
        account->SetName2(fInitiatorAccount->Name2());
    }
    return account;
}

void TBACSepaMessage::SetInitiatorAccount(const std::shared_ptr<IBACAccount1>& pAccount)
{
    // A null account is refused and leaves the previous one in place.
    if (!pAccount)
        RaiseBACError(QStringLiteral("SEPA message: no ordering account given."));
    fInitiatorAccount = pAccount;
    ApplyInitiatorAccount();
}

void TBACSepaMessage::ApplyInitiatorAccount()
{
    // Without a document the account is only stored; NewDocument applies it once a version is set.
    if (!fDocument || !fInitiatorAccount)
        return;
    if (fDocument->fPaymentInfos.empty())
        fDocument->AddPaymentInfo();
    // Example: Name1 "Club" and an empty Name2 give "Club" after trimming, not "Club ".
    const QString name = (fInitiatorAccount->Name1() + u' ' + fInitiatorAccount->Name2()).trimmed();
    const QString iban = fInitiatorAccount->IBAN().trimmed();
    const QString bic = fInitiatorAccount->BIC().trimmed();
    // An account that lacks a value (a bank-contact account known by account number and bank
    // code only, say) leaves what the message holds: a file loaded for sending keeps its IBAN
    // and BIC instead of losing them.
    for (TSepaPaymentInfo& block : fDocument->fPaymentInfos)
    {
        if (!iban.isEmpty())
            block.fIban = iban;
        if (!bic.isEmpty())
            block.fAgentBic = bic;
        if (!name.isEmpty())
            block.fName = name;
    }
    // The group header's initiator name follows the blocks, but only when a name is given.
    if (!name.isEmpty())
        fDocument->fGroupHeader.fInitiatorName = name;
}

QDate TBACSepaMessage::ExecutionDate() const
{
    const TSepaDocument& document = RequireDocument();
    // Only the first block's date is read; SetExecutionDate keeps all blocks alike.
    if (document.fPaymentInfos.empty() || !document.fPaymentInfos.front().fRequestedDate.isValid())
        RaiseBACError(QStringLiteral("SEPA message: the message holds no valid execution date."));
    return document.fPaymentInfos.front().fRequestedDate;
}

void TBACSepaMessage::SetExecutionDate(const QDate& pDate)
{
    TSepaDocument& document = RequireDocument();
    // The date is checked before any block is added, so an invalid date changes nothing.
    if (!pDate.isValid())
        RaiseBACError(QStringLiteral("SEPA message: an execution date must be a valid date."));
    if (document.fPaymentInfos.empty())
        document.AddPaymentInfo();
    // Every block gets the same date, so blocks loaded with different dates are made alike.
    for (TSepaPaymentInfo& block : document.fPaymentInfos)
        block.fRequestedDate = pDate;
}

QString TBACSepaMessage::GetValue(const QString& pPath) const
{
    // Without a document, including after loading a refused file, any path reads as empty instead
    // of raising.
    return fDocument ? TSepaPaths::GetValue(*fDocument, pPath) : QString();
}

void TBACSepaMessage::SetValue(const QString& pPath, const QString& pValue)
{
    TSepaPaths::SetValue(RequireDocument(), pPath, pValue);
}

std::shared_ptr<IBACSepaOrders> TBACSepaMessage::Orders()
{
    // A refused file gets a collection over a fresh, separate document holding nothing, so Count
    // is 0 and it shares nothing with the message.
    if (!fDocument && !fRefusedDescriptor.isEmpty())
        return std::make_shared<TBACSepaOrders>(
            std::make_shared<TSepaDocument>(TSepaVersion::Pain00800102)); // holds nothing
    RequireDocument();
    // One collection per document, so that its index serves every call.
    auto orders = std::static_pointer_cast<TBACSepaOrders>(fOrders);
    // fOrders is only ever set here, to a TBACSepaOrders, so the static cast holds. The cached
    // collection is reused while it wraps the current document; after a new descriptor or a load
    // replaces fDocument, a new one is made.
    if (!orders || orders->Document() != fDocument)
    {
        orders = std::make_shared<TBACSepaOrders>(fDocument);
        fOrders = orders;
    }
    return orders;
}

QString TBACSepaMessage::XML() const
{
    // A refused file is returned as the text that was loaded, unchanged.
    if (!fDocument && !fRefusedDescriptor.isEmpty())
        return fRefusedXML;
    // XML refuses a loaded document that lost an element, as SaveToFile and Complete do.
    CheckRewritable(RequireDocument());
    return TSepaXmlWriter::DocumentXml(*fDocument);
}

// Static because it looks only at the document. Any element recorded as dropped while reading
// blocks XML, Complete and SaveToFile alike.
void TBACSepaMessage::CheckRewritable(const TSepaDocument& pDocument)
{
    // A loaded file goes to the bank as this message writes it: what the message would leave
    // out is refused, never dropped unseen.
    if (!pDocument.fDroppedElement.isEmpty())
        RaiseBACError(QStringLiteral("SEPA-Nachricht: Die Datei enthält das Element %1, das "
                                     "Remitra nicht übernimmt; neu geschrieben ginge es "
                                     "verloren, darum wird die Datei nicht geschrieben.")
                          .arg(pDocument.fDroppedElement));
}

void TBACSepaMessage::CheckSegment() const
{
    // No bound business-transaction segment means there is nothing to match the message against.
    if (!fSegment)
        return;
    const QString name = fSegment->Name().trimmed().toUpper();
    // Called only from Complete after RequireDocument, so fDocument is set here.
    const bool debit = fDocument->Info().fDebit;
    if ((debit && IsTransferSegment(name)) || (!debit && IsDebitSegment(name)))
        RaiseBACError(
            QStringLiteral("SEPA message: the business transaction %1 does not fit a "
                           "%2 message (%3).")
                .arg(name,
                     debit ? QStringLiteral("direct-debit") : QStringLiteral("credit-transfer"),
                     Descriptor()));
    // Transfer messages, and debit messages bound to a segment that is neither debit nor transfer,
    // need no instrument check.
    if (!debit || !IsDebitSegment(name))
        return;
    const QString expected = InstrumentOfSegment(name);
    // Example: segment HKDMC expects COR1, so a block with an empty instrument, which counts as
    // CORE, is refused. Every block must match.
    for (const TSepaPaymentInfo& block : fDocument->fPaymentInfos)
        if (InstrumentOf(block) != expected)
            RaiseBACError(QStringLiteral("SEPA message: the business transaction %1 is for %2 "
                                         "debits, but the message's local instrument is %3.")
                              .arg(name, expected, InstrumentOf(block)));
}

QString TBACSepaMessage::Complete()
{
    TSepaDocument& document = RequireDocument();
    const TSepaVersionInfo& info = document.Info();
    // Runs on every call, before the id checks below.
    document.FillIdentification();
    // A message with no orders is refused before any other check.
    if (document.TransactionCount() == 0)
        RaiseBACError(QStringLiteral("SEPA message: the message holds no orders."));

    CheckRewritable(document);
    if (!TSepaText::FitsIdentifier(document.fGroupHeader.fMsgId, TSepaText::tkIdentifier, 35))
        RaiseBACError(TSepaText::IdentifierError(QStringLiteral("message id"),
                                                 document.fGroupHeader.fMsgId,
                                                 TSepaText::tkIdentifier, 35));
    // Counts orders across blocks so that labels number them 1, 2, ... through the whole message,
    // as Item does.
    std::size_t orderIndex = 0;
    for (const TSepaPaymentInfo& block : document.fPaymentInfos)
    {
        if (!TSepaText::FitsIdentifier(block.fPmtInfId, TSepaText::tkIdentifier, 35))
            RaiseBACError(TSepaText::IdentifierError(QStringLiteral("payment-information id"),
                                                     block.fPmtInfId, TSepaText::tkIdentifier, 35));
        const QString party = info.fDebit ? QStringLiteral("creditor") : QStringLiteral("debtor");
        if (!TSepaText::HasContent(block.fName))
            RaiseBACError(
                QStringLiteral("SEPA message: the ordering party (%1) has no name in the SEPA "
                               "character set.")
                    .arg(party));
        if (!TSepaText::HasContent(block.fIban, TSepaText::tkCode))
            RaiseBACError(QStringLiteral("SEPA message: the ordering account has no IBAN."));
        // Whether the ordering account's BIC may be empty depends on the pain version.
        if (block.fAgentBic.trimmed().isEmpty() && !info.fOwnAgentOptional)
            RaiseBACError(QStringLiteral("SEPA message: %1 requires the BIC of the ordering "
                                         "account.")
                              .arg(info.Descriptor()));
        // An empty account currency passes; any other code than EUR is refused.
        if (!block.fAccountCurrency.isEmpty() && block.fAccountCurrency != u"EUR")
            RaiseBACError(QStringLiteral("SEPA message: the ordering account is in the currency "
                                         "\"%1\"; SEPA payments are in EUR only.")
                              .arg(block.fAccountCurrency));
        if (info.fDebit)
        {
            // A debit is collected on a date the creditor chose and the debtor was told; the
            // "at once" date of transfers is refused by every bank for debits.
            if (!block.fRequestedDate.isValid() || block.fRequestedDate == QDate(1999, 1, 1))
                RaiseBACError(QStringLiteral("SEPA message: the direct debit has no collection "
                                             "date."));
            if (!TSepaText::FitsIdentifier(block.fCreditorId, TSepaText::tkNoBlank, 35))
                RaiseBACError(TSepaText::IdentifierError(
                    QStringLiteral("creditor id"), block.fCreditorId, TSepaText::tkNoBlank, 35));
            const QString instrument = InstrumentOf(block);
            // COR1 is accepted only where the version allows it; any other code than CORE or B2B
            // is refused.
            const bool known = instrument == u"CORE" || instrument == u"B2B" ||
                               (instrument == u"COR1" && info.fCOR1);
            if (!known)
                RaiseBACError(QStringLiteral("SEPA message: the local instrument %1 is not "
                                             "available in %2.")
                                  .arg(instrument, info.Descriptor()));
            const QString sequence = block.fSequenceType.trimmed().toUpper();
            // An empty sequence type passes; otherwise only OOFF, FRST, RCUR and FNAL are
            // accepted, compared after trimming and upper-casing.
            if (!sequence.isEmpty() && sequence != u"OOFF" && sequence != u"FRST" &&
                sequence != u"RCUR" && sequence != u"FNAL")
                RaiseBACError(QStringLiteral("SEPA message: unknown sequence type \"%1\".")
                                  .arg(block.fSequenceType));
        }
        for (const TSepaTransaction& transaction : block.fTransactions)
        {
            const QString label = TBACSepaOrder::Label(orderIndex, transaction);
            // Label and CheckWritable see the same number; the increment comes after both have
            // used it.
            TBACSepaOrder::CheckWritable(transaction, info, orderIndex++);
            // Whether the counter-party BIC may be empty depends on the version, separately from
            // the ordering account's BIC.
            if (transaction.fAgentBic.trimmed().isEmpty() && !info.fAgentOptional)
                RaiseBACError(QStringLiteral("SEPA message: %1 has no counter-party BIC, which "
                                             "%2 requires.")
                                  .arg(label, info.Descriptor()));
            if (info.fDebit)
            {
                if (!transaction.fSignatureDate.isValid())
                    RaiseBACError(QStringLiteral("SEPA message: %1 has no date of signature of its "
                                                 "mandate.")
                                      .arg(label));
                // The creditor id may sit on the block or on the order, and one of the two must
                // have content.
                if (!TSepaText::HasContent(block.fCreditorId, TSepaText::tkNoBlank) &&
                    !TSepaText::HasContent(transaction.fCreditorId, TSepaText::tkNoBlank))
                    RaiseBACError(
                        QStringLiteral("SEPA message: %1 has no creditor identifier.").arg(label));
            }
        }
    }
    // The segment is checked only after every block and order has passed.
    CheckSegment();

    // Counts and sums are written only after all checks passed, so a refused message keeps its
    // previous header values. Blocks get their count and sum only in versions that carry them; the
    // group header always gets both.
    for (TSepaPaymentInfo& block : document.fPaymentInfos)
        if (info.fPaymentInfoCounts)
        {
            block.fNbOfTxs = qint64(block.fTransactions.size());
            block.fCtrlSum = block.ComputedControlSum();
        }
    // Recomputed on every Complete, replacing whatever a loaded file stated.
    const Currency sum = document.ComputedControlSum();
    document.fGroupHeader.fNbOfTxs = document.TransactionCount();
    document.fGroupHeader.fCtrlSum = sum;
    // The summary gives the descriptor, the order count and the control sum with two decimals.
    return QStringLiteral("%1: %2 orders, control sum %3")
        .arg(info.Descriptor())
        .arg(document.TransactionCount())
        .arg(sum.ToCString(2));
}

void TBACSepaMessage::SaveToFile(const QString& pPath) const
{
    const TSepaDocument& document = RequireDocument();
    // Checked before the file is created, so a refused document writes nothing.
    CheckRewritable(document);
    // Written beside the target and renamed at the end, so a failed write leaves no half file.
    QSaveFile file(ApiPath(pPath));
    if (!file.open(QIODevice::WriteOnly))
        RaiseBACError(QStringLiteral("SEPA message: cannot create the file %1: %2")
                          .arg(pPath, file.errorString()));
    TSepaXmlWriter writer(&file, document.fVersion);
    writer.WriteDocument(document);
    // A writer error or a failed commit both raise. A QSaveFile that is not committed discards its
    // temporary file, so the target keeps its old content.
    if (writer.HasError() || !CommitWhole(file))
        RaiseBACError(QStringLiteral("SEPA message: cannot write the file %1: %2")
                          .arg(pPath, file.errorString()));
}

void TBACSepaMessage::TakeLoaded(std::shared_ptr<TSepaDocument> pDocument,
                                 const QString& pDescriptor, const QString& pText)
{
    // Either a document or the refused descriptor and text are kept, never both. The previous
    // ordering account is dropped, so a loaded file keeps its own IBAN, BIC and name until
    // SetInitiatorAccount is called again. fOrders is left as it is, because Orders notices the
    // new document.
    fDocument = std::move(pDocument);
    fRefusedDescriptor = fDocument ? QString() : pDescriptor;
    fRefusedXML = fDocument ? QString() : pText;
    fInitiatorAccount.reset();
}

void TBACSepaMessage::LoadFromFile(const QString& pPath)
{
    OwnErrorsOnly([&] {
        TSepaXmlReader::TResult result = TSepaXmlReader::ReadFile(pPath);
        QString refusedText;
        // Only when the reader yields no document is the file read again as text.
        if (!result.fDocument)
        {
            // The withdrawn version is recognised and kept as its text, which only then is read
            // whole.
            QFile file(ApiPath(pPath));
            if (!file.open(QIODevice::ReadOnly))
                RaiseBACError(QStringLiteral("SEPA message: cannot open the file %1: %2")
                                  .arg(pPath, file.errorString()));
            // The text is decoded as UTF-8 whatever encoding the file declares.
            refusedText = QString::fromUtf8(file.readAll());
        }
        // The read document is moved into a new shared object; when there is none, the descriptor
        // and the text read above are passed on instead.
        TakeLoaded(result.fDocument ? std::make_shared<TSepaDocument>(std::move(*result.fDocument))
                                    : nullptr,
                   result.fDescriptor, refusedText);
    });
}

void TBACSepaMessage::LoadFromXML(const QString& pXML)
{
    OwnErrorsOnly([&] {
        TSepaXmlReader::TResult result = TSepaXmlReader::Read(pXML);
        // For XML input, the given text itself is what is kept when no document results.
        TakeLoaded(result.fDocument ? std::make_shared<TSepaDocument>(std::move(*result.fDocument))
                                    : nullptr,
                   result.fDescriptor, pXML);
    });
}
