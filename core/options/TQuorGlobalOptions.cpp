/*
 * Base options store. It keeps a process-wide first instance, builds an XML options reader/writer
 * from its file settings when first needed, and reads or writes its published properties, the
 * update-check options, and the objects and single properties registered by other code.
 * Construction has two phases: the deferring constructor records the settings, and
 * AfterConstruction, run at the end of the most derived constructor, initialises the values and
 * may read the file; BeforeDestruction must likewise run in the most derived destructor to save
 * and finalise. Setters that change how the file is opened drop the cached reader/writer, so the
 * next access rebuilds it. Static helpers use a temporary store to move one object to or from an
 * XML file or string.
 */
#include "core/options/TQuorGlobalOptions.h"
#include "core/cmdline/TProcessParameters.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Files.h"
#include "core/log/TMessageManager.h"
#include "core/options/ObjectSerialization.h"
#include "core/options/TCheckForUpdateOptions.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/options/TQUORXMLDomElement.h"
#include "core/options/TXMLOptionsReaderWriter.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "core/utils/TRTTI.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cxxabi.h>

#include <cstdlib>

namespace
{
// The first store constructed becomes the instance; a later store never replaces it while it
// lives, and its destructor clears the slot.
TQuorGlobalOptions*& SingleInstance()
{
    static TQuorGlobalOptions* instance = nullptr;
    return instance;
}

// Callbacks through which this code asks whether the main window is shown and hides it; both stay
// empty until SetMainFormHooks is called.
struct TMainFormHooks
{
    std::function<bool()> ShowsMainForm;
    std::function<void()> HideMainForm;
};

TMainFormHooks& MainFormHooks()
{
    static TMainFormHooks hooks;
    return hooks;
}

// The section used for registered objects whose identifier is empty.
const QString& RegisteredObjectsSection()
{
    static const QString text = QStringLiteral("RegisteredObjects");
    return text;
}

QString OrDefaultSection(const QString& pIdentifier)
{
    return pIdentifier.isEmpty() ? RegisteredObjectsSection() : pIdentifier;
}

// Ends an update bracket also when an exception passes.
class TUpdateBracket
{
public:
    explicit TUpdateBracket(TQuorGlobalOptions& pOptions) : fOptions(pOptions)
    {
        fOptions.BeginUpdate();
    }
    ~TUpdateBracket() { fOptions.EndUpdate(); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TQuorGlobalOptions& fOptions;
};

// An unknown name gives an invalid QMetaProperty, which callers test with isValid or pass on to
// the property helpers.
QMetaProperty FindProperty(const QObject* pObject, const QString& pName)
{
    const int index = pObject->metaObject()->indexOfProperty(pName.toLatin1().constData());
    return index < 0 ? QMetaProperty() : pObject->metaObject()->property(index);
}

// The class name without namespaces, for messages about a class that is being destroyed.
QString TypeName(const std::type_info& pType)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(pType.name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : pType.name());
    std::free(demangled);
    // Example: the demangled "ns::TMyOptions" gives "TMyOptions"; when demangling fails, the raw
    // type name is used as it is.
    return name.mid(name.lastIndexOf(u':') + 1);
}

// A property value may hold a QObject pointer or a shared serializable pointer; either is tested
// for IValidate, and any other type gives null.
IValidate* AsValidate(const QVariant& pValue)
{
    if (pValue.metaType().flags() & QMetaType::PointerToQObject)
        return dynamic_cast<IValidate*>(qvariant_cast<QObject*>(pValue));
    if (pValue.metaType() == QMetaType::fromType<IQUORSerializablePtr>())
        return dynamic_cast<IValidate*>(pValue.value<IQUORSerializablePtr>().get());
    return nullptr;
}
} // namespace

// A registry path formed from the application name; AfterConstruction uses it as the default
// RegPath.
QString GetDefaultRegPath()
{
    return QStringLiteral("Software\\QUOR Software\\") + QCoreApplication::applicationName();
}

// The defaults are: intelligent save on destroy, the XML file "GlobalOptions.config", no backups,
// and no read after creation.
TQuorGlobalOptions::TQuorGlobalOptions(QObject* pOwner)
    : TQuorGlobalOptions(pOwner, sbdIntelligent, true, QStringLiteral("GlobalOptions.config"), 0,
                         false)
{}

TQuorGlobalOptions::TQuorGlobalOptions(QObject* pOwner,
                                       TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                                       bool pDoSaveAsXML, const QString& pFileName,
                                       quint32 pNumberOfBackupFiles, bool pReadOptionsAfterCreation)
    : TQuorGlobalOptions(pOwner, pSaveOptionsBeforeDestroy, pDoSaveAsXML, pFileName,
                         pNumberOfBackupFiles, pReadOptionsAfterCreation, TDeferInitialization())
{
    // A derived class that uses this constructor is recorded as the base class, and
    // AfterConstruction will not run again. It must use the protected deferring constructor and
    // call AfterConstruction itself, otherwise CheckConstruction refuses access.
    AfterConstruction();
}

TQuorGlobalOptions::TQuorGlobalOptions(QObject* pOwner,
                                       TSaveBeforeDestroy pSaveOptionsBeforeDestroy,
                                       bool pDoSaveAsXML, const QString& pFileName,
                                       quint32 pNumberOfBackupFiles, bool pReadOptionsAfterCreation,
                                       TDeferInitialization)
    : QObject(pOwner), fOwner(pOwner)
{
    // With pDoSaveAsXML false no file name is set, as for the in-memory stores of the string
    // helpers below.
    if (pDoSaveAsXML)
        SetXMLFileName(pFileName);
    // Recorded here, but AfterConstruction sets the backup count back to 0.
    fNumberOfBackupFiles = static_cast<int>(pNumberOfBackupFiles);
    fReadOptionsAfterCreate = pReadOptionsAfterCreation;
    fSaveOptionsBeforeDestroy = pSaveOptionsBeforeDestroy;
    if (!SingleInstance())
        SingleInstance() = this;
}

TQuorGlobalOptions::~TQuorGlobalOptions()
{
    // A derived class is gone by now; the owner should have called BeforeDestruction.
    BeforeDestruction();
    if (SingleInstance() == this)
        SingleInstance() = nullptr;
}

TQuorGlobalOptions* TQuorGlobalOptions::Instance()
{
    return SingleInstance();
}

// True only when AfterConstruction ran while the object already had its final dynamic type, that
// is, from the most derived constructor's body.
bool TQuorGlobalOptions::InitializedAsCurrentClass() const
{
    return fConstructed && fConstructedAs && *fConstructedAs == typeid(*this);
}

void TQuorGlobalOptions::CheckConstruction() const
{
    if (!InitializedAsCurrentClass())
        throw EInvalidOperation(
            QStringLiteral("TQuorGlobalOptions: %1 must run AfterConstruction() at the end of its "
                           "constructor; its option values are not initialised.")
                .arg(QString::fromLatin1(metaObject()->className())));
}

void TQuorGlobalOptions::AfterConstruction()
{
    // Runs once; a second call does nothing, so the first call fixes the class that is recorded.
    if (fConstructed)
        return;
    fConstructed = true;
    fConstructedAs = &typeid(*this);
    fRegRootKey = 0x80000001u;
    fRegPath = GetDefaultRegPath();
    setObjectName(QStringLiteral("GlobalOptions"));
    fXMLIndent = true;
    // Backups are asked for by setting the property after construction.
    fNumberOfBackupFiles = 0;
    fClearCollectionsOnReading = false;
    fOptionsReaderWriter.reset();
    // Invalid versions mean "not read yet"; SoftwareIsOutDated fills fCurrentAppVersion when it
    // first needs it.
    fLastReadVersion = TVersion::Invalid();
    fLastReadAppVersion = TVersion::Invalid();
    fCurrentAppVersion = TVersion::Invalid();
    // The format version written as "Version"; it also stands as the last read version when a file
    // has none.
    fCurrentVersion = TVersion(2, 0, 0, 0);
    fOnConvertException = nullptr;
    fExclusiveUsage = false;
    fRaiseFileWriteError = false;
    // Virtual calls here reach the most derived overrides, because AfterConstruction runs from
    // that class's constructor.
    if (fInitializeAfterCreate)
        InitializeValues();
    // Reading comes after initialisation, so the file overrides the defaults and any entry missing
    // from it keeps its default.
    if (fReadOptionsAfterCreate)
        ReadOptions(false);
}

void TQuorGlobalOptions::BeforeDestruction()
{
    // The destructor calls this again after the most derived class already did; the flag makes
    // that second call do nothing.
    if (fDestructionPrepared)
        return;
    fDestructionPrepared = true;
    if (!InitializedAsCurrentClass())
    {
        // Either the values were never initialised, or a base-class destructor runs this because
        // the most derived one did not: its options are gone and the silent-mode test of a
        // derived class no longer applies, so a write now would lose data or break the rules.
        TMessageManager::Write(
            QStringLiteral("TQuorGlobalOptions.BeforeDestruction: %1 did not run %2; the options "
                           "are not saved")
                .arg(fConstructedAs ? TypeName(*fConstructedAs)
                                    : QString::fromLatin1(metaObject()->className()),
                     fConstructed ? QStringLiteral("BeforeDestruction() in its own destructor")
                                  : QStringLiteral("AfterConstruction() in its constructor")),
            mlError);
        // The values are still finalised, so the owned update-check object and the list are
        // released.
        FinalizeValues();
        return;
    }
    try
    {
        // Other modes, sbdNever included, still flush when something was written through the Write
        // helpers; WriteObjectToXML gets its file written this way.
        if (fSaveOptionsBeforeDestroy == sbdIntelligent)
            WriteOptionsIfIntended();
        else if (fXMLIsDirty && fOptionsReaderWriter)
            fOptionsReaderWriter->EnsureWriteSettings(true);
    }
    catch (const std::exception& e)
    {
        // Destruction must go on; the failure is in the log.
        TMessageManager::Write(QStringLiteral("TQuorGlobalOptions.BeforeDestruction: the options "
                                              "could not be saved"),
                               e);
    }
    FinalizeValues();
}

void TQuorGlobalOptions::InitializeValues()
{
    // Created once with this store as owner; later calls only reset it.
    if (!fCheckForUpdateOptions)
        fCheckForUpdateOptions = new TCheckForUpdateOptions(this);
    fCheckForUpdateOptions->Reset();
    // An existing list is kept; ResetToFactorySettings calls FinalizeValues first, so the list
    // starts empty there.
    if (!fDoNotAskAgainList)
        fDoNotAskAgainList = std::make_shared<TSerializableStringIntDictionary>();
    fMessageLevel = mlSilent;
    // NOGUI is taken from the command line on every initialisation and may hide the main window
    // through the hook.
    SetNOGUI(FindCmdLineSwitch(QStringLiteral("NOGUI")));
}

// Deleting a null pointer does nothing, so this may run more than once.
void TQuorGlobalOptions::FinalizeValues()
{
    delete fCheckForUpdateOptions;
    fCheckForUpdateOptions = nullptr;
    fDoNotAskAgainList.reset();
}

void TQuorGlobalOptions::SetNOGUI(bool pValue)
{
    fNOGUI = pValue;
    if (pValue && MainFormHooks().HideMainForm)
        MainFormHooks().HideMainForm();
}

// Replaces both hooks together; passing empty functions disables them.
void TQuorGlobalOptions::SetMainFormHooks(std::function<bool()> pShowsMainForm,
                                          std::function<void()> pHideMainForm)
{
    MainFormHooks() = TMainFormHooks{std::move(pShowsMainForm), std::move(pHideMainForm)};
}

void TQuorGlobalOptions::SetXMLFileName(const QString& pValue)
{
    // Compared as the file system compares: an export to "remitra.config" beside the current
    // "Remitra.config" is another file and must not rewrite the current one.
    if (TPath::Equals(pValue, fXMLFileName))
        return;
    // A name that contains "/" is used as given; a bare file name is placed either beside the
    // executable or in the application data folder.
    if (pValue.contains(u'/'))
        fXMLFileName = pValue;
    else
    {
        // A file of that name beside the executable makes a portable installation.
        const QString portable = TPath::Combine(TPath::GetExecutingModuleDir(), pValue);
        // The product folder holds the user's options and is created owner-only here, before the
        // reader/writer would create it with the default mode.
        fXMLFileName = FileExists(portable)
                           ? portable
                           : TPath::GetAppDataPath(QString(), false, true) + pValue;
    }
    // The reader/writer was built for the old file, so it is dropped and rebuilt on the next
    // access.
    DropReaderWriter();
}

// These setters drop the reader/writer only on a real change, because their values reach it only
// when it is created (see CreateOptionsReaderWriter).
void TQuorGlobalOptions::SetNumberOfBackupFiles(int pValue)
{
    if (pValue != fNumberOfBackupFiles)
        DropReaderWriter();
    fNumberOfBackupFiles = pValue;
}

void TQuorGlobalOptions::SetRaiseFileWriteError(bool pValue)
{
    if (pValue != fRaiseFileWriteError)
        DropReaderWriter();
    fRaiseFileWriteError = pValue;
}

void TQuorGlobalOptions::SetExclusiveUsage(bool pValue)
{
    if (pValue != fExclusiveUsage)
        DropReaderWriter();
    fExclusiveUsage = pValue;
}

void TQuorGlobalOptions::SetXMLIndent(bool pValue)
{
    if (pValue != fXMLIndent)
        DropReaderWriter();
    fXMLIndent = pValue;
}

// Compared without regard to case, so a change only in case keeps the reader/writer, though the
// new spelling is still stored.
void TQuorGlobalOptions::SetRegPath(const QString& pValue)
{
    if (pValue.compare(fRegPath, Qt::CaseInsensitive) != 0)
        DropReaderWriter();
    fRegPath = pValue;
}

void TQuorGlobalOptions::SetRegRootKey(quint32 pValue)
{
    if (pValue != fRegRootKey)
        DropReaderWriter();
    fRegRootKey = pValue;
}

void TQuorGlobalOptions::SetRemoteHost(const QString& pValue)
{
    if (pValue.compare(fRemoteHost, Qt::CaseInsensitive) != 0)
        DropReaderWriter();
    fRemoteHost = pValue;
}

// Always drops the reader/writer, because two callbacks cannot be compared.
void TQuorGlobalOptions::SetOnConvertException(const TConvertExceptionEvent& pValue)
{
    fOnConvertException = pValue;
    DropReaderWriter();
}

// This setting is passed to a live reader/writer instead of dropping it.
void TQuorGlobalOptions::SetClearCollectionsOnReading(bool pValue)
{
    fClearCollectionsOnReading = pValue;
    if (fOptionsReaderWriter)
        fOptionsReaderWriter->SetClearCollectionsOnReading(pValue);
}

bool TQuorGlobalOptions::RemoteConnected()
{
    return OptionsReaderWriter()->RemoteConnected();
}

std::shared_ptr<IOptionsReaderWriter> TQuorGlobalOptions::OptionsReaderWriter()
{
    // Every access to the file goes through here, so a store whose most derived class skipped
    // AfterConstruction fails on first use with EInvalidOperation.
    CheckConstruction();
    if (!fOptionsReaderWriter)
        fOptionsReaderWriter = CreateOptionsReaderWriter();
    return fOptionsReaderWriter;
}

// Every setting the setters above track is passed in here; the store's object name is passed as
// well.
std::shared_ptr<IOptionsReaderWriter> TQuorGlobalOptions::CreateOptionsReaderWriter()
{
    auto readerWriter = std::make_shared<TXMLOptionsReaderWriter>(
        fXMLFileName, objectName(), fExclusiveUsage, fRaiseFileWriteError, fNumberOfBackupFiles,
        fXMLIndent);
    if (fOnConvertException)
        readerWriter->SetOnConvertException(fOnConvertException);
    readerWriter->SetClearCollectionsOnReading(fClearCollectionsOnReading);
    return readerWriter;
}

bool TQuorGlobalOptions::ReadOptions(bool pReadRegisteredObjects)
{
    // ReadProperties opens its own nested bracket, which only raises the count; the change
    // notification fires once, when this outer bracket ends.
    TUpdateBracket update(*this);
    const auto readerWriter = OptionsReaderWriter();
    readerWriter->MoveToFirstLevelSection();
    double number = 0;
    // A file without Version is treated as written in the current format; when AppVersion is
    // absent, the previous value is kept.
    if (readerWriter->ReadFloat(QStringLiteral("Version"), number, true))
        fLastReadVersion = TVersion::FromFloat(number);
    else
        fLastReadVersion = fCurrentVersion;
    if (readerWriter->ReadFloat(QStringLiteral("AppVersion"), number, true))
        fLastReadAppVersion = TVersion::FromFloat(number);
    // The update-check options are read from their own section before the published properties.
    if (fCheckForUpdateOptions)
        ::ReadOptions(fCheckForUpdateOptions, readerWriter,
                      QStringLiteral("CheckForUpdateOptions"));
    const bool result = ReadProperties(readerWriter, QString());
    // Registered items are read here only on request; RegisterObject and RegisterProperty already
    // read each item when it is added.
    if (pReadRegisteredObjects)
    {
        for (const TRegisteredObjectValue& entry : fRegisteredObjects)
            ReadObject(entry.ObjectRef, OrDefaultSection(entry.Identifier), QString());
        for (const TRegisteredPropertyValue& entry : fRegisteredProperties)
            ReadPropertyValue(entry.ObjectRef, readerWriter,
                              FindProperty(entry.ObjectRef, entry.PropertyName), entry.Identifier);
    }
    fLastReadTime = QDateTime::currentDateTime();
    return result;
}

// Always writes, without the command-line and silent-mode checks of WriteOptionsIfIntended.
void TQuorGlobalOptions::WriteOptions()
{
    const auto readerWriter = OptionsReaderWriter();
    readerWriter->MoveToFirstLevelSection();
    readerWriter->WriteFloat(QStringLiteral("Version"), fCurrentVersion.ToFloat(), true);
    // AppVersion records the running executable's file version; ReadOptions reads it back into
    // fLastReadAppVersion.
    readerWriter->WriteFloat(QStringLiteral("AppVersion"),
                             TVersion::GetFileVersionFloat(QString(), false), true);
    // Empty update-check options are skipped.
    if (fCheckForUpdateOptions && !fCheckForUpdateOptions->IsEmpty())
        ::WriteOptions(fCheckForUpdateOptions, readerWriter,
                       QStringLiteral("CheckForUpdateOptions"));
    WriteProperties(readerWriter, QString());
    // After ResetToFactorySettings the registered items are not written, so their deleted entries
    // stay deleted.
    if (!fSettingsReseted)
    {
        for (const TRegisteredObjectValue& entry : fRegisteredObjects)
            WriteObject(entry.ObjectRef, OrDefaultSection(entry.Identifier), QString());
        for (const TRegisteredPropertyValue& entry : fRegisteredProperties)
            WritePropertyValue(entry.ObjectRef, readerWriter,
                               FindProperty(entry.ObjectRef, entry.PropertyName), entry.Identifier);
    }
    readerWriter->EnsureWriteSettings(true);
    fXMLIsDirty = false;
}

// Example: when started with NOGUI, the store is not saved unless SaveSettings is also given,
// since SaveSettings wins over every other test. Otherwise a main window that is not shown, or
// silent mode in the common options, also prevents saving.
bool TQuorGlobalOptions::WriteOptionsIfIntended()
{
    bool write = true;
    if (FindCmdLineSwitch(QStringLiteral("SaveSettings")))
        write = true;
    else if (FindCmdLineSwitch(QStringLiteral("NOGUI")) ||
             FindCmdLineSwitch(QStringLiteral("INSTALL")) ||
             FindCmdLineSwitch(QStringLiteral("ForgetSettings")))
        write = false;
    else if (MainFormHooks().ShowsMainForm && !MainFormHooks().ShowsMainForm())
        write = false;
    else if (qobject_cast<TQUORCommonGlobalOptions*>(this) && SilentMode())
        write = false;
    if (write)
        WriteOptions();
    return write;
}

// An empty path only writes the current file. Otherwise the store is pointed at the target, which
// drops the reader/writer, and pointed back afterwards, also on failure, so the next save goes to
// the usual file. A path without "/" is placed like any bare file name.
void TQuorGlobalOptions::ExportOptions(const QString& pFullPath)
{
    const QString remembered = fXMLFileName;
    if (pFullPath.isEmpty())
    {
        WriteOptions();
        return;
    }
    SetXMLFileName(pFullPath);
    try
    {
        WriteOptions();
    }
    catch (...)
    {
        SetXMLFileName(remembered);
        throw;
    }
    SetXMLFileName(remembered);
}

// Dropping first makes the read come from a freshly built reader/writer instead of the cached one.
void TQuorGlobalOptions::Reload()
{
    DropReaderWriter();
    ReadOptions(false);
}

// The values go back to their defaults and the stored sections of the registered entries are
// deleted; fSettingsReseted then keeps WriteOptions from writing the registered items again.
void TQuorGlobalOptions::ResetToFactorySettings()
{
    {
        TUpdateBracket update(*this);
        FinalizeValues();
        InitializeValues();
        const auto readerWriter = OptionsReaderWriter();
        fRegisteredObjects.ResetToDefaultValues();
        for (const TRegisteredObjectValue& entry : fRegisteredObjects)
            readerWriter->DeleteOption(OrDefaultSection(entry.Identifier));
        fRegisteredProperties.ResetToDefaultValues();
        for (const TRegisteredPropertyValue& entry : fRegisteredProperties)
            readerWriter->DeleteOption(entry.Identifier);
        fSettingsReseted = true;
    }
    // The reader/writer is kept: dropping it would reload the file, which still holds the
    // registered entries just deleted, and the next save would write the old values back, so
    // the reset would be undone at the next start.
}

void TQuorGlobalOptions::WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                                         const QString& pPrefix)
{
    WritePublishedProperties(this, pWriter, pPrefix);
}

// Reading opens an update bracket, so the property setters raise a single notification.
bool TQuorGlobalOptions::ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                                        const QString& pPrefix)
{
    TUpdateBracket update(*this);
    return ReadPublishedProperties(this, pReader, pPrefix);
}

void TQuorGlobalOptions::BeginUpdate()
{
    ++fUpdateCount;
}

// OnChange fires only when the outermost bracket closes, e.g. a count going 1, 2, 1, 0 fires once.
void TQuorGlobalOptions::EndUpdate()
{
    if (--fUpdateCount == 0)
        fOnChange.Invoke(this, ualConfigChanged);
}

// Copies the published properties generically, then merges, not replaces, the do-not-ask-again
// entries and copies both registration lists.
void TQuorGlobalOptions::Assign(TQuorGlobalOptions* pValue)
{
    if (!pValue)
        return;
    TUpdateBracket update(*this);
    AssignGeneric(this, pValue, true);
    if (pValue->fDoNotAskAgainList)
    {
        if (!fDoNotAskAgainList)
            fDoNotAskAgainList = std::make_shared<TSerializableStringIntDictionary>();
        fDoNotAskAgainList->AddRange(*pValue->fDoNotAskAgainList);
    }
    fRegisteredObjects.Assign(pValue->fRegisteredObjects);
    fRegisteredProperties.Assign(pValue->fRegisteredProperties);
}

// The default is returned whenever the reader reports no value.
bool TQuorGlobalOptions::ReadBool(const QString& pIdentifier, bool pDefaultValue)
{
    bool value = false;
    return OptionsReaderWriter()->ReadBool(pIdentifier, value) ? value : pDefaultValue;
}

int TQuorGlobalOptions::ReadInteger(const QString& pIdentifier, int pDefaultValue)
{
    int value = 0;
    return OptionsReaderWriter()->ReadInteger(pIdentifier, value) ? value : pDefaultValue;
}

QString TQuorGlobalOptions::ReadString(const QString& pIdentifier, const QString& pDefaultValue)
{
    QString value;
    return OptionsReaderWriter()->ReadString(pIdentifier, value) ? value : pDefaultValue;
}

// With an identifier, the X/Y pair sits in a child section that is not created on reading. A
// missing section gives the whole default; a missing coordinate keeps the default's value for it.
QPoint TQuorGlobalOptions::ReadPoint(const QString& pIdentifier, const QPoint& pDefaultValue)
{
    const auto readerWriter = OptionsReaderWriter();
    const bool section = !pIdentifier.isEmpty();
    if (section && !readerWriter->MoveToChildSection(pIdentifier, coNever))
        return pDefaultValue;
    // The guard is told whether a section was entered; with an empty identifier, X and Y are read
    // in the current section.
    TParentSectionGuard back(*readerWriter, section);
    QPoint result = pDefaultValue;
    int value = 0;
    if (readerWriter->ReadInteger(QStringLiteral("X"), value))
        result.setX(value);
    if (readerWriter->ReadInteger(QStringLiteral("Y"), value))
        result.setY(value);
    return result;
}

// Each edge is read on its own, e.g. a stored Left alone moves only the default's left edge.
QRect TQuorGlobalOptions::ReadRect(const QString& pIdentifier, const QRect& pDefaultValue)
{
    const auto readerWriter = OptionsReaderWriter();
    const bool section = !pIdentifier.isEmpty();
    if (section && !readerWriter->MoveToChildSection(pIdentifier, coNever))
        return pDefaultValue;
    TParentSectionGuard back(*readerWriter, section);
    QRect result = pDefaultValue;
    int value = 0;
    if (readerWriter->ReadInteger(QStringLiteral("Left"), value))
        result.setLeft(value);
    if (readerWriter->ReadInteger(QStringLiteral("Top"), value))
        result.setTop(value);
    if (readerWriter->ReadInteger(QStringLiteral("Right"), value))
        result.setRight(value);
    if (readerWriter->ReadInteger(QStringLiteral("Bottom"), value))
        result.setBottom(value);
    return result;
}

// Direct writes mark the store dirty, so a later BeforeDestruction flushes them even when saving
// on destroy is not intelligent.
void TQuorGlobalOptions::WriteBool(const QString& pIdentifier, bool pValue)
{
    OptionsReaderWriter()->WriteBool(pIdentifier, pValue);
    fXMLIsDirty = true;
}

void TQuorGlobalOptions::WriteInteger(const QString& pIdentifier, int pValue)
{
    OptionsReaderWriter()->WriteInteger(pIdentifier, pValue);
    fXMLIsDirty = true;
}

void TQuorGlobalOptions::WriteString(const QString& pIdentifier, const QString& pValue)
{
    OptionsReaderWriter()->WriteString(pIdentifier, pValue);
    fXMLIsDirty = true;
}

void TQuorGlobalOptions::WritePoint(const QString& pIdentifier, const QPoint& pValue)
{
    const auto readerWriter = OptionsReaderWriter();
    // The section is created if missing; if entering it fails, the values go into the current
    // section.
    const bool section =
        !pIdentifier.isEmpty() && readerWriter->MoveToChildSection(pIdentifier, coIfNotExists);
    TParentSectionGuard back(*readerWriter, section);
    readerWriter->WriteInteger(QStringLiteral("X"), pValue.x());
    readerWriter->WriteInteger(QStringLiteral("Y"), pValue.y());
    fXMLIsDirty = true;
}

void TQuorGlobalOptions::WriteRect(const QString& pIdentifier, const QRect& pValue)
{
    const auto readerWriter = OptionsReaderWriter();
    const bool section =
        !pIdentifier.isEmpty() && readerWriter->MoveToChildSection(pIdentifier, coIfNotExists);
    TParentSectionGuard back(*readerWriter, section);
    readerWriter->WriteInteger(QStringLiteral("Left"), pValue.left());
    readerWriter->WriteInteger(QStringLiteral("Top"), pValue.top());
    readerWriter->WriteInteger(QStringLiteral("Right"), pValue.right());
    readerWriter->WriteInteger(QStringLiteral("Bottom"), pValue.bottom());
    fXMLIsDirty = true;
}

// The name used for sections and elements: objectName, or the class name when that is empty.
QString TQuorGlobalOptions::NamePath(const QObject* pObject) const
{
    if (!pObject->objectName().isEmpty())
        return pObject->objectName();
    return QString::fromLatin1(pObject->metaObject()->className());
}

void TQuorGlobalOptions::WriteObject(QObject* pObject, const QString& pPrefix,
                                     const QString& pObjectName)
{
    if (!pObject)
        return;
    QString section = pPrefix;
    QString element = pObjectName;
    // Example: WriteObject(obj, "Grid", "") with obj named "Grid" writes the element Grid at the
    // current level, not Grid inside a Grid section.
    if (pObjectName.isEmpty() && pPrefix == NamePath(pObject))
    {
        section.clear();
        element = pPrefix;
    }
    if (element.isEmpty())
        element = NamePath(pObject);

    const auto readerWriter = OptionsReaderWriter();
    // An object whose element name equals the store's own name is written from the first-level
    // section, next to the store's own values.
    const bool atRoot = section.isEmpty() && element == objectName();
    if (!section.isEmpty())
        readerWriter->MoveToChildSection(section, coIfNotExists);
    else if (atRoot)
        readerWriter->MoveToFirstLevelSection();
    // Section moves are undone on both paths: a child section is left again, and a first-level
    // write returns to the first level.
    try
    {
        ::WriteOptions(pObject, readerWriter, element);
    }
    catch (...)
    {
        if (!section.isEmpty())
            readerWriter->MoveToParentSection();
        else if (atRoot)
            readerWriter->MoveToFirstLevelSection();
        throw;
    }
    if (!section.isEmpty())
        readerWriter->MoveToParentSection();
    else if (atRoot)
        readerWriter->MoveToFirstLevelSection();
    fXMLIsDirty = true;
}

// Unlike WriteObject, a missing section is not created, and the object is left untouched.
void TQuorGlobalOptions::ReadObject(QObject* pObject, const QString& pPrefix,
                                    const QString& pObjectName)
{
    if (!pObject)
        return;
    QString section = pPrefix;
    QString element = pObjectName;
    if (pObjectName.isEmpty() && pPrefix == NamePath(pObject))
    {
        section.clear();
        element = pPrefix;
    }
    if (element.isEmpty())
        element = NamePath(pObject);

    const auto readerWriter = OptionsReaderWriter();
    if (!section.isEmpty() && !readerWriter->MoveToChildSection(section, coNever))
        return;
    TParentSectionGuard back(*readerWriter, !section.isEmpty());
    ::ReadOptions(pObject, readerWriter, element);
}

// Reads at once, so the object gets its stored values on registration; with an empty identifier it
// lands in the RegisteredObjects section.
void TQuorGlobalOptions::RegisterObject(QObject* pObject, const QString& pIdentifier)
{
    if (!pObject)
        return;
    fRegisteredObjects.Add(pIdentifier, pObject);
    ReadObject(pObject, OrDefaultSection(pIdentifier), QString());
}

void TQuorGlobalOptions::RegisterProperty(QObject* pObject, const QString& pPropertyName,
                                          const QString& pIdentifier)
{
    if (!pObject)
        return;
    // Example: the property "Width" of an object named "Grid" is stored as "Grid.Width" unless an
    // identifier is given.
    const QString identifier =
        pIdentifier.isEmpty() ? NamePath(pObject) + u'.' + pPropertyName : pIdentifier;
    fRegisteredProperties.Add(identifier, pObject, pPropertyName);
    ReadPropertyValue(pObject, OptionsReaderWriter(), FindProperty(pObject, pPropertyName),
                      identifier);
}

// Only forgets the registrations; values already stored stay in the file.
void TQuorGlobalOptions::DiscardRegisteredObjects()
{
    fRegisteredObjects.Clear();
    fRegisteredProperties.Clear();
}

QVariant TQuorGlobalOptions::GetProperty(const QString& pName) const
{
    const QMetaProperty property = FindProperty(this, pName);
    return property.isValid() ? property.read(this) : QVariant();
}

void TQuorGlobalOptions::SetProperty(const QString& pName, const QVariant& pValue)
{
    const QMetaProperty property = FindProperty(this, pName);
    const QString conversionText =
        QStringLiteral("Unable to convert \"%1\" to a valid value of for \"%2\".")
            .arg(pValue.toString(), pName);
    // An enumeration only takes the values it defines; anything else is a range error, never a
    // value the type cannot hold.
    if (property.isValid() && property.isEnumType())
    {
        // Example: for an enum {A=0, B=1}, the values 1 or "B" pass, while 5 or "C" show the range
        // error and nothing is written.
        bool isNumber = false;
        const int number = pValue.toInt(&isNumber);
        const QMetaEnum enumeration = property.enumerator();
        const bool defined = isNumber ? enumeration.valueToKey(number) != nullptr
                                      : enumeration.keyToValue(pValue.toByteArray()) != -1;
        if (!defined)
        {
            TDialog::ShowError(
                QStringLiteral("The value \"%1\" is out of range.").arg(pValue.toString()) +
                    QStringLiteral("\r\n") + conversionText,
                dtError, TQuorDialogButtons{dbClose}, drClose);
            return;
        }
    }
    QVariant value = pValue;
    // An unknown property, a failed conversion or a refused write all end in the same error
    // dialog; nothing is thrown.
    if (!property.isValid() ||
        (value.metaType() != property.metaType() && !value.convert(property.metaType())) ||
        !property.write(this, value))
    {
        TDialog::ShowError(conversionText, dtError, TQuorDialogButtons{dbClose}, drClose);
    }
}

// The text is interpreted before it is assigned: date- and time-like text is parsed with the
// locale's short formats, and all-digit text becomes a 64-bit integer.
void TQuorGlobalOptions::SetValue(const QString& pPath, const QVariant& pValue)
{
    if (pPath.isEmpty())
        return;
    QVariant value = pValue;
    const QString text = pValue.toString();
    const QLocale locale;
    // The separator is "." when the locale's short date format contains dots, and "/" otherwise.
    const QString dateSeparator = locale.dateFormat(QLocale::ShortFormat).contains(u'.')
                                      ? QStringLiteral(".")
                                      : QStringLiteral("/");
    // Example with dots: "1.2.2024" has two separators and "1.2." ends with one, so both look like
    // dates; "1.5" does not.
    const bool looksLikeDate = text.count(dateSeparator) == 2 ||
                               (text.count(dateSeparator) == 1 && text.endsWith(dateSeparator));
    const bool looksLikeTime = text.contains(u':');
    if (looksLikeDate || looksLikeTime)
    {
        if (looksLikeDate && looksLikeTime)
        {
            const QDateTime dateTime = locale.toDateTime(text, QLocale::ShortFormat);
            if (dateTime.isValid())
                value = dateTime;
        }
        else if (looksLikeDate)
        {
            const QDate date = locale.toDate(text, QLocale::ShortFormat);
            if (date.isValid())
                value = QDateTime(date, QTime(0, 0));
        }
        else
        {
            const QTime time = locale.toTime(text, QLocale::ShortFormat);
            if (time.isValid())
                value = time;
        }
    }
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    // Runs after the date and time tests and wins over them, so "2024" ends up as a number.
    if (digitsOnly.match(text).hasMatch())
        value = text.toLongLong();

    // A backslash splits "Holder\Property": the first part names a QObject-valued property of the
    // store, and the rest names a property of that object.
    const qsizetype backslash = pPath.indexOf(u'\\');
    if (backslash < 0)
    {
        SetProperty(pPath, value);
        return;
    }
    const QString holderName = pPath.left(backslash);
    const QString rest = pPath.mid(backslash + 1);
    QObject* holder = qvariant_cast<QObject*>(GetProperty(holderName));
    const QMetaProperty property = holder ? FindProperty(holder, rest) : QMetaProperty();
    // Unlike SetProperty, a failure on the nested path throws instead of showing a dialog.
    if (!property.isValid() ||
        (value.metaType() != property.metaType() && !value.convert(property.metaType())) ||
        !property.write(holder, value))
        throw EInvalidArgumentValue(QStringLiteral("pPath"), pPath,
                                    QStringLiteral("The value cannot be set."));
}

// Checks the published properties, then the registered objects, then the registered properties;
// the message of the first failure is left in pErrorMessage.
bool TQuorGlobalOptions::IsValid(QString& pErrorMessage)
{
    const QMetaObject* meta = metaObject();
    for (const QMetaProperty& property : PublishedProperties(meta))
    {
        // Unreadable and deprecated properties are skipped.
        if (!property.isReadable() ||
            TRTTI::GetAttributes(meta, QString::fromLatin1(property.name())).Deprecated)
            continue;
        if (IValidate* validate = AsValidate(property.read(this)))
        {
            if (!validate->IsValid(pErrorMessage))
                return false;
        }
    }
    for (const TRegisteredObjectValue& entry : fRegisteredObjects)
    {
        if (auto* validate = dynamic_cast<IValidate*>(entry.ObjectRef))
        {
            if (!validate->IsValid(pErrorMessage))
                return false;
        }
    }
    for (const TRegisteredPropertyValue& entry : fRegisteredProperties)
    {
        const QMetaProperty property = FindProperty(entry.ObjectRef, entry.PropertyName);
        if (IValidate* validate =
                property.isValid() ? AsValidate(property.read(entry.ObjectRef)) : nullptr)
        {
            if (!validate->IsValid(pErrorMessage))
                return false;
        }
    }
    pErrorMessage.clear();
    return true;
}

// Without update-check options there is nothing to compare, so the software counts as current; the
// file version is read once and then cached.
bool TQuorGlobalOptions::SoftwareIsOutDated()
{
    if (!fCheckForUpdateOptions)
        return false;
    if (!fCurrentAppVersion.IsValid())
        fCurrentAppVersion = TVersion::GetFileVersion(QString(), false);
    return TVersion::FromFloat(fCheckForUpdateOptions->LatestOnlineVersion())
        .Greater(fCurrentAppVersion);
}

const QMetaObject* TQuorGlobalOptions::FindPersitentClass(const QString& pCallName)
{
    return TRTTI::FindClass(pCallName);
}

// A temporary store with sbdNever: WriteObject marks it dirty, so the explicit BeforeDestruction
// flushes the file while the store is still complete. If no store exists yet, the temporary one is
// Instance() until its destructor runs.
void TQuorGlobalOptions::WriteObjectToXML(QObject* pObject, const QString& pFullPath)
{
    TQuorGlobalOptions store(nullptr, sbdNever, true, pFullPath, 0, false);
    store.WriteObject(pObject, QString(), QString());
    store.BeforeDestruction();
}

QString TQuorGlobalOptions::WriteObjectToXMLString(QObject* pObject)
{
    // The same document as WriteObjectToXML, kept in memory instead of a temporary file.
    TQuorGlobalOptions store(nullptr, sbdNever, false, QString(), 0, false);
    store.WriteObject(pObject, QString(), QString());
    // The cast holds because this class's CreateOptionsReaderWriter always builds a
    // TXMLOptionsReaderWriter.
    const auto readerWriter =
        std::static_pointer_cast<TXMLOptionsReaderWriter>(store.OptionsReaderWriter());
    // A two-blank indent, with the UTF-8 declaration first.
    const QString text = TQUORXMLDomElement::SerializeNode(readerWriter->Document(), 2, true);
    store.BeforeDestruction();
    return text;
}

// A missing file returns false and leaves the object untouched; otherwise the result is true even
// when no entry for the object was found.
bool TQuorGlobalOptions::ReadObjectFromXML(QObject* pObject, const QString& pFullPath)
{
    if (!FileExists(pFullPath))
        return false;
    TQuorGlobalOptions store(nullptr, sbdNever, true, pFullPath, 0, false);
    store.ReadObject(pObject, QString(), QString());
    store.BeforeDestruction();
    return true;
}

bool TQuorGlobalOptions::ReadObjectFromXMLString(QObject* pObject, const QString& pXMLString)
{
    TQuorGlobalOptions store(nullptr, sbdNever, false, QString(), 0, false);
    const auto readerWriter =
        std::static_pointer_cast<TXMLOptionsReaderWriter>(store.OptionsReaderWriter());
    // The text is loaded before ReadObject, which, with an empty prefix and name, looks up the
    // object's element by its name at the current level; the result is true whatever the text
    // held.
    readerWriter->Assign(pXMLString);
    store.ReadObject(pObject, QString(), QString());
    store.BeforeDestruction();
    return true;
}
