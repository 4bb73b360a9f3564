/*
 * Inline helpers that fill fixed XML templates through QString::arg and return the text as UTF-8
 * bytes for a test to write to a file. Only the message id, the number of orders with their
 * control sum, and the requested date vary; the creation time, accounts, BICs and names are fixed.
 * The transfer template repeats its order block pCount times, while the debit template always
 * holds exactly one order.
 */
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// SEPA files as the program writes them, small enough to read in a test: a credit transfer
// (pain.001.003.03) with pCount orders of 10.00 EUR each, or a CORE one-off direct debit
// (pain.008.003.02). pMsgId names the file in the test bank's journal.
inline QByteArray SEPATransferXml(const QString& pMsgId, int pCount, const QDate& pDate)
{
    // Orders are numbered from 1, and %1 appears three times in the block; all three take the same
    // number, so order 2 gets E2E-2, Empfaenger 2 and Rechnung 2.
    QString orders;
    for (int i = 0; i < pCount; ++i)
        orders += QStringLiteral(
                      "<CdtTrfTxInf><PmtId><EndToEndId>E2E-%1</EndToEndId></PmtId><Amt><InstdAmt "
                      "Ccy=\"EUR\">10.00</InstdAmt></Amt><CdtrAgt><FinInstnId><BIC>COBADEFFXXX</"
                      "BIC></FinInstnId></CdtrAgt><Cdtr><Nm>Empfaenger %1</Nm></Cdtr><CdtrAcct><Id>"
                      "<IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct><RmtInf><Ustrd>Rechnung "
                      "%1</Ustrd></RmtInf></CdtTrfTxInf>")
                      .arg(i + 1);
    // %3 is followed by ".00" in the template, so three orders give CtrlSum 30.00. The last call
    // fills %4 with the ISO date and %5 with the orders in one pass. Because the earlier arg calls
    // run one after another, a pMsgId containing "%2" or a higher marker would be replaced by
    // later arguments.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document "
               "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.003.03\"><CstmrCdtTrfInitn><GrpHdr>"
               "<MsgId>%1</MsgId><CreDtTm>2026-01-02T10:00:00</CreDtTm><NbOfTxs>%2</NbOfTxs>"
               "<CtrlSum>%3.00</CtrlSum><InitgPty><Nm>Verein</Nm></InitgPty></GrpHdr><PmtInf>"
               "<PmtInfId>P-%1</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>%2</NbOfTxs><CtrlSum>%3.00"
               "</CtrlSum><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf><ReqdExctnDt>%4"
               "</ReqdExctnDt><Dbtr><Nm>Verein</Nm></Dbtr><DbtrAcct><Id><IBAN>"
               "DE62370400440532013001</IBAN></Id></DbtrAcct><DbtrAgt><FinInstnId><BIC>"
               "COBADEFFXXX</BIC></FinInstnId></DbtrAgt><ChrgBr>SLEV</ChrgBr>%5</PmtInf>"
               "</CstmrCdtTrfInitn></Document>")
        .arg(pMsgId)
        .arg(pCount)
        .arg(pCount * 10)
        .arg(pDate.toString(Qt::ISODate), orders)
        .toUtf8();
}

inline QByteArray SEPADebitXml(const QString& pMsgId, const QDate& pDate)
{
    // Both markers are filled by one two-argument arg call in a single pass, so text inside pMsgId
    // is not replaced again here.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document "
               "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.003.02\"><CstmrDrctDbtInitn>"
               "<GrpHdr><MsgId>%1</MsgId><CreDtTm>2026-01-02T10:00:00</CreDtTm><NbOfTxs>1"
               "</NbOfTxs><CtrlSum>10.00</CtrlSum><InitgPty><Nm>Verein</Nm></InitgPty></GrpHdr>"
               "<PmtInf><PmtInfId>P-%1</PmtInfId><PmtMtd>DD</PmtMtd><NbOfTxs>1</NbOfTxs><CtrlSum>"
               "10.00</CtrlSum><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl><LclInstrm><Cd>CORE</Cd>"
               "</LclInstrm><SeqTp>OOFF</SeqTp></PmtTpInf><ReqdColltnDt>%2</ReqdColltnDt><Cdtr>"
               "<Nm>Verein</Nm></Cdtr><CdtrAcct><Id><IBAN>DE62370400440532013001</IBAN></Id>"
               "</CdtrAcct><CdtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></CdtrAgt>"
               "<ChrgBr>SLEV</ChrgBr><CdtrSchmeId><Id><PrvtId><Othr><Id>DE98ZZZ09999999999</Id>"
               "<SchmeNm><Prtry>SEPA</Prtry></SchmeNm></Othr></PrvtId></Id></CdtrSchmeId>"
               "<DrctDbtTxInf><PmtId><EndToEndId>E2E-1</EndToEndId></PmtId><InstdAmt Ccy=\"EUR\">"
               "10.00</InstdAmt><DrctDbtTx><MndtRltdInf><MndtId>M-1</MndtId><DtOfSgntr>2025-01-01"
               "</DtOfSgntr></MndtRltdInf></DrctDbtTx><DbtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC>"
               "</FinInstnId></DbtrAgt><Dbtr><Nm>Mitglied</Nm></Dbtr><DbtrAcct><Id><IBAN>"
               "DE89370400440532013000</IBAN></Id></DbtrAcct><RmtInf><Ustrd>Beitrag</Ustrd>"
               "</RmtInf></DrctDbtTxInf></PmtInf></CstmrDrctDbtInitn></Document>")
        .arg(pMsgId, pDate.toString(Qt::ISODate))
        .toUtf8();
}
