/*
 * Imports one database table through a connection that the constructor configures from the
 * settings. Prepare runs the base checks, opens the connection, picks the table and takes its
 * record count as the row count; connection failures set exit code 205 and table problems 204.
 * DoImport reads every record into memory, notes each amount, closes the connection, decides the
 * amounts and only then imports the records that are not blank. Prepare must run first, as it
 * opens the table that DoImport reads.
 */
#include "files/import/TADOImporter.h"

#include "core/cmdline/TExitCode.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportConnection.h"
#include "files/import/TImportLib.h"
#include "files/import/TImportValues.h"

#include <algorithm>

TADOImporter::TADOImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : TFileImporter(std::move(pImportSettings)), fConnection(std::make_unique<TImportConnection>())
{
    // The settings go into the connection here, before Prepare opens it.
    TImportLib::ConfigureADOConnection(*fConnection, *fImportSettings);
}

TADOImporter::~TADOImporter() = default;

void TADOImporter::Prepare()
{
    try
    {
        TFileImporter::Prepare();
    }
    catch (const EImportException&)
    {
        // For a database the base check opens the connection: its failure is a failed
        // connection, not a missing file.
        if (fImportSettings->GetFileType() == ftDBConnection)
            TExitCode::Set(205);
        throw;
    }
    try
    {
        // An open failure sets exit code 205 and is rethrown unchanged, so its message reaches the
        // caller.
        fConnection->Open();
    }
    catch (const EImportException&)
    {
        TExitCode::Set(205);
        throw;
    }

    const QString noTable = QStringLiteral("Es wurde kein Tabellenname angegeben und auch keine "
                                           "importierbare Tabelle in der Datenbank gefunden.");
    const QStringList tables = fConnection->TableNames();
    if (tables.isEmpty())
    {
        TExitCode::Set(204);
        throw EImportException(noTable);
    }
    QString table = fImportSettings->GetTableName();
    if (table.isEmpty())
    {
        table = tables.first();
        fImportSettings->SetTableName(table);
    }
    else
    {
        // Compared without case, and the table is opened under the name the database gives it: the
        // setting "kunden" opens the table "Kunden".
        const auto found = std::find_if(tables.cbegin(), tables.cend(), [&table](const QString& p) {
            return p.compare(table, Qt::CaseInsensitive) == 0;
        });
        if (found == tables.cend())
        {
            TExitCode::Set(204);
            throw EImportTableNotFoundException(noTable);
        }
        table = *found;
    }
    try
    {
        fConnection->OpenTable(table);
    }
    catch (const EImportException& e)
    {
        TExitCode::Set(204);
        throw EImportTableNotFoundException(
            QStringLiteral("Die Tabelle \"%1\" kann nicht abgefragt werden. Entweder ist sie durch "
                           "einen anderen Benutzer geöffnet oder der Name enthält ungültige "
                           "Zeichen.")
                .arg(table) +
            QStringLiteral(" (") + e.Message() + u')');
    }
    // The row count is every record of the table; rows to skip do not reduce it.
    fRowCount = fConnection->RecordCount();
}

void TADOImporter::DoImport()
{
    if (fDataPreview)
    {
        const QStringList names = fConnection->FieldNames();
        // A preview gives only the field names with their column index, and gives nothing when
        // OnCellOutput is not set.
        for (int i = 0; OnCellOutput && i < names.size(); ++i)
            OnCellOutput(names.at(i), i);
        return;
    }
    // The records are read first, so that all amounts of the table decide their decimal
    // separator before the first booking is made.
    QList<QList<QVariant>> records;
    QStringList record;
    TAmountColumn amounts;
    while (fConnection->NextRecord(record))
    {
        records.append(QList<QVariant>(record.cbegin(), record.cend()));
        NoteAmount(amounts, records.constLast(), int(records.size()));
    }
    fConnection->Close();
    DecideAmounts(amounts);
    for (qsizetype i = 0; i < records.size(); ++i)
    {
        if (NextRow())
            return;
        const QList<QVariant>& values = records.at(i);
        // A record whose values are all blank after trimming makes no booking, but it keeps its
        // place in the numbering: the row passed is i + 1, so after a blank second record the
        // third is still row 3.
        const bool empty = std::all_of(values.cbegin(), values.cend(), [](const QVariant& pValue) {
            return pValue.toString().trimmed().isEmpty();
        });
        if (empty)
            continue;
        FillValues(values);
        ImportRow(int(i) + 1);
    }
}

QStringList TADOImporter::SourceTitles()
{
    return fConnection ? fConnection->FieldNames() : QStringList();
}
