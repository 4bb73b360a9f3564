#include "files/sepa/TSEPAStreamFile.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/Windows1252.h"
#include "files/import/TImportErrors.h"
#include "files/sepa/ESEPAException.h"
#include "files/sepa/TXMLModifier.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/rules/TBookingProcessor.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACSepaMessage1.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// The transactions go to their temporary file in pieces of this size: a write of its own for
// each transaction costs more than making the transaction's bytes.
constexpr qsizetype cPendingBytes = 64 * 1024;

// What the order's transaction element (either kind, any case, with or without attributes) holds
// between its tags; null when pXml is no such element. Read once per booking, so without a
// regular expression, and on the UTF-8 the file takes.
QByteArrayView TransactionContent(const QByteArray& pXml)
{
    for (const char* const tag : {"CdtTrfTxInf", "DrctDbtTxInf"})
    {
        const qsizetype length = qsizetype(std::strlen(tag));
        if (!pXml.startsWith('<') ||
            qstrnicmp(pXml.constData() + 1, std::min(length, pXml.size() - 1), tag, length) != 0)
            continue;
        const qsizetype start = pXml.indexOf('>', 1 + length);
        const qsizetype closeSize = length + 3; // "</" tag ">"
        const qsizetype end = pXml.size() - closeSize;
        if (start < 0 || end <= start)
            return {};
        const char* const close = pXml.constData() + end;
        if (close[0] != '<' || close[1] != '/' || qstrnicmp(close + 2, length, tag, length) != 0 ||
            close[closeSize - 1] != '>')
            return {};
        return QByteArrayView(pXml.constData() + start + 1, end - start - 1);
    }
    return {};
}

// The transaction element pXml as the file takes it, named pTag; null when pXml is no
// transaction element. The component writes it in that form already, which is then kept as it
// is instead of being cut out and copied again.
QByteArray FileElement(QByteArray pXml, QByteArrayView pTag)
{
    const qsizetype length = pTag.size();
    const char* const text = pXml.constData();
    const qsizetype size = pXml.size();
    if (size >= 2 * length + 5 && text[0] == '<' && text[length + 1] == '>' &&
        QByteArrayView(text + 1, length) == pTag && text[size - length - 3] == '<' &&
        text[size - length - 2] == '/' && text[size - 1] == '>' &&
        QByteArrayView(text + size - length - 1, length) == pTag)
        return pXml;
    const QByteArray xml = pXml.trimmed();
    const QByteArrayView content = TransactionContent(xml);
    if (content.isNull())
        return {};
    QByteArray bytes;
    bytes.reserve(content.size() + 2 * length + 5);
    bytes.append('<').append(pTag).append('>').append(content);
    bytes.append("</").append(pTag).append('>');
    return bytes;
}
} // namespace

TSEPAStreamFile::TSEPAStreamFile(std::shared_ptr<ISettingsAccountData> pAccount, int pRowCount)
    : TSEPAXMLFile(std::move(pAccount), pRowCount),
      fBkgSettings(std::make_shared<TBookingSettings>()),
      fBkgProcessor(std::make_unique<TBookingProcessor>())
{
    fBkgSettings->SetMandateHandling(mhCheckProvided);
    fBkgSettings->SetIgnorableErrors({deBankUnknown, deNameAltered, dePurposeDTAAltered,
                                      dePurposeSEPAAltered, deUnknownVariable});
    fBkgSettings->SetExecutionDateAutoCorrection(false);
    fBkgSettings->SetExecutionDateDeadline(fAccount->GetExecutionDateDeadline());
    fBkgSettings->SetExecutionDateOffset(fAccount->GetExecutionDateOffset());
}

TSEPAStreamFile::~TSEPAStreamFile() = default;

void TSEPAStreamFile::Start()
{
    fTransactionStream = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("remitra-sepa-XXXXXX")));
    if (!fTransactionStream->open())
        throw ESEPAPredictableException(
            fTransactionStream->errorString() + QStringLiteral("\r\n") +
            QStringLiteral("Bitte überprüfen Sie ihr Zielverzeichnis. Wählen Sie ggf. eines in dem "
                           "Sie Schreibrechte besitzen."));
    fUsedSingleMandates.clear();
    fPending.clear();
    fInvalidTransactionCount = 0;
    fPurposeCodeType.reset();
    TSEPAXMLFile::Start();
    fOrderAdaptor = fSEPAMessage->Orders()->Add();
    if (!fOrderAdaptor)
        throw ESEPADDBACNotFunctionalException(
            QStringLiteral("DDBAC does not work correctly and has to be reinstalled."));
    // What every debit of the file carries alike is set once: the one order is reused.
    if (IsDebit() && (fFormat == ss008X02 || fFormat == ss00800302 || fFormat == ss00800102))
    {
        fOrderAdaptor->SetValue(QStringLiteral("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id"),
                                fAccount->GetCreditorID());
        fOrderAdaptor->SetValue(
            QStringLiteral("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry"),
            QStringLiteral("SEPA"));
        fOrderAdaptor->SetValue(QStringLiteral("/DrctDbtTx/MndtRltdInf/AmdmntInd"),
                                QStringLiteral("false"));
    }
}

bool TSEPAStreamFile::ResolveVars() const
{
    return fBkgSettings->GetResolveVars();
}

void TSEPAStreamFile::SetResolveVars(bool pResolveVars)
{
    fBkgSettings->SetResolveVars(pResolveVars);
}

void TSEPAStreamFile::NextRow(const TRecordSet& pRow, qint64 pId, const QDateTime* pDate)
{
    const std::shared_ptr<IBookingData> raw =
        TTemporaryDataSetAdaptor::GetBookingFromDataset(pRow, true, pDate);
    fBkgProcessor->FillRawData(raw, fBkgSettings);
    fBkgProcessor->Process();
    const std::shared_ptr<IBookingData> booking = fBkgProcessor->GetOutput();
    if (!booking || fBkgProcessor->GetHasErrors())
        return AddInvalid(pId, booking ? booking : raw, fBkgProcessor->GetErrors());
    const TErrors refused = WriteOrder(*booking);
    if (!refused.IsEmpty())
        AddInvalid(pId, booking, refused);
}

void TSEPAStreamFile::AddInvalid(qint64 pId, const std::shared_ptr<IBookingData>& pBooking,
                                 TErrors pFaults)
{
    if (fInvalidFaults)
        fInvalidFaults->Add(pBooking, pFaults, int(pId));
    fInvalidIDList->append(pId);
    ++fInvalidTransactionCount;
    if (fInvalidTransactionCount >= fRowCount)
    {
        TExitCode::Set(403);
        throw ESEPAPredictableException(
            QStringLiteral("Es sind keine gültigen Buchungen vorhanden."));
    }
}

void TSEPAStreamFile::NextOrder(const IBookingData& pBooking)
{
    const TErrors refused = WriteOrder(pBooking);
    if (!refused.IsEmpty())
        AddInvalid(pBooking.GetDBID(), nullptr, refused);
}

QString TSEPAStreamFile::PurposeCodeOf(TBookingType pType)
{
    switch (pType)
    {
    case btSalary:
        return QStringLiteral("SALA");
    case btCapitalForming:
        return QStringLiteral("CBFF");
    case btTransfer:
    case btDebit:
        return {};
    }
    return {};
}

TErrors TSEPAStreamFile::WriteOrder(const IBookingData& pBooking)
{
    const std::shared_ptr<IMandateData> mandate = pBooking.GetMandate();
    // A mandate that is not recurring may be collected once per file; a second use would be
    // rejected by the bank for the whole file.
    const bool singleMandate = IsDebit() && fAccount->GetDebitType() > 1 &&
                               fAccount->GetDebitType() != cNoDebitType && mandate &&
                               mandate->GetMandateType() != mtRecurrent;
    if (singleMandate && fUsedSingleMandates.contains(mandate->GetReference()))
        return {deMandateUsedSingle};
    const std::shared_ptr<IAccountData> other = pBooking.GetOtherAccount();
    if (!other || !other->GetIsValidSEPA())
    {
        const TErrors faults = other ? other->GetErrors() : TErrors();
        return faults.IsEmpty() ? TErrors{deIBAN} : faults;
    }
    if (IsDebit() && !mandate)
        return {deMandateReference};

    const QString bic = other->GetBIC().trimmed();
    fToAccount->SetIBAN(other->GetIBAN());
    fToAccount->SetBIC(bic);
    fToAccount->SetName1(ReplaceOrRemoveInvalidChars(other->GetName(), 70));
    fOrderAdaptor->SetOtherAccount(fToAccount);
    fOrderAdaptor->SetAmount(pBooking.GetAmount());
    fOrderAdaptor->SetCurrencyCode(QStringLiteral("EUR"));
    // The one order is reused, so a plain transfer clears the code the booking before it left;
    // the code is set only when it changes, which spares reading the path for every booking.
    if (fFormat == ss001X03 || fFormat == ss00100303 || fFormat == ss00100103)
    {
        const TBookingType type = pBooking.GetBookingType();
        if (!fPurposeCodeType || *fPurposeCodeType != type)
        {
            fOrderAdaptor->SetValue(QStringLiteral("/Purp/Cd"), PurposeCodeOf(type));
            fPurposeCodeType = type;
        }
    }
    fOrderAdaptor->SetPurpose(pBooking.GetPurposeSEPA());
    if (IsDebit())
    {
        fOrderAdaptor->SetMandate(mandate->GetReference(),
                                  DateTimeToQDate(mandate->GetGrantDate()));
    }
    // The component checks the end-to-end id like every other identifier, so it is set on the
    // order rather than spliced into the text; the one order is reused, so a booking without an
    // id must not inherit the id of the booking before it.
    QString endToEndId = pBooking.GetEndToEndId().trimmed();
    static constexpr QLatin1String cNotProvided("NOTPROVIDED");
    // Most bookings carry the word as it is written; only another spelling is compared by case.
    if (endToEndId.isEmpty() ||
        (endToEndId.size() == cNotProvided.size() && endToEndId != cNotProvided &&
         endToEndId.compare(cNotProvided, Qt::CaseInsensitive) == 0))
        endToEndId = QStringLiteral("NOTPROVIDED");
    fOrderAdaptor->SetEndToEndId(endToEndId);

    const QByteArrayView tag =
        IsDebit() ? QByteArrayView("DrctDbtTxInf") : QByteArrayView("CdtTrfTxInf");
    QByteArray bytes = FileElement(fOrderAdaptor->XMLUtf8(), tag);
    if (bytes.isNull())
        throw ESEPAException(
            QStringLiteral("TSEPAStreamFile.NextOrder: the order is no %1 element.")
                .arg(QLatin1String(tag)));
    if (bic.isEmpty())
        bytes = PatchMissingBIC(QString::fromUtf8(bytes)).toUtf8();
    fPending.append(bytes);
    if (fPending.size() >= cPendingBytes)
        WritePending();
    if (singleMandate)
        fUsedSingleMandates.insert(mandate->GetReference());
    ++fTransactionCount;
    fControlSum += fOrderAdaptor->Amount();
    // The order took the IBAN from fToAccount as it stands. An IBAN is ASCII, which reads the
    // same in Windows-1252, so its characters are appended as they are.
    const QString iban = fToAccount->IBAN();
    std::array<char, 64> ascii;
    if (iban.size() <= qsizetype(ascii.size()) &&
        std::all_of(iban.cbegin(), iban.cend(), [](QChar pChar) { return pChar.unicode() < 0x80; }))
    {
        std::transform(iban.cbegin(), iban.cend(), ascii.begin(),
                       [](QChar pChar) { return char(pChar.unicode()); });
        fConcatIban.append(ascii.data(), iban.size());
    }
    else
        fConcatIban += TWindows1252::Encode(iban);
    return {};
}

void TSEPAStreamFile::WritePending()
{
    if (fTransactionStream->write(fPending) != fPending.size())
        throw ESEPAPredictableException(QStringLiteral("Pfad: ") + fTransactionStream->fileName() +
                                        QStringLiteral("\r\n") + fTransactionStream->errorString());
    fPending.truncate(0);
}

QString TSEPAStreamFile::PatchMissingBIC(QString pTransaction) const
{
    if (!IsDebit())
    {
        const qsizetype start = pTransaction.indexOf(QLatin1String("<CdtrAgt>"));
        const qsizetype end = pTransaction.indexOf(QLatin1String("</CdtrAgt>"), start);
        if (start >= 0 && end > start)
            pTransaction.remove(start, end - start + int(sizeof("</CdtrAgt>")) - 1);
        return pTransaction;
    }
    // The first generation of debits knows no "Othr" agent: there the component's own output
    // for a missing BIC stands.
    if (fFormat == ss008X01)
        return pTransaction;
    const QString notProvided = QStringLiteral(
        "<DbtrAgt><FinInstnId><Othr><Id>NOTPROVIDED</Id></Othr></FinInstnId></DbtrAgt>");
    const qsizetype start =
        pTransaction.indexOf(QLatin1String("<DbtrAgt>"), 0, Qt::CaseInsensitive);
    if (start >= 0)
    {
        const qsizetype end = pTransaction.indexOf(QLatin1String("</DbtrAgt>"), start);
        if (end > start)
            pTransaction.replace(start, end - start + int(sizeof("</DbtrAgt>")) - 1, notProvided);
        return pTransaction;
    }
    const qsizetype debtor = pTransaction.indexOf(QLatin1String("<Dbtr>"));
    if (debtor >= 0)
        pTransaction.insert(debtor, notProvided);
    return pTransaction;
}

void TSEPAStreamFile::Save()
{
    if (fTransactionCount == 0)
        throw ESEPAPredictableException(
            QStringLiteral("Es sind keine gültigen Buchungen vorhanden."));

    // Counts and sums go to every element of the version that carries them, in the group header
    // and in the payment-information block alike, for transfers and debits: they describe the
    // transactions written here, not the one order the component holds.
    TXMLModifier modifier(fSEPAMessage->XML());
    const QString root = QStringLiteral("Document/%1").arg(RootName());
    const QString count = QString::number(fTransactionCount);
    const QString sum = AmountText(fControlSum);
    modifier.SetValue(root + QStringLiteral("/GrpHdr/NbOfTxs"), count);
    modifier.SetValue(root + QStringLiteral("/GrpHdr/CtrlSum"), sum);
    modifier.SetValueInEvery(root + QStringLiteral("/PmtInf"), QStringLiteral("NbOfTxs"), count);
    modifier.SetValueInEvery(root + QStringLiteral("/PmtInf"), QStringLiteral("CtrlSum"), sum);

    const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                             TXMLModifier::RemoveXMLTag(modifier.XML());
    const QString name = IsDebit() ? QStringLiteral("DrctDbtTxInf") : QStringLiteral("CdtTrfTxInf");
    const QString open = QStringLiteral("<%1>").arg(name);
    const QString close = QStringLiteral("</%1>").arg(name);
    const qsizetype start = document.indexOf(open);
    const qsizetype end = start < 0 ? -1 : document.indexOf(close, start);
    if (start < 0 || end < 0)
        throw ESEPAException(QStringLiteral("Invalid transaction format"));
    const QByteArray head = document.left(start).toUtf8();
    const QByteArray tail = document.mid(end + close.size()).toUtf8();
    if (head.isEmpty() || tail.isEmpty())
        throw ESEPAException(QStringLiteral("Invalid transaction format"));

    WritePending();
    // The target is replaced only by a complete file: the bytes go to a temporary file beside it,
    // which is renamed when everything was written; a failed write leaves no partial file.
    QSaveFile file(fPath);
    if (!file.open(QIODevice::WriteOnly))
        throw ESEPAPredictableException(
            file.errorString() + QStringLiteral("\r\n") +
            QStringLiteral("Bitte überprüfen Sie ihr Zielverzeichnis. Wählen Sie ggf. eines in dem "
                           "Sie Schreibrechte besitzen."));
    bool written = file.write(head) == head.size() && fTransactionStream->flush() &&
                   fTransactionStream->seek(0);
    // One buffer for every chunk: a fresh one per chunk is fresh memory for the system to map
    // and clear each time, tens of times for a file of a hundred thousand transactions.
    QByteArray chunk(qsizetype(1) << 18, Qt::Uninitialized);
    qint64 read = 0;
    while (written && (read = fTransactionStream->read(chunk.data(), chunk.size())) > 0)
        written = file.write(chunk.constData(), read) == read;
    written =
        written && read == 0 && fTransactionStream->atEnd() && file.write(tail) == tail.size();
    const QString error = file.errorString();
    if (!written || !CommitWhole(file))
    {
        file.cancelWriting();
        throw ESEPAPredictableException(QStringLiteral("Pfad: ") + fPath + QStringLiteral("\r\n") +
                                        (written ? file.errorString() : error));
    }
}
