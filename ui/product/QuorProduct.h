#pragma once

#include <QString>

// The numeric id by which the maker names the program: the knowledge-base search of the error
// dialog, the support page of the about box and the update check send it. It is read once from
// the InternalName of the program's version record; 0 when that is not a number.
int GetProductId();
// The program sets it at start; it replaces whatever was read.
void SetProductId(int pProductId);
// The id an InternalName stands for: its whole number, else 0.
int ProductIdFromText(const QString& pInternalName);
// Forgets the cached id, so the next GetProductId reads the version record again.
void ResetProductId();

// "INSTALLCERTIFICATE" (any letter case): installs the maker's certificates, keeps the main window
// hidden and ends the application. True when the switch was given.
bool HandleInstallCertificateSwitch();

// The maker's web site, without a trailing slash; the knowledge base, the contact page and the
// home page are below it. A stand-in address until the maker's own is set here.
QString MakerWebSite();
// Points the program at another site (the tests' local server); empty restores the maker's. Set
// before other threads ask.
void SetMakerWebSite(const QString& pAddress);
