/*
 * Imports DTAUS payment files. Prepare first checks that the file is text, then runs the DTA
 * reader over the whole file with no booking callback, so that the file is only checked. It then
 * sets ImportBooking as the callback and reads the header for the execution date, the debit kind
 * and the initiator account. StartImport takes the count, sum and date that the file states.
 * DoImport runs the reader again, and the reader calls ImportBooking once per payment, which makes
 * the counterpart account, an optional mandate, the end-to-end reference and the purpose lines,
 * then stores the booking. Errors from the DTA reader come out as EImportException.
 */
#include "files/import/TDTAFileImporter.h"

#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/EConvertError.h"
#include "files/dta/EDTAException.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "files/dta/TQuorDTA.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportFile.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/records/TSmartMandateData.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <QFileInfo>

TDTAFileImporter::TDTAFileImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : TTransactionFileImporter(std::move(pImportSettings)), fDTA(std::make_unique<TQuorDTA>())
{}

TDTAFileImporter::~TDTAFileImporter() = default;

void TDTAFileImporter::Prepare()
{
    const QString path = ImportSettings()->GetFilePath();
    TImportFile::RefuseIrregularFile(path);
    // Only a file detected as text goes on to the DTA reader; anything else is refused before any
    // parsing.
    if (TImportFile::GetFileType(path) != ffText)
        throw EImportPredictableException(
            QStringLiteral("Dateianfang entspricht nicht dem DTA-Format."));
    TFileImporter::Prepare();
    // Reset here and filled in StartImport from the file's own totals.
    fOrdersCount = 0;
    fControlSum = Currency();
    try
    {
        const QFileInfo file(path);
        fDTA->SetPath(file.absolutePath());
        fDTA->SetDTAFilename(file.fileName());
        // The whole file is checked before a booking is made of it: a file broken after its
        // first payments is refused as a whole.
        fDTA->SetOnExtendedDTAImport({});
        fDTA->ImportDTA(path);
        // Set only after the checking run, so that the run in DoImport is the only one that makes
        // bookings.
        fDTA->SetOnExtendedDTAImport([this](const QString& pName, const QStringList& pPurposes,
                                            const QString& pCustomerNumber, const QString& pKey,
                                            Currency pAmount, qint64 pBLZ, qint64 pKontoNr) {
            ImportBooking(pName, pPurposes, pCustomerNumber, pKey, pAmount, pBLZ, pKontoNr);
        });
        fDTA->PrepareImport();
        const QDate today = Today();
        const QDate fileDate = fDTA->Ausfuehrungsdatum();
        // A past or missing file date becomes today. For example, a file dated yesterday executes
        // today, while one dated next week keeps its own date.
        SetExecutionDate(fileDate.isValid() && fileDate > today ? fileDate : today);
        if (fDTA->Lastschriften())
            fB2BDebit = fDTA->Abbuchungsauftrag();
        DetermineInitiatorAccount();
    }
    catch (const EDTAException& e)
    {
        throw EImportException(e.Message());
    }
}

void TDTAFileImporter::DetermineInitiatorAccount()
{
    const std::shared_ptr<ISettingsAccountData> current = TCurrentAccount::GetInstance();
    if (!ImportSettings()->GetUseAccountFromFile())
    {
        fInitiatorAccount = current;
        return;
    }
    const QString kto = QString::number(fDTA->AuftraggeberKontoNr());
    const QString blz = QString::number(fDTA->AuftraggeberBLZ());
    const bool debits = fDTA->Lastschriften();
    // The current account is reused only when both the account number and the bank code match and,
    // for a debit file, it has a debit type.
    if (current->GetKTO().toLongLong() == fDTA->AuftraggeberKontoNr() &&
        current->GetBLZ().toLongLong() == fDTA->AuftraggeberBLZ() &&
        (!debits || current->GetDebitType() != cNoDebitType))
    {
        fInitiatorAccount = current;
        return;
    }
    const QString name = UniqueAccountName(fDTA->AuftraggeberName());
    const QString iban = TIbanRules::GenerateGermanIBAN(blz, kto);
    QString creditorID;
    bool found = false;
    IImportSettings& settings = *ImportSettings();
    // The existing-account map is searched before the new-account map, and the first entry found
    // for the IBAN wins.
    for (const QMap<QString, QString>* ids :
         {&settings.GetCreditorIDsForExistingAccountsFromDTAFiles(),
          &settings.GetCreditorIDsForNewAccountsFromDTAFiles()})
    {
        const auto entry = ids->constFind(iban);
        if (entry != ids->cend())
        {
            creditorID = *entry;
            found = true;
            break;
        }
    }
    auto account = std::make_shared<TSmartCreditorAccountData>();
    // With a creditor ID, the account is built from the IBAN; without one, it is built from the
    // account number and bank code, with no debit type for a credit file.
    if (found)
        account->FillRawData(iban, QString(), 2, creditorID, name, true);
    else
        account->FillRawData(kto, blz, debits ? 0 : cNoDebitType, QString(), name, false);
    account->SetCentralBank(fDTA->Zentralbank());
    fInitiatorAccount = account;
}

void TDTAFileImporter::StartImport()
{
    // These are the totals the file declares, not counts of the records actually read.
    fControlSum = fDTA->SummeBetrag();
    fOrdersCount = fDTA->AnzahlBuchungen();
    fExecutionDate = fDTA->Ausfuehrungsdatum();
    SetRowCount(fOrdersCount);
    TTransactionFileImporter::StartImport();
}

void TDTAFileImporter::DoImport()
{
    ApplyAccountDefaults();
    // Reset so that ImportBooking numbers the payments from 1 on each run.
    fOrder = 0;
    try
    {
        fDTA->Import();
    }
    catch (const EDTAException& e)
    {
        throw EImportException(e.Message());
    }
}

QString TDTAFileImporter::CutPurpose(const QStringList& pPurposes, int pLine, int pStart,
                                     int pCount)
{
    if (pLine < 1 || pLine > pPurposes.size() || pStart < 1 || pCount < 1)
        return {};
    const QString& line = pPurposes.at(pLine - 1);
    if (pStart > line.size())
        return {};
    return line.mid(pStart - 1, pCount).trimmed();
}

void TDTAFileImporter::ImportBooking(const QString& pName, const QStringList& pPurposes,
                                     const QString& pCustomerNumber, const QString& pKey,
                                     Currency pAmount, qint64 pBLZ, qint64 pKontoNr)
{
    if (NextRow())
    {
        // Cancelling the reader stops further callbacks, so no later payment is stored.
        fDTA->Cancel();
        return;
    }
    ++fOrder;
    const std::shared_ptr<IImportSettings>& settings = ImportSettings();
    if (settings->GetUseAccountFromFile())
    {
        // With the file's account in use, the account is determined again for each payment before
        // it is stored.
        DetermineInitiatorAccountAgain();
        SwitchToInitiatorAccount();
    }
    const std::shared_ptr<ISettingsAccountData> own = TCurrentAccount::GetInstance();

    TBookingType bookingType = BookingSettings()->GetOverwriteBookingTypeValue();
    try
    {
        // A key that cannot be converted keeps the booking type from the settings.
        bookingType = TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(pKey);
    }
    catch (const EConvertError&)
    {}

    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(QString::number(pKontoNr), QString::number(pBLZ), pName,
                       own->GetConvertToIBAN(), false);

    std::shared_ptr<IMandateData> mandate;
    if (bookingType == btDebit && IsSEPADebitType(own->GetDebitType()) &&
        settings->GetPurposeAsMandateReference())
    {
        const QString reference =
            CutPurpose(pPurposes, settings->GetPurposeAsMandateReferenceLine(),
                       settings->GetPurposeAsMandateReferenceStart(),
                       settings->GetPurposeAsMandateReferenceAmountOfChars());
        if (reference.isEmpty())
            TMessageManager::Write(
                QStringLiteral("PurposeAsMandateReference Exception (probably substring)"),
                mlDebug);
        else
        {
            TMandateType type = mtOneOff;
            // A series mandate starts as "first" for PAIN versions below 3 and as "recurrent"
            // otherwise.
            if (settings->GetMandateMulti())
                type = own->GetPAINVersion() < 3 ? mtFirst : mtRecurrent;
            auto smartMandate = std::make_shared<TSmartMandateData>();
            smartMandate->FillRawData(own->GetCreditorID(), other->GetIBAN(), reference, type,
                                      NoDateTime, NoDateTime, NoDateTime);
            mandate = smartMandate;
        }
    }

    QString endToEndId;
    if (own->GetConvertToIBAN() && settings->GetPurposeAsEndToEndID())
    {
        endToEndId = CutPurpose(pPurposes, settings->GetPurposeAsEndToEndIDLine(),
                                settings->GetPurposeAsEndToEndIDStart(),
                                settings->GetPurposeAsEndToEndIDAmountOfChars());
        if (endToEndId.isEmpty())
            TMessageManager::Write(
                QStringLiteral("PurposeAsEndToEndID Exception (probably substring)"), mlDebug);
    }
    // The customer number is used when the setting is off, IBAN conversion is off, or the cut gave
    // nothing.
    if (endToEndId.isEmpty())
        endToEndId = pCustomerNumber;

    QStringList purposes = pPurposes;
    if (!settings->GetImportAllDTAPurposeLines())
    {
        const int from = std::max(1, settings->GetImportDTAPurposeLinesFrom());
        const int to = std::min<int>(settings->GetImportDTAPurposeLinesTo(), pPurposes.size());
        purposes = from <= to ? pPurposes.mid(from - 1, to - from + 1) : QStringList();
    }

    auto booking = std::make_shared<TSmartBookingData>();
    booking->FillRawData(own, other, pAmount, QDateToDateTime(fExecutionDate), purposes,
                         bookingType, mandate, endToEndId, false, QString());
    // This may update the account so that it accepts an end-to-end reference of its own.
    AllowEditableEndToEndId(own, booking->GetEndToEndId());
    // Passed as no table row, so ProcessBooking never drops it for fatal faults even when invalid
    // bookings are to be ignored.
    StoreBooking(booking, fOrder, false);
}
