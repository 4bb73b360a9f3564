#pragma once

#include "core/rtl/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

enum TDTAState : quint8
{
    stReady,
    stStarted,
    stBooking
};

// The part of a DTAUS component that writer and reader share: the sender, the dates, the target
// file, the write state, and one routine for errors and warnings, so that the caller decides once
// whether a fault stops the operation (an exception) or is only shown (ShowWarnings).
class TQuorBaseDTA
{
public:
    // Shows a text to the user; the caption is "Fehler" or "Warnung". Installed by the user
    // interface; without one, shown texts go to the message log only.
    using TMessageBox = std::function<void(const QString& pCaption, const QString& pText)>;

    TQuorBaseDTA();
    virtual ~TQuorBaseDTA();

    const QString& AuftraggeberName() const { return fAuftraggeberName; }
    void SetAuftraggeberName(const QString& pValue) { fAuftraggeberName = pValue; }
    qint32 AuftraggeberBLZ() const { return fAuftraggeberBLZ; }
    void SetAuftraggeberBLZ(qint32 pValue) { fAuftraggeberBLZ = pValue; }
    qint64 AuftraggeberKontoNr() const { return fAuftraggeberKontoNr; }
    void SetAuftraggeberKontoNr(qint64 pValue) { fAuftraggeberKontoNr = pValue; }
    // Invalid (null) means no execution date.
    QDate Ausfuehrungsdatum() const { return fAusfuehrungsdatum; }
    void SetAusfuehrungsdatum(const QDate& pValue) { fAusfuehrungsdatum = pValue; }
    quint32 AnzahlBegleitzettel() const { return fAnzahlBegleitzettel; }
    void SetAnzahlBegleitzettel(quint32 pValue) { fAnzahlBegleitzettel = pValue; }
    bool Cancelled() const { return fCancelled; }
    // Always ends in "/"; an empty value is ignored.
    const QString& Path() const { return fPath; }
    void SetPath(const QString& pValue);
    bool ShowWarnings() const { return fShowWarnings; }
    void SetShowWarnings(bool pValue) { fShowWarnings = pValue; }
    bool ValidateData() const { return FValidateData; }
    void SetValidateData(bool pValue) { FValidateData = pValue; }
    virtual QString Version() const;
    int AnzahlBuchungen() const { return fAnzahlBuchungen; }
    const QString& DTAFilename() const { return fDTAFilename; }
    void SetDTAFilename(const QString& pValue) { fDTAFilename = pValue; }
    // The name the file carries once it is in place, when it is written under another (a hidden
    // staging name): the character set follows the name the bank sees. Empty: DTAFilename.
    const QString& TargetFilename() const { return fTargetFilename; }
    void SetTargetFilename(const QString& pValue) { fTargetFilename = pValue; }
    // The written content as it goes to the file (DTAUS character set).
    QByteArray DTAFileContent() const { return fStream; }
    TDTAState State() const { return State_; }

    void Cancel() { fCancelled = true; }
    void SetMessageBox(const TMessageBox& pMessageBox) { fMessageBox = pMessageBox; }

protected:
    // Raises EDTAException, or with ShowWarnings shows the text and returns.
    void DoError(const QString& pText) const;
    void DoWarning(const QString& pText) const;

    void ValidateBLZ(qint64 pValue) const;
    void ValidateKontoNr(qint64 pValue) const;
    void ValidateName(const QString& pValue) const;
    void ValidateBetrag(Currency pValue) const;
    void ValidateVerwendungszwecke(int pCount) const;

    TDTAState State_ = stReady;
    bool FValidateData = true;
    bool fCancelled = false;
    QString fAuftraggeberName;
    qint32 fAuftraggeberBLZ = 0;
    qint64 fAuftraggeberKontoNr = 0;
    QDate fAusfuehrungsdatum;
    int fAnzahlBuchungen = 0;
    QByteArray fStream;
    QString fPath;
    quint32 fAnzahlBegleitzettel = 0;
    QString fVolumeLabel;
    bool fShowWarnings = false;
    QString fDTAFilename;
    QString fTargetFilename;

private:
    TMessageBox fMessageBox;
};
