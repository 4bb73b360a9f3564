/*
 * Reads the process's parameters and chooses between the command dialect, run by
 * THandlerCommandLine with errors echoed to the console, and the older switch dialect, which this
 * class runs itself. The constructor keeps each parameter trimmed in fTyped and an upper-cased
 * copy in fUpper at the same index, so a switch found in fUpper gives the index of its typed value
 * in fTyped. RunSwitchDialect checks duplicates, action combinations, account and type in a fixed
 * order, then runs a balance query, or an import followed by at most one write. Each refusal goes
 * through Refuse and stops every later step.
 */
#include "app/commands/TLegacyCommandLine.h"

#include "app/commands/TCommandExecutor.h"
#include "app/commands/TCommandLineFacts.h"
#include "app/commands/TConsoleMessageHandler.h"
#include "app/commands/THandlerCommandLine.h"
#include "core/cmdline/TExitCode.h"
#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/files/RegularFile.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "core/utils/TSystem.h"
#include "files/banking/TBankingOnline.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportSettings.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace
{
// Shared by Import, CanWriteFile and WriteHBCI, always with exit code 112.
QString TypeMissingText()
{
    return QStringLiteral("Es wurde kein '/TYPE' Parameter angegeben. \nBitte ergänzen Sie ihre "
                          "Eingabe um den Parameter /TYPE mit entsprechendem Wert 0 (Überweisung) "
                          "oder 1 (Lastschrift) und versuchen Sie es erneut.");
}

QString NotCombinableText(const QString& pFirst, const QString& pSecond)
{
    return QStringLiteral("Der Parameter %1 kann nicht mit dem Parameter %2 kombiniert verwendet "
                          "werden.")
        .arg(pFirst, pSecond);
}

QString TargetFolderError(const QString& pFolder)
{
    return QStringLiteral("Das Zielverzeichnis \"%1\" konnte nicht erstellt werden. Der Dateipfad "
                          "oder der Dateiname enthält möglicherweise unerlaubte "
                          "Zeichen(*,\",/,\\,:,?,<,>) oder ist leer.")
        .arg(pFolder);
}

QString NoBookingsText()
{
    return QStringLiteral("Es existieren keine zu verarbeitenden Buchungen.");
}

// A switch is "/" and a word; an absolute path has a "/" further on, so "/tmp/x.xml" is a value.
bool IsSwitchEntry(const QString& pEntry)
{
    // A lone "/" also counts as a switch, since no second slash is found.
    return pEntry.startsWith(u'/') && pEntry.indexOf(u'/', 1) < 0;
}

bool IsBareServer(const QString& pPath)
{
    // Matches "//host" or "//host/" with nothing after; "//host/share" does not match. SplitTarget
    // treats a match as a folder.
    static const QRegularExpression server(QStringLiteral("^//[^/]+/?$"));
    return server.match(pPath).hasMatch();
}

// The kinds of import source the switch dialect accepts, by the file's name and first bytes.
bool IsSupportedImportSource(const QString& pPath, bool& pIsDTA, bool& pIsSEPA)
{
    // Reset first, so a missing file reports neither kind.
    pIsDTA = false;
    pIsSEPA = false;
    if (!FileExists(pPath))
        return false;
    const QString extension = TPath::ExtractFileExtension(pPath).toLower();
    // ".xml" counts as SEPA by its name alone; the extension is lower-cased, so ".XML" matches
    // too.
    if (extension == u".xml")
    {
        pIsSEPA = true;
        return true;
    }
    // Spreadsheet and database files are accepted with neither flag set, so Import then demands
    // /TYPE for them.
    if (extension == u".xls" || extension == u".xlsx" || extension == u".xlsm" ||
        extension == u".mdb" || extension == u".accdb")
        return true;
    // Only files with other extensions are tested for the leading "0128A". Such a file counts as
    // DTA whatever its extension, while ".csv" and ".txt" are accepted without it.
    pIsDTA = FileStartsWith(pPath, QStringLiteral("0128A"), true);
    return pIsDTA || extension == u".csv" || extension == u".txt";
}
} // namespace

TLegacyCommandLine::TLegacyCommandLine(TCommandExecutor& pExecutor, QStringList pParameters)
    : fExecutor(pExecutor), fTyped(std::move(pParameters))
{
    // Trimming comes before the upper-case copy is built, so both lists have the same length and
    // matching entries.
    for (QString& entry : fTyped)
        entry = entry.trimmed();
    for (const QString& entry : fTyped)
        fUpper << QLocale().toUpper(entry);
}

bool TLegacyCommandLine::HasOwnArguments(const QStringList& pParameters)
{
    // Index 0 is the program path. A foreign switch that takes a value also skips the next entry,
    // so that value is not taken for an own argument.
    for (int i = 1; i < pParameters.size(); ++i)
    {
        if (THandlerCommandLine::IsForeignSwitch(pParameters.at(i)))
        {
            if (THandlerCommandLine::IsForeignSwitchWithValue(pParameters.at(i)))
                ++i;
            continue;
        }
        return true;
    }
    return false;
}

void TLegacyCommandLine::Refuse(const QString& pMessage, int pExitCode)
{
    // Callers return right after this call, so the first refusal ends the dialect.
    TDialog::ShowError(pMessage, dtError, TQuorDialogButtons{dbClose}, drClose);
    TExitCode::Set(pExitCode);
}

int TLegacyCommandLine::IndexOf(const QString& pSwitch) const
{
    // Matches whole entries only, so callers pass the switch in upper case; a typed "/write"
    // matches "/WRITE", but "/WRITE:x" does not.
    return int(fUpper.indexOf(pSwitch));
}

bool TLegacyCommandLine::Has(const QString& pSwitch) const
{
    return IndexOf(pSwitch) >= 0;
}

bool TLegacyCommandLine::ValueAfter(const QString& pSwitch, QString& pValue) const
{
    const int index = IndexOf(pSwitch);
    // Gives no value when the switch is last or is followed by another switch, so "/KONTO /TYPE 1"
    // names no account; a path such as "/tmp/a" still counts as a value.
    if (index < 0 || index + 1 >= fTyped.size() || IsSwitchEntry(fTyped.at(index + 1)))
        return false;
    pValue = fTyped.at(index + 1);
    return true;
}

QStringList TLegacyCommandLine::EntriesAfter(const QString& pSwitch) const
{
    QStringList entries;
    const int index = IndexOf(pSwitch);
    if (index < 0)
        return entries;
    // Stops at the next switch or at the end; a switch that is last gives an empty list.
    for (int i = index + 1; i < fTyped.size() && !IsSwitchEntry(fTyped.at(i)); ++i)
        entries << fTyped.at(i);
    return entries;
}

bool TLegacyCommandLine::HandleCommandLineLegacy(const std::function<void()>& pBeforeCommandDialect)
{
    // A false result lets the start go on normally, as the program is not to end.
    if (fTyped.size() < 2 || fUpper.at(1) == u"/UPDATEBLZ")
        return false;
    // A start with only start-up or library switches is a normal start, not a command line.
    if (!HasOwnArguments(fTyped))
        return false;
    // Substring tests on the joined line, so "/KONTOSTAND" also contains "/KONTO" and "/WRITESEPA"
    // contains "/WRITE"; one hit marks the line as the switch dialect.
    const QString line = fUpper.join(u' ');
    bool legacy = false;
    for (const char* action : {"/WRITE", "/IMPORT", "/WRITEHBCI", "/WRITESEPA", "/CLEARHISTORY",
                               "/DTA", "/SETTINGS", "/KONTO", "/KONTOSTAND"})
        legacy = legacy || line.contains(QLatin1String(action));
    // "COMMAND" anywhere wins over any switch word, and a line with no switch word also goes to
    // the command dialect. The switch dialect always ends the program, hence true.
    if (line.contains(QLatin1String("COMMAND")) || !legacy)
        return RunCommandDialect(pBeforeCommandDialect);
    RunSwitchDialect();
    return true;
}

bool TLegacyCommandLine::RunCommandDialect(const std::function<void()>& pBeforeCommandDialect)
{
    // Runs before the console handler is registered.
    if (pBeforeCommandDialect)
        pBeforeCommandDialect();
    // The dialect's English refusals reach the message log only; a script reads standard error.
    auto console = std::make_shared<TConsoleMessageHandler>();
    console->SetMessageLevel(mlError);
    TMessageManager::Enregister(console);
    struct TDeregister
    {
        std::shared_ptr<TConsoleMessageHandler> Handler;
        // The guard deregisters the handler on every way out of this method, including an
        // exception from Execute.
        ~TDeregister() { TMessageManager::Deregister(Handler); }
    } deregister{console};
    // The constructor already acts on the start-moment switches and may set an exit code; a
    // non-zero code ends the program without connecting or executing.
    THandlerCommandLine handler(TCommandLineFacts::FromDatabase());
    if (TExitCode::Get() != 0)
        return true;
    // Connected before Execute so that the handler's events reach the executor.
    fExecutor.Connect(handler);
    return handler.Execute();
}

void TLegacyCommandLine::RunSwitchDialect()
{
    QStringList switches;
    // Collected from fUpper, so "/import" and "/IMPORT" count as the same switch; values with a
    // second slash are left out.
    for (const QString& entry : fUpper)
        if (IsSwitchEntry(entry))
            switches << entry;
    // The set is smaller than the list whenever any switch repeats, which is refused with 104.
    if (QSet<QString>(switches.begin(), switches.end()).size() != switches.size())
        return Refuse(QStringLiteral("Der gleiche Parameter wurde mehrfach übergeben."), 104);

    const int update = IndexOf(QStringLiteral("/UPDATEBLZ"));
    if (update >= 0)
    {
        // Removes "/UPDATEBLZ" together with the entry after it, when there is one, from both
        // lists at once so their indices stay aligned.
        const int count = update + 1 < fUpper.size() ? 2 : 1;
        fUpper.remove(update, count);
        fTyped.remove(update, count);
    }

    const bool write = Has(QStringLiteral("/WRITE"));
    const bool writeSEPA = Has(QStringLiteral("/WRITESEPA"));
    const bool writeHBCI = Has(QStringLiteral("/WRITEHBCI"));
    // /KONTO, /TYPE, /MANDATETYPE, /NOGUI or /CLEARHISTORY without an action switch is refused
    // with 101.
    if (!write && !writeSEPA && !writeHBCI && !Has(QStringLiteral("/IMPORT")) &&
        !Has(QStringLiteral("/SETTINGS")) && !Has(QStringLiteral("/KONTOSTAND")))
        return Refuse(
            QStringLiteral("Es wurde kein Aktionsparameter übergeben. Folgende Aktionen sind "
                           "möglich: /WRITE, /WRITESEPA, /WRITEHBCI, /IMPORT, /SETTINGS oder "
                           "/KONTOSTAND."),
            101);
    // Each bool counts as 0 or 1, so any two write switches together give 102.
    if (int(write) + int(writeSEPA) + int(writeHBCI) > 1)
        return Refuse(QStringLiteral("Die folgenden Parameter dürfen nicht kombiniert werden: "
                                     "/WRITE, /WRITESEPA und /WRITEHBCI."),
                      102);
    const bool noGUI = Has(QStringLiteral("/NOGUI"));
    if (noGUI && writeHBCI)
        return Refuse(NotCombinableText(QStringLiteral("/WRITEHBCI"), QStringLiteral("/NOGUI")),
                      103);
    // /SETTINGS ends the dialect after the dialog, so an import or write given with it never runs.
    if (Has(QStringLiteral("/SETTINGS")))
    {
        if (noGUI)
            return Refuse(NotCombinableText(QStringLiteral("/SETTINGS"), QStringLiteral("/NOGUI")),
                          103);
        // The dialog belongs to the program window, which installs the way to it.
        if (TCommandExecutor::OnShowSettings)
            TCommandExecutor::OnShowSettings();
        return;
    }

    QString value;
    // The account switch comes first, so the type update, balance query, import and writes all use
    // that account. A failed switch is refused with 301; without a value, the current account
    // stays in use.
    if (ValueAfter(QStringLiteral("/KONTO"), value))
    {
        if (!fExecutor.SwitchAccount(value))
            return Refuse(QStringLiteral("Das Konto \"%1\" wurde nicht gefunden.").arg(value), 301);
    }
    if (ValueAfter(QStringLiteral("/TYPE"), value))
    {
        bool ok = false;
        // "1" gives ok and 1, while "x" fails the conversion; both a failed conversion and a
        // number such as 2 are refused with 111.
        const int type = value.toInt(&ok);
        if (!ok || (type != 0 && type != 1))
            return Refuse(
                QStringLiteral("Der Transaktionstyp \"%1\" ist unbekannt oder wurde nicht "
                               "angegeben. Bitte nutzen Sie für Überweisungen = 0, "
                               "Lastschriften = 1.")
                    .arg(value),
                111);
        // Stored in the account's DefaultType column; fBookingType keeps the same choice for the
        // DTA and SEPA writes.
        fExecutor.UpdateCurrentAccountColumn(QStringLiteral("DefaultType"), type);
        fTypeGiven = true;
        fBookingType = type;
    }
    // A balance query returns early, so with /KONTOSTAND no import or write runs.
    if (Has(QStringLiteral("/KONTOSTAND")))
        return BalanceQuery();
    if (ValueAfter(QStringLiteral("/MANDATETYPE"), value))
    {
        bool ok = false;
        const int mandateType = value.toInt(&ok);
        // A value that is no number is refused like a number outside the range.
        fMandateType = ok ? mandateType : 2;
    }
    // The write switches were checked to be exclusive above, so at most one write runs, and only
    // after a successful import when /IMPORT is given.
    if (Has(QStringLiteral("/IMPORT")) && !Import())
        return;
    if (write)
        WriteDTA();
    else if (writeSEPA)
        WriteSEPA();
    else if (writeHBCI)
        WriteHBCI();
}

bool TLegacyCommandLine::Import()
{
    QString source;
    QString table;
    bool database = false;
    // Entries are read in order: a later file or "DB=" replaces the earlier source, and a file
    // after "DB=" clears the database mark.
    for (const QString& entry : EntriesAfter(QStringLiteral("/IMPORT")))
    {
        if (entry.startsWith(QLatin1String("TABLE="), Qt::CaseInsensitive))
        {
            table = entry.mid(6);
            continue;
        }
        if (entry.startsWith(QLatin1String("DB="), Qt::CaseInsensitive))
        {
            source = entry.mid(3);
            database = true;
            continue;
        }
        const QString expanded = TSystem::ExpandEnvironmentStrings(entry);
        if (!FileExists(expanded))
        {
            // The message names the entry as typed, not the expanded path.
            Refuse(QStringLiteral("Die %1-Datei \"%2\" existiert nicht.")
                       .arg(QStringLiteral("Import"), entry),
                   201);
            return false;
        }
        // A non-empty reason means the path exists but is not a regular file; that reason is the
        // refusal text.
        if (const QString reason = NoRegularFileReason(expanded); !reason.isEmpty())
        {
            Refuse(reason, 201);
            return false;
        }
        // Relative to the folder the command was started in.
        source = TPath::MakeCanonic(expanded);
        database = false;
    }
    bool isDTA = false;
    bool isSEPA = false;
    // Database sources and an empty source skip the file-kind check, so both need /TYPE in the
    // next step.
    if (!database && !source.isEmpty() &&
        !IsSupportedImportSource(TSystem::ExpandEnvironmentStrings(source), isDTA, isSEPA))
    {
        Refuse(QStringLiteral("Die zu importierende Quelle weist keine unterstützte Dateiendung "
                              "auf und kann nicht importiert werden."),
               202);
        return false;
    }
    // Only DTA and SEPA files carry their own type; every other source without /TYPE is refused
    // with 112.
    if (!isDTA && !isSEPA && !fTypeGiven)
    {
        Refuse(TypeMissingText(), 112);
        return false;
    }
    const auto account = TCurrentAccount::GetInstance();
    // The mandate checks and the global option apply only when /MANDATETYPE was given and the
    // account's default is debit. A non-numeric value was turned into 2 above and is refused here
    // with 121.
    if (fMandateType != -1 && account->GetDefaultBookingType() == btDebit)
    {
        if (fMandateType != 0 && fMandateType != 1)
        {
            Refuse(QStringLiteral("Falscher Wert für Parameter /MANDATETYPE.\nBitte nutzen Sie für "
                                  "Einzellastschriften = 0, Mehrfachlastschriften = 1."),
                   121);
            return false;
        }
        if (!IsSEPADebitType(account->GetDebitType()))
        {
            Refuse(QStringLiteral("Das genutzte Konto ist nicht für SEPA Lastschriften eingestellt."
                                  "\nUm SEPA Lastschriften mit /MANDATETYPE zu importieren muss "
                                  "für das Konto unter Einstellungen als Lastschriftenart SEPA "
                                  "Core oder B2B eingestellt sein."),
                   302);
            return false;
        }
        TGlobalOptions::GetInstance()->SetMultiMandate(fMandateType == 1);
    }

    const QString path = database ? source : TSystem::ExpandEnvironmentStrings(source);
    // Settings stored for this path take precedence; fresh ones are built only when none exist.
    std::shared_ptr<IImportSettings> settings = fExecutor.StoredImportSettings(path);
    if (!settings)
    {
        settings = std::make_shared<TImportSettings>();
        settings->SetBookingType(account->GetDefaultBookingType());
        // A "DB=" value that is not an ADO connection string takes the file branch with the
        // unexpanded text and ftFile, as both kind flags are false.
        if (database && TDeprecatedStuffContainer::IsADOConnectionString(source))
        {
            settings->SetDBConnection(source);
            settings->SetFileType(ftDBConnection);
        }
        else
        {
            // The file is read where the expanded path points, as its existence was checked.
            settings->SetFilePath(path);
            settings->SetFileType(isDTA ? ftDTA : (isSEPA ? ftSEPA : ftFile));
        }
    }
    // A blank table leaves the stored table name unchanged.
    if (!table.trimmed().isEmpty())
        settings->SetTableName(table);
    // Applied whenever the switch was given, even when the account is not debit and the checks
    // above were skipped.
    if (fMandateType != -1)
        settings->SetMandateMulti(fMandateType == 1);
    // A failed import stops the writes, so they never run on the old bookings alone.
    switch (TCommandExecutor::ImportInWindow(settings))
    {
    case TCommandExecutor::TWindowImport::NoWindow:
        break;
    case TCommandExecutor::TWindowImport::Imported:
        // The import counts as successful only if no exit code was set while it ran.
        return TExitCode::Get() == 0;
    case TCommandExecutor::TWindowImport::NotImported:
        TMessageManager::Write(QStringLiteral("TLegacyCommandLine.Import: the import wizard ended "
                                              "without importing \"%1\"; nothing is written")
                                   .arg(source),
                               mlWarning);
        // An existing code is kept; only a zero code becomes 1, so a script still sees the
        // failure.
        if (TExitCode::Get() == 0)
            TExitCode::Set(1);
        return false;
    }
    return fExecutor.RunImport(settings) && TExitCode::Get() == 0;
}

void TLegacyCommandLine::BalanceQuery()
{
    const auto account = TCurrentAccount::GetInstance();
    const QString heading =
        QStringLiteral("Fehler beim Abrufen des Saldos für Konto %1:\n\n").arg(account->GetKTO());
    QString result;
    bool success = false;
    try
    {
        success = GetBankingOnline()->GetAccountBalance(account->GetHBCIContact(),
                                                        account->GetHBCIAccount(), result, {});
    }
    catch (const std::exception&)
    {
        return Refuse(heading + QStringLiteral("Bitte stellen Sie sicher, dass HBCI aktivert ist."),
                      801);
    }
    // A dialog the user aborted ends the query silently, with no exit code.
    if (result == TBankingOnline::DialogAbortedText())
        return;
    if (!success)
        return Refuse(heading + result, 801);
    const QString text =
        QStringLiteral("Saldo für Konto %1\n%2").arg(account->GetKTO(), result);
    TDialog::Show(text, dtConfirmation, TQuorDialogButtons{dbOk}, drOk);
    // The same text that the dialog showed is passed to the callback when one is installed.
    if (fExecutor.OnBalance)
        fExecutor.OnBalance(text);
}

bool TLegacyCommandLine::CheckPmtInfId(const QString& pId) const
{
    // Example: "Batch-1" passes, "Batch_1" fails on the underscore, and 36 allowed characters fail
    // on the length.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9+?/\\-:().,' ]{1,35}$"));
    if (allowed.match(pId).hasMatch())
        return true;
    Refuse(QStringLiteral("Die Sammlerreferenz \"%1\" ist ungültig. Sie muss aus 1 bis 35 der "
                          "folgenden Zeichen bestehen: A-Z, a-z, 0-9, +, ?, /, -, :, (, ), ., "
                          "Komma, ' und Leerzeichen.")
               .arg(pId),
           131);
    return false;
}

void TLegacyCommandLine::SplitTarget(const QString& pEntry, QString& pFolder, QString& pFileName)
{
    const QString path = TPath::MakeCanonic(pEntry);
    // The trailing slash is checked on the raw entry. A trailing slash, an existing directory, a
    // drive or share root or a bare server all mean a folder with no file name.
    if (pEntry.endsWith(u'/') || DirectoryExists(path) || IsDriveOrShareRoot(path) ||
        IsBareServer(path))
    {
        pFolder = path;
        pFileName.clear();
        return;
    }
    pFolder = TPath::ExtractFilePath(path);
    // Colons in the file name become "-", so "a:b.xml" is written as "a-b.xml".
    pFileName = TPath::ExtractFileName(path).replace(u':', u'-');
}

bool TLegacyCommandLine::ResolveTarget(const QString& pEntry, QString& pFolder,
                                       QString& pFileName) const
{
    QString fileName;
    SplitTarget(pEntry, pFolder, fileName);
    // A folder-only entry keeps the caller's file name, the account default.
    if (!fileName.isEmpty())
        pFileName = fileName;
    // Refused with 501 when the folder is empty or ForceDirectories reports failure.
    if (pFolder.isEmpty() || !ForceDirectories(pFolder))
    {
        Refuse(TargetFolderError(pFolder), 501);
        return false;
    }
    return true;
}

bool TLegacyCommandLine::CanWriteFile() const
{
    // Bookings are checked first, so with no open bookings the refusal is 401 even when /TYPE is
    // missing.
    if (fExecutor.OpenBookingCount() < 1)
        Refuse(NoBookingsText(), 401);
    else if (!fTypeGiven)
        Refuse(TypeMissingText(), 112);
    else
        return true;
    return false;
}

void TLegacyCommandLine::WriteDTA()
{
    if (!CanWriteFile())
        return;
    const auto account = TCurrentAccount::GetInstance();
    QString folder = account->GetExportPath();
    QString fileName = account->GetExportFileNameDTA();
    QString entry;
    // Without a value, /WRITE writes to the account's export path and DTA file name.
    if (ValueAfter(QStringLiteral("/WRITE"), entry) && !ResolveTarget(entry, folder, fileName))
        return;
    // A silent run prints no slips; the option is the user's again afterwards.
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    struct TRestoreSlips
    {
        TGlobalOptions* Options;
        int Former;
        ~TRestoreSlips() { Options->SetAnzZettel(Former); }
    } restoreSlips{options, options->AnzZettel()};
    if (Has(QStringLiteral("/NOGUI")))
        options->SetAnzZettel(0);
    fExecutor.RewriteDTAFile(Has(QStringLiteral("/CLEARHISTORY")), TPath::Combine(folder, fileName),
                             fBookingType == 1 ? btDebit : btTransfer, false);
}

void TLegacyCommandLine::WriteSEPA()
{
    if (!CanWriteFile())
        return;
    const auto account = TCurrentAccount::GetInstance();
    QString folder = account->GetExportPath();
    QString fileName = account->GetExportFileName();
    QString pmtInfId;
    // "ID=" entries are checked at once; every other entry is a target, and a later one replaces
    // the folder and name set by an earlier one. Example: "/WRITESEPA C:/out ID=Batch1" keeps the
    // default file name in C:/out.
    for (const QString& entry : EntriesAfter(QStringLiteral("/WRITESEPA")))
    {
        if (entry.startsWith(QLatin1String("ID="), Qt::CaseInsensitive))
        {
            pmtInfId = entry.mid(3);
            if (!CheckPmtInfId(pmtInfId))
                return;
            continue;
        }
        if (!ResolveTarget(entry, folder, fileName))
            return;
    }
    fExecutor.ShowWriteSEPA(Has(QStringLiteral("/CLEARHISTORY")), TPath::Combine(folder, fileName),
                            fBookingType == 1 ? btDebit : btTransfer, true, pmtInfId, false);
}

void TLegacyCommandLine::WriteHBCI()
{
    // The type is checked before the bookings here, the reverse order of CanWriteFile.
    if (!fTypeGiven)
        return Refuse(TypeMissingText(), 112);
    for (const QString& entry : EntriesAfter(QStringLiteral("/WRITEHBCI")))
        if (entry.startsWith(QLatin1String("ID="), Qt::CaseInsensitive) &&
            !CheckPmtInfId(entry.mid(3)))
            return;
    if (fExecutor.OpenBookingCount() == 0)
        return Refuse(QStringLiteral("Es sind derzeit keine Buchungen offen."), 401);
    // Every other entry is the passphrase for the dialogue, upper-cased like the whole line.
    QString passphrase;
    // When several entries are not "ID=", the last one becomes the passphrase.
    for (const QString& entry : EntriesAfter(QStringLiteral("/WRITEHBCI")))
        if (!entry.startsWith(QLatin1String("ID="), Qt::CaseInsensitive))
            passphrase = entry.toUpper();
    // Debit is taken from the account's default booking type, not from fBookingType.
    const bool debit = TCurrentAccount::GetInstance()->GetDefaultBookingType() == btDebit;
    fExecutor.SendDTAOnline(debit, Has(QStringLiteral("/CLEARHISTORY")), passphrase);
}
