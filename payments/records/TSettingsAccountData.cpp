/*
 * Holds an own account's settings on top of its creditor fields and ties it to the online-banking
 * component. Reset fills the program defaults, Assign copies another own account but drops the
 * database id, and AssignWithDBInfo keeps that id. The bank contact, the bank account and the
 * accepted pain versions are fetched lazily through the banking bridge into mutable caches. A new
 * contact lookup clears the other two caches. The versions come from the HISPAS and HIDMCS
 * segments of the bank parameter data, or from defaults when those are unknown. The e-mail
 * password is held scrambled and is turned into text only when read.
 */
#include "payments/records/TSettingsAccountData.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/Windows1252.h"
#include "core/utils/StringUtils.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/IBankingBridge.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACBankParameterData.h"
#include "platform/bac/IBACContact3.h"
#include "platform/bac/IBACCustomer4.h"

#include <QRegularExpression>

namespace
{
// The key of the e-mail password's scrambling. Stored passwords depend on it: never change it.
constexpr quint16 cEMailPasswordKey = 23417;

// The number of values of a parameter segment that are looked at for pain versions.
constexpr int cBPDValues = 20;

void Debug(const QString& pMessage)
{
    TMessageManager::Write(pMessage, mlDebug);
}

// Marks a password kept as UTF-8: the byte-order mark, which as Windows text ("ï»¿") starts no
// real password.
const QByteArray& Utf8Mark()
{
    // Both the check on reading and the prefix on writing use this same array.
    static const QByteArray mark("\xEF\xBB\xBF");
    return mark;
}

QString BoolText(bool pValue)
{
    return pValue ? QStringLiteral("True") : QStringLiteral("False");
}

// The pattern may occur anywhere in the value rather than having to match it whole, and case does
// not count.
bool Matches(const QString& pValue, const char* pPattern)
{
    // The dots of the version names match any character, as the names have always been found.
    return QRegularExpression(QString::fromLatin1(pPattern),
                              QRegularExpression::CaseInsensitiveOption)
        .match(pValue)
        .hasMatch();
}

// A plain substring test in which dots are literal; it tells the exact version apart within a
// group the pattern has matched.
bool ContainsText(const QString& pValue, const char* pText)
{
    return pValue.contains(QLatin1String(pText), Qt::CaseInsensitive);
}
} // namespace

TSettingsAccountData::TSettingsAccountData()
{
    Reset();
}

void TSettingsAccountData::Reset()
{
    TCreditorAccountData::Reset();
    fAccountName = QStringLiteral("Remitra");
    fBatchBooking = true;
    fConvertToIBAN = true;
    fCreditorAddress.clear();
    fDBID = -1;
    fDefaultBookingType = btTransfer;
    fEMailSend = false;
    fEMailPassword.clear();
    fEndToEndIdEditable = false;
    fExecutionDateAutoCorrection = true;
    // The deadline is parsed as a time of day with the program's format settings.
    fExecutionDateDeadline = StrToTime(QStringLiteral("15:30"), *FormatSettings());
    fExecutionDateOffset = 1;
    fExportFileName = QStringLiteral("sepa.xml");
    fExportFileNameDTA = QStringLiteral("DTAUS0.txt");
    // The export file and the log both default to the desktop folder.
    const QString desktop = GetSpecialFolderPath(SF_DESKTOP);
    fExportPath = desktop;
    fLogPath = TPath::Combine(desktop, QStringLiteral("log.xlsx"));
    fHBCIType = 0;
    fHBCIUserID.clear();
    fMaximumAmountOfBookingsToExportAtOnce = 0;
    fMaximumExecutionDateMeasuredInDays = 15;
    // The default pain version depends on the SEPA3 global option, which is read again at each
    // Reset.
    fPAINVersion = TGlobalOptions::GetInstance()->SEPA3Enabled() ? ss00100103 : ss00100303;
    fTransferExecutionDateNOT1999 = false;
    // Drops the cached banking lookups so they are fetched again for the new settings.
    HBCIReset();
}

void TSettingsAccountData::Assign(const std::shared_ptr<IBaseData>& pData)
{
    const auto source = std::dynamic_pointer_cast<ISettingsAccountData>(pData);
    // A null pData fails the cast too and is rejected along with records of other types.
    if (!source)
        throw EInvalidArgumentValue(
            QStringLiteral("TSettingsAccountData.Assign: pData is not an own account"));
    TCreditorAccountData::Assign(pData);
    // The copy is not the source's database row; AssignWithDBInfo sets the id after this call.
    fDBID = -1;
    fAccountName = source->GetAccountName();
    fExecutionDateDeadline = source->GetExecutionDateDeadline();
    fExecutionDateOffset = source->GetExecutionDateOffset();
    fBatchBooking = source->GetBatchBooking();
    fConvertToIBAN = source->GetConvertToIBAN();
    fCreditorAddress = source->GetCreditorAddress();
    fDefaultBookingType = source->GetDefaultBookingType();
    fEMailSend = source->GetEMailSend();
    fEMailPassword = source->GetEMailPasswordEncrypted();
    fEndToEndIdEditable = source->GetEndToEndIdEditable();
    fExecutionDateAutoCorrection = source->GetExecutionDateAutoCorrection();
    fExportFileName = source->GetExportFileName();
    fExportFileNameDTA = source->GetExportFileNameDTA();
    fExportPath = source->GetExportPath();
    fHBCIType = source->GetHBCIType();
    fHBCIUserID = source->GetHBCIUserID();
    fLogPath = source->GetLogPath();
    fMaximumAmountOfBookingsToExportAtOnce = source->GetMaximumAmountOfBookingsToExportAtOnce();
    fMaximumExecutionDateMeasuredInDays = source->GetMaximumExecutionDateMeasuredInDays();
    fPAINVersion = source->GetPAINVersion();
    fTransferExecutionDateNOT1999 = source->GetTransferExecutionDateNOT1999();
    // Asking the source may make it look its contact up in the banking component.
    if (const auto contact = source->GetHBCIContact())
    {
        fHBCIAccount = source->GetHBCIAccount();
        fHBCIContact = contact;
        fSupportedPAINVersions = source->GetSupportedPAINVersions();
    }
    else
    {
        HBCIReset();
    }
}

void TSettingsAccountData::AssignWithDBInfo(const std::shared_ptr<ISettingsAccountData>& pAccount)
{
    Assign(pAccount);
    fDBID = pAccount->GetDBID();
}

void TSettingsAccountData::AssignCreditorAccount(
    const std::shared_ptr<ICreditorAccountData>& pAccount)
{
    // Goes straight to the base Assign, so the own-account type check and the copying of settings
    // in Assign are skipped.
    TCreditorAccountData::Assign(pAccount);
}

void TSettingsAccountData::HBCIReset()
{
    // An empty version set means "not determined", so the next GetSupportedPAINVersions asks
    // again.
    fSupportedPAINVersions.Clear();
    fHBCIContact.reset();
    fHBCIAccount.reset();
}

bool TSettingsAccountData::GetIsValidDTA() const
{
    // Only a false result is recomputed on each call; once the result is true it is kept.
    if (!fIsValidDTA)
        fIsValidDTA = IsValidKTO(fKTO) && IsValidBLZ(fBLZ);
    return fIsValidDTA;
}

bool TSettingsAccountData::GetIsValidSEPA() const
{
    if (!fIsValidSEPA)
        fIsValidSEPA = IsValidIBAN(fIBAN) && IsValidBIC(fBIC);
    return fIsValidSEPA;
}

bool TSettingsAccountData::GetBICCanBeOmitted() const
{
    // This rests on the enum order. The versions after ss001X03 count here: ss00100303, ss00100103
    // and all four direct-debit versions.
    return fConvertToIBAN && fPAINVersion > ss001X03;
}

QString TSettingsAccountData::GetEMailPassword() const
{
    // The scrambling is undone first. A leading UTF-8 mark then means the rest is UTF-8; for
    // example, the mark followed by the bytes "pw" gives "pw". Any other bytes are read as
    // Windows-1252.
    const QByteArray bytes = DecryptString(fEMailPassword, cEMailPasswordKey);
    if (bytes.startsWith(Utf8Mark()))
        return QString::fromUtf8(bytes.mid(Utf8Mark().size()));
    return TWindows1252::Decode(bytes);
}

QByteArray TSettingsAccountData::EncryptEMailPassword(const QString& pPassword)
{
    // Passwords are kept in the Windows code page, as stored ones always were. One with a
    // character the code page lacks would silently turn into another password, which then opens
    // no archive; it is kept as marked UTF-8 instead.
    QByteArray bytes = TWindows1252::Encode(pPassword);
    // If decoding the encoded bytes does not give back the input, some character was lost in the
    // code page.
    if (TWindows1252::Decode(bytes) != pPassword)
        bytes = Utf8Mark() + pPassword.toUtf8();
    return EncryptString(bytes, cEMailPasswordKey);
}

std::shared_ptr<IBACCustomer4> TSettingsAccountData::GetHBCIContact() const
{
    if (!fHBCIContact)
    {
        Debug(QStringLiteral("TSettingsAccountData.GetHBCIContact BLZ= ") + fBLZ +
              QStringLiteral(" HBCIUserID= ") + fHBCIUserID + QStringLiteral(" AccountName= ") +
              fAccountName + QStringLiteral(" KTO= ") + fKTO);
        fHBCIContact =
            GetBankingBridge()->getContact(fBLZ, fHBCIUserID, fAccountName, fKTO, false, 0);
        if (!fHBCIContact)
            Debug(QStringLiteral("fContact not assigned."));
        // Whether or not a contact was found, the versions and account derived from any earlier
        // contact are dropped.
        fSupportedPAINVersions.Clear();
        fHBCIAccount.reset();
    }
    if (fHBCIContact)
        Debug(QStringLiteral("Return fHBCIContact with UserID=") + fHBCIContact->UserID() +
              QStringLiteral(" BankCode=") + fHBCIContact->BankCode());
    return fHBCIContact;
}

std::shared_ptr<IBACAccount1> TSettingsAccountData::GetHBCIAccount() const
{
    if (!fHBCIAccount)
    {
        const auto bridge = GetBankingBridge();
        const auto contact = GetHBCIContact();
        // With an IBAN, the account is looked up by IBAN and BIC; otherwise it is looked up by
        // account number and bank code.
        if (contact)
            fHBCIAccount = fIBAN.isEmpty() ? bridge->GetContactAccount(contact, fKTO, fBLZ)
                                           : bridge->GetContactAccount(contact, fIBAN, fBIC);
        // If there is no contact, or the contact is not an IBACContact3, the bridge searches for
        // the account without a contact. Its result replaces the current pair only if both an
        // account and a contact were found, and the found contact is an IBACContact3 or there was
        // no contact before.
        if (!contact || !std::dynamic_pointer_cast<IBACContact3>(contact))
        {
            std::shared_ptr<IBACCustomer4> foundContact;
            const auto account =
                bridge->TryGetAccountWithoutContact(foundContact, fIBAN, fBIC, fKTO, fBLZ);
            if (account && foundContact &&
                (std::dynamic_pointer_cast<IBACContact3>(foundContact) || !contact))
            {
                fHBCIContact = foundContact;
                fHBCIAccount = account;
            }
        }
        // Any new account lookup makes the cached versions stale.
        fSupportedPAINVersions.Clear();
    }
    if (fHBCIAccount)
        Debug(QStringLiteral("Return fHBCIAccount with Name=") + fHBCIAccount->Name1() +
              QStringLiteral(" AccountNumber=") + fHBCIAccount->AccountNumber());
    else
        Debug(QStringLiteral("TSettingsAccountData.GetHBCIAccount fHBCIAccount not assigned"));
    return fHBCIAccount;
}

TSEPAStandards TSettingsAccountData::DefaultPAINVersions()
{
    // When the SEPA3 option is off, two versions are taken out of the full set.
    TSEPAStandards versions = TSEPAStandards::All();
    if (!TGlobalOptions::GetInstance()->SEPA3Enabled())
    {
        versions.Exclude(ss00100103);
        versions.Exclude(ss00800102);
    }
    return versions;
}

void TSettingsAccountData::AddPAINVersionsOfSegment(IBACBankParameterData& pData, int pSegment,
                                                    bool pDebitsOnly, TSEPAStandards& pVersions)
{
    // Values 1 to cBPDValues of the segment are read, each with 5 as the third argument. A value
    // that cannot be read throws and is only logged, so the later values are still read.
    for (int n = 1; n <= cBPDValues; ++n)
    {
        try
        {
            const QString value = pData.SegmentValue(pSegment, n, 5);
            Debug(QStringLiteral("Parsing BPD segment %1: %2").arg(n).arg(value));
            if (!pDebitsOnly)
            {
                // For "pain.001.003.03" the first pattern misses and the second matches, and the
                // text test then adds ss00100303 as well. For "pain.001.001.02" only ss001X02 is
                // added.
                if (Matches(value, "pain.001.00\\d{1}.02"))
                    pVersions.Include(ss001X02);
                if (Matches(value, "pain.001.00\\d{1}.03"))
                {
                    pVersions.Include(ss001X03);
                    if (ContainsText(value, "pain.001.003.03"))
                        pVersions.Include(ss00100303);
                    if (ContainsText(value, "pain.001.001.03"))
                        pVersions.Include(ss00100103);
                }
            }
            // Direct-debit versions are taken from both segments, whatever pDebitsOnly says.
            if (Matches(value, "pain.008.00\\d{1}.01"))
                pVersions.Include(ss008X01);
            if (Matches(value, "pain.008.00\\d{1}.02"))
            {
                pVersions.Include(ss008X02);
                if (ContainsText(value, "pain.008.003.02"))
                    pVersions.Include(ss00800302);
                if (ContainsText(value, "pain.008.001.02"))
                    pVersions.Include(ss00800102);
                // A bank that takes direct debits of this generation takes its credit transfers.
                if (pDebitsOnly)
                    pVersions.Include(ss00100303);
            }
        }
        catch (const std::exception&)
        {
            Debug(QStringLiteral("No pain version found in BPD segment %1").arg(n));
        }
    }
}

TSEPAStandards TSettingsAccountData::GetSupportedPAINVersions() const
{
    // A non-empty cache is returned at once. Because an empty result means "not determined", a
    // bank that names no version is asked again on each call.
    if (!fSupportedPAINVersions.IsEmpty())
        return fSupportedPAINVersions;
    // Only HBCI accounts (type above 0) ask the bank; all others take the defaults.
    const auto contact = GetIsHBCI() ? GetHBCIContact() : nullptr;
    if (!contact)
    {
        Debug(QStringLiteral("Assigned(fContact): ") + BoolText(fHBCIContact != nullptr));
        Debug(QStringLiteral("IsHBCI: ") + BoolText(GetIsHBCI()));
        fSupportedPAINVersions = DefaultPAINVersions();
        return fSupportedPAINVersions;
    }
    const auto data = contact->BankParameterData();
    const int transfers = data ? data->FindSegment(QStringLiteral("HISPAS"), 0) : -1;
    // Without parameter data or a HISPAS segment, the defaults are used and cached.
    if (transfers < 0)
    {
        Debug(QStringLiteral("could not find bankdata. using defaults."));
        fSupportedPAINVersions = DefaultPAINVersions();
        return fSupportedPAINVersions;
    }
    // The transfer segment is read with pDebitsOnly false and the debit segment with true, so
    // debit support adds ss00100303 as well.
    TSEPAStandards versions;
    AddPAINVersionsOfSegment(*data, transfers, false, versions);
    const int debits = data->FindSegment(QStringLiteral("HIDMCS"), 0);
    if (debits >= 0)
        AddPAINVersionsOfSegment(*data, debits, true, versions);
    // Each version is logged by its ordinal; for example, ss00100303 is logged as 2.
    versions.ForEach([](TSEPAStandard pVersion) {
        Debug(QString::number(pVersion) + QStringLiteral(" supported"));
    });
    fSupportedPAINVersions = versions;
    return fSupportedPAINVersions;
}
