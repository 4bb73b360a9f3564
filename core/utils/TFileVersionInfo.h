#pragma once

#include <QString>

// What a file tells about its own version: the texts of a version record and its flags.
// InfoInferred is set when the values were not read from a version record but guessed from the
// file itself (an executable format without version record).
struct TFileVersionInfo
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyRight;
    QString LegalTradeMarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString SpecialBuildStr;
    QString PrivateBuildStr;
    QString FileFunction;
    bool DebugBuild = false;
    bool PreRelease = false;
    bool SpecialBuild = false;
    bool PrivateBuild = false;
    bool Patched = false;
    bool InfoInferred = false;
};
