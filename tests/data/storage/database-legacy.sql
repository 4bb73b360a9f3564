-- A database of the former product: no MetaInformation, narrower columns, the objects the
-- conversion removes (table HBCI, columns Kontos.HBCI and Kontos.Lastschrift, index KontosBLZ,
-- the link from Kontos to HBCI); see README.md.
CREATE TABLE "HBCI" (
    "ID" INTEGER NOT NULL CONSTRAINT "PrimaryKey" PRIMARY KEY AUTOINCREMENT,
    "Name" TEXT(50) COLLATE UNICODE_NOCASE
);
CREATE TABLE "Kontos" (
    "Konto" TEXT(50) COLLATE UNICODE_NOCASE,
    "KontoNr" TEXT(10) COLLATE UNICODE_NOCASE,
    "BLZ" TEXT(8) COLLATE UNICODE_NOCASE,
    "Kreditinstitut" TEXT(150) COLLATE UNICODE_NOCASE,
    "Auftraggeber" TEXT(27) COLLATE UNICODE_NOCASE,
    "Nr" INTEGER NOT NULL DEFAULT 0,
    "IBAN" TEXT(34) COLLATE UNICODE_NOCASE,
    "BIC" TEXT(11) COLLATE UNICODE_NOCASE,
    "HBCI" INTEGER,
    "Lastschrift" BOOLEAN NOT NULL DEFAULT 0,
    CONSTRAINT "PrimaryKey" PRIMARY KEY ("Nr"),
    CONSTRAINT "KontosHBCI" FOREIGN KEY ("HBCI") REFERENCES "HBCI" ("ID")
);
CREATE INDEX "KontosBLZ" ON "Kontos" ("BLZ");
CREATE TABLE "Buchungen" (
    "KontoID" TEXT(50) COLLATE UNICODE_NOCASE,
    "Betrag" INTEGER DEFAULT 0,
    "Datum" DATETIME,
    "Lastschrift" INTEGER,
    "ID" INTEGER NOT NULL CONSTRAINT "Index_EA1CB2C8_890F_473A" PRIMARY KEY AUTOINCREMENT,
    "SEPAMandateReference" TEXT(35) COLLATE UNICODE_NOCASE,
    "EmpfaengerName" TEXT(27) COLLATE UNICODE_NOCASE,
    "Offen" BOOLEAN NOT NULL DEFAULT 1,
    "Vwz1" TEXT(27) COLLATE UNICODE_NOCASE
);
CREATE TABLE "Mandates" (
    "creditor_id" TEXT(35) COLLATE UNICODE_NOCASE,
    "expiry_date" DATETIME,
    "frst_date" DATETIME,
    "grant_date" DATETIME,
    "iban" TEXT(34) COLLATE UNICODE_NOCASE,
    "id" INTEGER NOT NULL CONSTRAINT "Index_B043BE71_371D_4AFB" PRIMARY KEY AUTOINCREMENT,
    "mandate_ref" TEXT(35) COLLATE UNICODE_NOCASE,
    "multi" BOOLEAN NOT NULL DEFAULT 0
);
INSERT INTO HBCI (ID, Name) VALUES (1, 'Alt');
INSERT INTO Kontos (Nr, Konto, KontoNr, BLZ, Auftraggeber, IBAN, BIC, HBCI, Lastschrift)
VALUES (1, 'Girokonto', '532013000', '37040044', 'Bäckerei Groß', '', '', 1, 1);
INSERT INTO Kontos (Nr, Konto, KontoNr, BLZ, Auftraggeber, IBAN, BIC, HBCI, Lastschrift)
VALUES (2, 'Sparkonto', '1234', '99999999', 'Bäckerei Groß', 'DE02120300000000202051', 'BYLADEM1001', NULL, 0);
INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, SEPAMandateReference, EmpfaengerName, Offen, Vwz1)
VALUES ('Girokonto', 120000, '2013-11-04 00:00:00', 1, 'MANDAT 7 ä', 'Kunde Eins', 1, 'Brötchen');
INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, SEPAMandateReference, EmpfaengerName, Offen, Vwz1)
VALUES ('Girokonto', 80000, '2013-11-05 00:00:00', 0, '', 'Mehl AG', 0, 'Mehl');
INSERT INTO Mandates (id, creditor_id, mandate_ref, iban, grant_date, expiry_date, frst_date, multi)
VALUES (1, 'DE98ZZZ09999999999', 'MANDAT 7 ä', 'DE02120300000000202051', '2013-10-01 00:00:00', '2016-10-01 00:00:00', '1899-12-30 00:00:00', 0);
INSERT INTO Mandates (id, creditor_id, mandate_ref, iban, grant_date, expiry_date, frst_date, multi)
VALUES (2, 'DE98ZZZ09999999999', 'EINMAL-2', 'DE02120300000000202051', '2013-10-01 00:00:00', '2016-10-01 00:00:00', '1899-12-30 00:00:00', 0);
