/*
 * Holds the settings of one import job and renders them as a German summary. The constructor sizes
 * the three per-field lists to cFieldCount and takes the current own account as the selected one.
 * The separator getters fall back to the global format settings while a separator is unset, which
 * is a null QChar. Several file paths share the single fFilePath string: SetFilePaths joins them
 * with ";" and GetFilePaths splits them again, so the raw path and the path list always reflect
 * the same state. SummaryItems collects label/value pairs once, and ToString and
 * ToStringForColumnLayout both lay out that same list.
 */
#include "files/import/TImportSettings.h"

#include "core/files/Files.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/TStrings.h"
#include "files/import/TImportLib.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"

namespace
{
// Delimiter options shared by SetFilePaths and GetFilePaths, so that joining and splitting use the
// same ';' separator and '"' quote character.
TStrings::TDelimiterOptions FilePathsDelimiter()
{
    TStrings::TDelimiterOptions options;
    options.Delimiter = u';';
    options.QuoteChar = u'"';
    options.StrictDelimiter = true;
    return options;
}

// German yes/no text for the summary's boolean lines.
QString YesNo(bool pValue)
{
    return pValue ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// Caption for the file type; a value outside the four cases gives an empty text.
QString FileTypeCaption(TFileType pFileType)
{
    switch (pFileType)
    {
    case ftFile:
        return QStringLiteral("Excel-, CSV-, Text-, MDB- oder ACCDB-Datei");
    case ftDBConnection:
        return QStringLiteral("Datenbankverbindung");
    case ftDTA:
        return QStringLiteral("DTA-Datei");
    case ftSEPA:
        return QStringLiteral("SEPA-Datei");
    }
    return {};
}

QString BookingTypeCaption(TBookingType pBookingType)
{
    switch (pBookingType)
    {
    case btTransfer:
        return QStringLiteral("Überweisung");
    case btDebit:
        return QStringLiteral("Lastschrift");
    case btSalary:
        return QStringLiteral("Lohn-/Gehaltszahlung");
    case btCapitalForming:
        return QStringLiteral("Vermögenswirksame Leistungen");
    }
    return {};
}

// Every kind gets "Mandate" added to its caption when SEPA debits are shown, for example
// bkTemplate becomes "Vorlagen und Mandate".
QString BookingKindCaption(TBookingKind pBookingKind, bool pSEPADebits)
{
    switch (pBookingKind)
    {
    case bkBooking:
        return pSEPADebits ? QStringLiteral("Buchungen und Mandate") : QStringLiteral("Buchungen");
    case bkBookingAndTemplate:
        return pSEPADebits ? QStringLiteral("Buchungen, Vorlagen und Mandate")
                           : QStringLiteral("Buchungen und Vorlagen");
    case bkTemplate:
        return pSEPADebits ? QStringLiteral("Vorlagen und Mandate") : QStringLiteral("Vorlagen");
    }
    return {};
}

// CRLF that ends every summary line in both layouts, including the last one.
const QString& LineBreak()
{
    static const QString text = QStringLiteral("\r\n");
    return text;
}
} // namespace

// Each per-field list starts with cFieldCount entries: 24 column indices of 0, 24 empty titles and
// 24 empty replacement texts.
TImportSettings::TImportSettings()
    : fSelectedAccount(CurrentAccountName()), fColumnIndices(cFieldCount, 0),
      fColumnTitles(cFieldCount), fReplacementTexts(cFieldCount)
{}

QString TImportSettings::CurrentAccountName()
{
    // Uses the loaded account object when there is one; without it, the global option supplies the
    // name.
    if (TCurrentAccount::HasInstance())
        return TCurrentAccount::GetInstance()->GetAccountName();
    // The option names the current account; reading it needs no database.
    return TGlobalOptions::GetInstance()->KontoAktuell();
}

QChar TImportSettings::GetColumnSeparator() const
{
    // A null QChar means no separator was set, and the format settings' ListSeparator is used
    // instead; GetActualColumnSeparator returns the null value unchanged.
    return fColumnSeparator.isNull() ? FormatSettings()->ListSeparator : fColumnSeparator;
}

QChar TImportSettings::GetDecimalSeparator() const
{
    return fDecimalSeparator.isNull() ? FormatSettings()->DecimalSeparator : fDecimalSeparator;
}

QMap<QString, QString>& TImportSettings::GetCreditorIDsForExistingAccountsFromDTAFiles()
{
    // The map is created on first access and kept for the object's lifetime, so entries added
    // through one returned reference are visible to later calls.
    if (!fCreditorIDsForExistingAccountsFromDTAFiles)
        fCreditorIDsForExistingAccountsFromDTAFiles = std::make_unique<QMap<QString, QString>>();
    return *fCreditorIDsForExistingAccountsFromDTAFiles;
}

QMap<QString, QString>& TImportSettings::GetCreditorIDsForNewAccountsFromDTAFiles()
{
    if (!fCreditorIDsForNewAccountsFromDTAFiles)
        fCreditorIDsForNewAccountsFromDTAFiles = std::make_unique<QMap<QString, QString>>();
    return *fCreditorIDsForNewAccountsFromDTAFiles;
}

QStringList TImportSettings::GetFilePaths() const
{
    // An empty string gives an empty list, not a list holding one empty path.
    if (fFilePath.isEmpty())
        return {};
    // One file is stored unchanged, so a single path with ";" in its name (legal here) would
    // otherwise fall apart into two paths that do not exist.
    if (!fFilePath.startsWith(u'"') && fFilePath.contains(u';') && FileExists(fFilePath))
        return {fFilePath};
    return TStrings::FromDelimitedText(fFilePath, FilePathsDelimiter());
}

void TImportSettings::SetFilePaths(const QStringList& pFilePaths)
{
    // A single path is stored without delimiter processing; GetFilePaths relies on this for single
    // paths that contain ';'.
    if (pFilePaths.size() == 1)
        fFilePath = pFilePaths.first();
    else if (pFilePaths.isEmpty())
        fFilePath.clear();
    else
        fFilePath = TStrings::DelimitedText(pFilePaths, FilePathsDelimiter());
}

bool TImportSettings::GetImportAllDTAPurposeLines() const
{
    // Only the full range from 1 to 14 counts as all lines; for example, 1 to 13 or 2 to 14 is
    // shown as a range.
    return fImportDTAPurposeLinesFrom == 1 && fImportDTAPurposeLinesTo == cDTAPurposeLines;
}

void TImportSettings::SetColumnIndices(const QList<int>& pColumnIndices)
{
    // Replaces the whole list as given, without resizing it to cFieldCount.
    fColumnIndices = pColumnIndices;
}

void TImportSettings::SetColumnTitles(const QStringList& pColumnTitles)
{
    fColumnTitles = pColumnTitles;
}

void TImportSettings::SetReplacementTexts(const QStringList& pReplacementTexts)
{
    fReplacementTexts = pReplacementTexts;
}

// Builds the summary once for both layouts; pColumnLayout decides only the sub-line indent, how
// several DTA/SEPA files are listed, and how the purpose-line range is shown.
QList<TImportSettings::TSummaryItem> TImportSettings::SummaryItems(bool pSEPADebits,
                                                                   bool pPurposeAsEndToEndIDVisible,
                                                                   bool pColumnLayout) const
{
    QList<TSummaryItem> items;
    const auto add = [&items](const QString& pLabel, const QString& pValue) {
        items.append({pLabel, pValue, false});
    };
    // Sub-lines are indented in the label column only.
    const QString subIndent = pColumnLayout ? QStringLiteral("\t") : QString();

    add(QStringLiteral("Dateityp"), FileTypeCaption(fFileType));

    const QStringList paths = GetFilePaths();
    // A database source is named by its caption rather than by a path; several DTA or SEPA files
    // get one line each, and every other case shows the raw path string.
    if (fFileType == ftDBConnection)
        add(QStringLiteral("Datenbankverbindung"), TImportLib::GetCaptionForImportSettings(*this));
    else if ((fFileType == ftDTA || fFileType == ftSEPA) && paths.size() > 1)
    {
        // In column layout only the first path is labelled and the others are value-only lines, so
        // label line i still matches value line i. In text form an empty "Dateipfad" line comes
        // first, followed by each path on its own tab-indented line.
        if (pColumnLayout)
            for (qsizetype i = 0; i < paths.size(); ++i)
                items.append(
                    {i == 0 ? QStringLiteral("Dateipfad") : QString(), paths.at(i), i > 0});
        else
        {
            add(QStringLiteral("Dateipfad"), QString());
            for (const QString& path : paths)
                items.append({QString(), u'\t' + path, true});
        }
    }
    else
        add(QStringLiteral("Dateipfad"), fFilePath);

    if (fUseAccountFromFile)
        add(QStringLiteral("Konto"), QStringLiteral("Konto/Konten aus Datei verwenden"));
    else
    {
        QString account = fSelectedAccount;
        // The names are compared case-insensitively, so "giro" against a current "Giro" adds no
        // warning.
        if (fSelectedAccount.compare(CurrentAccountName(), Qt::CaseInsensitive) != 0)
            account += QStringLiteral(" (NICHT DAS AKTUELL AUSGEWÄHLTE KONTO)");
        add(QStringLiteral("Konto"), account);
    }

    if (fFileType == ftDTA)
    {
        // A cut that is off shows only "Nein"; one that is on adds line, start and length
        // sub-lines, which are tab-indented only in column layout.
        const auto addCut = [&](const QString& pLabel, bool pOn, int pLine, int pStart,
                                int pLength) {
            add(pLabel, YesNo(pOn));
            if (!pOn)
                return;
            add(subIndent + QStringLiteral("Zeile"), QString::number(pLine));
            add(subIndent + QStringLiteral("Beginne bei Zeichen"), QString::number(pStart));
            add(subIndent + QStringLiteral("Anzahl Zeichen"), QString::number(pLength));
        };
        if (pSEPADebits)
            addCut(QStringLiteral("Verwendungszweck als Mandatsreferenz"),
                   fPurposeAsMandateReference, fPurposeAsMandateReferenceLine,
                   fPurposeAsMandateReferenceStart, fPurposeAsMandateReferenceAmountOfChars);
        if (pPurposeAsEndToEndIDVisible)
            addCut(QStringLiteral("Verwendungszweck als Ende-zu-Ende-Referenz"),
                   fPurposeAsEndToEndID, fPurposeAsEndToEndIDLine, fPurposeAsEndToEndIDStart,
                   fPurposeAsEndToEndIDAmountOfChars);
        const QString range = QStringLiteral("Von %1 bis %2")
                                  .arg(fImportDTAPurposeLinesFrom)
                                  .arg(fImportDTAPurposeLinesTo);
        const QString label = QStringLiteral("Verwendungszweckzeilen importieren");
        // Column layout shows "Alle" or the range. Text form shows "Ja" when all lines are
        // imported, and otherwise the range as a value-only line.
        if (pColumnLayout)
            add(label, GetImportAllDTAPurposeLines() ? QStringLiteral("Alle") : range);
        else if (GetImportAllDTAPurposeLines())
            add(label, QStringLiteral("Ja"));
        else
            items.append({QString(), range, true});
    }

    // The suffix test is case-sensitive here, unlike the csv/txt test below; line start and line
    // count are shown only for files that are not .mdb or .accdb.
    const bool accessFile =
        fFilePath.endsWith(QStringLiteral(".mdb")) || fFilePath.endsWith(QStringLiteral(".accdb"));
    if (fFileType == ftFile && !accessFile)
    {
        // Shown one-based after the skipped lines: the default of 1 skipped line gives "2".
        add(QStringLiteral("Beginne Import bei Zeile"),
            QString::number(fNumberOfLinesToIngoreFromBeginning + 1));
        // Any value below 1, including the default 0, is shown as "Alle".
        add(QStringLiteral("Anzahl importierter Zeilen"),
            fNumberOfLinesToImport < 1 ? QStringLiteral("Alle")
                                       : QString::number(fNumberOfLinesToImport));
    }

    if (fFileType == ftFile || fFileType == ftDBConnection)
    {
        // The label asks whether invalid bookings are imported, hence the negation; the amount
        // question follows only when invalid bookings are ignored.
        add(QStringLiteral("Ungültige Buchungen importieren"), YesNo(!fIgnoreInvalidBookings));
        if (fIgnoreInvalidBookings)
            add(QStringLiteral("Buchungen ohne Betrag importieren"),
                YesNo(!fTreatAmountErrorAsFatalError));
        if (!fTableName.isEmpty())
            add(QStringLiteral("Tabelle"), fTableName);
        add(QStringLiteral("Dezimaltrennzeichen"), GetDecimalSeparator());
        // The column separator is listed only for file paths ending in csv or txt, in any case.
        if (fFileType == ftFile &&
            (fFilePath.endsWith(QStringLiteral("csv"), Qt::CaseInsensitive) ||
             fFilePath.endsWith(QStringLiteral("txt"), Qt::CaseInsensitive)))
            add(QStringLiteral("Spaltentrennzeichen"), GetColumnSeparator());
        add(QStringLiteral("Buchungstyp"), BookingTypeCaption(fBookingType));
    }

    add(QStringLiteral("Buchungsart"), BookingKindCaption(fBookingKind, pSEPADebits));

    if (pSEPADebits)
    {
        // The multi-mandate line is left out for SEPA files; overwriting existing mandates is
        // listed for every type.
        if (fFileType != ftSEPA)
            add(QStringLiteral("Mehrfachmandat"), YesNo(fMandateMulti));
        add(QStringLiteral("Vorhandene Mandate überschreiben"),
            YesNo(fOverWriteExistingMandateReference));
    }
    return items;
}

QString TImportSettings::ToString(bool pSEPADebits, bool pPurposeAsEndToEndIDVisible) const
{
    QString text;
    // Each item becomes either its bare value or "label: value", followed by CRLF.
    for (const TSummaryItem& item : SummaryItems(pSEPADebits, pPurposeAsEndToEndIDVisible, false))
        text += (item.ValueOnly ? item.Value : item.Label + QStringLiteral(": ") + item.Value) +
                LineBreak();
    return text;
}

QStringList TImportSettings::ToStringForColumnLayout(bool pSEPADebits,
                                                     bool pPurposeAsEndToEndIDVisible) const
{
    // Returns two texts with one line per item, labels first and values second, so that they can
    // be shown side by side line for line.
    QString labels;
    QString values;
    for (const TSummaryItem& item : SummaryItems(pSEPADebits, pPurposeAsEndToEndIDVisible, true))
    {
        // A further file of a list has no label; its label line stays empty.
        labels += (item.ValueOnly ? QString() : item.Label + QStringLiteral(": ")) + LineBreak();
        values += item.Value + LineBreak();
    }
    return {labels, values};
}
