#include "files/export/TExportSEPAManager.h"

#include "files/export/EExportException.h"
#include "files/sepa/TSEPAXMLFile.h"
#include "files/sepa/TXMLModifier.h"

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
