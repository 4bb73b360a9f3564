-- A version-3 database as an older program version left it; see README.md.
CREATE TABLE "Kontos" (
    "Konto" TEXT(50) COLLATE UNICODE_NOCASE,
    "KontoNr" TEXT(34) DEFAULT '0' COLLATE UNICODE_NOCASE,
    "Address" TEXT(180) COLLATE UNICODE_NOCASE,
    "Kreditinstitut" TEXT(150) COLLATE UNICODE_NOCASE,
    "ExecutionDateAutoCorrection" BOOLEAN NOT NULL DEFAULT 0,
    "ExecutionDateDeadline" DATETIME DEFAULT '15:30:00',
    "ExecutionDateOffset" INTEGER DEFAULT 1,
    "BLZ" TEXT(8) COLLATE UNICODE_NOCASE,
    "BatchBooking" BOOLEAN NOT NULL DEFAULT 1,
    "BIC" TEXT(11) COLLATE UNICODE_NOCASE,
    "ZentralBank" BOOLEAN NOT NULL DEFAULT 0,
    "ConvertToIBAN" BOOLEAN NOT NULL DEFAULT 1,
    "SEPACreditorID" TEXT(150) COLLATE UNICODE_NOCASE,
    "DebitType" INTEGER DEFAULT -1,
    "DefaultType" INTEGER,
    "EMailPassword" TEXT(255) COLLATE UNICODE_NOCASE,
    "EMailSend" BOOLEAN NOT NULL DEFAULT 0,
    "EndToEndIdEditable" BOOLEAN NOT NULL DEFAULT 0,
    "ExportFileName" TEXT(255) COLLATE UNICODE_NOCASE,
    "ExportFileNameDTA" TEXT(255) COLLATE UNICODE_NOCASE,
    "ExportPath" TEXT(255) COLLATE UNICODE_NOCASE,
    "HBCITyp" INTEGER,
    "IBAN" TEXT(34) COLLATE UNICODE_NOCASE,
    "LogPath" TEXT(255) COLLATE UNICODE_NOCASE,
    "Auftraggeber" TEXT(70) COLLATE UNICODE_NOCASE,
    "Nr" INTEGER NOT NULL DEFAULT 0,
    "PAINVersionTransaction" INTEGER,
    "Benutzerkennung" TEXT(30) COLLATE UNICODE_NOCASE,
    CONSTRAINT "PrimaryKey" PRIMARY KEY ("Nr")
);
CREATE UNIQUE INDEX "uc_konto" ON "Kontos" ("Konto");
CREATE TABLE "Buchungen" (
    "KontoID" TEXT(50) COLLATE UNICODE_NOCASE,
    "Betrag" INTEGER DEFAULT 0,
    "BLZUnknown" BOOLEAN NOT NULL DEFAULT 0,
    "Erstelldatum" DATETIME,
    "Datum" DATETIME,
    "Lastschrift" INTEGER,
    "Abbuchungsauftrag" BOOLEAN NOT NULL DEFAULT 0,
    "EndToEndId" TEXT(35) COLLATE UNICODE_NOCASE,
    "ID" INTEGER NOT NULL CONSTRAINT "Index_EA1CB2C8_890F_473A" PRIMARY KEY AUTOINCREMENT,
    "Ausfuehrungsart" TEXT(255) COLLATE UNICODE_NOCASE,
    "SEPAMandateDate" DATETIME,
    "SEPAMandateReference" TEXT(35) COLLATE UNICODE_NOCASE,
    "EmpfaengerBLZ" TEXT(11) COLLATE UNICODE_NOCASE,
    "EmpfaengerKtoNr" TEXT(34) COLLATE UNICODE_NOCASE,
    "EmpfaengerName" TEXT(70) COLLATE UNICODE_NOCASE,
    "Vorlage" BOOLEAN NOT NULL DEFAULT 1,
    "Zahlungsschluessel" TEXT(5) COLLATE UNICODE_NOCASE,
    "Offen" BOOLEAN NOT NULL DEFAULT 1,
    "PrintOptions" INTEGER,
    "Vwz1" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz2" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz3" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz4" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz5" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz6" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz7" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz8" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz9" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz10" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz11" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz12" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz13" TEXT(27) COLLATE UNICODE_NOCASE,
    "Vwz14" TEXT(27) COLLATE UNICODE_NOCASE,
    CONSTRAINT "KontosBuchungen" FOREIGN KEY ("KontoID") REFERENCES "Kontos" ("Konto") ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX "Buchungen_KontoID" ON "Buchungen" ("KontoID");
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
CREATE TABLE "BLZ" (
    "BLZ" TEXT(8) COLLATE UNICODE_NOCASE,
    "BTX" TEXT(27) COLLATE UNICODE_NOCASE,
    "Manual" INTEGER,
    CONSTRAINT "PrimaryKey" PRIMARY KEY ("BLZ")
);
CREATE TABLE "MetaInformation" (
    "DBVersion" INTEGER
);
CREATE TABLE "Importspaltenschema" (
    "ignorelines" INTEGER,
    "dateipfad" TEXT(255) NOT NULL DEFAULT '' COLLATE UNICODE_NOCASE,
    "tabelle" TEXT(255) NOT NULL DEFAULT '' COLLATE UNICODE_NOCASE,
    "timeid" DATETIME NOT NULL DEFAULT '',
    "transaction_type" INTEGER,
    "update_mandates" BOOLEAN NOT NULL DEFAULT 0,
    "Spalte1" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext1" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte2" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext2" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte3" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext3" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte4" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext4" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte5" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext5" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte6" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext6" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte7" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext7" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte8" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext8" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte9" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext9" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte10" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext10" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte11" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext11" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte12" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext12" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte13" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext13" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte14" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext14" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte15" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext15" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte16" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext16" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte17" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext17" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte18" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext18" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte19" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext19" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte20" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext20" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte21" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext21" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte22" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext22" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte23" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext23" TEXT(27) COLLATE UNICODE_NOCASE,
    "Spalte24" TEXT(255) COLLATE UNICODE_NOCASE,
    "Ersatztext24" TEXT(27) COLLATE UNICODE_NOCASE,
    CONSTRAINT "Index_B3B30891_2062_4FC0" PRIMARY KEY ("dateipfad", "tabelle")
);
CREATE VIEW "Erledigte" AS SELECT * FROM Buchungen WHERE (Buchungen.Offen = 0);
CREATE VIEW "Offene" AS SELECT * FROM Buchungen WHERE (Buchungen.Offen = 1);
CREATE VIEW "AllBuUnion1" AS SELECT Offene.EmpfaengerName AS RcptName, Offene.EmpfaengerKtoNr AS RcptKto, Offene.EmpfaengerBLZ AS RcptBlz, '' AS RcptInstitut, Kontos.Auftraggeber AS SendName, Kontos.KontoNr AS SendKto, Kontos.BLZ AS SendBlz, Kontos.Kreditinstitut AS SendInstitut, Offene.* FROM Offene INNER JOIN Kontos ON Offene.KontoID = Kontos.Konto WHERE (Offene.PrintOptions = 0) OR (Offene.PrintOptions IS NULL);
CREATE VIEW "AllBuUnion2" AS SELECT Kontos.Auftraggeber AS RcptName, Kontos.KontoNr AS RcptKto, Kontos.BLZ AS RcptBlz, Kontos.Kreditinstitut AS RcptInstitut, Offene.EmpfaengerName AS SendName, Offene.EmpfaengerKtoNr AS SendKto, Offene.EmpfaengerBLZ AS SendBlz, '' AS SendInstitut, Offene.* FROM Offene INNER JOIN Kontos ON Offene.KontoID = Kontos.Konto WHERE (Offene.PrintOptions = 1);
INSERT INTO MetaInformation (DBVersion) VALUES (3);
INSERT INTO Kontos (Nr, Konto, Auftraggeber, KontoNr, BLZ, IBAN, BIC, ConvertToIBAN, DebitType, SEPACreditorID)
VALUES (1, 'Hauptkonto', 'Müller GmbH', '1234567890', '37040044', 'DE89370400440532013000', 'COBADEFFXXX', 1, 2, 'de98zzz09999999999');
INSERT INTO Kontos (Nr, Konto, Auftraggeber, KontoNr, BLZ, IBAN, BIC, ConvertToIBAN, DebitType, SEPACreditorID)
VALUES (2, 'Verein', 'Sportverein Süd e.V.', '532013000', '37040044', 'DE89370400440532013000', 'COBADEFFXXX', 1, -1, NULL);
INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, EmpfaengerName, Vwz1, Offen, SEPAMandateReference)
VALUES ('Hauptkonto', 1250000, '2024-03-01', 1, 'Anna Schäfer', 'Beitrag März', 1, 'M-1');
INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, EmpfaengerName, Vwz1, Offen)
VALUES ('hauptkonto', 990000, '2024-03-02', 0, 'O''Neill & Co', '100 % Rabatt', 0);
INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, EmpfaengerName, Vwz1, Offen)
VALUES ('Verein', 50000, '2024-03-03', 0, 'Jörg Weiß', 'Spende', 1);
INSERT INTO Mandates (id, creditor_id, mandate_ref, iban, grant_date, expiry_date, frst_date, multi)
VALUES (1, 'DE98ZZZ09999999999', 'PLATZHALTER', 'DE02120300000000202051', '1899-12-30 00:00:00', '1902-01-01 00:00:00', NULL, 0);
INSERT INTO Mandates (id, creditor_id, mandate_ref, iban, grant_date, expiry_date, frst_date, multi)
VALUES (2, 'de98zzz09999999999', 'M-1', 'DE02120300000000202051', '2020-05-01 00:00:00', '2030-01-01 00:00:00', '2021-01-04 00:00:00', 1);
INSERT INTO Mandates (id, creditor_id, mandate_ref, iban, grant_date, expiry_date, frst_date, multi)
VALUES (3, 'DE11ZZZ00000000001', 'FREMD-1', 'DE02500105170137075030', '2020-05-01 00:00:00', '2030-01-01 00:00:00', NULL, 0);
INSERT INTO Importspaltenschema (dateipfad, tabelle, timeid, ignorelines, transaction_type, update_mandates, Spalte1, Ersatztext2)
VALUES ('/home/nutzer/Import/mitglieder.csv', 'mitglieder.csv', '2015-06-01 10:00:00', 1, 1, 1, 'Name', 'Beitrag');
INSERT INTO Importspaltenschema (dateipfad, tabelle, timeid) VALUES ('   ', 'leer', '2015-06-02 10:00:00');
INSERT INTO Importspaltenschema (dateipfad, tabelle, timeid) VALUES ('Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\Daten\alt.mdb', 'Adressen', '2014-01-01 08:00:00');
INSERT INTO BLZ (BLZ, BTX, Manual) VALUES ('99999999', 'Eigene Bank', 1);
