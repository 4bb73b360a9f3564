/*
 * Runs one import from settings to stored layout while the host's booking grid is locked.
 * StartImport refuses pipes and devices, probes a named table, and calls BeginImport to post
 * pending edits, switch to the selected account, disable the grid and bookings, and map columns
 * for table sources. It then refuses debits the account cannot take and calls ImportSources, which
 * points the shared settings at each source in turn, runs one importer per source and collects
 * skipped rows and notices. Afterwards the original path string is restored, the layout is saved
 * and EndImport re-enables the host and restores the format settings saved by AssignColumns.
 * fFailureReason and fErrorMessage carry the latest failure.
 */
#include "files/import/TImportStarter.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/FileApiPath.h"
#include "core/files/RegularFile.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TMessageManager.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/utils/MaskPasswords.h"
#include "core/utils/TDialog.h"
#include "files/dta/EDTAException.h"
#include "files/import/EImportException.h"
#include "files/import/IImportHost.h"
#include "files/import/IImportSettings.h"
#include "files/import/TADOImporter.h"
#include "files/import/TCSVFileImporter.h"
#include "files/import/TDTAFileImporter.h"
#include "files/import/TImportFile.h"
#include "files/import/TImportLib.h"
#include "files/import/TSEPAXMLImporter.h"
#include "files/import/TXLSFileImporter.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatabaseFailure.h"
#include "payments/storage/TStorageDB.h"

#include <QFile>
#include <QFileInfo>

namespace
{
// Same value as TImportSettings::cFieldCount: one entry per booking field.
constexpr int cColumnCount = 24;

bool SameText(const QString& pLeft, const QString& pRight)
{
    return pLeft.compare(pRight, Qt::CaseInsensitive) == 0;
}

void LogError(const QString& pWhere, const QString& pMessage)
{
    // Masked part by part: the log masks a password up to the line's end, which would swallow
    // the error text behind a connection string.
    TCommonMessageManager::WriteError(QStringLiteral("TImportStarter.StartImport: %1: %2")
                                          .arg(MaskPasswords(pWhere), MaskPasswords(pMessage)));
}

// Names the source in logs and messages, and keys the stored layout: the connection string for a
// database, otherwise the raw path string.
QString SourceName(const IImportSettings& pSettings)
{
    return pSettings.GetFileType() == ftDBConnection ? pSettings.GetDBConnection()
                                                     : pSettings.GetFilePath();
}

// Whether a payment file holds debits, told from its start: a DTAUS debit file is of kind "LK",
// a SEPA debit file is a pain.008 document. The command line sets no flag for this, so the
// starter looks itself.
bool FileHoldsDebits(const QString& pPath, TFileType pFileType)
{
    // A pipe or a device is not looked into: its importer refuses it.
    if (!IrregularFileKind(pPath, true).isEmpty())
        return false;
    // A file that cannot be opened counts as holding no debits.
    QFile file(ApiPath(pPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // DTA reads 7 bytes and takes bytes 5 and 6, upper-cased, as the kind, so a file shorter than
    // 7 bytes counts as no debit; SEPA searches the lower-cased first 4096 bytes for "pain.008".
    const QByteArray start = file.read(pFileType == ftDTA ? 7 : 4096);
    if (pFileType == ftDTA)
        return start.size() == 7 && start.mid(5, 2).toUpper() == "LK";
    return start.toLower().contains("pain.008");
}
} // namespace

// The four callbacks are stored and handed to every importer that ImportSources creates.
TImportStarter::TImportStarter(const std::shared_ptr<IImportSettings>& pImportSettings,
                               TProgressPanelInitializeEvent pOnProgressPanelInitialize,
                               TProgressPanelStepEvent pOnProgressPanelStep,
                               TImportCancelEvent pOnImportCancel, TAddErrorsEvent pOnAddErrors)
    : fImportSettings(pImportSettings),
      fOnProgressPanelInitialize(std::move(pOnProgressPanelInitialize)),
      fOnProgressPanelStep(std::move(pOnProgressPanelStep)),
      fOnImportCancel(std::move(pOnImportCancel)), fOnAddErrors(std::move(pOnAddErrors))
{}

TImportStarter::~TImportStarter() = default;

// DTA, SEPA and database settings map straight to their importers. A plain file is dispatched by
// TImportFile::GetFileType of GetFilePath, so callers set the path to one source first; an unknown
// type raises a predictable exception naming the suffix and the path.
std::unique_ptr<TFileImporter>
TImportStarter::CreateImporter(const std::shared_ptr<IImportSettings>& pImportSettings)
{
    switch (pImportSettings->GetFileType())
    {
    case ftDBConnection:
        return std::make_unique<TADOImporter>(pImportSettings);
    case ftDTA:
        return std::make_unique<TDTAFileImporter>(pImportSettings);
    case ftSEPA:
        return std::make_unique<TSEPAXMLImporter>(pImportSettings);
    case ftFile:
        break;
    }
    const QString path = pImportSettings->GetFilePath();
    switch (TImportFile::GetFileType(path))
    {
    case ffCsv:
        return std::make_unique<TCSVFileImporter>(pImportSettings);
    case ffExcelOpen:
    case ffExcelSave:
        return std::make_unique<TXLSFileImporter>(pImportSettings);
    case ffAccess:
        return std::make_unique<TADOImporter>(pImportSettings);
    default:
        break;
    }
    throw EImportPredictableException(QStringLiteral("Unbekannter Dateityp: ") +
                                      QFileInfo(path).suffix().toLower() +
                                      QStringLiteral(" Datei: ") + path);
}

// Only spreadsheet, CSV, Access and database sources go through table probing and column
// assignment.
bool TImportStarter::IsTableSource() const
{
    const TFileType type = fImportSettings->GetFileType();
    return type == ftFile || type == ftDBConnection;
}

bool TImportStarter::StartImport()
{
    // Cleared so that a run that succeeds leaves no reason from an earlier run.
    fFailureReason.clear();
    // Before anything opens a source or takes the window: a pipe among the files would hold the
    // import at its opening.
    try
    {
        if (fImportSettings->GetFileType() != ftDBConnection)
            for (const QString& path : fImportSettings->GetFilePaths())
                TImportFile::RefuseIrregularFile(path);
    }
    catch (const EImportException& e)
    {
        Fail(SourceName(*fImportSettings), e.Message());
        return false;
    }
    // ProbeTable runs before BeginImport, so its failure leaves the host untouched and no
    // EndImport is needed.
    if (!ProbeTable())
        return false;
    try
    {
        // Once BeginImport has started, every exit goes through EndImport, which re-enables the
        // grid and bookings it disabled.
        BeginImport();
    }
    catch (const EImportException& e)
    {
        Fail(SourceName(*fImportSettings), e.Message());
        EndImport();
        return false;
    }
    if (DebitsRefused())
    {
        fErrorMessage = QStringLiteral(
            "Das ausgewählte Konto ist nicht für Lastschriften eingerichtet.\r\n\r\nWählen Sie ein "
            "anderes Konto auf der Seite \"Kontoauswahl\" aus oder aktivieren Sie Lastschriften "
            "für dieses Konto.");
        // Exit code 303 is set for this refusal, the same code used for DTA debits into a SEPA
        // account.
        TExitCode::Set(303);
        Fail(SourceName(*fImportSettings), fErrorMessage);
        EndImport();
        return false;
    }

    // ImportSources overwrites the path with each single source, so the joined string is kept and
    // restored before SaveSettings stores the layout under it.
    const QString filePath = fImportSettings->GetFilePath();
    bool result = false;
    try
    {
        result = ImportSources();
    }
    catch (...)
    {
        // Any other exception still restores the path, stores the layout and releases the host
        // before it propagates.
        fImportSettings->SetFilePath(filePath);
        SaveSettings();
        EndImport();
        throw;
    }
    fImportSettings->SetFilePath(filePath);
    SaveSettings();
    EndImport();
    return result;
}

// Returns true when there is nothing to probe: no table name, a non-table source, or a CSV file.
// Otherwise it prepares an importer on the first file or on the connection, so that a missing
// table is caught before anything is locked. The file path is restored on every exit.
bool TImportStarter::ProbeTable()
{
    const TFileType type = fImportSettings->GetFileType();
    if (fImportSettings->GetTableName().isEmpty() || !IsTableSource())
        return true;
    const QStringList paths = fImportSettings->GetFilePaths();
    if (type == ftFile && (paths.isEmpty() || TImportFile::GetFileType(paths.first()) == ffCsv))
        return true;
    const QString filePath = fImportSettings->GetFilePath();
    try
    {
        if (type == ftFile)
            fImportSettings->SetFilePath(paths.first());
        CreateImporter(fImportSettings)->Prepare();
        fImportSettings->SetFilePath(filePath);
        return true;
    }
    catch (const EImportTableNotFoundException& e)
    {
        fImportSettings->SetFilePath(filePath);
        Fail(SourceName(*fImportSettings), e.Message());
        fErrorMessage =
            QStringLiteral(
                "Die Tabelle \"%1\" wurde nicht gefunden.\r\n\r\nKlicken Sie erneut auf \"Import "
                "starten\", um aus der ersten Tabelle zu importieren.\r\nAlternativ klicken Sie "
                "auf \"Zurück\", um eine andere Tabelle auszuwählen. Sie können nur dann zwischen "
                "verschiedenen Tabellen wählen, wenn mehr als eine gefunden wurde.")
                .arg(fImportSettings->GetTableName());
        // Clearing the name lets the next "Import starten" import from the first table, as the
        // message tells the user.
        fImportSettings->SetTableName(QString());
    }
    catch (const EImportException& e)
    {
        fImportSettings->SetFilePath(filePath);
        Fail(SourceName(*fImportSettings), e.Message());
    }
    return false;
}

void TImportStarter::BeginImport()
{
    const std::shared_ptr<IImportHost> host = TImportHost::Get();
    // Posts pending edits before switching accounts or disabling bookings.
    host->PostTransaction();
    if (IsTableSource() || !fImportSettings->GetUseAccountFromFile())
    {
        // Settings without an account name stay with the current account; switching to an empty
        // name would fall back to whichever account sorts first.
        const QString selected = fImportSettings->GetSelectedAccount();
        // The comparison is case-insensitive, so a selected "giro" while "Giro" is current causes
        // no switch.
        if (!selected.isEmpty() &&
            !SameText(TCurrentAccount::GetInstance()->GetAccountName(), selected))
            host->SwitchAccount(selected);
    }
    host->EnableGrid(false);
    try
    {
        host->PostAndDisableBookings();
    }
    catch (const EMultiUserDatabaseException& e)
    {
        const TDatabaseFailure::TKind kind = TDatabaseFailure::KindOf(e);
        // Unrecognised database failures become a plain import failure; recognised ones are logged
        // and turned into the user text for their kind.
        if (kind == TDatabaseFailure::dfOther)
            throw EImportException(e.Message());
        TMessageManager::Write(QStringLiteral("TImportStarter.BeginImport"), e);
        throw EImportException(
            TDatabaseFailure::UserText(kind, QStringLiteral("Es wurde nichts importiert.")));
    }
    if (IsTableSource())
        AssignColumns();
}

// Installs a copy of the global format settings that differs only in its decimal separator.
void TImportStarter::UseDecimalSeparator(QChar pSeparator)
{
    TFormatSettings settings = *FormatSettings();
    settings.DecimalSeparator = pSeparator;
    SetFormatSettings(settings);
}

void TImportStarter::AssignColumns()
{
    const std::shared_ptr<IImportSettings>& settings = fImportSettings;
    // The original settings are saved only once, so a second call within the same run cannot
    // overwrite them with the changed ones; EndImport restores them.
    if (!fSavedFormatSettings)
        fSavedFormatSettings = *FormatSettings();
    UseDecimalSeparator(settings->GetDecimalSeparator());
    const QString noColumns = QStringLiteral("Keine Spalten zugeordnet.");
    // A source that cannot be read says why, with its file and line, rather than that no
    // column matched.
    const auto titles = [&settings] {
        QString failure;
        QStringList read = TImportLib::ScanFileColumnTitles(settings, &failure);
        if (!failure.isEmpty())
            throw EImportException(failure);
        return read;
    };

    // A scheme already in the settings wins: indices are rebuilt from titles only when none are
    // assigned, and the run fails if they are still unassigned.
    if (TImportLib::IsColumnSchemeAvailable(*settings))
    {
        if (!TImportLib::AreColumnsAssigned(*settings))
            TImportLib::SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(*settings, titles());
        if (!TImportLib::AreColumnsAssigned(*settings))
            throw EImportException(noColumns);
        return;
    }

    const QStringList paths = settings->GetFilePaths();
    if (settings->GetFileType() == ftFile && !paths.isEmpty() &&
        TImportFile::GetFileType(paths.first()) == ffCsv)
    {
        // Separators are guessed before the titles are read, and the decimal separator is applied
        // again because the guess may have changed it.
        TImportLib::SpecifySeparator(*settings);
        // A bank's export with lines above its table: they are no bookings.
        if (settings->GetNumberOfLinesToIngoreFromBeginning() == 1)
            TImportLib::SpecifyTitleRow(*settings);
        UseDecimalSeparator(settings->GetDecimalSeparator());
    }
    const QStringList sourceTitles = titles();
    // Stores the matched titles so the saved layout can be matched next time. A field's index
    // below 2 gets an empty title; index n takes source title n-2, so index 4 names
    // sourceTitles[2].
    if (TImportLib::FindWellKnownColumns(*settings, sourceTitles))
    {
        const QList<int> indices = settings->GetColumnIndices();
        QStringList titles;
        for (int field = 0; field < cColumnCount; ++field)
        {
            const int index = indices.value(field);
            titles.append(index >= 2 ? sourceTitles.value(index - 2) : QString());
        }
        settings->SetColumnTitles(titles);
        // Well-known columns carry no replacement texts, so any earlier ones are cleared.
        settings->SetReplacementTexts(QStringList(cColumnCount, QString()));
        return;
    }

    // The layout of the latest import of the same kind, matched to this source by its titles.
    const QString stored =
        TStorageDB::GetInstance()->GetLatestImportSettingsForFileType(settings->GetFileType());
    if (stored.isEmpty())
        throw EImportException(noColumns);
    const std::shared_ptr<IImportSettings> latest =
        TImportLib::GetImportSettingsForXMLString(stored);
    if (!TImportLib::IsColumnSchemeAvailable(*latest))
        throw EImportException(noColumns);
    settings->SetColumnTitles(latest->GetColumnTitles());
    settings->SetReplacementTexts(latest->GetReplacementTexts());
    // Indices are zeroed before rebuilding, so that only matches against this source count.
    settings->SetColumnIndices(QList<int>(cColumnCount, 0));
    settings->SetNumberOfLinesToIngoreFromBeginning(
        latest->GetNumberOfLinesToIngoreFromBeginning());
    TImportLib::SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(*settings, titles());
    if (!TImportLib::AreColumnsAssigned(*settings))
    {
        // The borrowed titles and texts are removed again, leaving the settings without a scheme.
        settings->SetColumnTitles(QStringList(cColumnCount, QString()));
        settings->SetReplacementTexts(QStringList(cColumnCount, QString()));
        throw EImportException(noColumns);
    }
}

bool TImportStarter::DebitsRefused() const
{
    // An account with any debit type takes everything.
    if (TCurrentAccount::GetInstance()->GetDebitType() != cNoDebitType)
        return false;
    // A table source is refused only when its booking type is debit. DTA/SEPA files are refused
    // via the flag or by reading each file's start, unless the account comes from the file.
    if (IsTableSource())
        return fImportSettings->GetBookingType() == btDebit;
    if (fImportSettings->GetUseAccountFromFile())
        return false;
    if (fDTAorSEPAFilesContainDebits)
        return true;
    const QStringList paths = fImportSettings->GetFilePaths();
    return std::any_of(paths.begin(), paths.end(), [this](const QString& pPath) {
        return FileHoldsDebits(pPath, fImportSettings->GetFileType());
    });
}

bool TImportStarter::ImportSources()
{
    // A database is imported once; the empty entry only drives one pass of the loop and leaves the
    // connection setting untouched.
    const bool database = fImportSettings->GetFileType() == ftDBConnection;
    const QStringList sources = database ? QStringList{QString()} : fImportSettings->GetFilePaths();
    for (const QString& source : sources)
    {
        // Every importer reads the current file path, so it is pointed at the current source.
        if (!database)
            fImportSettings->SetFilePath(source);
        const QString name = SourceName(*fImportSettings);
        std::unique_ptr<TFileImporter> importer;
        try
        {
            importer = CreateImporter(fImportSettings);
        }
        catch (const EImportPredictableException& e)
        {
            Fail(name, e.Message());
            return false;
        }
        // Creation may also return no importer, which is treated as a failure of this source.
        if (!importer)
        {
            Fail(name, QStringLiteral("Import konnte nicht gestartet werden."));
            return false;
        }
        importer->ListFaultsOnly(fListFaultsOnly);
        importer->OnProgressPanelInitialize = fOnProgressPanelInitialize;
        importer->OnProgressPanelStep = fOnProgressPanelStep;
        importer->OnImportCancel = fOnImportCancel;
        try
        {
            importer->Prepare();
            importer->Import();
            // Rows and errors are reported only after a completed import; any exception below ends
            // the whole run at this source.
            ReportRows(*importer, name);
            if (fOnAddErrors)
                fOnAddErrors(importer->Errors());
        }
        catch (const EImportOfDTADebitsIntoSEPAAccountWithDebitsDisabledException& e)
        {
            fErrorMessage = QStringLiteral(
                "Es ist nicht möglich Lastschriften aus einer DTA-Datei in ein SEPA-Konto zu "
                "importieren, für das Lastschriften deaktiviert sind.\r\n\r\nWenn in der "
                "DTA-Datei verschiedene Auftraggeberkonten vorliegen, wurden möglicherweise "
                "bereits Buchungen importiert.\r\n\r\nBitte brechen Sie den Import ab und "
                "kontrollieren Sie ggf. offene Buchungen in allen Konten.");
            // Exit code 303, as for the refusal in StartImport.
            TExitCode::Set(303);
            Fail(name, e.Message());
            return false;
        }
        catch (const EImportException& e)
        {
            Fail(name, e.Message());
            return false;
        }
        catch (const EDTAException& e)
        {
            Fail(name, e.Message());
            return false;
        }
        // The importer is released before the cancel check. A cancel stops further sources but the
        // run still returns true.
        importer.reset();
        if (fOnImportCancel && fOnImportCancel())
            break;
    }
    // The command line has said it on standard error, source by source; a window says it once.
    if (!fNotStoredReport.isEmpty() && !SilentMode())
        TDialog::Show(fNotStoredReport.join(QStringLiteral("\n\n")), dtWarning,
                      TQuorDialogButtons{dbOk}, drOk);
    // Once for the import, not once per booking: the whole column is missing, no row is wrong.
    if (fUndatedRows > 0)
        TDialog::Show(QStringLiteral("Für das Ausführungsdatum wurde keine Spalte zugeordnet. "
                                     "Das Ausführungsdatum der importierten Buchungen wurde auf "
                                     "Heute gesetzt."),
                      dtWarning, TQuorDialogButtons{dbOk}, drOk);
    return true;
}

namespace
{
// Rows as a reader finds them again in the file: "3, 7, 12"; a long list ends with the count of
// the rest, so that a file of many such rows gives a message that can still be read.
QString RowList(const QList<int>& pRows)
{
    // For example, 25 rows give the first 20 numbers followed by " und 5 weitere".
    constexpr qsizetype cNamed = 20;
    QStringList named;
    for (qsizetype i = 0; i < pRows.size() && i < cNamed; ++i)
        named << QString::number(pRows.at(i));
    QString list = named.join(QStringLiteral(", "));
    if (pRows.size() > cNamed)
        list += QStringLiteral(" und %1 weitere").arg(pRows.size() - cNamed);
    return list;
}
} // namespace

void TImportStarter::ReportRows(const TFileImporter& pImporter, const QString& pSource)
{
    // Undated rows are summed over all sources and reported once by ImportSources.
    fUndatedRows += pImporter.UndatedRows();
    const QList<int>& skipped = pImporter.SkippedRows();
    const QList<int>& dropped = pImporter.DroppedRows();
    QStringList report;
    const auto say = [&](const QList<int>& pRows, const QString& pWhat) {
        if (!pRows.isEmpty())
            report << QStringLiteral("Datei \"%1\": %2 %3 nicht übernommen: Zeile %4.")
                          .arg(pSource)
                          .arg(pRows.size())
                          .arg(pWhat, RowList(pRows));
    };
    // Skipped and dropped rows go into the report, which marks the run as incomplete.
    say(skipped, QStringLiteral("Zeile(n) ohne Empfänger, Konto und Betrag wurden"));
    say(dropped, QStringLiteral("ungültige Buchung(en) wurden wie eingestellt"));
    // Said, but no fault of the run: money that came in is never to be paid, and what the
    // bookings cannot carry is named so that nobody takes it for sent.
    QStringList notices;
    if (const QList<int>& incoming = pImporter.IncomingRows(); !incoming.isEmpty())
        notices << QStringLiteral("Datei \"%1\": %2 Zeile(n) mit Geldeingängen (Gutschrift, "
                                  "Haben) sind keine Zahlungen und wurden nicht übernommen: "
                                  "Zeile %3.")
                       .arg(pSource)
                       .arg(incoming.size())
                       .arg(RowList(incoming));
    if (const QList<int>& moved = pImporter.MovedDateRows(); !moved.isEmpty())
        notices << QStringLiteral("Datei \"%1\": Bei %2 Buchung(en) lag das Ausführungsdatum "
                                  "vor dem frühesten Tag, an dem die Bank sie ausführen kann, "
                                  "oder auf einem Tag, an dem sie nicht ausführt; die "
                                  "automatische Korrektur des Kontos hat es auf den nächsten "
                                  "möglichen Tag verschoben: Zeile %3.")
                       .arg(pSource)
                       .arg(moved.size())
                       .arg(RowList(moved));
    notices << pImporter.Notices();
    // Every line also goes to the message log, which covers runs without a window.
    for (const QString& line : std::as_const(report) + notices)
        TCommonMessageManager::WriteError(line);
    fNotStoredReport << report << notices;
    if (report.isEmpty())
        return;
    // Only skipped and dropped rows are counted and set exit code 203; notices alone leave both
    // unchanged.
    fNotStoredRows += int(skipped.size() + dropped.size());
    // Bookings of the source were skipped: the run must not end as if all were taken.
    TExitCode::Set(203);
}

void TImportStarter::Fail(const QString& pWhere, const QString& pMessage)
{
    // Keeps only the latest message; earlier failures remain only in the log.
    fFailureReason = pMessage;
    LogError(pWhere, pMessage);
}

void TImportStarter::SaveSettings()
{
    // Serialising also normalises the settings object itself, resetting values that do not apply
    // to the source kind.
    const QString xml = TImportLib::GetXMLStringForImportSettings(*fImportSettings);
    try
    {
        // Stored under the file type and the source name, which is the joined path string restored
        // by StartImport.
        TStorageDB::GetInstance()->InsertOrUpdateImportSettings(xml, fImportSettings->GetFileType(),
                                                                SourceName(*fImportSettings));
    }
    catch (const std::exception& e)
    {
        // The layout is kept for the next import of the kind; a database that cannot be written
        // now (a full disk, another program) has already been reported by the import itself.
        if (TDatabaseFailure::KindOf(e) == TDatabaseFailure::dfOther)
            throw;
        TMessageManager::Write(QStringLiteral("TImportStarter.SaveSettings: layout not kept"), e);
    }
}

void TImportStarter::EndImport()
{
    // Restores the format settings only if AssignColumns changed them in this run, then forgets
    // the saved copy.
    if (fSavedFormatSettings)
    {
        SetFormatSettings(*fSavedFormatSettings);
        fSavedFormatSettings.reset();
    }
    // Drops the current account instance, which BeginImport may have switched, before the host
    // reopens bookings.
    TCurrentAccount::DestroyInstance();
    const std::shared_ptr<IImportHost> host = TImportHost::Get();
    host->EnableBookings();
    host->EnableGrid(true);
    host->BuchungenReopen();
    host->UpdatemandateUI();
    host->UpdateRecentlyUsedMenuEntries();
}
