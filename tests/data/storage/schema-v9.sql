CREATE TABLE sqlite_sequence(name,seq);
CREATE TABLE "Kontos" (
    "Konto" TEXT(50) COLLATE UNICODE_NOCASE,
    "KontoNr" TEXT(34) DEFAULT '0' COLLATE UNICODE_NOCASE,
    "Address" TEXT(180) COLLATE UNICODE_NOCASE,
    "Kreditinstitut" TEXT(150) COLLATE UNICODE_NOCASE,
    "ExecutionDateAutoCorrection" BOOLEAN NOT NULL DEFAULT 0,
    "ExecutionDateDeadline" DATETIME DEFAULT '15:30:00',
    "ExecutionDateOffset" INTEGER DEFAULT 1,
    "BLZ" TEXT(11) COLLATE UNICODE_NOCASE,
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
    "MaximumAmountOfBookingsToExportAtOnce" INTEGER NOT NULL DEFAULT 0,
    "MaximumExecutionDateMeasuredInDays" INTEGER NOT NULL DEFAULT 15,
    "Auftraggeber" TEXT(70) COLLATE UNICODE_NOCASE,
    "Nr" INTEGER NOT NULL DEFAULT 0,
    "PAINVersionTransaction" INTEGER,
    "Benutzerkennung" TEXT(30) COLLATE UNICODE_NOCASE,
    "TransferExecutionDateNOT1999" BOOLEAN NOT NULL DEFAULT 0,
    CONSTRAINT "PrimaryKey" PRIMARY KEY ("Nr")
);
CREATE UNIQUE INDEX "uc_konto" ON "Kontos" ("Konto");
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
CREATE INDEX "Mandates_Reference" ON "Mandates" ("creditor_id", "mandate_ref");
CREATE INDEX "Mandates_IBAN" ON "Mandates" ("creditor_id", "iban");
CREATE INDEX "Mandates_ReferenceIBAN" ON "Mandates" ("mandate_ref", "creditor_id", "iban");
CREATE TABLE "BLZ" (
    "BLZ" TEXT(8) COLLATE UNICODE_NOCASE,
    "BTX" TEXT(27) COLLATE UNICODE_NOCASE,
    "Manual" INTEGER,
    CONSTRAINT "PrimaryKey" PRIMARY KEY ("BLZ")
);
CREATE TABLE "MetaInformation" (
    "DBVersion" INTEGER
);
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
CREATE INDEX "Buchungen_OpenByName" ON "Buchungen" ("KontoID", "Offen", "EmpfaengerName") WHERE "Offen" = 1;
CREATE VIEW "Erledigte" AS SELECT * FROM Buchungen WHERE (Buchungen.Offen = 0);
CREATE VIEW "Offene" AS SELECT * FROM Buchungen WHERE (Buchungen.Offen = 1);
CREATE VIEW "AllBuUnion1" AS SELECT Offene.EmpfaengerName AS RcptName, Offene.EmpfaengerKtoNr AS RcptKto, Offene.EmpfaengerBLZ AS RcptBlz, '' AS RcptInstitut, Kontos.Auftraggeber AS SendName, Kontos.KontoNr AS SendKto, Kontos.BLZ AS SendBlz, Kontos.Kreditinstitut AS SendInstitut, Offene.* FROM Offene INNER JOIN Kontos ON Offene.KontoID = Kontos.Konto WHERE (Offene.PrintOptions = 0) OR (Offene.PrintOptions IS NULL);
CREATE VIEW "AllBuUnion2" AS SELECT Kontos.Auftraggeber AS RcptName, Kontos.KontoNr AS RcptKto, Kontos.BLZ AS RcptBlz, Kontos.Kreditinstitut AS RcptInstitut, Offene.EmpfaengerName AS SendName, Offene.EmpfaengerKtoNr AS SendKto, Offene.EmpfaengerBLZ AS SendBlz, '' AS SendInstitut, Offene.* FROM Offene INNER JOIN Kontos ON Offene.KontoID = Kontos.Konto WHERE (Offene.PrintOptions = 1);
CREATE TABLE "Imports" (
    "ID" INTEGER NOT NULL CONSTRAINT "Index_CCEAD87E-DFE6-4BEE" PRIMARY KEY AUTOINCREMENT,
    "Settings" TEXT NOT NULL DEFAULT '' COLLATE UNICODE_NOCASE
);
CREATE TABLE "ExportedFiles" (
    "ID" INTEGER NOT NULL CONSTRAINT "ExportedFiles_ID" PRIMARY KEY AUTOINCREMENT,
    "FileName" TEXT(255) NOT NULL DEFAULT '' COLLATE UNICODE_NOCASE,
    "StagingName" TEXT(255) NOT NULL DEFAULT '' COLLATE UNICODE_NOCASE,
    "Account" TEXT(50) COLLATE UNICODE_NOCASE,
    "Created" DATETIME,
    "BookingCount" INTEGER NOT NULL DEFAULT 0,
    "ControlSum" INTEGER NOT NULL DEFAULT 0,
    "State" INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX "ExportedFiles_State" ON "ExportedFiles" ("State");
