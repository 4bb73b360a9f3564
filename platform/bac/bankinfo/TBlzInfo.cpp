/*
 * Serves bank information as XML text built from a TBankDirectory. Each record becomes a BANK
 * element with a fixed child order; query results are wrapped in BAC, and nothing is returned when
 * no bank matches. QueryBanksXML answers the whole list from a cached string, recognises equality
 * and starts-with queries on BLZ, BIC or PAN with two regular expressions and answers them from
 * the directory's indexes, and passes any other XPath to a TXPathDocument parsed once from the
 * cached list. The IBAN helpers hand their work to TIbanRules.
 */
#include "platform/bac/bankinfo/TBlzInfo.h"

#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"
#include "platform/bac/bankinfo/TXPathDocument.h"

#include <QRegularExpression>

namespace
{
// Only &, < and > are escaped, as the values are element text; characters below 0x20 are dropped,
// so a tab or line break in a value disappears.
void AppendEscaped(QString& pOut, const QString& pText)
{
    for (const QChar c : pText)
    {
        switch (c.unicode())
        {
        case u'&':
            pOut += QLatin1String("&amp;");
            break;
        case u'<':
            pOut += QLatin1String("&lt;");
            break;
        case u'>':
            pOut += QLatin1String("&gt;");
            break;
        default:
            // Control characters are not allowed in XML 1.0; the generator never writes them.
            if (c.unicode() >= 0x20)
                pOut += c;
            break;
        }
    }
}

// Empty elements are written in their short form, as an XML serialiser writes them, so that an
// answer from the indexes and one from the XPath engine are the same text.
void AppendElement(QString& pOut, QLatin1String pName, const QString& pText)
{
    if (pText.isEmpty())
    {
        pOut += u'<';
        pOut += pName;
        pOut += QLatin1String("/>");
        return;
    }
    pOut += u'<';
    pOut += pName;
    pOut += u'>';
    AppendEscaped(pOut, pText);
    pOut += QLatin1String("</");
    pOut += pName;
    pOut += u'>';
}

// No nodes give an empty string rather than an empty BAC element, so callers can test for no match
// with isEmpty.
QString Wrapped(const QString& pNodes)
{
    return pNodes.isEmpty() ? QString()
                            : QStringLiteral("<BAC>") + pNodes + QStringLiteral("</BAC>");
}

} // namespace

TBlzInfo::TBlzInfo(std::shared_ptr<const TBankDirectory> pDirectory)
    : fDirectory(std::move(pDirectory))
{
    // The assertion acts only in debug builds.
    Q_ASSERT(fDirectory);
}

TBlzInfo::~TBlzInfo() = default;

// The HBCI ID, PTAN USR and PTAN ID elements are always written empty, in their short form.
void TBlzInfo::AppendBankXML(QString& pOut, const TBankRecord& pBank)
{
    pOut += QLatin1String("<BANK>");
    AppendElement(pOut, QLatin1String("BLZ"), pBank.BLZ);
    AppendElement(pOut, QLatin1String("BIC"), pBank.BIC);
    AppendElement(pOut, QLatin1String("NAME"), pBank.Name);
    AppendElement(pOut, QLatin1String("CITY"), pBank.City);
    AppendElement(pOut, QLatin1String("PAN"), pBank.PAN);
    AppendElement(pOut, QLatin1String("CHECKMETHOD"), pBank.CheckMethod);
    AppendElement(pOut, QLatin1String("SUCCESSOR"), pBank.Successor);
    pOut += QLatin1String("<HBCI>");
    AppendElement(pOut, QLatin1String("IP"), pBank.HBCI_IP);
    AppendElement(pOut, QLatin1String("VER"), pBank.HBCI_Ver);
    AppendElement(pOut, QLatin1String("ID"), QString());
    pOut += QLatin1String("</HBCI><PTAN>");
    AppendElement(pOut, QLatin1String("URL"), pBank.PTAN_URL);
    AppendElement(pOut, QLatin1String("VER"), pBank.PTAN_Ver);
    AppendElement(pOut, QLatin1String("USR"), QString());
    AppendElement(pOut, QLatin1String("ID"), QString());
    pOut += QLatin1String("</PTAN></BANK>");
}

QString TBlzInfo::GetBankInfoXML(const QString& pBLZ)
{
    // The bank code is trimmed and then compared exactly; an unknown code gives an empty string.
    const TBankRecord* bank = fDirectory->FindByBLZ(pBLZ.trimmed());
    if (!bank)
        return {};
    QString xml;
    AppendBankXML(xml, *bank);
    return xml;
}

QString TBlzInfo::WholeListXML()
{
    // After the first build the string holds at least "<BANKS>", so it is built only once per
    // object.
    if (fWholeList.isEmpty())
    {
        // Space for about 400 characters per bank is reserved to avoid repeated growth.
        fWholeList.reserve(fDirectory->Banks().size() * 400);
        fWholeList += QLatin1String("<BANKS>");
        for (const TBankRecord& bank : fDirectory->Banks())
            AppendBankXML(fWholeList, bank);
        fWholeList += QLatin1String("</BANKS>");
    }
    return fWholeList;
}

// Answers the queries the program makes (the whole list; a bank by bank code, BIC or card
// number; banks whose BIC starts with eight characters) from the indexes. Returns false for any
// other expression, which then goes to the XPath engine.
bool TBlzInfo::TryIndexedQuery(const QString& pXPath, QString& pResult) const
{
    // Matches only a whole expression such as //BANK[BLZ="12345678"] or with single quotes; the
    // value lands in group 2 or 3, depending on the quote.
    static const QRegularExpression equality(
        QStringLiteral(R"x(^\s*//BANK\[\s*(BLZ|BIC|PAN)\s*=\s*(?:"([^"]*)"|'([^']*)')\s*\]\s*$)x"));
    static const QRegularExpression startsWith(QStringLiteral(
        R"x(^\s*//BANK\[\s*starts-with\(\s*(BLZ|BIC|PAN)\s*,\s*(?:"([^"]*)"|'([^']*)')\s*\)\s*\]\s*$)x"));

    bool prefix = false;
    QRegularExpressionMatch match = equality.match(pXPath);
    if (!match.hasMatch())
    {
        match = startsWith.match(pXPath);
        prefix = true;
        if (!match.hasMatch())
            return false;
    }
    const QString field = match.captured(1);
    // hasCaptured tells which quote form matched, since only one of the two groups takes part.
    const QString value = match.hasCaptured(2) ? match.captured(2) : match.captured(3);
    // An empty value would select banks without that field, which the indexes leave out.
    if (value.isEmpty())
        return false;

    QList<int> indexes;
    const QList<TBankRecord>& banks = fDirectory->Banks();
    if (!prefix)
    {
        if (field == QLatin1String("BLZ"))
        {
            // The index comes from the record's offset in Banks().
            if (const TBankRecord* bank = fDirectory->FindByBLZ(value))
                indexes.append(int(bank - banks.constData()));
        }
        else if (field == QLatin1String("BIC"))
            indexes = fDirectory->IndexesByBIC(value);
        else
            indexes = fDirectory->IndexesByPAN(value);
    }
    else if (field == QLatin1String("BIC") && value.size() == 8)
    {
        // Only a prefix of exactly eight BIC characters has its own index; starts-with with any
        // other length, or on BLZ or PAN, falls to the scan below.
        indexes = fDirectory->IndexesByBICPrefix8(value);
    }
    else
    {
        // A linear scan in list order, so its results are in bank-code order like those of the
        // indexes.
        for (int i = 0; i < banks.size(); ++i)
        {
            const TBankRecord& bank = banks.at(i);
            const QString& text = field == QLatin1String("BLZ")   ? bank.BLZ
                                  : field == QLatin1String("BIC") ? bank.BIC
                                                                  : bank.PAN;
            if (text.startsWith(value))
                indexes.append(i);
        }
    }

    QString nodes;
    for (const int i : indexes)
        AppendBankXML(nodes, banks.at(i));
    // Returns true even when no bank matched, so the empty answer does not go on to the XPath
    // engine.
    pResult = Wrapped(nodes);
    return true;
}

QString TBlzInfo::QueryBanksXML(const QString& pXPath)
{
    const QString xpath = pXPath.trimmed();
    // Both spellings of the whole list return <BAC><BANKS>...</BANKS></BAC> without parsing.
    if (xpath == QLatin1String("/*") || xpath == QLatin1String("/BANKS"))
        return Wrapped(WholeListXML());
    QString result;
    if (TryIndexedQuery(xpath, result))
        return result;
    if (!fWholeListDocument)
        fWholeListDocument = std::make_unique<TXPathDocument>(WholeListXML());
    return Wrapped(fWholeListDocument->NodesXML(pXPath));
}

QString TBlzInfo::GetXPathText(const QString& pXML, const QString& pXPath)
{
    // Blank XML gives an empty answer without being parsed.
    if (pXML.trimmed().isEmpty())
        return {};
    return TXPathDocument(pXML).Text(pXPath);
}

QString TBlzInfo::CreateIBAN(const QString& pCountryCode, const QString& pBankCode,
                             const QString& pAccountNo, const QString& pValue3,
                             const QString& pValue4)
{
    Q_UNUSED(pValue3);
    Q_UNUSED(pValue4);
    // Only a German country code, in any case, gives an IBAN; pValue3 and pValue4 are ignored.
    if (pCountryCode.trimmed().compare(QLatin1String("DE"), Qt::CaseInsensitive) != 0)
        return {};
    return TIbanRules::GenerateGermanIBAN(pBankCode.trimmed(), pAccountNo.trimmed());
}

QString TBlzInfo::GetBIC(const QString& pIBAN_BLZ)
{
    // TIbanRules takes either an IBAN or a bank code; an empty result means neither was
    // recognised.
    const QString blz = TIbanRules::BankCodeOfIBANOrBLZ(pIBAN_BLZ);
    if (blz.isEmpty())
        return {};
    const TBankRecord* bank = fDirectory->FindByBLZ(blz);
    return bank ? bank->BIC : QString();
}

bool TBlzInfo::IsValidIBAN(const QString& pIBAN)
{
    return TIbanRules::IsValid(pIBAN);
}
