#pragma once

#include "core/utils/TFileVersionInfo.h"

#include <QString>
#include <QtGlobal>

enum TFileInfoKey : quint8
{
    fiAll,
    fiVersionAll,
    fiFileVersion,
    fiProductVersion,
    fiInternalName,
    fiProductName
};

// A version number as the whole program compares and prints it: its own version, versions kept
// in the options file, the newest version the update check reports, versions of components. A
// bugfix number of 0 means "none given" and matches every bugfix of the same revision. Also reads
// the version facts of files.
class TVersion
{
public:
    TVersion() = default;
    TVersion(int pMajor, int pMinor, int pRevision, int pBugfix);

    // Splits at "." from the left; a part with a blank ends there and the text after the blank is
    // the extra information. Missing or non-numeric parts give 0; parts after the fourth are
    // ignored.
    static TVersion Parse(const QString& pVersionStr);
    // -1.0.0.0
    static TVersion Invalid();

    // Older option files keep versions as Major + Minor / 10 + Revision / 100.
    static TVersion FromFloat(double pValue);
    double ToFloat() const;

    // Sets the four numbers; the extra information stays.
    void Assign(int pMajor, int pMinor, int pRevision, int pBugfix);

    int Major() const { return fMajor; }
    int Minor() const { return fMinor; }
    int Revision() const { return fRevision; }
    int Bugfix() const { return fBugfix; }
    const QString& ExtraInfo() const { return fExtraInfo; }
    void SetExtraInfo(const QString& pExtraInfo) { fExtraInfo = pExtraInfo; }

    // 3.2.0.0 prints as "3.2", 3.2.1.0 as "3.2.1", 3.2.0.5 as "3.2.0.5"; the extra information
    // follows after a blank.
    QString ToString() const;
    // Negative, 0 or positive. Equal bugfix numbers let the extra texts decide, compared without
    // regard to case (so the result is not limited to -1..1).
    int CompareTo(const TVersion& pVersion) const;
    bool Equal(const TVersion& pVersion) const { return CompareTo(pVersion) == 0; }
    bool Greater(const TVersion& pVersion) const { return CompareTo(pVersion) > 0; }
    bool GreaterEqual(const TVersion& pVersion) const { return CompareTo(pVersion) >= 0; }
    bool Lesser(const TVersion& pVersion) const { return CompareTo(pVersion) < 0; }
    bool LesserEqual(const TVersion& pVersion) const { return CompareTo(pVersion) < 1; }
    bool IsValid() const { return fMajor >= 0; }

    bool operator==(const TVersion& pVersion) const { return Equal(pVersion); }
    bool operator!=(const TVersion& pVersion) const { return !Equal(pVersion); }
    bool operator>(const TVersion& pVersion) const { return Greater(pVersion); }
    bool operator>=(const TVersion& pVersion) const { return GreaterEqual(pVersion); }
    bool operator<(const TVersion& pVersion) const { return Lesser(pVersion); }
    bool operator<=(const TVersion& pVersion) const { return LesserEqual(pVersion); }

    // An empty path means the running executable. The product version is cached per path.
    static QString GetFileInfo(TFileInfoKey pKeyInfo, const QString& pPath,
                               bool pKeepLastAccessTime);
    static TVersion GetFileVersion(const QString& pPath, bool pKeepLastAccessTime);
    // "a.b.c.d" read as the number "a,bc" (with the locale's decimal separator): 10.3.0.812 gives
    // 10.30, 3.2.15.1 gives 3.215; -1 when the text does not read as a number.
    static double GetFileVersionFloat(const QString& pFileName, bool pKeepLastAccessTime);
    // The running executable carries no version record on this platform: its facts come from the
    // build. Of another file only what the file itself shows is filled in, with InfoInferred set; a
    // file that cannot be read gives an empty record.
    static TFileVersionInfo CreateFileVersionInfo(const QString& pAppNamePath);
    // Whether the running executable and the file beside it with the given extension (in place of
    // ".exe", or appended) have equal file versions.
    static bool ResFileEqualsAppFileVersion(const QString& pResFileExtension);

private:
    int fMajor = 0;
    int fMinor = 0;
    int fRevision = 0;
    int fBugfix = 0;
    QString fExtraInfo;
};
