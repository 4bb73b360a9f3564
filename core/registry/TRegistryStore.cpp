/*
 * Persists each registry root as an indented JSON tree in its own file and hands that tree to a
 * caller for one read or one change. Read loads the file under the in-process mutex only. Modify
 * holds that mutex and a lock file through the whole load, action and save, so changes to a root
 * happen one after another. Each key becomes an object with "name", "values" and "keys"; each
 * value carries its registry type name and its data. The tree lives only for one call, and nothing
 * is kept between transactions.
 */
#include "core/registry/TRegistryStore.h"

#include "core/files/Files.h"
#include "core/paths/TPath.h"
#include "core/utils/StringUtils.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>

namespace
{
QString TypeName(TRegDataType pType)
{
    switch (pType)
    {
    case rdUnknown:
        return QStringLiteral("REG_NONE");
    case rdString:
        return QStringLiteral("REG_SZ");
    case rdExpandString:
        return QStringLiteral("REG_EXPAND_SZ");
    case rdInteger:
        return QStringLiteral("REG_DWORD");
    case rdBinary:
        return QStringLiteral("REG_BINARY");
    case rdMultiString:
        return QStringLiteral("REG_MULTI_SZ");
    case rdInt64:
        return QStringLiteral("REG_QWORD");
    }
    return QStringLiteral("REG_NONE");
}

// rdUnknown is left out of the search, so "REG_NONE" and any unrecognized name both fall through
// to rdUnknown.
TRegDataType TypeOfName(const QString& pName)
{
    for (TRegDataType type :
         {rdString, rdExpandString, rdInteger, rdBinary, rdMultiString, rdInt64})
        if (TypeName(type) == pName)
            return type;
    return rdUnknown;
}

// The JSON form of each type must match what DataFromJson reads back for that type; unknown types
// keep their bytes as Base64, so no data is lost.
QJsonValue DataToJson(const TRegValue& pValue)
{
    switch (pValue.type)
    {
    case rdString:
    case rdExpandString:
        return pValue.data.toString();
    case rdInteger:
        // Widening to qint64 keeps the unsigned 32-bit value positive, so 4294967295 is stored as
        // that number rather than -1.
        return qint64(pValue.data.toUInt());
    case rdInt64:
        // As text: a JSON number cannot hold every 64-bit integer exactly.
        return QString::number(pValue.data.toLongLong());
    case rdMultiString:
        return QJsonArray::fromStringList(pValue.data.toStringList());
    case rdBinary:
    case rdUnknown:
        return QString::fromLatin1(pValue.data.toByteArray().toBase64());
    }
    return {};
}

QVariant DataFromJson(TRegDataType pType, const QJsonValue& pJson)
{
    switch (pType)
    {
    case rdString:
    case rdExpandString:
        return pJson.toString();
    case rdInteger:
        return quint32(pJson.toInteger());
    case rdInt64:
        return pJson.toString().toLongLong();
    case rdMultiString: {
        QStringList lines;
        for (const QJsonValue& line : pJson.toArray())
            lines << line.toString();
        return lines;
    }
    case rdBinary:
    case rdUnknown:
        return QByteArray::fromBase64(pJson.toString().toLatin1());
    }
    return {};
}

// Recursive; values and subkeys are written in list order, so loading restores that order.
QJsonObject KeyToJson(const TRegKeyNode& pKey)
{
    QJsonArray values;
    for (const TRegValue& value : pKey.values)
        values.append(QJsonObject{{QStringLiteral("name"), value.name},
                                  {QStringLiteral("type"), TypeName(value.type)},
                                  {QStringLiteral("data"), DataToJson(value)}});
    QJsonArray keys;
    for (const auto& subkey : pKey.subkeys)
        keys.append(KeyToJson(*subkey));
    return {{QStringLiteral("name"), pKey.name},
            {QStringLiteral("values"), values},
            {QStringLiteral("keys"), keys}};
}

// Appends to pKey rather than replacing its contents, so it expects a fresh node; missing members
// read as an empty name or empty lists.
void KeyFromJson(const QJsonObject& pJson, TRegKeyNode& pKey)
{
    pKey.name = pJson.value(QStringLiteral("name")).toString();
    for (const QJsonValue& item : pJson.value(QStringLiteral("values")).toArray())
    {
        const QJsonObject json = item.toObject();
        TRegValue value;
        value.name = json.value(QStringLiteral("name")).toString();
        value.type = TypeOfName(json.value(QStringLiteral("type")).toString());
        value.data = DataFromJson(value.type, json.value(QStringLiteral("data")));
        pKey.values << value;
    }
    for (const QJsonValue& item : pJson.value(QStringLiteral("keys")).toArray())
    {
        auto subkey = std::make_shared<TRegKeyNode>();
        KeyFromJson(item.toObject(), *subkey);
        pKey.subkeys << subkey;
    }
}

// A function-local static, so the mutex is built on first use by whichever transaction comes
// first; it serializes all roots within the process, not just one.
QMutex& ProcessLock()
{
    static QMutex lock;
    return lock;
}

// Holds the process lock and the lock file of one root for the time of a transaction.
class TRootTransaction
{
public:
    explicit TRootTransaction(const QString& pFile)
        : fLocker(&ProcessLock()), fFileLock(pFile + QStringLiteral(".lock"))
    {
        // The lock file lies beside the registry file, so its folder must exist before the first
        // lock.
        QDir().mkpath(QFileInfo(pFile).absolutePath());
        // A lock left by a process that died is taken over after this time.
        fFileLock.setStaleLockTime(10000);
        fFileLock.lock();
    }

private:
    // Declared before the file lock, so the mutex is taken first and released last; only other
    // processes ever contend for the lock file.
    QMutexLocker<QMutex> fLocker;
    QLockFile fFileLock;
};

// False when the file exists but holds no registry tree: such a file must not be overwritten
// with the little that a single write adds to an empty tree.
bool Load(const QString& pFile, TRegKeyNode& pRoot)
{
    QFile file(pFile);
    if (!file.open(QIODevice::ReadOnly))
        return !file.exists();
    const QByteArray data = file.readAll();
    if (data.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    KeyFromJson(document.object(), pRoot);
    return true;
}

bool Save(const QString& pFile, const TRegKeyNode& pRoot)
{
    // QSaveFile writes to a temporary file and replaces pFile only when committed, so a failed
    // write leaves the old tree in place.
    QSaveFile file(pFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(KeyToJson(pRoot)).toJson(QJsonDocument::Indented));
    return CommitWhole(file);
}
} // namespace

TRegValue* TRegKeyNode::FindValue(const QString& pName)
{
    for (TRegValue& value : values)
        if (SameString(value.name, pName, true))
            return &value;
    return nullptr;
}

const TRegValue* TRegKeyNode::FindValue(const QString& pName) const
{
    // Shares the search of the non-const overload; nothing is written through the pointer.
    return const_cast<TRegKeyNode*>(this)->FindValue(pName);
}

// The node is owned by the shared pointer in subkeys, so the returned pointer stays valid only
// while that entry or another owner holds it.
TRegKeyNode* TRegKeyNode::FindSubkey(const QString& pName) const
{
    for (const auto& subkey : subkeys)
        if (SameString(subkey->name, pName, true))
            return subkey.get();
    return nullptr;
}

// An empty path yields this key. With only "a" below this key, ["a", "b"] gives null without
// pCreate; with it, "b" is appended under "a" with the case as given.
TRegKeyNode* TRegKeyNode::Resolve(const QStringList& pPath, bool pCreate)
{
    TRegKeyNode* key = this;
    for (const QString& part : pPath)
    {
        TRegKeyNode* next = key->FindSubkey(part);
        if (!next)
        {
            if (!pCreate)
                return nullptr;
            auto created = std::make_shared<TRegKeyNode>();
            created->name = part;
            key->subkeys << created;
            next = created.get();
        }
        key = next;
    }
    return key;
}

bool TRegKeyNode::RemoveValue(const QString& pName)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        if (SameString(values.at(i).name, pName, true))
        {
            values.removeAt(i);
            return true;
        }
    return false;
}

bool TRegKeyNode::RemoveSubkey(const QString& pName)
{
    for (qsizetype i = 0; i < subkeys.size(); ++i)
        if (SameString(subkeys.at(i)->name, pName, true))
        {
            subkeys.removeAt(i);
            return true;
        }
    return false;
}

QString TRegistryStore::Folder()
{
    return TPath::ExcludeTrailingPathDelimiter(
        TPath::GetProductPathForSpecialFolder(SF_APPDATA, QStringLiteral("registry")));
}

bool TRegistryStore::IsRootKey(HKEY pRootKey)
{
    return !FileOfRoot(pRootKey).isEmpty();
}

QString TRegistryStore::FileOfRoot(HKEY pRootKey)
{
    QString name;
    switch (pRootKey)
    {
    case HKEY_CLASSES_ROOT:
        name = QStringLiteral("HKEY_CLASSES_ROOT");
        break;
    case HKEY_CURRENT_USER:
        name = QStringLiteral("HKEY_CURRENT_USER");
        break;
    case HKEY_LOCAL_MACHINE:
        name = QStringLiteral("HKEY_LOCAL_MACHINE");
        break;
    case HKEY_USERS:
        name = QStringLiteral("HKEY_USERS");
        break;
    case HKEY_CURRENT_CONFIG:
        name = QStringLiteral("HKEY_CURRENT_CONFIG");
        break;
    default:
        return {};
    }
    // For HKEY_CURRENT_USER this is Folder() + "/HKEY_CURRENT_USER.json"; Folder has no trailing
    // delimiter, so the join has exactly one "/".
    return Folder() + u'/' + name + QStringLiteral(".json");
}

void TRegistryStore::Read(HKEY pRootKey, const std::function<void(TRegKeyNode&)>& pAction)
{
    const QString file = FileOfRoot(pRootKey);
    TRegKeyNode root;
    // An unknown root is no error here: the action just gets an empty tree.
    if (!file.isEmpty())
    {
        // Every write replaces the file whole (written aside, then renamed), so a reader sees
        // the old tree or the new one and needs no lock file, whose creation is flushed to disk
        // and so costs a start-up several of those waits.
        const QMutexLocker<QMutex> locker(&ProcessLock());
        // The result is ignored. A damaged file leaves root empty, because KeyFromJson runs only
        // after a clean parse.
        Load(file, root);
    }
    pAction(root);
}

bool TRegistryStore::Modify(HKEY pRootKey, const std::function<bool(TRegKeyNode&)>& pAction)
{
    const QString file = FileOfRoot(pRootKey);
    if (file.isEmpty())
        return false;
    // Held until the function returns, through Save, so no other writer can change the file
    // between this load and the save.
    TRootTransaction transaction(file);
    TRegKeyNode root;
    // A damaged file is left untouched, and the action never runs.
    if (!Load(file, root))
        return false;
    // An action that changed nothing returns false; the call still reports success without
    // rewriting the file.
    if (!pAction(root))
        return true;
    return Save(file, root);
}
