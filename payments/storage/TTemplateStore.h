#pragma once

#include "core/rtl/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The statements of the booking editor on table Buchungen: templates written and deleted, and
// the name last used for some bank data. Every
// value is bound, so names, references and dates never become part of a statement; dates go in
// the database's own form.
class TTemplateStore
{
public:
    // The booking a template is made from.
    struct TTemplate
    {
        QString Name;
        QString Account;
        QString Bank;
        Currency Amount;
        QStringList Purposes; // up to fourteen lines
        QString MandateReference;
        QDate MandateDate;
        QString OwnAccount; // KontoID
    };

    explicit TTemplateStore(const QSqlDatabase& pDatabase);

    // A new template row (not open, flagged as template, without DTA key, kind "Vorlage");
    // returns its id.
    qint64 InsertTemplate(const TTemplate& pTemplate);
    // Removes the template pID of pOwnAccount together with older templates of the same bank
    // data (and reference when pWithReference); a booking that only carried the template flag
    // (pExecutionType not "Vorlage") keeps its row and loses the flag. One transaction.
    void DeleteTemplate(const QString& pOwnAccount, qint64 pID, const QString& pAccount,
                        const QString& pBank, const QString& pMandateReference,
                        const QString& pExecutionType, bool pWithReference);
    // The name of the newest booking with these bank data (national or IBAN/BIC); empty when
    // none.
    QString NewestNameForBankData(const QString& pKTO, const QString& pBLZ, const QString& pIBAN,
                                  const QString& pBIC);

private:
    QSqlDatabase fDatabase;
};
