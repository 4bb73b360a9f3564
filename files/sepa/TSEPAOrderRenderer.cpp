#include "files/sepa/TSEPAOrderRenderer.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/Windows1252.h"
#include "files/sepa/ESEPAException.h"
#include "files/sepa/TSEPAStreamFile.h"
#include "files/sepa/TSEPAXMLFile.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/rules/TBookingProcessor.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACSepaMessage1.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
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

// pIban as the digest of an export reads it: an IBAN is ASCII, which reads the same in
// Windows-1252, so its characters are taken as they are.
QByteArray IbanBytes(const QString& pIban)
{
    std::array<char, 64> ascii;
    if (pIban.size() <= qsizetype(ascii.size()) &&
        std::all_of(pIban.cbegin(), pIban.cend(),
                    [](QChar pChar) { return pChar.unicode() < 0x80; }))
    {
        std::transform(pIban.cbegin(), pIban.cend(), ascii.begin(),
                       [](QChar pChar) { return char(pChar.unicode()); });
        return QByteArray(ascii.data(), pIban.size());
    }
    return TWindows1252::Encode(pIban);
}

void PresetDebitOrder(IBACSepaOrder& pOrder, const ISettingsAccountData& pAccount,
                      TSEPAStandard pFormat)
{
    // What every debit of the file carries alike is set once: the one order is reused.
    if (pFormat != ss008X02 && pFormat != ss00800302 && pFormat != ss00800102)
        return;
    pOrder.SetValue(QStringLiteral("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id"),
                    pAccount.GetCreditorID());
    pOrder.SetValue(QStringLiteral("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry"),
                    QStringLiteral("SEPA"));
    pOrder.SetValue(QStringLiteral("/DrctDbtTx/MndtRltdInf/AmdmntInd"), QStringLiteral("false"));
}
} // namespace

TSEPAOrderRenderer::TSEPAOrderRenderer(std::shared_ptr<ISettingsAccountData> pAccount,
                                       TBookingType pTransactionType, TSEPAStandard pFormat,
                                       std::shared_ptr<IBACSepaOrder> pOrder,
                                       std::shared_ptr<TBookingSettings> pSettings)
    : fAccount(std::move(pAccount)), fTransactionType(pTransactionType), fFormat(pFormat),
      fOrder(std::move(pOrder)), fToAccount(CoBACAccount::Create()),
      fSettings(std::move(pSettings)), fProcessor(std::make_unique<TBookingProcessor>())
{
    Q_ASSERT(fAccount && fOrder && fSettings);
    if (IsDebit())
        PresetDebitOrder(*fOrder, *fAccount, fFormat);
}

TSEPAOrderRenderer::~TSEPAOrderRenderer() = default;

std::unique_ptr<TSEPAOrderRenderer>
TSEPAOrderRenderer::Create(const std::shared_ptr<ISettingsAccountData>& pAccount,
                           TBookingType pTransactionType, bool pResolveVars)
{
    const QString descriptor = TSEPAXMLFile::GetSepaDescriptor(
        pTransactionType, int(pAccount->GetPAINVersion()), pAccount->GetSupportedPAINVersions());
    if (descriptor.isEmpty())
        return nullptr;
    const std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    if (!message)
        return nullptr;
    message->SetDescriptor(descriptor);
    std::shared_ptr<IBACSepaOrder> order = message->Orders()->Add();
    if (!order)
        return nullptr;
    return std::make_unique<TSEPAOrderRenderer>(
        pAccount, pTransactionType, TSEPAXMLFile::FormatOfDescriptor(message->Descriptor()),
        std::move(order), NewBookingSettings(*pAccount, pResolveVars));
}

std::shared_ptr<TBookingSettings>
TSEPAOrderRenderer::NewBookingSettings(const ISettingsAccountData& pAccount, bool pResolveVars)
{
    auto settings = std::make_shared<TBookingSettings>();
    settings->SetMandateHandling(mhCheckProvided);
    settings->SetIgnorableErrors({deBankUnknown, deNameAltered, dePurposeDTAAltered,
                                  dePurposeSEPAAltered, deUnknownVariable});
    settings->SetExecutionDateAutoCorrection(false);
    settings->SetExecutionDateDeadline(pAccount.GetExecutionDateDeadline());
    settings->SetExecutionDateOffset(pAccount.GetExecutionDateOffset());
    settings->SetResolveVars(pResolveVars);
    return settings;
}

TSEPAOrderRenderer::TBooking TSEPAOrderRenderer::Render(const std::shared_ptr<IBookingData>& pRaw,
                                                        const QSet<QString>* pUsedSingleMandates)
{
    TBooking result;
    fProcessor->FillRawData(pRaw, fSettings);
    fProcessor->Process();
    result.Output = fProcessor->GetOutput();
    if (!result.Output || fProcessor->GetHasErrors())
    {
        if (!result.Output)
            result.Raw = pRaw;
        result.Invalid = true;
        result.Faults = fProcessor->GetErrors();
        return result;
    }
    result.Order = RenderOrder(*result.Output, pUsedSingleMandates);
    return result;
}

TSEPAOrderRenderer::TOrder TSEPAOrderRenderer::RenderOrder(const IBookingData& pBooking,
                                                           const QSet<QString>* pUsedSingleMandates)
{
    TOrder result;
    const std::shared_ptr<IMandateData> mandate = pBooking.GetMandate();
    // A mandate that is not recurring may be collected once per file; a second use would be
    // rejected by the bank for the whole file.
    result.SingleMandate = IsDebit() && fAccount->GetDebitType() > 1 &&
                           fAccount->GetDebitType() != cNoDebitType && mandate &&
                           mandate->GetMandateType() != mtRecurrent;
    if (result.SingleMandate)
    {
        result.MandateReference = mandate->GetReference();
        if (pUsedSingleMandates && pUsedSingleMandates->contains(result.MandateReference))
        {
            result.Refused = {deMandateUsedSingle};
            return result;
        }
    }
    const std::shared_ptr<IAccountData> other = pBooking.GetOtherAccount();
    if (!other || !other->GetIsValidSEPA())
    {
        const TErrors faults = other ? other->GetErrors() : TErrors();
        result.Refused = faults.IsEmpty() ? TErrors{deIBAN} : faults;
        return result;
    }
    if (IsDebit() && !mandate)
    {
        result.Refused = {deMandateReference};
        return result;
    }

    try
    {
        const QString bic = other->GetBIC().trimmed();
        fToAccount->SetIBAN(other->GetIBAN());
        fToAccount->SetBIC(bic);
        fToAccount->SetName1(TSEPAXMLFile::ReplaceOrRemoveInvalidChars(other->GetName(), 70));
        fOrder->SetOtherAccount(fToAccount);
        fOrder->SetAmount(pBooking.GetAmount());
        fOrder->SetCurrencyCode(QStringLiteral("EUR"));
        // The one order is reused, so a plain transfer clears the code the booking before it
        // left; the code is set only when it changes, which spares reading the path for every
        // booking.
        if (fFormat == ss001X03 || fFormat == ss00100303 || fFormat == ss00100103)
        {
            const TBookingType type = pBooking.GetBookingType();
            if (!fPurposeCodeType || *fPurposeCodeType != type)
            {
                fOrder->SetValue(QStringLiteral("/Purp/Cd"), TSEPAStreamFile::PurposeCodeOf(type));
                fPurposeCodeType = type;
            }
        }
        fOrder->SetPurpose(pBooking.GetPurposeSEPA());
        if (IsDebit())
            fOrder->SetMandate(mandate->GetReference(), DateTimeToQDate(mandate->GetGrantDate()));
        // The component checks the end-to-end id like every other identifier, so it is set on
        // the order rather than spliced into the text; the one order is reused, so a booking
        // without an id must not inherit the id of the booking before it.
        QString endToEndId = pBooking.GetEndToEndId().trimmed();
        static constexpr QLatin1String cNotProvided("NOTPROVIDED");
        // Most bookings carry the word as it is written; only another spelling is compared by
        // case.
        if (endToEndId.isEmpty() ||
            (endToEndId.size() == cNotProvided.size() && endToEndId != cNotProvided &&
             endToEndId.compare(cNotProvided, Qt::CaseInsensitive) == 0))
            endToEndId = QStringLiteral("NOTPROVIDED");
        fOrder->SetEndToEndId(endToEndId);

        const QByteArrayView tag =
            IsDebit() ? QByteArrayView("DrctDbtTxInf") : QByteArrayView("CdtTrfTxInf");
        QByteArray bytes = FileElement(fOrder->XMLUtf8(), tag);
        if (bytes.isNull())
            throw ESEPAException(
                QStringLiteral("TSEPAStreamFile.NextOrder: the order is no %1 element.")
                    .arg(QLatin1String(tag)));
        if (bic.isEmpty())
            bytes = PatchMissingBIC(QString::fromUtf8(bytes)).toUtf8();
        result.Bytes = std::move(bytes);
        result.Amount = fOrder->Amount();
        // The order took the IBAN from fToAccount as it stands.
        result.Iban = IbanBytes(fToAccount->IBAN());
    }
    catch (...)
    {
        result.Failure = std::current_exception();
    }
    return result;
}

QString TSEPAOrderRenderer::PatchMissingBIC(QString pTransaction) const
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
