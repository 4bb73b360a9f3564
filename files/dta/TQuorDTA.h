#pragma once

#include "files/dta/TQuorBaseDTA.h"

#include <QByteArrayView>

struct TDTAAccompanyingNote;

// Writes and reads files in the German DTAUS exchange format: an A record (header), one C record
// per payment and an E record (trailer) with control sums; keeps the sums for the accompanying
// note and numbers central-bank submissions through a counter in the registry store.
class TQuorDTA : public TQuorBaseDTA
{
public:
    // Called once per C record read. The key has five characters (key and extension); the
    // customer number is empty when the file holds zero.
    using TExtendedImportEvent = std::function<void(
        const QString& pName, const QStringList& pVerwendungszwecke, const QString& pKundenNummer,
        const QString& pZahlungsschluessel, Currency pBetrag, qint64 pBLZ, qint64 pKontoNr)>;

    TQuorDTA();

    bool Lastschriften() const { return fLastschriften; }
    // False also clears Abbuchungsauftrag.
    void SetLastschriften(bool pValue);
    bool Abbuchungsauftrag() const { return fAbbuchungsauftrag; }
    // True also sets Lastschriften.
    void SetAbbuchungsauftrag(bool pValue);
    bool Zentralbank() const { return fZentralbank; }
    void SetZentralbank(bool pValue) { fZentralbank = pValue; }
    void SetOnExtendedDTAImport(const TExtendedImportEvent& pEvent)
    {
        FOnExtendedDTAImport = pEvent;
    }

    const QString& Zahlungsschluessel() const { return fZahlungsschluessel; }
    // Kept only when the trimmed text has exactly five characters, else cleared.
    void SetZahlungsschluessel(const QString& pValue);
    Currency SummeBetrag() const { return fSummeBetrag; }
    quint64 SummeKontonummer() const { return fSummeKontonummer; }
    quint64 SummeBLZ() const { return fSummeBLZ; }
    QDate DiskettenErstellDatum() const { return fDiskettenErstellDatum; }
    // Turns the automatic date (today at Start) off.
    void SetDiskettenErstellDatum(const QDate& pValue);
    // The diskette number of the last Start with Zentralbank, four digits.
    const QString& VolumeLabel() const { return fVolumeLabel; }
    // The accompanying note ("Diskettenbegleitzettel") as text, lines separated by CR LF.
    QString Begleitzettel() const;
    // The same figures for the printed note.
    TDTAAccompanyingNote AccompanyingNote() const;

    void Start();
    void Buchung(const QString& pName, QStringList pVerwendungszwecke, Currency pBetrag,
                 qint64 pBLZ, qint64 pKontoNr);
    void Buchung(const QString& pName, const QString& pZweck1, const QString& pZweck2,
                 const QString& pZweck3, Currency pBetrag, qint64 pBLZ, qint64 pKontoNr);
    // Writes the file, complete or not at all: EFCreateError when it cannot be created,
    // EDTAException when the content cannot be written. Then prints AnzahlBegleitzettel copies of
    // the accompanying note through the installed note printer, which raises EPrinter when the
    // print system refuses.
    void Finish();

    // Opens Path + DTAFilename, reads the A record and the control data of the last E record
    // (AnzahlBuchungen, SummeBetrag) for a preview; Import then reads the payments.
    void PrepareImport();
    void Import();
    void ImportDTA(const QString& pFileName);
    void ImportFromString(QByteArrayView pContent);

    // The registry key of the central-bank diskette counter, below the current user.
    static QString CounterKey() { return QStringLiteral("Software\\Quor Software\\TQuorDTA"); }

private:
    class TReader;

    QByteArray Clean(const QString& pText) const;
    QString Decode(QByteArrayView pField) const;
    bool UsesDTAUS0Charset() const;
    QByteArray PaymentKey() const;
    void WriteARecord();
    void WriteCRecord(const QString& pName, const QStringList& pVerwendungszwecke, Currency pBetrag,
                      qint64 pBLZ, qint64 pKontoNr);
    void WriteERecord();
    QString NextDiskettenNummer();
    void ReadFile(const QString& pFileName, bool pPrepareOnly);
    void ReadContent(QByteArrayView pContent, const QString& pSource);

    bool fLastschriften = false;
    bool fAbbuchungsauftrag = false;
    bool fZentralbank = false;
    quint64 fSummeBLZ = 0;
    quint64 fSummeKontonummer = 0;
    Currency fSummeBetrag;
    QString fZahlungsschluessel;
    TExtendedImportEvent FOnExtendedDTAImport;
    QDate fDiskettenErstellDatum;
    bool FAutoDiskettenErstellDatum = true;
    // The file opened by PrepareImport, read by Import.
    QString fPreparedFile;
};
