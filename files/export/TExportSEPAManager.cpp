#include "files/export/TExportSEPAManager.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/files/TTemporaryFiles.h"
#include "core/rtl/DateTime.h"
#include "files/export/EExportException.h"
#include "files/sepa/ESEPAException.h"
#include "files/sepa/TSEPAStreamFile.h"
#include "files/sepa/TSEPAXMLFile.h"
#include "files/sepa/TXMLModifier.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace
{
// A decimal amount as the documents write it ("1234.5", "12.00"), exactly, without the rounding
// a floating-point sum of many amounts would pick up.
Currency ParseAmount(const QString& pText, bool* pOk)
{
    static const QRegularExpression amount(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,4}))?$"));
    const QRegularExpressionMatch match = amount.match(pText.trimmed());
    *pOk = match.hasMatch();
    if (!*pOk)
        return {};
    const qint64 raw = match.captured(2).toLongLong() * 10000 +
                       match.captured(3).leftJustified(4, QLatin1Char('0')).toLongLong();
    return Currency::FromRaw(match.captured(1).isEmpty() ? raw : -raw);
}

QDomDocument LoadDocument(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        throw EExportException(
            QStringLiteral("TExportSEPAManager.JoinSEPAFiles: %1 cannot be read: %2")
                .arg(pPath, file.errorString()));
    QDomDocument document;
    QString error;
    if (!document.setContent(file.readAll(), &error))
        throw EExportException(
            QStringLiteral("TExportSEPAManager.JoinSEPAFiles: %1 is no XML document: %2")
                .arg(pPath, error));
    return document;
}

void SetChildText(QDomElement pParent, const QString& pName, const QString& pValue)
{
    QDomElement child = pParent.firstChildElement(pName);
    if (child.isNull())
        return;
    while (!child.firstChild().isNull())
        child.removeChild(child.firstChild());
    child.appendChild(child.ownerDocument().createTextNode(pValue));
}
} // namespace

QString TExportSEPAManager::ResolveRandom(const QString& pPath)
{
    static const QRegularExpression random(QStringLiteral("%RANDOM%"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString path = pPath;
    QRegularExpressionMatch match;
    while ((match = random.match(path)).hasMatch())
        path.replace(match.capturedStart(), match.capturedLength(),
                     QString::number(QRandomGenerator::global()->bounded(32767)));
    return path;
}

QString TExportSEPAManager::GetLogFileNameForExport(const QString& pExportFileName)
{
    const QFileInfo info(pExportFileName);
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return QDir(info.path())
        .filePath((dot < 0 ? name : name.left(dot)) + QStringLiteral("_LOG.xlsx"));
}

QByteArray TExportSEPAManager::JoinSEPAFiles(const QStringList& pFiles)
{
    if (pFiles.isEmpty())
        throw EExportException(QStringLiteral("TExportSEPAManager.JoinSEPAFiles: no files."));
    // Through the document structure: each block is moved whole, and only the group header's
    // count and sum change, so a document with sums in both places stays intact.
    QDomDocument joined = LoadDocument(pFiles.first());
    QDomElement root = joined.documentElement().firstChildElement();
    QDomElement header = root.firstChildElement(QStringLiteral("GrpHdr"));
    QDomElement lastBlock = root.lastChildElement(QStringLiteral("PmtInf"));
    if (header.isNull() || lastBlock.isNull())
        throw EExportException(
            QStringLiteral("TExportSEPAManager.JoinSEPAFiles: %1 is no SEPA payment document.")
                .arg(pFiles.first()));
    qint64 count = 0;
    Currency sum;
    for (qsizetype i = 0; i < pFiles.size(); ++i)
    {
        const QDomDocument document = i == 0 ? joined : LoadDocument(pFiles.at(i));
        const QDomElement otherRoot = document.documentElement().firstChildElement();
        const QDomElement otherHeader = otherRoot.firstChildElement(QStringLiteral("GrpHdr"));
        bool countOk = false;
        bool sumOk = false;
        count +=
            otherHeader.firstChildElement(QStringLiteral("NbOfTxs")).text().toLongLong(&countOk);
        sum += ParseAmount(otherHeader.firstChildElement(QStringLiteral("CtrlSum")).text(), &sumOk);
        if (otherRoot.tagName() != root.tagName() || !countOk || !sumOk)
            throw EExportException(
                QStringLiteral("TExportSEPAManager.JoinSEPAFiles: %1 does not fit the files "
                               "before it (%2).")
                    .arg(pFiles.at(i), otherRoot.tagName()));
        if (i == 0)
            continue;
        for (QDomElement block = otherRoot.firstChildElement(QStringLiteral("PmtInf"));
             !block.isNull(); block = block.nextSiblingElement(QStringLiteral("PmtInf")))
        {
            const QDomNode copy = joined.importNode(block, true);
            lastBlock = root.insertAfter(copy, lastBlock).toElement();
        }
    }
    SetChildText(header, QStringLiteral("NbOfTxs"), QString::number(count));
    SetChildText(header, QStringLiteral("CtrlSum"), TSEPAXMLFile::AmountText(sum));
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
            TXMLModifier::RemoveXMLTag(joined.toString(-1)))
        .toUtf8();
}

void TExportSEPAManager::WriteFileComplete(const QString& pPath, const QByteArray& pContent)
{
    QSaveFile file(pPath);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(pContent) == pContent.size() && file.commit();
    if (!written)
    {
        const QString error = file.errorString();
        file.cancelWriting();
        throw EExportPredictableException(QStringLiteral("Pfad: ") + pPath +
                                          QStringLiteral("\r\n") + error);
    }
}

namespace
{
QString NoOpenBookingsText()
{
    return QStringLiteral("Keine offenen Buchungen. Bitte neue Buchungssätze eingeben oder "
                          "bestehende auswählen.");
}

QString SomeInvalidText()
{
    return QStringLiteral(
        "Eine oder mehrere Buchungen sind ungültig und werden nicht verarbeitet.");
}

QString NoneValidText()
{
    return QStringLiteral("Es sind keine gültigen Buchungen vorhanden.");
}

int ExitCodeOf(const QString& pText)
{
    if (pText == SomeInvalidText())
        return 402;
    if (pText == NoneValidText())
        return 403;
    if (pText == NoOpenBookingsText())
        return 401;
    if (pText.startsWith(QLatin1String("Es liegen europäische Überweisungen vor.")))
        return 404;
    return 1;
}

bool NeverUsed(const IMandateData& pMandate)
{
    const QDate first = DateTimeToQDate(pMandate.GetFirstDate());
    return !first.isValid() || first.year() == 1899;
}
} // namespace

TExportSEPAManager::TExportSEPAManager(std::shared_ptr<ISettingsAccountData> pAccount)
    : fAccount(std::move(pAccount))
{
    Q_ASSERT(fAccount);
}

void TExportSEPAManager::Mark(const QList<int>& pIds)
{
    if (!fMarkAsProcessed || pIds.isEmpty() || !fMarkHandler)
        return;
    fMarkHandler(pIds);
}

bool TExportSEPAManager::WriteFile(const TBookingList& pBookings, QList<int>& pWritten)
{
    if (pBookings.isEmpty())
    {
        TExitCode::Set(401);
        throw EExportPredictableException(NoOpenBookingsText());
    }
    const qsizetype invalidBefore = fInvalidIDList.size();
    TSEPAStreamFile writer(fAccount, int(pBookings.size()));
    writer.SetInvalidIDList(&fInvalidIDList);
    writer.SetTransactionType(fAsDebit ? btDebit : btTransfer);
    writer.SetPath(fPath);
    writer.SetB2BDebit(fAccount->GetDebitType() == 3);
    writer.SetCOR1Debit(fAccount->GetDebitType() == 4);
    writer.SetAsDebit(fAsDebit);
    writer.SetPmtInfId(fPmtInfId);
    writer.SetBtchBookg(fBatchBooking);
    writer.SetDate(fExecutionDate);
    if (fPath.contains(QLatin1String(" (Einzel).xml")))
        writer.SetSequenceType(mtOneOff);
    else if (fPath.contains(QLatin1String(" (Erst).xml")))
        writer.SetSequenceType(mtFirst);
    else if (fPath.contains(QLatin1String(" (Folge).xml")))
        writer.SetSequenceType(mtRecurrent);
    QList<int> ids;
    try
    {
        writer.Start();
        for (const std::shared_ptr<IBookingData>& booking : pBookings)
        {
            if (fWrittenIDsList.contains(booking->GetDBID()))
                continue;
            fWrittenIDsList.insert(booking->GetDBID());
            ids.append(booking->GetDBID());
            writer.NextOrder(*booking);
        }
        writer.Finish();
    }
    catch (const ESEPAPredictableException& e)
    {
        TExitCode::Set(ExitCodeOf(e.Message()));
        throw EExportPredictableException(e.Message());
    }
    for (qsizetype i = invalidBefore; i < fInvalidIDList.size(); ++i)
        ids.removeAll(fInvalidIDList.at(i));
    if (ids.isEmpty())
        return false;
    pWritten += ids;
    fControlSum += writer.ControlSum();
    fConcatIban += writer.ConcatIban();
    fTransactionCount += writer.TransactionsCount();
    return true;
}

bool TExportSEPAManager::SaveFile(const TBookingList& pBookings)
{
    const qsizetype invalidBefore = fInvalidIDList.size();
    QList<int> written;
    const bool result = WriteFile(pBookings, written);
    Mark(written);
    if (result && fInvalidIDList.size() > invalidBefore)
    {
        TExitCode::Set(402);
        throw EExportPredictableException(SomeInvalidText());
    }
    return result;
}

void TExportSEPAManager::SaveFiles(const TBookingList& pBookings)
{
    const QString initialPath = fPath;
    const QString initialPmtInfId = fPmtInfId;
    QString errors;
    QList<int> written;
    if (!fAsDebit)
    {
        try
        {
            const qsizetype invalidBefore = fInvalidIDList.size();
            WriteFile(pBookings, written);
            fExportPathList.append(fPath);
            if (fInvalidIDList.size() > invalidBefore)
                errors = SomeInvalidText();
        }
        catch (const EExportPredictableException& e)
        {
            errors = e.Message();
        }
    }
    else
    {
        if (fAccount->GetCreditorID().trimmed().isEmpty())
            throw EExportPredictableException(QStringLiteral(
                "Im aktuellen Konto wurde keine SEPA-Gläubiger-Identifikationsnummer angegeben. "
                "Diese kann in den Einstellungen in der Registerkarte DTA/SEPA unter "
                "SEPA-Dateien für das jeweilige Konto angegeben werden."));
        // Version 3.0 of the German rules knows no first debits: every recurring one is "Folge".
        const bool noFirst = fAccount->GetPAINVersion() == ss00100103;
        struct TStep
        {
            QString namePart;
            QString kind;
            TBookingList bookings;
        };
        QList<TStep> steps{{QStringLiteral(" (Einzel)"), QStringLiteral("Einzellastschriften"), {}},
                           {QStringLiteral(" (Erst)"), QStringLiteral("Erstlastschriften"), {}},
                           {QStringLiteral(" (Folge)"), QStringLiteral("Folgelastschriften"), {}}};
        for (const std::shared_ptr<IBookingData>& booking : pBookings)
        {
            const std::shared_ptr<IMandateData> mandate = booking->GetMandate();
            if (!mandate || !mandate->GetIsMulti())
                steps[0].bookings.append(booking);
            else if (!noFirst && NeverUsed(*mandate))
                steps[1].bookings.append(booking);
            else
                steps[2].bookings.append(booking);
        }
        QString oldDebitVersionText;
        for (const TStep& step : steps)
        {
            if (step.bookings.isEmpty())
                continue;
            const QString ending = step.namePart + QStringLiteral(".xml");
            QString base = initialPath;
            if (base.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
                base.chop(4);
            SetPath(fUseTempFileNames ? TTemporaryFiles::Get(ending) : base + ending);
            if (!initialPmtInfId.isEmpty())
                fPmtInfId = initialPmtInfId + QStringLiteral("-") + step.namePart.trimmed();
            try
            {
                const qsizetype invalidBefore = fInvalidIDList.size();
                if (WriteFile(step.bookings, written))
                {
                    fExportPathList.append(fPath);
                    if (fInvalidIDList.size() > invalidBefore)
                        errors += QStringLiteral("\r\nFehler in %1: \r\n%2")
                                      .arg(step.kind, SomeInvalidText());
                }
            }
            catch (const EExportPredictableException& e)
            {
                const QString line =
                    QStringLiteral("\r\nFehler in %1: \r\n%2").arg(step.kind, e.Message());
                if (e.Message() == SomeInvalidText())
                    errors += line;
                else if (e.Message() != NoOpenBookingsText() &&
                         !errors.contains(e.Message(), Qt::CaseInsensitive))
                    errors += line;
                if (e.Message().contains(QLatin1String("pain.008.001.01")))
                    oldDebitVersionText = e.Message();
            }
        }
        if (fExportPathList.isEmpty())
        {
            TExitCode::Set(403);
            throw EExportPredictableException(oldDebitVersionText.isEmpty() ? NoneValidText()
                                                                            : oldDebitVersionText);
        }
        fPath = initialPath;
        fPmtInfId = initialPmtInfId;
        if (fUseTempFileNames)
        {
            // The joined file is the one the bank gets: the bookings count as processed only
            // once it is complete in its place.
            WriteFileComplete(initialPath, JoinSEPAFiles(fExportPathList));
            for (const QString& part : std::as_const(fExportPathList))
                DeleteFile(part, true);
            fExportPathList = QStringList{initialPath};
        }
    }
    fPath = initialPath;
    fPmtInfId = initialPmtInfId;
    Mark(written);
    if (errors.isEmpty())
        return;
    if (written.isEmpty())
    {
        TExitCode::Set(403);
        throw EExportPredictableException(NoneValidText());
    }
    TExitCode::Set(402);
    throw EExportPredictableException(errors.trimmed());
}
