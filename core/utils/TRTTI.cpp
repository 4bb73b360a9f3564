/*
 * Keeps a process-wide, mutex-guarded table of classes keyed by their meta-object class name.
 * RegisterClass fills the table, and FindClass and CreateInstance read it. CreateInstance prefers
 * a registered factory and otherwise uses the meta-object's invokable constructor. GetAttributes
 * reads property attributes from class-info entries, and GetStringFromValue gives display text,
 * with a date form for file times.
 */
#include "core/utils/TRTTI.h"

#include "core/utils/TQuorFileTime.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QObject>

namespace
{
// One registry entry: the exact meta-object registered and the factory that builds it.
struct TRegisteredClass
{
    const QMetaObject* MetaObject = nullptr;
    TRTTI::TFactory Factory;
};

struct TClassRegistry
{
    QMutex Lock;
    QHash<QString, TRegisteredClass> Classes;
};

TClassRegistry& Registry()
{
    static TClassRegistry registry;
    return registry;
}
} // namespace

bool TRTTI::PropertyIsBoolen(const QMetaProperty& pProperty)
{
    return pProperty.metaType().id() == QMetaType::Bool;
}

QObject* TRTTI::CreateInstance(const QMetaObject* pClass)
{
    if (!pClass)
        return nullptr;
    {
        TClassRegistry& registry = Registry();
        QMutexLocker lock(&registry.Lock);
        // The factory is used only when the entry under that name holds this very meta-object. It
        // runs with the registry lock held, so it must not call back into the registry, because
        // the QMutex is not recursive.
        const auto it = registry.Classes.constFind(QString::fromLatin1(pClass->className()));
        if (it != registry.Classes.constEnd() && it->MetaObject == pClass && it->Factory)
            return it->Factory();
    }
    return pClass->newInstance();
}

QString TRTTI::GetStringFromValue(const QVariant& pValue)
{
    if (!pValue.isValid())
        return {};
    const QMetaType type = pValue.metaType();
    // A file time reads as its local date and time (empty for none), not as its raw number.
    if (type == QMetaType::fromType<TQuorFileTime>())
        return pValue.value<TQuorFileTime>().ToString(true);
    // A user type that is neither convertible to text nor an enumeration shows its type name,
    // because toString would give an empty text.
    if (type.id() >= QMetaType::User && !pValue.canConvert<QString>() &&
        !(type.flags() & QMetaType::IsEnumeration))
        return QString::fromLatin1(type.name());
    return pValue.toString();
}

TPropertyAttributes TRTTI::GetAttributes(const QMetaObject* pClass, const QString& pPropertyName)
{
    TPropertyAttributes attributes;
    if (!pClass)
        return attributes;
    // classInfoCount includes the ancestors' entries. Each value's part before "=" must equal the
    // property name, so "MailPassword=4711" matches MailPassword and gives key 4711. A non-numeric
    // key sets nothing, and a later matching entry overrides an earlier key.
    for (int i = 0; i < pClass->classInfoCount(); ++i)
    {
        const QMetaClassInfo info = pClass->classInfo(i);
        const QLatin1String name(info.name());
        const QString value = QString::fromUtf8(info.value());
        const QString property = value.section(u'=', 0, 0).trimmed();
        if (property != pPropertyName)
            continue;
        if (name == QLatin1String(TQUORPathAttribute::Name))
            attributes.Path = true;
        else if (name == QLatin1String(TQUORPathReadOnlyAttribute::Name))
            attributes.PathReadOnly = true;
        else if (name == QLatin1String(TQUORDeprecatedAttribute::Name))
            attributes.Deprecated = true;
        else if (name == QLatin1String(TQUOREncryptAttribute::Name))
        {
            bool ok = false;
            const quint32 key = value.section(u'=', 1).trimmed().toUInt(&ok);
            if (ok)
                attributes.EncryptKey = key;
        }
    }
    return attributes;
}

void TRTTI::RegisterClass(const QMetaObject* pClass, TFactory pFactory)
{
    if (!pClass)
        return;
    TClassRegistry& registry = Registry();
    QMutexLocker lock(&registry.Lock);
    // A second registration under the same class name replaces the first.
    registry.Classes.insert(QString::fromLatin1(pClass->className()),
                            TRegisteredClass{pClass, std::move(pFactory)});
}

const QMetaObject* TRTTI::FindClass(const QString& pClassName)
{
    TClassRegistry& registry = Registry();
    QMutexLocker lock(&registry.Lock);
    // The lookup is by exact, case-sensitive class name.
    const auto it = registry.Classes.constFind(pClassName);
    return it == registry.Classes.constEnd() ? nullptr : it->MetaObject;
}
