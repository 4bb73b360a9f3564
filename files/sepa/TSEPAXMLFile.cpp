#include "files/sepa/TSEPAXMLFile.h"

#include "core/cmdline/TExitCode.h"
#include "files/sepa/ESEPAException.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TSmartSEPADocumentData.h"
#include "payments/rules/IBankingBridge.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACSepaMessage1.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

TSEPAXMLFile::TSEPAXMLFile(std::shared_ptr<ISettingsAccountData> pAccount, int pRowCount)
    : fAccount(std::move(pAccount)), fRowCount(pRowCount), fToAccount(CoBACAccount::Create())
{
    Q_ASSERT(fAccount);
}

TSEPAXMLFile::~TSEPAXMLFile() = default;

void TSEPAXMLFile::SetPmtInfId(const QString& pPmtInfId)
{
    // The record repairs what it can (a leading slash, characters outside the identifier set)
    // and empties an id beyond repair, so the file never carries one the bank refuses.
    TSmartSEPADocumentData document;
    document.FillRawData(pPmtInfId);
    fPmtInfId = document.GetPaymentInformationID().left(30);
}

QString TSEPAXMLFile::GetSepaDescriptor(TBookingType pBookingType, int pPainVersionIndex,
                                        const TSEPAStandards& pSupported)
{
    auto ifSupported = [&pSupported](TSEPAStandard pStandard, const char* pDescriptor) {
        return pSupported.Contains(pStandard) ? QString::fromLatin1(pDescriptor) : QString();
    };
    if (pBookingType == btDebit)
    {
        switch (pPainVersionIndex)
        {
        case 1:
            return ifSupported(ss008X02, "pain.008.002.02");
        case 2:
            return ifSupported(ss00800302, "pain.008.003.02");
        case 3:
            return ifSupported(ss00800102, "pain.008.001.02");
        }
        throw ESEPAPredictableException(QStringLiteral(
            "Remitra unterstützt nur das Format pain.008.001.02 für SEPA-Lastschriften. \r\nDie "
            "verwendete Pain-Version (pain.008.001.01) ist seit dem 31.10.2009 nicht mehr "
            "aktuell.\r\n\r\nWählen Sie in den Einstellungen unter \"Erweitert\" eine höhere "
            "SEPA-Version aus, um SEPA-Lastschriften exportieren zu können."));
    }
    switch (pPainVersionIndex)
    {
    case 0:
        return QStringLiteral("pain.001.001.02");
    case 1:
        return ifSupported(ss001X03, "pain.001.002.03");
    case 2:
        return ifSupported(ss00100303, "pain.001.003.03");
    case 3:
        return ifSupported(ss00100103, "pain.001.001.03");
    }
    throw ESEPAPredictableException(QStringLiteral("Unbekannte PAIN Version!"));
}

TSEPAStandard TSEPAXMLFile::FormatOfDescriptor(const QString& pDescriptor)
{
    static const QRegularExpression transfer03(QStringLiteral("pain\\.001\\.00\\d{1}\\.03"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression transfer02(QStringLiteral("pain\\.001\\.00\\d{1}\\.02"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression debit02(QStringLiteral("pain\\.008\\.00\\d{1}\\.02"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression debit01(QStringLiteral("pain\\.008\\.00\\d{1}\\.01"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString lower = pDescriptor.toLower();
    if (transfer03.match(pDescriptor).hasMatch())
    {
        if (lower == QLatin1String("pain.001.003.03"))
            return ss00100303;
        if (lower == QLatin1String("pain.001.001.03"))
            return ss00100103;
        return ss001X03;
    }
    if (transfer02.match(pDescriptor).hasMatch())
        return ss001X02;
    if (debit02.match(pDescriptor).hasMatch())
    {
        if (lower == QLatin1String("pain.008.003.02"))
            return ss00800302;
        if (lower == QLatin1String("pain.008.001.02"))
            return ss00800102;
        return ss008X02;
    }
    if (debit01.match(pDescriptor).hasMatch())
        return ss008X01;
    throw ESEPAException(QStringLiteral("Unbekannter SEPA Descriptor!"));
}

QString TSEPAXMLFile::GetInitialSegmentString(TBookingType pBookingType, bool pSingle, bool pCOR1,
                                              bool pB2B)
{
    switch (pBookingType)
    {
    case btDebit:
        if (pB2B)
            return pSingle ? QStringLiteral("HKBSE") : QStringLiteral("HKBME");
        if (pCOR1)
            return pSingle ? QStringLiteral("HKDSC") : QStringLiteral("HKDMC");
        return pSingle ? QStringLiteral("HKDSE") : QStringLiteral("HKDME");
    case btTransfer:
    case btSalary:
    case btCapitalForming:
        return pSingle ? QStringLiteral("HKCCS") : QStringLiteral("HKCCM");
    }
    return {};
}

namespace
{
// pText in upper case by Unicode's rules, whatever the user's language: under a Turkish or
// Azerbaijani one an "i" would become the dotted capital, which the SEPA character set does not
// know, so the letter would drop out of the name. ASCII is mapped directly; Qt's general case
// mapping costs about a hundred instructions a character, for every booking of a file.
QString UpperCase(const QString& pText)
{
    QString upper = pText;
    char16_t* out = nullptr;
    for (qsizetype i = 0; i < pText.size(); ++i)
    {
        const char16_t c = pText.at(i).unicode();
        if (c >= 0x80)
            return pText.toUpper();
        if (c >= u'a' && c <= u'z')
        {
            if (!out)
                out = reinterpret_cast<char16_t*>(upper.data());
            out[i] = char16_t(c - u'a' + u'A');
        }
    }
    return upper;
}
} // namespace

QString TSEPAXMLFile::ReplaceOrRemoveInvalidChars(const QString& pText, int pMaxLength)
{
    const QString upper = UpperCase(pText);
    // Most names need nothing: every character is allowed, so neither the replacements nor the
    // filter below would change them.
    const auto allowedChar = [](QChar pChar) {
        const char16_t c = pChar.unicode();
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            return true;
        // A switch, not a search of the list: every name has a blank or a comma.
        switch (c)
        {
        case u'\'':
        case u':':
        case u'?':
        case u',':
        case u'-':
        case u'(':
        case u'+':
        case u'.':
        case u')':
        case u'/':
        case u' ':
        case u'\t':
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
            return true;
        default:
            return false;
        }
    };
    if (std::all_of(upper.cbegin(), upper.cend(), allowedChar))
        return upper;
    auto replaceAll = [](QString pValue, const QList<std::pair<const char*, const char*>>& pPairs) {
        for (const auto& [from, to] : pPairs)
            pValue.replace(QString::fromUtf8(from), QString::fromUtf8(to), Qt::CaseInsensitive);
        return pValue;
    };
    QString text =
        replaceAll(upper, {{"&", "+"}, {"Ä", "AE"}, {"Ü", "UE"}, {"Ö", "OE"}, {"ß", "SS"}});
    if (text.size() > pMaxLength)
        text = replaceAll(upper, {{"Ä", "A"}, {"Ü", "U"}, {"Ö", "O"}, {"ß", "S"}});
    static const QRegularExpression allowed(QStringLiteral("[A-Za-z0-9':?,\\-\\s(+.)/]*"));
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(allowed.pattern()));
    if (whole.match(text).hasMatch())
        return text;
    QString kept;
    for (QRegularExpressionMatchIterator it = allowed.globalMatch(text); it.hasNext();)
        kept += it.next().captured(0);
    return kept;
}

QString TSEPAXMLFile::AmountText(Currency pAmount)
{
    // Integer arithmetic on the ten-thousandths, so a sum of many amounts never picks up the
    // rounding of a floating-point total.
    const qint64 raw = pAmount.Raw();
    const qint64 cents = (raw < 0 ? -raw : raw) / 100 + ((raw < 0 ? -raw : raw) % 100 >= 50);
    return QStringLiteral("%1%2.%3")
        .arg(raw < 0 ? QStringLiteral("-") : QString())
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString TSEPAXMLFile::RootName() const
{
    if (fFormat == ss001X02 || fFormat == ss008X01)
        return fSEPAMessage->Descriptor();
    return IsDebit() ? QStringLiteral("CstmrDrctDbtInitn") : QStringLiteral("CstmrCdtTrfInitn");
}

void TSEPAXMLFile::AddConcatIban(const QByteArray& pIban)
{
    fConcatIban.Append(pIban);
}

void TSEPAXMLFile::Start()
{
    fTransactionCount = 0;
    fControlSum = Currency();
    fConcatIban.Clear();
    if (fRowCount <= 0)
    {
        TExitCode::Set(401);
        throw ESEPAPredictableException(
            QStringLiteral("Keine offenen Buchungen. Bitte neue Buchungssätze eingeben oder "
                           "bestehende auswählen."));
    }
    if (!fInvalidIDList)
        throw ESEPAException(QStringLiteral("InvalidIDList is not assigned"));

    fSEPAMessage.reset();
    InitateSEPAMessage();
    if (!fSEPAMessage)
        throw ESEPADDBACNotFunctionalException(
            QStringLiteral("DDBAC does not work correctly and has to be reinstalled."));

    if (!IsDebit())
        return;
    if (fAccount->GetCreditorID().trimmed().isEmpty())
        throw ESEPAPredictableException(QStringLiteral(
            "Im aktuellen Konto wurde keine SEPA-Gläubiger-Identifikationsnummer angegeben. Diese "
            "kann in den Einstellungen in der Registerkarte DTA/SEPA unter SEPA-Dateien für das "
            "jeweilige Konto angegeben werden."));
    if (fB2BDebit)
        fSEPAMessage->SetValue(QStringLiteral("/CstmrDrctDbtInitn/PmtInf/PmtTpInf/LclInstrm/Cd"),
                               QStringLiteral("B2B"));
    else if (fCOR1Debit)
        fSEPAMessage->SetValue(QStringLiteral("/CstmrDrctDbtInitn/PmtInf/PmtTpInf/LclInstrm/Cd"),
                               QStringLiteral("COR1"));
    WriteSequenceType();
}

void TSEPAXMLFile::WriteSequenceType()
{
    const QString path = QStringLiteral("/CstmrDrctDbtInitn/PmtInf/PmtTpInf/SeqTp");
    switch (fSequenceType)
    {
    case mtOneOff:
        fSEPAMessage->SetValue(path, QStringLiteral("OOFF"));
        return;
    case mtRecurrent:
        fSEPAMessage->SetValue(path, QStringLiteral("RCUR"));
        return;
    case mtFinal:
        return;
    case mtFirst:
        // Version 3.0 of the German rules has no first debits any more: such a file goes out as
        // one-off debits.
        fSEPAMessage->SetValue(path, fAccount->GetPAINVersion() == ss00100103
                                         ? QStringLiteral("OOFF")
                                         : QStringLiteral("FRST"));
        return;
    }
}

void TSEPAXMLFile::CheckOwnBIC() const
{
    // The bank directory's BIC for the IBAN must be the account's: a file with another bank's
    // BIC as the ordering agent is refused by the bank as a whole. An account whose bank takes
    // payments without BIC may leave it empty; an IBAN the directory does not know is left to
    // the bank, and the test bank's code has no BIC of its own.
    const QString own = fAccount->GetBIC().trimmed();
    if (own.isEmpty() && fAccount->GetBICCanBeOmitted())
        return;
    QString directory = own;
    if (GetBankingBridge()->EnsureBICforIBAN(fAccount->GetIBAN(), directory) ||
        directory.compare(own, Qt::CaseInsensitive) == 0)
        return;
    if (fAccount->GetIBAN().mid(4, 8) == QLatin1String("70000997"))
        return;
    throw ESEPAPredictableException(
        QStringLiteral("Das Auftraggeber-Konto hat keine gültige Bankleitzahl/BIC bzw. ist die "
                       "Zuordnung zu einem BIC nicht möglich."));
}

void TSEPAXMLFile::InitateSEPAMessage()
{
    CheckOwnBIC();
    const int painVersion = int(fAccount->GetPAINVersion());
    const QString descriptor =
        GetSepaDescriptor(fTransactiontype, painVersion, fAccount->GetSupportedPAINVersions());
    // Without a descriptor the component would make no document, which ends as "unknown
    // descriptor", a fault of the program; the user can fix this one in the settings.
    if (descriptor.isEmpty())
        throw ESEPAPredictableException(
            QStringLiteral("Die Bank des Auftraggeber-Kontos unterstützt das Format %1 nicht. "
                           "Wählen Sie in den Einstellungen unter \"Erweitert\" eine SEPA-Version "
                           "aus, die Ihre Bank unterstützt.")
                .arg(GetSepaDescriptor(fTransactiontype, painVersion, TSEPAStandards::All())));
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    if (!message)
        return;
    message->SetDescriptor(descriptor);
    std::shared_ptr<IBACAccount1> own = CoBACAccount::Create();
    own->SetIBAN(fAccount->GetIBAN());
    own->SetBIC(fAccount->GetBIC());
    own->SetName1(ReplaceOrRemoveInvalidChars(fAccount->GetName(), 70));
    message->SetInitiatorAccount(own);
    fFormat = FormatOfDescriptor(message->Descriptor());
    fSEPAMessage = std::move(message);
}

void TSEPAXMLFile::ApplyExecutionDate(const QDate& pDate)
{
    if (IsDebit())
    {
        fSEPAMessage->SetExecutionDate(pDate);
        return;
    }
    // A transfer not dated after today goes "at once": the component's 1999-01-01, or today for
    // a bank that refuses that date. Set each time, as the message may hold another block's date.
    const QDate today = QDate::currentDate();
    if (pDate.isValid() && pDate > today)
        fSEPAMessage->SetExecutionDate(pDate);
    else
        fSEPAMessage->SetExecutionDate(fAccount->GetTransferExecutionDateNOT1999()
                                           ? today
                                           : QDate(1999, 1, 1));
}

void TSEPAXMLFile::Finish()
{
    ApplyExecutionDate(fDate);

    if (!fPmtInfId.isEmpty())
        fSEPAMessage->SetValue(QStringLiteral("/%1/PmtInf/PmtInfId")
                                   .arg(fAsDebit ? QStringLiteral("CstmrDrctDbtInitn")
                                                 : QStringLiteral("CstmrCdtTrfInitn")),
                               fPmtInfId);
    if (fFormat == ss001X02)
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QString id =
            QStringLiteral("%1-%2%3-%4")
                .arg(QRandomGenerator::global()->bounded(100000000), 8, 10, QLatin1Char('0'))
                .arg(QLocale().toString(now.time(), QLocale::LongFormat).remove(QLatin1Char(':')))
                .arg(now.time().msec())
                .arg(now.date().toString(QStringLiteral("yyyyMMdd")));
        fSEPAMessage->SetValue(QStringLiteral("/%1/PmtInf/PmtInfId").arg(RootName()),
                               id.left(35).remove(QLatin1Char(' ')));
    }

    if (fTransactionCount > 1)
        fSEPAMessage->SetValue(QStringLiteral("/%1/PmtInf/BtchBookg")
                                   .arg(IsDebit() ? QStringLiteral("CstmrDrctDbtInitn")
                                                  : QStringLiteral("CstmrCdtTrfInitn")),
                               fBtchBookg ? QStringLiteral("true") : QStringLiteral("false"));

    // Also an empty BIC: the component then writes the agent the version allows for an account
    // whose bank needs none, instead of keeping whatever the message held.
    fSEPAMessage->SetValue(IsDebit() ? QStringLiteral("/*/PmtInf/CdtrAgt/FinInstnId/BIC")
                                     : QStringLiteral("/*/PmtInf/DbtrAgt/FinInstnId/BIC"),
                           fAccount->GetBIC().trimmed());
    const QString name = ReplaceOrRemoveInvalidChars(fAccount->GetName(), 70);
    fSEPAMessage->SetValue(QStringLiteral("/*/GrpHdr/InitgPty/Nm"), name);
    fSEPAMessage->SetValue(IsDebit() ? QStringLiteral("/*/PmtInf/Cdtr/Nm")
                                     : QStringLiteral("/*/PmtInf/Dbtr/Nm"),
                           name);
    fSEPAMessage->Complete();
    Save();
}
