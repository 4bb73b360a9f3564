#pragma once

#include "core/options/IPrinterService.h"
#include "core/options/IQUORSerializablePtr.h"
#include "core/options/TQuorGlobalOptions.h"

#include <QMap>

class TRecentlyUsedStrings;

// A colour as the platform stores it: 0x00BBGGRR.
using TColor = quint32;

// Whether the program runs silent: set at start from the switches "NOGUI" and "EMBEDDING" and
// changed later only by SetSilentMode. Silent runs show no dialogs and do not save the options.
bool SilentMode();
// Sets the silent mode from the command line; the program's start-up calls it before any window.
void InitializeSilentMode();

// The options store with the settings every program of the maker shares: remembered answers of
// do-not-ask-again questions, the debug-log level, thread settings, the update-check state,
// recently used files, administrator start-up preferences, chart colours and the printer.
class TQUORCommonGlobalOptions : public TQuorGlobalOptions
{
    Q_OBJECT
    Q_PROPERTY(IQUORSerializablePtr DoNotAskAgainList READ DoNotAskAgainListSerializable)
    // The ordinal of the debug log's level.
    Q_PROPERTY(int MessageLevel READ MessageLevelOrdinal WRITE SetMessageLevelOrdinal)
    Q_PROPERTY(TThreadPriority ThreadPriority READ GetThreadPriority WRITE SetThreadPriority)
    Q_PROPERTY(TCheckForUpdateOptions* CheckForUpdateOptions READ CheckForUpdateOptions)

public:
    enum TThreadPriority
    {
        tpIdle,
        tpLowest,
        tpLower,
        tpNormal,
        tpHigher,
        tpHighest,
        tpTimeCritical
    };
    Q_ENUM(TThreadPriority)

    // Reads the options right after creation, unlike the base store.
    explicit TQUORCommonGlobalOptions(QObject* pOwner = nullptr);
    TQUORCommonGlobalOptions(QObject* pOwner, TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                             bool pDoSaveAsXML, const QString& pFileName,
                             quint32 pNumberOfBackupFiles, bool pReadOptionsAfterCreation);
    ~TQUORCommonGlobalOptions() override;

    virtual void SetSilentMode(bool pValue);

    const QString& ApplicationPath() const { return fApplicationPath; }
    virtual int GetMaximumThreads() const { return fMaximumThreads; }
    // Clamped to 1..32.
    virtual void SetMaximumThreads(int pValue);
    virtual TThreadPriority GetThreadPriority() const { return fThreadPriority; }
    // Values beyond tpTimeCritical are ignored.
    virtual void SetThreadPriority(TThreadPriority pValue);
    bool AlwaysStartAsAdministrator() const { return fAlwaysStartAsAdministrator; }
    void SetAlwaysStartAsAdministrator(bool pValue) { fAlwaysStartAsAdministrator = pValue; }
    bool AskForRestartAsAdministrator() const { return fAskForRestartAsAdministrator; }
    void SetAskForRestartAsAdministrator(bool pValue) { fAskForRestartAsAdministrator = pValue; }
    std::shared_ptr<TRecentlyUsedStrings> RecentlyUsedFilePaths() const
    {
        return fRecentlyUsedFilePaths;
    }
    QList<TColor>& ChartColor() { return fChartColors; }
    QMap<QString, TColor>& CustomSliceColors() { return fCustomSliceColors; }
    TColor UniChartColor() const { return fUniChartColor; }
    void SetUniChartColor(TColor pValue) { fUniChartColor = pValue; }

    // The printer choice, through the installed printer service; errors give an empty name,
    // portrait or no change.
    virtual QString GetPrinterName() const;
    virtual void SetPrinterName(const QString& pValue);
    virtual TPrinterOrientation GetPrinterOrientation() const;
    virtual void SetPrinterOrientation(TPrinterOrientation pValue);
    // The stored condition for an option set that publishes PrinterName: a printer is ready, the
    // system has a default printer, and the selected one is another.
    bool IsPrinterNameStored() const;

protected:
    TQUORCommonGlobalOptions(QObject* pOwner, TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                             bool pDoSaveAsXML, const QString& pFileName,
                             quint32 pNumberOfBackupFiles, bool pReadOptionsAfterCreation,
                             TDeferInitialization);

    void InitializeValues() override;
    void FinalizeValues() override;

private:
    IQUORSerializablePtr DoNotAskAgainListSerializable() const { return DoNotAskAgainList(); }
    int MessageLevelOrdinal() const { return MessageLevel(); }
    void SetMessageLevelOrdinal(int pValue);

    bool fAlwaysStartAsAdministrator = false;
    bool fAskForRestartAsAdministrator = true;
    std::shared_ptr<TRecentlyUsedStrings> fRecentlyUsedFilePaths;
    int fMaximumThreads = 8;
    QMap<QString, TColor> fCustomSliceColors;
    TThreadPriority fThreadPriority = tpNormal;
    QString fApplicationPath;
    QList<TColor> fChartColors;
    TColor fUniChartColor = 0;
};
