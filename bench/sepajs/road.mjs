// The peer's road from the accounting program's CSV to the bank file: reads the semicolon-separated
// transfers (Windows-1252, "1.234,56", "dd.MM.yyyy"), leaves out rows whose IBAN or amount does
// not read, and writes one pain.001.001.03 file with a payment block per due date.
// Usage: node road.mjs <csv> <xml>
import { readFileSync, writeFileSync } from "node:fs";
import SEPA from "sepa";

const [source, target] = process.argv.slice(2);
const lines = readFileSync(source, "latin1").split("\r\n");
const doc = new SEPA.Document("pain.001.001.03");
doc.grpHdr.id = "ROAD-" + Date.now();
doc.grpHdr.created = new Date();
doc.grpHdr.initiatorName = "Verein";
const blocks = new Map();
let number = 0;
for (const line of lines.slice(1)) {
  if (!line) continue;
  const [name, first, iban, bic, amount, date, purpose1, purpose2] = line.split(";");
  if (!SEPA.validateIBAN(iban) || !/^\d{1,3}(\.\d{3})*,\d\d$/.test(amount)) continue;
  const [day, month, year] = date.split(".");
  let info = blocks.get(date);
  if (!info) {
    info = doc.createPaymentInfo();
    info.requestedExecutionDate = new Date(`${year}-${month}-${day}`);
    info.debtorIBAN = "DE89370400440532013000";
    info.debtorBIC = "COBADEFFXXX";
    info.debtorName = "Verein";
    doc.addPaymentInfo(info);
    blocks.set(date, info);
  }
  const tx = info.createTransaction();
  tx.creditorName = first ? `${first} ${name}` : name;
  tx.creditorIBAN = iban;
  tx.creditorBIC = bic;
  tx.amount = Number(amount.replaceAll(".", "").replace(",", "."));
  tx.remittanceInfo = `${purpose1} ${purpose2}`;
  tx.end2endId = `E2E-${++number}`;
  info.addTransaction(tx);
}
writeFileSync(target, doc.toString());
