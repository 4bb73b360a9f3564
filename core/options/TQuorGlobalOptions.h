#pragma once

#include "core/log/TMessageLevel.h"
#include "core/options/IOptionsReaderWriter.h"
#include "core/options/TRegisteredObjectList.h"
#include "core/options/TRegisteredPropertyList.h"
#include "core/options/TSerializableDictionary.h"
#include "core/utils/IQUORSerializable.h"
#include "core/utils/IValidate.h"
#include "core/utils/TMulticastEvent.h"
#include "core/utils/TVersion.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <typeinfo>

class TCheckForUpdateOptions;
class TXMLOptionsReaderWriter;

enum TSaveBeforeDestroy : quint8
{
    sbdNever,
    sbdIntelligent
};

enum TUpdateLevel : quint8
{
    ualRepaint,
    ualQuick,
    ualFull,
    ualConfigChanged
};

// The options component: its published properties (Q_PROPERTY) are the options, kept in one XML
// file through an options reader/writer and walked by the object serialization. It is read at
// program start and written at program end, offers single values under free identifiers (window
// placement), registration of further objects and properties saved with it, a reset to factory
// settings and validation. The first instance created is the process-wide one.
//
// Delete an instance only after calling BeforeDestruction(): the final write must see the most
// derived class, which a base-class destructor no longer can. Both steps are checked: a class that
// does not run AfterConstruction at the end of its constructor raises EInvalidOperation at its
// first use of the file, and one whose destructor leaves BeforeDestruction to a base class is
// reported in the log and not saved, as its options are gone by then.
class TQuorGlobalOptions : public QObject, public IQUORSerializable, public IValidate
{
    Q_OBJECT
    // The component's tag, as every component of the platform publishes it.
    Q_PROPERTY(int Tag MEMBER fTag)

public:
    using TChangeEvent = TMulticastEvent<QObject*, TUpdateLevel>;

    // The same as the full constructor with sbdIntelligent, "GlobalOptions.config", no backups
    // and no reading.
    explicit TQuorGlobalOptions(QObject* pOwner = nullptr);
    TQuorGlobalOptions(QObject* pOwner, TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                       bool pDoSaveAsXML, const QString& pFileName, quint32 pNumberOfBackupFiles,
                       bool pReadOptionsAfterCreation);
    ~TQuorGlobalOptions() override;

    // Marks a constructor of a derived class that runs AfterConstruction itself at its end, when
    // the overrides of InitializeValues and ReadOptions can be reached.
    struct TDeferInitialization
    {
    };

    // The process-wide instance: the first one created while none was registered.
    static TQuorGlobalOptions* Instance();

    // The initialisation and the optional first read. The public constructors run it; a derived
    // class constructs its base with TDeferInitialization and runs it at the end of its own
    // constructor, because a base constructor cannot reach the overrides yet. Runs once.
    void AfterConstruction();
    // The final write by the rules of SaveOptionsBeforeDestroy, then FinalizeValues. Runs once.
    void BeforeDestruction();

    // Files and options
    virtual bool ReadOptions(bool pReadRegisteredObjects);
    virtual void WriteOptions();
    // Writes unless the command line or the silent mode says otherwise; true when written.
    bool WriteOptionsIfIntended();
    void ExportOptions(const QString& pFullPath);
    virtual void Reload();
    virtual void ResetToFactorySettings();
    void WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                         const QString& pPrefix) override;
    bool ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                        const QString& pPrefix) override;
    void BeginUpdate();
    void EndUpdate();
    // Copies the published options, merges the do-not-ask-again answers and takes the
    // registrations of pValue.
    void Assign(TQuorGlobalOptions* pValue);

    // Single values below the current section (normally the root)
    bool ReadBool(const QString& pIdentifier, bool pDefaultValue);
    int ReadInteger(const QString& pIdentifier, int pDefaultValue);
    QString ReadString(const QString& pIdentifier, const QString& pDefaultValue);
    QPoint ReadPoint(const QString& pIdentifier, const QPoint& pDefaultValue);
    QRect ReadRect(const QString& pIdentifier, const QRect& pDefaultValue);
    void WriteBool(const QString& pIdentifier, bool pValue);
    void WriteInteger(const QString& pIdentifier, int pValue);
    void WriteString(const QString& pIdentifier, const QString& pValue);
    void WritePoint(const QString& pIdentifier, const QPoint& pValue);
    void WriteRect(const QString& pIdentifier, const QRect& pValue);

    // Objects
    void WriteObject(QObject* pObject, const QString& pPrefix, const QString& pObjectName);
    void ReadObject(QObject* pObject, const QString& pPrefix, const QString& pObjectName);
    // Registered objects must be discarded before they are destroyed.
    void RegisterObject(QObject* pObject, const QString& pIdentifier);
    void RegisterProperty(QObject* pObject, const QString& pPropertyName,
                          const QString& pIdentifier);
    void DiscardRegisteredObjects();
    const TRegisteredObjectList& RegisteredObjects() const { return fRegisteredObjects; }
    const TRegisteredPropertyList& RegisteredProperties() const { return fRegisteredProperties; }

    // Published properties by name
    QVariant GetProperty(const QString& pName) const;
    void SetProperty(const QString& pName, const QVariant& pValue);
    void SetValue(const QString& pPath, const QVariant& pValue);

    bool IsValid(QString& pErrorMessage) override;
    bool SoftwareIsOutDated();

    // Objects to and from XML files and texts, through a temporary store.
    static const QMetaObject* FindPersitentClass(const QString& pCallName);
    static void WriteObjectToXML(QObject* pObject, const QString& pFullPath);
    static QString WriteObjectToXMLString(QObject* pObject);
    static bool ReadObjectFromXML(QObject* pObject, const QString& pFullPath);
    static bool ReadObjectFromXMLString(QObject* pObject, const QString& pXMLString);

    // The seam to the user interface: whether the application shows its main form, and how to
    // hide it when NOGUI is set. Without one installed the main form counts as shown.
    static void SetMainFormHooks(std::function<bool()> pShowsMainForm,
                                 std::function<void()> pHideMainForm);

    // Properties
    bool SaveAsXML() const { return !fXMLFileName.isEmpty(); }
    bool ClearCollectionsOnReading() const { return fClearCollectionsOnReading; }
    void SetClearCollectionsOnReading(bool pValue);
    TSaveBeforeDestroy SaveOptionsBeforeDestroy() const { return fSaveOptionsBeforeDestroy; }
    void SetSaveOptionsBeforeDestroy(TSaveBeforeDestroy pValue)
    {
        fSaveOptionsBeforeDestroy = pValue;
    }
    quint32 RegRootKey() const { return fRegRootKey; }
    void SetRegRootKey(quint32 pValue);
    const QString& RegPath() const { return fRegPath; }
    void SetRegPath(const QString& pValue);
    const QString& RemoteHost() const { return fRemoteHost; }
    void SetRemoteHost(const QString& pValue);
    bool RemoteConnected();
    bool NOGUI() const { return fNOGUI; }
    virtual void SetNOGUI(bool pValue);
    const QString& XMLFileName() const { return fXMLFileName; }
    void SetXMLFileName(const QString& pValue);
    bool XMLIndent() const { return fXMLIndent; }
    void SetXMLIndent(bool pValue);
    int NumberOfBackupFiles() const { return fNumberOfBackupFiles; }
    void SetNumberOfBackupFiles(int pValue);
    bool RaiseFileWriteError() const { return fRaiseFileWriteError; }
    void SetRaiseFileWriteError(bool pValue);
    bool ExclusiveUsage() const { return fExclusiveUsage; }
    void SetExclusiveUsage(bool pValue);
    TConvertExceptionEvent OnConvertException() const { return fOnConvertException; }
    void SetOnConvertException(const TConvertExceptionEvent& pValue);
    // The options format version (2.0.0.0), and the versions read from the file's root.
    const TVersion& CurrentVersion() const { return fCurrentVersion; }
    const TVersion& LastReadVersion() const { return fLastReadVersion; }
    const TVersion& LastReadAppVersion() const { return fLastReadAppVersion; }
    QDateTime LastReadTime() const { return fLastReadTime; }
    TChangeEvent& OnChange() { return fOnChange; }
    TCheckForUpdateOptions* CheckForUpdateOptions() const { return fCheckForUpdateOptions; }
    bool SettingsReseted() const { return fSettingsReseted; }
    QObject* Owner() const { return fOwner; }
    TMessageLevel MessageLevel() const { return fMessageLevel; }
    void SetMessageLevel(TMessageLevel pValue) { fMessageLevel = pValue; }
    const std::shared_ptr<TSerializableStringIntDictionary>& DoNotAskAgainList() const
    {
        return fDoNotAskAgainList;
    }
    // The reader/writer of the options file, created on first use.
    std::shared_ptr<IOptionsReaderWriter> OptionsReaderWriter();

protected:
    TQuorGlobalOptions(QObject* pOwner, TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                       bool pDoSaveAsXML, const QString& pFileName, quint32 pNumberOfBackupFiles,
                       bool pReadOptionsAfterCreation, TDeferInitialization);

    virtual void InitializeValues();
    virtual void FinalizeValues();
    virtual std::shared_ptr<IOptionsReaderWriter> CreateOptionsReaderWriter();
    // Drops the reader/writer; unsaved document changes are discarded.
    void DropReaderWriter() { fOptionsReaderWriter.reset(); }

    int fTag = 0;

private:
    QString NamePath(const QObject* pObject) const;
    // Whether AfterConstruction ran for the class the object is now (the most derived one while
    // it is in use; a base class while a base destructor runs).
    bool InitializedAsCurrentClass() const;
    // Raises EInvalidOperation unless AfterConstruction ran for the most derived class.
    void CheckConstruction() const;

    std::shared_ptr<IOptionsReaderWriter> fOptionsReaderWriter;
    bool fClearCollectionsOnReading = false;
    bool fReadOptionsAfterCreate = false;
    TSaveBeforeDestroy fSaveOptionsBeforeDestroy = sbdIntelligent;
    bool fXMLIsDirty = false;
    std::atomic<int> fUpdateCount{0};
    quint32 fRegRootKey = 0x80000001u;
    QString fRegPath;
    QString fRemoteHost;
    QString fXMLFileName;
    bool fXMLIndent = true;
    int fNumberOfBackupFiles = 0;
    TRegisteredObjectList fRegisteredObjects;
    TRegisteredPropertyList fRegisteredProperties;
    bool fSettingsReseted = false;
    bool fExclusiveUsage = false;
    bool fRaiseFileWriteError = false;
    TVersion fCurrentVersion{2, 0, 0, 0};
    TVersion fLastReadVersion = TVersion::Invalid();
    TVersion fLastReadAppVersion = TVersion::Invalid();
    TVersion fCurrentAppVersion = TVersion::Invalid();
    QDateTime fLastReadTime;
    TConvertExceptionEvent fOnConvertException;
    TChangeEvent fOnChange;
    TCheckForUpdateOptions* fCheckForUpdateOptions = nullptr;
    TMessageLevel fMessageLevel = mlSilent;
    std::shared_ptr<TSerializableStringIntDictionary> fDoNotAskAgainList;
    bool fInitializeAfterCreate = true;
    bool fNOGUI = false;
    QObject* fOwner = nullptr;
    bool fConstructed = false;
    // The class whose constructor ran AfterConstruction.
    const std::type_info* fConstructedAs = nullptr;
    bool fDestructionPrepared = false;
};

// "Software\QUOR Software\" followed by the application's title.
QString GetDefaultRegPath();
