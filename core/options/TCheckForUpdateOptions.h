#pragma once

#include <QObject>

// The stored state of the online update check.
class TCheckForUpdateOptions : public QObject
{
    Q_OBJECT
    // The newest version number the last online check reported; -1 when unknown.
    Q_PROPERTY(double LatestOnlineVersion MEMBER fLatestOnlineVersion)
    // Serial date of the last automatic check; 0 when none.
    Q_PROPERTY(double LastAutomaticCheckForUpdate MEMBER fLastAutomaticCheckForUpdate)
    Q_PROPERTY(bool CheckForUpdatesAutomatically MEMBER fCheckForUpdatesAutomatically)

public:
    Q_INVOKABLE explicit TCheckForUpdateOptions(QObject* pParent = nullptr);

    void Reset();
    // True exactly when all three values are those of Reset.
    bool IsEmpty() const;

    double LatestOnlineVersion() const { return fLatestOnlineVersion; }
    void SetLatestOnlineVersion(double pValue) { fLatestOnlineVersion = pValue; }
    double LastAutomaticCheckForUpdate() const { return fLastAutomaticCheckForUpdate; }
    void SetLastAutomaticCheckForUpdate(double pValue) { fLastAutomaticCheckForUpdate = pValue; }
    bool CheckForUpdatesAutomatically() const { return fCheckForUpdatesAutomatically; }
    void SetCheckForUpdatesAutomatically(bool pValue) { fCheckForUpdatesAutomatically = pValue; }

private:
    double fLatestOnlineVersion = -1;
    double fLastAutomaticCheckForUpdate = 0;
    bool fCheckForUpdatesAutomatically = true;
};
