/*
 * Writes the open bookings of one own account into a single DTAUS file through a TQuorDTA writer.
 * DateFromBookings is called first and sets the file's one execution date. SaveFile then resolves
 * and stages the target path, checks a diskette-sized folder, and lets SetUpWriter configure the
 * writer from the owner row and account. It walks the rows and sorts each into one of four
 * outcomes: held back beyond the accepted window, kept for a later file, written, or invalid.
 * Afterwards it reports, finishes the file through FinishFile and commits the marking together
 * with the staged file. fQuorDTA, fStaging and fOwnAccount are shared state: SetUpWriter fills
 * them, and WriteRow and FinishFile depend on them.
 */
#include "files/export/TExportDTAManager.h"

#include "core/cmdline/TExitCode.h"
#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/EStreamError.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"
#include "core/rtl/DateTime.h"
#include "core/utils/TDialog.h"
#include "core/utils/TSystem.h"
#include "files/dta/EDTAException.h"
#include "files/dta/EPrinter.h"
#include "files/export/EExportException.h"
#include "files/export/IExportClipboard.h"
#include "files/export/IExportMedium.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/storage/TAccountBookings.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TOpenForWalk.h"
#include "payments/storage/TRecordSet.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace
{
// A removable medium whose total size is at most this counts as a diskette in CheckDisketteFolder;
// larger media never trigger the question about deleting files.
constexpr qint64 cDisketteSize = 3520000;
// Upper bound on the purpose columns read per row: SaveFile clamps the AnzVwz option into 0..14,
// so an option of 20 reads only Vwz1 to Vwz14.
constexpr int cMaxPurposeLines = 14;

// The day the bookings' own dates are counted from, as the booking processor counts.
QDate Today()
{
    return DateTimeToQDate(TRecordClock::Today());
}

QString CreateErrorPrefix()
{
    // Put in front of messages from the folder check and from the writer's Start, so the user sees
    // that creating the file failed.
    return QStringLiteral("Fehler beim Erstellen der DTA-Datei.\r\n");
}

QString EuropeanTransfersText()
{
    return QStringLiteral("Es liegen europäische Überweisungen vor. Um europäische Überweisungen "
                          "durchzuführen, verwenden Sie bitte \"Im SEPA-Format senden\" oder "
                          "\"SEPA Datei erstellen\".");
}

// The root and the system's trees are never emptied, whatever medium they seem to lie on. Media
// are mounted below /run/media, which otherwise counts as a system tree.
bool IsProtectedFolder(const QString& pFolder)
{
    // Cleaning first means a path such as "/tmp/.." collapses to "/" and is caught as the root.
    const QString folder = QDir::cleanPath(pFolder);
    // An empty name is protected as well, so deletion never runs on an unnamed folder.
    if (folder.isEmpty() || folder == QLatin1String("/"))
        return true;
    if (folder.startsWith(QLatin1String("/run/media/")))
        return false;
    return TPath::IsSystemFolder(folder);
}

// Deletes the files (not the sub-folders) of a folder the user agreed to empty.
void DeleteFolderFiles(const QString& pFolder)
{
    if (IsProtectedFolder(pFolder))
    {
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TExportDTAManager.CheckDisketteFolder: %1 is a system folder, its "
                           "files are not deleted")
                .arg(pFolder));
        return;
    }
    for (const QString& file : GetFileList(pFolder, true, false, false))
    {
        // A non-zero error only logs a warning and the loop goes on, so one file that cannot be
        // deleted does not keep the others.
        const quint32 error = DeleteFile(file, true);
        if (error != 0)
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TExportDTAManager.CheckDisketteFolder: %1 not deleted (error %2)")
                    .arg(file)
                    .arg(error));
    }
}
} // namespace

TExportDTAManager::TExportDTAManager(IQuorProgressControl* pProgress, const QString& pTitle)
    : TExportFileManager(pProgress, pTitle), fQuorDTA(std::make_unique<TQuorDTA>())
{
    // fQuorDTA is created in the initialiser list, so every other method can use it without a null
    // check.
    SetExecutionType(teDTAFile);
}

std::shared_ptr<ISettingsAccountData> TExportDTAManager::DateRulesAccount() const
{
    return fAccount ? fAccount : TExportFileManager::DateRulesAccount();
}

TExportDTAManager::~TExportDTAManager() = default;

void TExportDTAManager::SetCustomAccompanyingNote(bool pValue)
{
    fCustomAccompanyingNote = pValue;
    // Switching the custom note off does not restore the earlier count; AccompanyingNotes stays 0
    // until SetAccompanyingNotes is called again.
    if (pValue)
        fAccompanyingNotes = 0;
}

QString TExportDTAManager::VolumeLabel() const
{
    // FullPath is only set by SaveFile, so before the first save the configured Path is used as it
    // stands.
    const QString path = FullPath().isEmpty() ? Path() : FullPath();
    if (path.isEmpty())
        return {};
    // The parent folder is queried because the file itself may not exist yet; an unreadable volume
    // yields an empty label.
    QStorageInfo storage(TPath::GetParentFolder(path));
    return storage.isValid() ? storage.name() : QString();
}

void TExportDTAManager::CheckDisketteFolder(const QString& pFolder)
{
    // A path without a drive part fails before the medium service is consulted.
    if (TPath::GetDrive(pFolder).isEmpty())
        throw EExportPredictableException(QStringLiteral("Kein gültiger Dateipfad."));
    const std::shared_ptr<IExportMedium> medium = IExportMedium::Service();
    if (!medium->IsRemovable(pFolder))
        return;
    const qint64 size = medium->TotalSize(pFolder);
    if (size > cDisketteSize)
        return;
    // The user is only asked when the folder content state is 1; any other state leaves the folder
    // untouched.
    if (GetFolderContentState(pFolder) != 1)
        return;
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Das angegebene Verzeichnis enthält bereits Dateien und/oder Ordner.\r\n"
                       "Sollen diese Dateien gelöscht werden?"),
        QString(), QStringLiteral("Datei(en) löschen?"), diQuestion,
        TQuorDialogButtons{dbYes, dbNo}, {}, {}, mrNo);
    // Only Yes deletes; any other answer keeps the files and the export goes on.
    if (answer == mrYes)
        DeleteFolderFiles(pFolder);
}

void TExportDTAManager::SetUpWriter()
{
    // Without the owner dataset there is no sender to write, so the setup stops with the
    // non-predictable exception type.
    if (!fADOOwnerDataset)
        throw EExportException(
            QStringLiteral("TExportDTAManager.SaveFile: no dataset of the own account"));
    TRecordSet& owner = *fADOOwnerDataset;
    // The owner set is opened on demand, so a caller may hand it over closed.
    if (!owner.Active())
        owner.Open();
    const std::shared_ptr<ISettingsAccountData> account = DateRulesAccount();
    fQuorDTA->SetShowWarnings(false);
    // With validation on, the writer raises EDTAException for bad data; Start's handler below and
    // WriteRow's handler turn these into a message or a refused row.
    fQuorDTA->SetValidateData(true);
    // This order matters: a transfer file clears the pre-authorised flag again.
    fQuorDTA->SetAbbuchungsauftrag(account->GetDebitType() == 1);
    fQuorDTA->SetLastschriften(AsDebit());
    // The copy count is read here, so SetAccompanyingNotes or SetCustomAccompanyingNote must be
    // called before SaveFile to take effect.
    fQuorDTA->SetAnzahlBegleitzettel(fAccompanyingNotes);
    fQuorDTA->SetAuftraggeberName(owner.AsString(QStringLiteral("Auftraggeber")));
    fQuorDTA->SetZentralbank(account->GetCentralBank());

    auto own = std::make_shared<TSmartCreditorAccountData>();
    own->FillRawData(owner.AsString(QStringLiteral("KontoNr")),
                     owner.AsString(QStringLiteral("BLZ")), account->GetDebitType(),
                     account->GetCreditorID(), owner.AsString(QStringLiteral("Auftraggeber")),
                     false);
    // The own account is checked before anything is written; invalid bank data ends the export
    // with a message the user can act on.
    if (!own->GetIsValidDTA())
        throw EExportPredictableException(
            QStringLiteral("Das ausgewählte Konto beinhaltet ungültige Bankdaten."));
    // Kept so that WriteRow can build every booking with the same sender.
    fOwnAccount = own;
    // A day already past (the date rules step a weekend back) is as soon as possible too, which
    // the file says by leaving the date out, as it does for today.
    QDate date = ExecutionDate().date();
    // A pre-authorised debit keeps its date. For example, an execution date of yesterday is
    // cleared for transfers but written unchanged when Abbuchungsauftrag is true.
    if (date.isValid() && date <= Today() && !fQuorDTA->Abbuchungsauftrag())
        date = QDate();
    fQuorDTA->SetAusfuehrungsdatum(date);
    // The account number and bank code are held as text and converted to numbers, because the
    // writer takes integers.
    fQuorDTA->SetAuftraggeberKontoNr(own->GetKTO().toLongLong());
    fQuorDTA->SetAuftraggeberBLZ(own->GetBLZ().toInt());
    try
    {
        fQuorDTA->Start();
    }
    catch (const EDTAException& e)
    {
        // Start failures are wrapped with the creation prefix and raised as predictable, so the
        // user sees the writer's own text.
        throw EExportPredictableException(CreateErrorPrefix() + e.Message());
    }
}

std::shared_ptr<TSmartAccountData> TExportDTAManager::OtherAccount(const TRecordSet& pRow,
                                                                   bool pRcptFields)
{
    // pRcptFields switches to the RcptKto and RcptBLZ columns; the name always comes from
    // EmpfaengerName.
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(
        pRow.AsString(pRcptFields ? QStringLiteral("RcptKto") : QStringLiteral("EmpfaengerKtoNr")),
        pRow.AsString(pRcptFields ? QStringLiteral("RcptBLZ") : QStringLiteral("EmpfaengerBLZ")),
        pRow.AsString(QStringLiteral("EmpfaengerName")), false, false);
    return other;
}

QDate TExportDTAManager::DueDay(const TRecordSet& pRow)
{
    if (pRow.FieldIndex(QStringLiteral("Datum")) < 0)
        return Today();
    const QDateTime date = pRow.AsDateTime(QStringLiteral("Datum"));
    // An unreadable or unrecognised date gives an invalid QDate. In SaveFile such a row skips both
    // waiting branches, reaches WriteRow, is refused at its pDue check and counts as invalid.
    return date.isValid() &&
                   TSmartBookingData::RecognizedExecutionDate(QDateTimeToDateTime(date))
               ? date.date()
               : QDate();
}

bool TExportDTAManager::Writable(const TRecordSet& pRow, const TSmartAccountData& pOther,
                                 const QDate& pDue)
{
    // The amount must be strictly greater than a default Currency, and a name made only of blanks
    // counts as empty.
    return pDue.isValid() && pOther.GetIsValidDTA() &&
           pRow.AsCurrency(QStringLiteral("Betrag")) > Currency() &&
           !pRow.AsString(QStringLiteral("EmpfaengerName")).trimmed().isEmpty();
}

void TExportDTAManager::DateFromBookings()
{
    Q_ASSERT(ADODataset());
    TRecordSet& dataset = *ADODataset();
    const TOpenForWalk open(dataset);
    const bool rcptFields = dataset.HasField(QStringLiteral("RcptKto"));
    const QDate lastAccepted = LastAcceptedDate();
    // Only the bookings the file can hold decide its date: one that stays open never does.
    TFittingTransactionDate fitting(AsDebit());
    for (dataset.First(); !dataset.Eof(); dataset.Next())
    {
        const QDate due = DueDay(dataset);
        // Rows beyond lastAccepted are left out, so a booking that SaveFile will hold back cannot
        // push the file's date past the window.
        if (due.isValid() && due <= lastAccepted &&
            Writable(dataset, *OtherAccount(dataset, rcptFields), due))
            fitting.Add(due.startOfDay());
    }
    // Due by today is "at once".
    const QDate date = fitting.Empty() ? QDate() : fitting.Result().date();
    // Only a day after today is kept as a date. If the fitting date is yesterday or today, the
    // execution date becomes null, which means at once; two days ahead is kept.
    SetExecutionDate(date.isValid() && date > Today() ? date.startOfDay() : QDateTime());
}

bool TExportDTAManager::WriteRow(TRecordSet& pDataset,
                                 const std::shared_ptr<TSmartAccountData>& pOther,
                                 const QDate& pDue, int pPurposeLines)
{
    const std::shared_ptr<ISettingsAccountData> account = DateRulesAccount();
    const QString name = pDataset.AsString(QStringLiteral("EmpfaengerName"));
    QStringList purposes;
    // Reads Vwz1 up to VwzN; with pPurposeLines 0 the purpose list is empty.
    for (int line = 1; line <= pPurposeLines; ++line)
        purposes << pDataset.AsString(QStringLiteral("Vwz%1").arg(line));
    TSmartBookingData booking;
    // The booking carries the writer's execution date, not the row's due date, because the file
    // has only one date.
    booking.FillRawData(fOwnAccount, pOther, pDataset.AsCurrency(QStringLiteral("Betrag")),
                        QDateToDateTime(fQuorDTA->Ausfuehrungsdatum()), purposes,
                        AsDebit() ? btDebit : btTransfer, nullptr, QString(), true, QString());

    if (!pOther->GetIsValidDTA())
    {
        // A counter-party valid only for SEPA sets the flag but still counts as an invalid row.
        // SaveFile later ends with exit code 404 and the European-transfer text.
        if (pOther->GetIsValidSEPA())
            fEuropeanTransfers = true;
        return false;
    }
    // A date that cannot be read is never replaced by the file's.
    if (!pDue.isValid())
        return false;
    QString key = pDataset.AsString(QStringLiteral("Zahlungsschluessel"));
    // For debits the row's own key is ignored and the account's debit type chooses between the two
    // fixed keys.
    if (AsDebit())
        key = account->GetDebitType() == 1 ? QStringLiteral("04000") : QStringLiteral("05000");
    // The key is set before Buchung because the writer applies it to the next booking it takes.
    fQuorDTA->SetZahlungsschluessel(key);
    if (booking.GetAmount() <= Currency())
        return false;
    try
    {
        fQuorDTA->Buchung(name, booking.GetPurposeDTA(), booking.GetAmount(),
                          pOther->GetBLZ().toLongLong(), pOther->GetKTO().toLongLong());
    }
    catch (const EDTAException& e)
    {
        // A refusal is logged at debug level and the row counts as invalid, so one bad row does
        // not abort the whole file.
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TExportDTAManager.SaveFile: row refused by the DTAUS writer"), e);
        return false;
    }
    return true;
}

QString TExportDTAManager::LaterText() const
{
    if (fLaterCount == 0)
        return {};
    const QDate fileDate = fQuorDTA->Ausfuehrungsdatum();
    // A file date after today reads as "am dd.MM.yyyy"; a null or past date reads as "sofort".
    const QString when =
        fileDate.isValid() && fileDate > Today()
            ? QStringLiteral("am %1").arg(fileDate.toString(QStringLiteral("dd.MM.yyyy")))
            : QStringLiteral("sofort");
    const QString earliest = fEarliestLater.toString(QStringLiteral("dd.MM.yyyy"));
    // Exactly one waiting booking gets the singular text with its own date; more get the plural
    // text with the earliest date.
    if (fLaterCount == 1)
        return QStringLiteral("1 Buchung ist erst am %1 fällig und wurde nicht exportiert, da "
                              "eine DTAUS-Datei nur ein Ausführungsdatum trägt und diese Datei %2 "
                              "ausgeführt wird. Sie bleibt offen und kann mit einem weiteren "
                              "Export geschrieben werden.")
            .arg(earliest, when);
    return QStringLiteral("%1 Buchungen sind erst ab dem %2 fällig und wurden nicht exportiert, "
                          "da eine DTAUS-Datei nur ein Ausführungsdatum trägt und diese Datei %3 "
                          "ausgeführt wird. Sie bleiben offen und können mit weiteren Exporten "
                          "geschrieben werden.")
        .arg(QString::number(fLaterCount), earliest, when);
}

bool TExportDTAManager::FinishFile()
{
    // The writer knows the file by its staged name; the user by its target.
    const auto named = [this](QString pText) {
        // The full staged path is replaced first and then its bare file name, so a message that
        // holds only the name also shows the user's target name.
        if (!fStaging.isEmpty())
            pText.replace(fStaging, FullPath())
                .replace(TPath::ExtractFileName(fStaging), TPath::ExtractFileName(FullPath()));
        return pText;
    };
    try
    {
        // FinishFile either returns true or throws; each handler below raises, so callers never
        // see false.
        fQuorDTA->Finish();
        return true;
    }
    catch (const EFCreateError& e)
    {
        // The writer's text says what failed; the folder's state says why.
        const QString problem = TExportClaim::FolderProblem(TPath::GetParentFolder(FullPath()));
        throw EExportPredictableException(
            QStringLiteral("Die Datei \"%1\" konnte nicht erstellt werden. Der Dateiname enthält "
                           "möglicherweise unerlaubte Zeichen(*,\",/,\\,:,?,<,>)"
                           "\r\nFehlerdetails: %2")
                .arg(TPath::ExtractFileName(FullPath()), named(e.Message())) +
            (problem.isEmpty() ? QString() : QStringLiteral("\r\n") + problem));
    }
    catch (const EDTAException& e)
    {
        // The user reads what happened and what to do, in German; the system's words go to the
        // log.
        TCommonMessageManager::WriteError(QStringLiteral("TExportDTAManager.WriteFile: ") +
                                          named(e.Message()));
        const QString folder = TPath::GetParentFolder(FullPath());
        // When no disk-full note applies, a generic note names the folder. The message can
        // truthfully say nothing was marked, because SaveFile commits only after FinishFile
        // returns.
        QString note = TExportClaim::DiskFullNote(folder);
        if (note.isEmpty())
            note = QStringLiteral("Bitte prüfen Sie, ob im Verzeichnis \"%1\" genug Platz ist und "
                                  "Sie dort Dateien anlegen dürfen, oder wählen Sie ein anderes "
                                  "Verzeichnis.")
                       .arg(folder);
        throw EExportException(
            QStringLiteral("Die DTAUS-Datei \"%1\" konnte nicht geschrieben werden.\r\n%2\r\nEs "
                           "wurde keine Buchung als ausgeführt markiert.")
                .arg(TPath::ExtractFileName(FullPath()), note));
    }
    catch (const EPrinter& e)
    {
        // The print system here has no spooler service of its own to report; every refusal of
        // the job is the missing or unusable printer.
        throw EExportPredictableException(
            QStringLiteral("Es kann nicht gedruckt werden. Vermutlich ist kein Standarddrucker im "
                           "System eingerichtet.\r\n\r\n") +
            e.Message());
    }
    catch (const EOSError& e)
    {
        throw EExportException(
            QStringLiteral("Es ist ein unbekannter Fehler aufgetreten. Fehlerbeschreibung: \r\n") +
            e.Message());
    }
}

bool TExportDTAManager::SaveFile()
{
    Q_ASSERT(ADODataset());
    TRecordSet& dataset = *ADODataset();
    const TClaimedRead read(*this, dataset);
    if (dataset.IsEmpty())
    {
        // Exit code 401 is the same one SaveFile uses when every booking waits for a later date.
        TExitCode::Set(401);
        throw EExportPredictableException(
            QStringLiteral("Keine offenen Buchungen. Bitte neue Buchungssätze eingeben oder "
                           "bestehende auswählen."));
    }
    // The progress is sized by row count, and the walk below steps it once per row.
    ShowProgress(dataset.RecordCount());

    // Environment variables are expanded and the path is validated once; FullPath is what every
    // later step uses.
    SetFullPath(TPath::GetValidFilePath(TSystem::ExpandEnvironmentStrings(Path())));
    const QString folder = TPath::GetParentFolder(FullPath());
    // Missing folders are created before staging, which needs the target folder to exist.
    if (!folder.isEmpty())
        ForceDirectories(folder);
    fStaging = Claim().Stage(FullPath());
    fQuorDTA->SetPath(folder);
    // The writer creates the staged name, while the target name is passed separately for its own
    // use.
    fQuorDTA->SetDTAFilename(TPath::ExtractFileName(fStaging));
    fQuorDTA->SetTargetFilename(TPath::ExtractFileName(FullPath()));
    try
    {
        CheckDisketteFolder(folder);
    }
    catch (const EExportPredictableException& e)
    {
        // The check's message gets the creation prefix, as writer failures do.
        throw EExportPredictableException(CreateErrorPrefix() + e.Message());
    }

    SetUpWriter();

    const bool rcptFields = dataset.HasField(QStringLiteral("RcptKto"));
    // For example, an option of -3 reads no purpose lines at all, while 14 reads all of them.
    const int purposeLines = qBound(0, TGlobalOptions::GetInstance()->AnzVwz(), cMaxPurposeLines);
    // Reset on every save, so a flag from an earlier call cannot raise 404 again.
    fEuropeanTransfers = false;
    // The file's one date; "at once" takes every booking due by today.
    const QDate fileDay = std::max(ExecutionDate().date(), Today());
    // The end of the bank's window; rows due after it go to HoldBack instead of being written.
    const QDate lastAccepted = LastAcceptedDate();
    int invalidRows = 0;
    // The bookings the file holds, as this walk read them: these and no others are marked. A
    // second read of a set read row by row would find the bookings open at that moment, which
    // another program may have added, moved or changed since the file was written.
    QList<qint64> inFile;
    for (dataset.First(); !dataset.Eof(); dataset.Next())
    {
        const std::shared_ptr<TSmartAccountData> other = OtherAccount(dataset, rcptFields);
        const QDate due = DueDay(dataset);
        // A booking is never written with a date earlier than its own: one due after the file's
        // date waits for a later export.
        if (due.isValid() && due > lastAccepted)
            HoldBack(due, RowID(dataset));
        else if (due.isValid() && due > fileDay && Writable(dataset, *other, due))
        {
            HoldForLaterFile(RowID(dataset));
            ++fLaterCount;
            // The earliest waiting date is tracked for LaterText.
            if (!fEarliestLater.isValid() || due < fEarliestLater)
                fEarliestLater = due;
        }
        else if (WriteRow(dataset, other, due, purposeLines))
            inFile.append(RowID(dataset));
        else
        {
            ++invalidRows;
            // The id goes to InvalidIDs in addition to the count used for the closing error
            // dialog.
            InvalidIDs().append(RowID(dataset));
        }
        StepProgress();
        if (ProgressCancelled())
        {
            // The cancelled file is finished and deleted again, so nothing half-written stays.
            fQuorDTA->SetAnzahlBegleitzettel(0);
            FinishFile();
            CloseProgress();
            AfterCancel();
            return false;
        }
    }

    // Told before the file is written; when every booking waits, nothing is due.
    QString held = HeldBackText();
    // The held-back text comes first, and the later-file text follows after a blank line.
    const QString later = LaterText();
    if (!later.isEmpty())
        held += (held.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + later;
    if (!held.isEmpty())
    {
        CloseProgress();
        // If nothing was written and no row was invalid, every booking merely waits, so the export
        // ends with 401. European rows count as invalid here, so they carry on towards 404.
        if (inFile.isEmpty() && invalidRows == 0)
        {
            TExitCode::Set(401);
            throw EExportPredictableException(held);
        }
        // Otherwise the user is warned and the file is still finished.
        TDialog::Show(held, dtWarning, {dbOk}, drOk);
    }
    bool result = false;
    // With no rows in the file and no European rows, the export ends with 403; with European rows,
    // result stays false and 404 follows below.
    if (!inFile.isEmpty())
        result = FinishFile();
    else if (!fEuropeanTransfers)
    {
        TExitCode::Set(403);
        throw EExportPredictableException(
            QStringLiteral("Es sind keine gültigen Buchungen vorhanden."));
    }
    // The accompanying note names the file the bank gets.
    fQuorDTA->SetDTAFilename(TPath::ExtractFileName(FullPath()));

    // When nothing is shown and no copy is printed, the note goes to the clipboard; without a
    // clipboard service this is only logged.
    if (!Visible() && fQuorDTA->AnzahlBegleitzettel() == 0)
    {
        const std::shared_ptr<IExportClipboard> clipboard = IExportClipboard::Service();
        if (clipboard)
            clipboard->SetText(fQuorDTA->Begleitzettel());
        else
            TCommonMessageManager::WriteDebug(QStringLiteral(
                "TExportDTAManager.SaveFile: no clipboard, accompanying note not copied"));
    }
    AddWritten(fQuorDTA->SummeBetrag(), fQuorDTA->AnzahlBuchungen());
    // No date in the file means today, which the execution-date rules make "now".
    const QDate written = fQuorDTA->Ausfuehrungsdatum();
    // A null date written to the file gives a null execution date, which means now.
    SetExecutionDate(written.isValid() ? written.startOfDay() : QDateTime());
    fAccountNoSum = fQuorDTA->SummeKontonummer();
    // Checksums taken from the writer and exposed through AccountNoSum and BankCodeSum.
    fBankCodeSum = fQuorDTA->SummeBLZ();
    CloseProgress();

    // Only now, with the file complete: a failed write has raised above. The marking and the
    // record of the file are one transaction, and the file is put in place after it.
    Q_ASSERT(!result || qsizetype(fQuorDTA->AnzahlBuchungen()) == inFile.size());
    if (result)
        CommitFiles(
            inFile,
            {{FullPath(), fStaging, int(fQuorDTA->AnzahlBuchungen()), fQuorDTA->SummeBetrag()}}, {},
            &dataset);
    if (fEuropeanTransfers)
    {
        // Raised after the commit, so the DTA-valid rows of the same run stay marked and written.
        TExitCode::Set(404);
        throw EExportPredictableException(EuropeanTransfersText());
    }
    // The error dialog only appears when no exception above has ended the save.
    if (invalidRows > 0)
        TDialog::ShowError(
            QStringLiteral(
                "Eine oder mehrere Buchungen sind ungültig und werden nicht verarbeitet."),
            dtError, TQuorDialogButtons{dbClose}, drClose);
    return result;
}

void TExportDTAManager::AfterCancel()
{
    TExportFileManager::AfterCancel();
}

void TExportDTAManager::SelectOpenBookings(TRecordSet& pBookings, TRecordSet& pOwner,
                                           const QString& pAccountName, bool pDebit)
{
    // The bookings are filtered by account and kind through bound parameters and ordered by ID, so
    // DateFromBookings and SaveFile walk the rows in the same order. OpenBookingsSource supplies
    // the table the query reads.
    pBookings.SetCommandText(
        QStringLiteral("SELECT * FROM %1 WHERE (KontoID = :konto) AND (Offen = 1) AND "
                       "(Lastschrift = :debit) ORDER BY ID")
            .arg(TAccountBookings(pBookings.Database(), pAccountName).OpenBookingsSource()),
        {{QStringLiteral(":konto"), pAccountName}, {QStringLiteral(":debit"), pDebit ? 1 : 0}});
    // The owner row is selected by account name and must provide the fields SetUpWriter reads.
    pOwner.SetCommandText(QStringLiteral("SELECT * FROM Kontos WHERE Konto = :konto"),
                          {{QStringLiteral(":konto"), pAccountName}});
}
