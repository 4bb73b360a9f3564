/*
 * Imports SEPA credit-transfer and direct-debit XML files as bookings through the banking layer's
 * SEPA message. Prepare refuses oversized files and overlong values, loads the message, reads the
 * header into version, control sum, creditor ID, execution date and debit instrument, then picks
 * the initiator account; DoImport needs all of that set. Each order is paired by index with the
 * facts OrderFacts reads from the parsed document's payment blocks and is turned into a booking by
 * ImportOrder. Details a booking cannot hold are counted in a TDroppedFacts and reported in one
 * notice for the file.
 */
#include "files/import/TSEPAXMLImporter.h"

#include "core/cmdline/TExitCode.h"
#include "core/errors/Exceptions.h"
#include "core/files/FileApiPath.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/EConvertError.h"
#include "core/utils/TDialog.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/records/TSmartMandateData.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"
#include "platform/bac/TBACSepaMessage.h"
#include "platform/bac/sepa/TSepaDocument.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cstring>

namespace
{
bool SameText(const QString& pLeft, const QString& pRight)
{
    // Used for IBANs, descriptors and instrument codes, which files write in either case.
    return pLeft.compare(pRight, Qt::CaseInsensitive) == 0;
}

QString JoinedName(const IBACAccount1& pAccount)
{
    // An empty Name2 leaves a trailing space that trimmed removes; two empty names give an empty
    // result.
    return (pAccount.Name1() + u' ' + pAccount.Name2()).trimmed();
}

// A date of the file: "yyyy-mm-dd", as the schemas write it. An element the file leaves out
// states no date; any other text raises, so a mandate never silently loses its signature date.
TDateTime ISODateToDateTime(const QString& pText)
{
    const QString text = pText.trimmed();
    if (text.isEmpty())
        return NoDateTime;
    static const QRegularExpression isoDate(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-\\d{2}-\\d{2}")));
    // The anchored pattern demands four, two and two digits, so "2024-1-05" fails it; text of the
    // right shape naming a day that does not exist, such as day 30 of month 02, passes it but
    // fromString returns an invalid date, so it raises too.
    const QDate date = isoDate.match(text).hasMatch()
                           ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd"))
                           : QDate();
    if (!date.isValid())
        throw EImportPredictableException(
            QStringLiteral("Die Datei enthält ein falsches Datumsformat \"%1\"").arg(text));
    return QDateToDateTime(date);
}

// The order's remittance text; an order that carries only a structured creditor reference has
// that reference as its purpose, which the payee needs to match the payment.
// The first generation of the schemas names the reference CdtrRef; the component answers each
// path only for the versions that have it.
QString PurposeOf(const IBACSepaOrder& pOrder)
{
    const QString purpose = pOrder.Purpose();
    // A whitespace-only purpose counts as none; a real purpose is returned untrimmed.
    if (!purpose.trimmed().isEmpty())
        return purpose;
    const QString reference = pOrder.GetValue(QStringLiteral("/RmtInf/Strd/CdtrRefInf/Ref"));
    if (!reference.trimmed().isEmpty())
        return reference.trimmed();
    // Empty when the order has neither reference path.
    return pOrder.GetValue(QStringLiteral("/RmtInf/Strd/CdtrRefInf/CdtrRef")).trimmed();
}

std::optional<TSequenceTypes> SequenceTypeOfText(const QString& pText)
{
    // Trimmed and upper-cased, so " rcur" gives RCUR; INVALID is never returned, any unknown text
    // gives nullopt.
    const QString text = pText.trimmed().toUpper();
    if (text == u"OOFF")
        return TSequenceTypes::OOFF;
    if (text == u"FRST")
        return TSequenceTypes::FRST;
    if (text == u"RCUR")
        return TSequenceTypes::RCUR;
    if (text == u"FNAL")
        return TSequenceTypes::FNAL;
    return std::nullopt;
}
} // namespace

TSEPAXMLImporter::TSEPAXMLImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : TTransactionFileImporter(std::move(pImportSettings))
{}

int TSEPAXMLImporter::PAINVersionOfDescriptor(const QString& pDescriptor)
{
    struct TPattern
    {
        const char* fPattern;
        int fVersion;
    };
    // The exact versions first, so that the group patterns only take the rest.
    static const TPattern patterns[] = {
        {"pain\\.001\\.003\\.03", 2},   {"pain\\.001\\.001\\.03", 3},
        {"pain\\.001\\.00\\d\\.02", 0}, {"pain\\.001\\.00\\d\\.03", 1},
        {"pain\\.008\\.003\\.02", 6},   {"pain\\.008\\.001\\.02", 7},
        {"pain\\.008\\.00\\d\\.01", 4}, {"pain\\.008\\.00\\d\\.02", 5}};
    for (const TPattern& pattern : patterns)
    {
        // Each expression is built anew on every call.
        const QRegularExpression expression(QLatin1String(pattern.fPattern),
                                            QRegularExpression::CaseInsensitiveOption);
        if (expression.match(pDescriptor).hasMatch())
            return pattern.fVersion;
    }
    return -1;
}

void TSEPAXMLImporter::RaiseForFile(const QString& pMessage) const
{
    // Never returns, which callers rely on; the file path is appended on its own line.
    throw EImportException(pMessage + QStringLiteral("\r\nDatei: ") +
                           ImportSettings()->GetFilePath());
}

// Scans the file in 1 MiB chunks and counts the bytes between '<' characters. The count is reset
// only at a '<', so it carries across chunk boundaries: 700 text bytes ending one chunk and 500
// starting the next make a stretch of 1200.
void TSEPAXMLImporter::RefuseOverlongValues() const
{
    // The longest value of an order is a purpose of 140 characters; with every character
    // written as an entity and a tag's namespaces the longest stretch stays far below this.
    constexpr qint64 cMaxStretch = 64 * 1024;
    constexpr qint64 cChunk = 1024 * 1024;
    QFile file(ApiPath(ImportSettings()->GetFilePath()));
    if (!file.open(QIODevice::ReadOnly))
        return; // the reader names the file that cannot be read
    QByteArray chunk(cChunk, Qt::Uninitialized);
    qint64 stretch = 0;
    qint64 read = 0;
    while ((read = file.read(chunk.data(), cChunk)) > 0)
    {
        const char* next = chunk.constData();
        const char* const end = next + read;
        while (next < end)
        {
            const auto* markup = static_cast<const char*>(std::memchr(next, '<', size_t(end - next)));
            // Adds the bytes up to the next '<', or up to the chunk's end when there is none.
            stretch += (markup ? markup : end) - next;
            if (stretch > cMaxStretch)
                RaiseForFile(QStringLiteral(
                    "Die SEPA-Datei enthält einen Wert mit mehr als 65.536 Zeichen. So lange Werte "
                    "kommen in SEPA-Aufträgen nicht vor; die Datei wurde nicht importiert."));
            // No '<' left in this chunk; the stretch stays open for the next one.
            if (!markup)
                break;
            stretch = 0;
            // Resumes after the '<' so the same '<' is not found again.
            next = markup + 1;
        }
    }
}

void TSEPAXMLImporter::Prepare()
{
    // The base preparation runs first; both guards run before the message loads the whole
    // document.
    TFileImporter::Prepare();
    // The message holds the whole document in memory.
    RefuseOversizedFile();
    RefuseOverlongValues();
    // Cleared before reading, so nothing from an earlier Prepare on this object survives.
    fOrdersCount = 0;
    fControlSum = Currency();
    fExecutionDate = Today();
    fSEPAMessage = CoBACSepaMessage::Create();
    // The banking layer reads the file in pieces by its own declaration, whatever namespace
    // prefixes and attributes the document element carries.
    try
    {
        fSEPAMessage->LoadFromFile(ImportSettings()->GetFilePath());
    }
    catch (const EOleException& e)
    {
        // Only load failures of this exception type are turned into an import error naming the
        // file; other exceptions pass through.
        RaiseForFile(e.Message());
    }
    // ReadHeader sets fOrdersCount, so SetRowCount must follow it, and DetermineInitiatorAccount
    // needs the creditor ID and instrument flags it reads.
    ReadHeader();
    SetRowCount(fOrdersCount);
    DetermineInitiatorAccount();
}

void TSEPAXMLImporter::ReadHeader()
{
    const QString descriptor = fSEPAMessage->Descriptor();
    fPAINVersion = PAINVersionOfDescriptor(descriptor);
    // The version-4 group pattern takes this descriptor too, so it is refused here with its own
    // message; other descriptors of that group go on.
    if (fPAINVersion == 4 && SameText(descriptor, QStringLiteral("pain.008.001.01")))
        throw EImportException(QStringLiteral(
            "Remitra unterstützt nur das Format pain.008.001.02 für SEPA-Lastschriften. Die "
            "verwendete Pain-Version (pain.008.001.01) ist seit dem 31.10.2009 nicht mehr "
            "aktuell."));
    if (fPAINVersion < 0)
        RaiseForFile(QStringLiteral("Unbekanntes SEPA-PAIN-Format."));

    const std::shared_ptr<IBACSepaOrders> orders = fSEPAMessage->Orders();
    fOrdersCount = orders->Count();
    if (fOrdersCount == 0)
        RaiseForFile(QStringLiteral("In der SEPA-Datei wurden keine Aufträge gefunden."));

    QString root;
    // Versions 0 and 4 use the descriptor itself as the root element in paths; 1 to 3 use the
    // transfer root, 5 to 7 the debit root.
    if (fPAINVersion == 0 || fPAINVersion == 4)
        root = descriptor;
    else if (fPAINVersion <= 3)
        root = QStringLiteral("CstmrCdtTrfInitn");
    else
        root = QStringLiteral("CstmrDrctDbtInitn");
    QString sum = fSEPAMessage->GetValue(QStringLiteral("/%1/PmtInf/CtrlSum").arg(root));
    if (sum.isEmpty())
        sum = fSEPAMessage->GetValue(QStringLiteral("/%1/GrpHdr/CtrlSum").arg(root));
    // A missing or unparseable sum gives an empty Currency.
    fControlSum = sum.isEmpty() ? Currency() : Currency::ParseC(sum).value_or(Currency());

    if (IsDebit())
    {
        // The block-level scheme ID is asked first, then the first order's transaction-level one;
        // version 4 uses other paths, including OthrId on the order.
        fCreditorID = fSEPAMessage->GetValue(
            fPAINVersion == 4
                ? QStringLiteral("/%1/PmtInf/CdtrSchmeId/Id/PrvtId/Othr/Id").arg(descriptor)
                : QStringLiteral("/CstmrDrctDbtInitn/PmtInf/CdtrSchmeId/Id/PrvtId/Othr/Id"));
        if (fCreditorID.isEmpty())
            fCreditorID = orders->Item(0)->GetValue(
                fPAINVersion == 4 ? QStringLiteral("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/OthrId/Id")
                                  : QStringLiteral("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id"));
    }

    // The first block's date stands for the file; every block keeps its own, in the message as
    // in the bookings made of it.
    try
    {
        QDate date = fSEPAMessage->ExecutionDate();
        // The fixed date compared here is taken as no date and becomes today.
        if (date == QDate(1999, 1, 1))
            date = Today();
        // The base version is called, so the message's own date is not rewritten; only the catch
        // path goes through the override and writes today into the message.
        TTransactionFileImporter::SetExecutionDate(date);
    }
    catch (const EOleException&)
    {
        TDialog::Show(QStringLiteral("Es wurde kein Ausführungsdatum gefunden in der SEPA XML "
                                     "Datei. Das Ausführungsdatum wurde auf Heute gesetzt."),
                      dtInformation, TQuorDialogButtons{dbOk}, drOk);
        SetExecutionDate(Today());
    }

    // Only the debit root is asked; at most one of the three flags can be true.
    const QString instrument =
        fSEPAMessage->GetValue(QStringLiteral("/CstmrDrctDbtInitn/PmtInf/PmtTpInf/LclInstrm/Cd"));
    fB2BDebit = SameText(instrument, QStringLiteral("B2B"));
    fCOR1Debit = SameText(instrument, QStringLiteral("COR1"));
    fCOREDebit = SameText(instrument, QStringLiteral("CORE"));
}

void TSEPAXMLImporter::SetExecutionDate(const QDate& pDate)
{
    TTransactionFileImporter::SetExecutionDate(pDate);
    // The message takes the date only once loaded and only a valid date; the base always gets it.
    if (fSEPAMessage && pDate.isValid())
        fSEPAMessage->SetExecutionDate(pDate);
}

void TSEPAXMLImporter::DetermineInitiatorAccount()
{
    const std::shared_ptr<ISettingsAccountData> current = TCurrentAccount::GetInstance();
    // Without the account-from-file setting the current account is always used.
    if (!ImportSettings()->GetUseAccountFromFile())
    {
        fInitiatorAccount = current;
        return;
    }
    const std::shared_ptr<IBACAccount1> initiator = fSEPAMessage->InitiatorAccount();
    // The current account is reused when its IBAN matches the file's initiator case-insensitively
    // and, for debits, it has a SEPA debit type.
    if (SameText(initiator->IBAN(), current->GetIBAN()) &&
        (!IsDebit() || IsSEPADebitType(current->GetDebitType())))
    {
        fInitiatorAccount = current;
        return;
    }
    // Otherwise a new creditor account is built from the initiator, with a debit type chosen by
    // the instrument flags.
    TDebitType debitType = cNoDebitType;
    if (fCOR1Debit)
        debitType = 4;
    else if (fB2BDebit)
        debitType = 3;
    else if (fCOREDebit)
        debitType = 2;
    QString name;
    // Candidate names in this order; the first non-empty one wins, and the initiator's account
    // names are the last resort.
    for (const char* path :
         {"/CstmrDrctDbtInitn/PmtInf/Cdtr/Nm", "/*/PmtInf/Cdtr/Nm",
          "/CstmrDrctDbtInitn/GrpHdr/InitgPty/Nm", "/CstmrCdtTrfInitn/PmtInf/Dbtr/Nm",
          "/*/PmtInf/Dbtr/Nm", "/CstmrCdtTrfInitn/GrpHdr/InitgPty/Nm", "/*/GrpHdr/InitgPty/Nm"})
    {
        name = fSEPAMessage->GetValue(QLatin1String(path));
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = JoinedName(*initiator);
    // Trimmed and cut to 45 characters before UniqueAccountName sees it.
    name = name.trimmed().left(45);

    auto account = std::make_shared<TSmartCreditorAccountData>();
    account->FillRawData(initiator->IBAN(), initiator->BIC(), debitType, fCreditorID,
                         UniqueAccountName(name), true);
    // An account that fails GetIsValidDTA stops the import with an exception.
    if (!account->GetIsValidDTA())
        throw EImportException(QStringLiteral("Es können nur SEPA-XML-Dateien mit deutschem "
                                              "Inititator-Konto importiert werden."));
    fInitiatorAccount = account;
}

struct TSEPAXMLImporter::TOrderFacts
{
    // Its block's execution or collection date; a block "at once" or without a date today.
    QDate Date;
    // Its block's sequence type; none for a block without one the importer knows.
    std::optional<TSequenceTypes> Sequence;
    // Point into the document the message holds, so they are valid only while fSEPAMessage keeps
    // it; both are null in the facts DoImport makes for an order without facts.
    const TSepaPaymentInfo* Block = nullptr;
    const TSepaTransaction* Transaction = nullptr;
};

// Counts, per kind, what the orders and blocks of the file hold that a booking has no place
// for, so that the import names each kind once for the file instead of once per booking.
class TSEPAXMLImporter::TDroppedFacts
{
public:
    void Note(const QString& pWhat)
    {
        // A kind's first note fixes its place in fOrder, so Lines keeps first-met order.
        if (!fCounts.contains(pWhat))
            fOrder << pWhat;
        ++fCounts[pWhat];
    }
    // One line per kind, in the order first met: "abweichender Zahlungspflichtiger
    // <UltmtDbtr> (3 Aufträge)".
    QStringList Lines(const QString& pUnit, const QString& pUnits) const
    {
        QStringList lines;
        for (const QString& what : fOrder)
        {
            const int count = fCounts.value(what);
            // Three notes of one kind with units "Auftrag"/"Aufträge" give "kind (3 Aufträge)";
            // one note gives the singular.
            lines << QStringLiteral("%1 (%2 %3)")
                         .arg(what)
                         .arg(count)
                         .arg(count == 1 ? pUnit : pUnits);
        }
        return lines;
    }

private:
    QHash<QString, int> fCounts;
    QStringList fOrder;
};

QList<TSEPAXMLImporter::TOrderFacts> TSEPAXMLImporter::OrderFacts() const
{
    QList<TOrderFacts> facts;
    // Only this message type exposes the parsed document; with any other, or without a document,
    // the list is empty.
    const auto message = std::dynamic_pointer_cast<TBACSepaMessage>(fSEPAMessage);
    if (!message || !message->Document())
        return facts;
    // Every block keeps its own date and sequence type: a file written with one block per date
    // has several blocks of one sequence type.
    for (const TSepaPaymentInfo& block : message->Document()->fPaymentInfos)
    {
        QDate date = block.fRequestedDate;
        // An invalid date or the fixed no-date value becomes today.
        if (!date.isValid() || date == QDate(1999, 1, 1))
            date = Today();
        const std::optional<TSequenceTypes> sequence = SequenceTypeOfText(block.fSequenceType);
        // Flattened per transaction in block order; DoImport and OrderDates pair the result with
        // the message's orders by index.
        for (const TSepaTransaction& transaction : block.fTransactions)
            facts.append({date, sequence, &block, &transaction});
    }
    return facts;
}

QList<QDate> TSEPAXMLImporter::OrderDates() const
{
    QList<QDate> dates;
    for (const TOrderFacts& facts : OrderFacts())
        dates.append(facts.Date);
    return dates;
}

void TSEPAXMLImporter::DoImport()
{
    const QList<TOrderFacts> facts = OrderFacts();
    const std::shared_ptr<IBACSepaOrders> orders = fSEPAMessage->Orders();
    // The booking account is chosen once, before any order is read.
    if (ImportSettings()->GetUseAccountFromFile())
        SwitchToInitiatorAccount();
    else
        ApplyAccountDefaults();
    TDroppedFacts dropped;
    for (int index = 0; index < fOrdersCount; ++index)
    {
        // A true result ends the loop early; the notice below still covers the orders read so far.
        if (NextRow())
            break;
        // pNumber is 1-based. An order without facts gets the file's date, no sequence and null
        // pointers, so nothing is noted for it, and a debit then carries
        // deMandateTypeNotRecognized.
        ImportOrder(*orders->Item(index), index + 1,
                    index < facts.size() ? facts.at(index) : TOrderFacts{fExecutionDate, std::nullopt, nullptr, nullptr}, dropped);
    }
    QStringList lines = dropped.Lines(QStringLiteral("Auftrag"), QStringLiteral("Aufträge"));
    // What the reader found no place for at all, each element once.
    if (const auto message = std::dynamic_pointer_cast<TBACSepaMessage>(fSEPAMessage);
        message && message->Document())
        for (const QString& element : std::as_const(message->Document()->fDroppedElements))
            lines << (element.startsWith(QLatin1String("RmtInf/"))
                          ? QStringLiteral("Verwendungszweck mit Elementen <%1>").arg(element)
                          : QStringLiteral("Element <%1>").arg(element));
    // One notice per file, only when something was dropped.
    if (!lines.isEmpty())
        fNotices << QStringLiteral("Datei \"%1\": Diese Angaben der Datei können Buchungen nicht "
                                   "aufnehmen; sie wurden nicht übernommen: %2.")
                        .arg(SourceCaption(), lines.join(QStringLiteral("; ")));
}

void TSEPAXMLImporter::NoteDroppedFacts(const TOrderFacts& pFacts, TDroppedFacts& pDropped) const
{
    // Facts without a block or transaction note nothing.
    if (!pFacts.Block || !pFacts.Transaction)
        return;
    const TSepaPaymentInfo& block = *pFacts.Block;
    const TSepaTransactionDetails& details = pFacts.Transaction->DetailsOrEmpty();
    const QString category = block.fCategoryPurpose.trimmed().toUpper();
    // A transfer block's salary code makes its payments salaries; every other code has no place.
    if (!category.isEmpty() && (IsDebit() || category != u"SALA"))
        pDropped.Note(
            QStringLiteral("Kategorie des Zahlungsblocks <CtgyPurp> \"%1\"").arg(category));
    // fBatchBooking is optional; only an explicit false is noted, absent or true is ignored.
    if (block.fBatchBooking && !*block.fBatchBooking)
        pDropped.Note(QStringLiteral("Einzelbuchung <BtchBookg>false</BtchBookg> (beim Export "
                                     "\"Kein Sammler\" wählen)"));
    // The block's ultimate party is the own side's: the creditor's of a debit, the debtor's of a
    // transfer.
    const bool ultimateDebtor = !details.fUltimateDebtor.trimmed().isEmpty() ||
                                (!IsDebit() && !block.fUltimateName.trimmed().isEmpty());
    const bool ultimateCreditor = !details.fUltimateCreditor.trimmed().isEmpty() ||
                                  (IsDebit() && !block.fUltimateName.trimmed().isEmpty());
    if (ultimateDebtor)
        pDropped.Note(IsDebit() ? QStringLiteral("abweichender Zahlungspflichtiger <UltmtDbtr>")
                                : QStringLiteral("abweichender Auftraggeber <UltmtDbtr>"));
    if (ultimateCreditor)
        pDropped.Note(QStringLiteral("abweichender Zahlungsempfänger <UltmtCdtr>"));
    if (IsDebit() && !details.fPurposeCode.trimmed().isEmpty())
        pDropped.Note(QStringLiteral("Zweck der Lastschrift <Purp> \"%1\"")
                          .arg(details.fPurposeCode.trimmed().toUpper()));
    // The reference stands in the purpose only where the order has no purpose text of its own.
    if (!details.fCreditorReference.trimmed().isEmpty() &&
        !pFacts.Transaction->fRemittance.trimmed().isEmpty())
        pDropped.Note(QStringLiteral("strukturierter Verwendungszweck <Strd> neben dem Text "
                                     "<Ustrd>"));
}

void TSEPAXMLImporter::ImportOrder(const IBACSepaOrder& pOrder, int pNumber,
                                   const TOrderFacts& pFacts, TDroppedFacts& pDropped)
{
    const std::shared_ptr<ISettingsAccountData> own = TCurrentAccount::GetInstance();
    const std::shared_ptr<IBACAccount1> party = pOrder.OtherAccount();

    // Debits are always btDebit; version-0 transfers are always btTransfer; later transfers may
    // take their type from a purpose code.
    TBookingType bookingType = btTransfer;
    if (IsDebit())
        bookingType = btDebit;
    else if (fPAINVersion > 0)
    {
        QString purposeCode = pOrder.GetValue(QStringLiteral("/Purp/Cd")).trimmed();
        // A block of salaries says so once for all its payments.
        if (purposeCode.isEmpty() && pFacts.Block &&
            SameText(pFacts.Block->fCategoryPurpose.trimmed(), QStringLiteral("SALA")))
            purposeCode = QStringLiteral("SALA");
        if (!purposeCode.isEmpty())
        {
            try
            {
                bookingType = TDeprecatedStuffContainer::GetBookingTypeFromSEPAKey(purposeCode);
            }
            catch (const EConvertError&)
            {
                // An unsupported code skips this order with no booking after an error dialog and
                // exit code 203; the loop goes on with the next order.
                TDialog::ShowError(QStringLiteral("Die Buchung für \"%1\" hat einen nicht "
                                                  "unterstützten Typ und wird ausgelassen.")
                                       .arg(party->IBAN()),
                                   dtError, TQuorDialogButtons{dbOk}, drOk);
                TExitCode::Set(203);
                return;
            }
        }
    }
    // Called after the type check, so skipped orders add nothing to the notice.
    NoteDroppedFacts(pFacts, pDropped);

    // The counterpart is the debtor of a debit and the creditor of a transfer; without a name the
    // account's names are joined.
    QString name =
        pOrder.GetValue(IsDebit() ? QStringLiteral("/Dbtr/Nm") : QStringLiteral("/Cdtr/Nm"))
            .trimmed();
    if (name.isEmpty())
        name = JoinedName(*party);
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(party->IBAN(), party->BIC(), name, own->GetConvertToIBAN(), false);

    std::shared_ptr<IMandateData> mandate;
    TErrors extraFaults;
    if (IsDebit())
    {
        const QString reference = pOrder.GetValue(QStringLiteral("/DrctDbtTx/MndtRltdInf/MndtId"));
        TMandateType mandateType = mtOneOff;
        // Without a known sequence the mandate stays one-off and the booking gets an extra fault.
        if (!pFacts.Sequence)
            extraFaults.Include(deMandateTypeNotRecognized);
        else
            switch (*pFacts.Sequence)
            {
            // INVALID never comes from SequenceTypeOfText; it is handled like OOFF.
            case TSequenceTypes::INVALID:
            case TSequenceTypes::OOFF:
                mandateType = mtOneOff;
                break;
            case TSequenceTypes::FRST:
                // FRST becomes a first mandate only when the own account's PAIN version is below
                // 3, else recurrent.
                mandateType = own->GetPAINVersion() < 3 ? mtFirst : mtRecurrent;
                break;
            case TSequenceTypes::RCUR:
                mandateType = mtRecurrent;
                break;
            case TSequenceTypes::FNAL:
                mandateType = mtFinal;
                break;
            }
        auto smartMandate = std::make_shared<TSmartMandateData>();
        // The creditor ID is the initiator account's; a malformed signature date raises from
        // ISODateToDateTime and is not caught here.
        smartMandate->FillRawData(
            fInitiatorAccount->GetCreditorID(), other->GetIBAN(), reference, mandateType,
            ISODateToDateTime(pOrder.GetValue(QStringLiteral("/DrctDbtTx/MndtRltdInf/DtOfSgntr"))),
            NoDateTime, NoDateTime);
        mandate = smartMandate;
    }

    auto booking = std::make_shared<TSmartBookingData>();
    // The booking takes its block's date, not the file's execution date.
    booking->FillRawData(
        own, other, pOrder.Amount(), QDateToDateTime(pFacts.Date), PurposeOf(pOrder), bookingType,
        mandate, pOrder.GetValue(QStringLiteral("/PmtId/EndToEndId")), false, QStringList());
    AllowEditableEndToEndId(own, booking->GetEndToEndId());
    StoreBooking(booking, pNumber, false, extraFaults);
}
