#pragma once

#include <QObject>
#include <QString>

// Shows the about box configured with the program's help mail address and product page.
class TQuorAboutBox : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString EMail READ EMail WRITE SetEMail)
    Q_PROPERTY(QString ProductHomeLabel READ ProductHomeLabel WRITE SetProductHomeLabel)
    Q_PROPERTY(QString ProductHomeUrl READ ProductHomeUrl WRITE SetProductHomeUrl)
    Q_PROPERTY(bool ShowBitness READ ShowBitness WRITE SetShowBitness)

public:
    explicit TQuorAboutBox(QObject* pOwner = nullptr);

    QString EMail() const { return fEMail; }
    void SetEMail(const QString& pValue) { fEMail = pValue; }
    QString ProductHomeLabel() const { return fProductHomeLabel; }
    void SetProductHomeLabel(const QString& pValue) { fProductHomeLabel = pValue; }
    QString ProductHomeUrl() const { return fProductHomeUrl; }
    void SetProductHomeUrl(const QString& pValue) { fProductHomeUrl = pValue; }
    bool ShowBitness() const { return fShowBitness; }
    void SetShowBitness(bool pValue) { fShowBitness = pValue; }
    QString AdditionalCopyRightText() const { return fAdditionalCopyRightText; }
    void SetAdditionalCopyRightText(const QString& pValue) { fAdditionalCopyRightText = pValue; }

    // Shows the about form modally; the form lives only while it is shown.
    void Execute();

private:
    QString fEMail;
    QString fProductHomeLabel;
    QString fProductHomeUrl;
    bool fShowBitness = false;
    QString fAdditionalCopyRightText;
};
