/*
 * Maps each Qt meta-property onto one of a fixed set of kinds and writes or reads its value
 * through an IOptionsReaderWriter. WriteOptions and ReadOptions try three routes in turn:
 * TQUORCollection items, objects that implement IQUORSerializable, and the walk over published
 * properties. Nested objects, interface properties and collection items recurse back into
 * WriteOptions or ReadOptions inside a child section. Each move into a child section is paired
 * with a TParentSectionGuard, which is told whether the move happened, so the caller's current
 * section is where it was after each step. A read reports true when at least one value came in.
 */
#include "core/options/ObjectSerialization.h"

#include "core/errors/Exceptions.h"
#include "core/options/IOptionsReaderWriter.h"
#include "core/options/IQUORSerializablePtr.h"
#include "core/options/TQUORCollection.h"
#include "core/paths/TPath.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/Windows1252.h"
#include "core/utils/StringUtils.h"
#include "core/utils/TRTTI.h"

#include <QDate>
#include <QDateTime>
#include <QMetaEnum>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// ReadObjectType returns this text when a section has no stored class. The function-local static
// builds it once, on first use.
const QString& NoClassName()
{
    static const QString text = QStringLiteral("noClassname");
    return text;
}

enum class TPropertyKind
{
    Integer,
    Unsigned,
    Character,
    Boolean,
    Enumeration,
    Set,
    Float,
    DateTime,
    String,
    StringList,
    Object,
    Interface,
    Int64,
    UInt64,
    Other
};

// Flags are tested before enumerations, so a property that passes both tests is classed as Set.
// Narrow integer types all share Integer. Long is always classed as 64-bit, whatever its size on
// the platform. Anything not matched here falls to Other, which is neither written nor read.
TPropertyKind KindOf(const QMetaProperty& pProperty)
{
    if (pProperty.isFlagType())
        return TPropertyKind::Set;
    if (pProperty.isEnumType())
        return TPropertyKind::Enumeration;
    const QMetaType type = pProperty.metaType();
    switch (type.id())
    {
    case QMetaType::Bool:
        return TPropertyKind::Boolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TPropertyKind::Integer;
    // Kept apart from Integer because it is written as a 64-bit value. An int cannot hold values
    // above 2147483647.
    case QMetaType::UInt:
        return TPropertyKind::Unsigned;
    case QMetaType::Char:
    case QMetaType::QChar:
    case QMetaType::Char16:
        return TPropertyKind::Character;
    case QMetaType::Long:
    case QMetaType::LongLong:
        return TPropertyKind::Int64;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return TPropertyKind::UInt64;
    case QMetaType::Double:
    case QMetaType::Float:
        return TPropertyKind::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return TPropertyKind::DateTime;
    case QMetaType::QString:
        return TPropertyKind::String;
    case QMetaType::QStringList:
        return TPropertyKind::StringList;
    default:
        break;
    }
    // Any pointer to a QObject subclass counts as Object. Only the exact IQUORSerializablePtr type
    // counts as Interface.
    if (type.flags() & QMetaType::PointerToQObject)
        return TPropertyKind::Object;
    if (type == QMetaType::fromType<IQUORSerializablePtr>())
        return TPropertyKind::Interface;
    return TPropertyKind::Other;
}

// This is the most derived class name, which ReadCollection and ReadObjectProperty pass to
// TRTTI::FindClass to recreate the same class.
QString ClassName(const QObject* pObject)
{
    return QString::fromLatin1(pObject->metaObject()->className());
}

void WriteCollection(TQUORCollection* pCollection,
                     const std::shared_ptr<IOptionsReaderWriter>& pWriter, const QString& pPrefix)
{
    // If the prefix is empty, or the move fails, entered is false and the collection goes into the
    // current section.
    const bool entered = !pPrefix.isEmpty() && pWriter->MoveToChildSection(pPrefix, coIfNotExists);
    TParentSectionGuard back(*pWriter, entered);
    // Erasing first removes Item sections left over from an earlier, longer list. Example: five
    // stored items, now two, leaves exactly two.
    pWriter->EraseCurrentSection();
    pWriter->WriteObjectType(ClassName(pCollection));
    for (int i = 0; i < pCollection->Count(); ++i)
    {
        // Each item gets an "Item" child entered with coAlways, not the coIfNotExists used for the
        // prefix. The inner guard returns to the collection section before the next item.
        pWriter->MoveToChildSection(QStringLiteral("Item"), coAlways);
        TParentSectionGuard itemBack(*pWriter);
        WriteOptions(pCollection->Items(i), pWriter, QString());
    }
}

bool ReadCollection(TQUORCollection* pCollection,
                    const std::shared_ptr<IOptionsReaderWriter>& pReader, const QString& pPrefix)
{
    bool entered = false;
    if (!pPrefix.isEmpty())
    {
        // A missing section returns false and leaves the collection untouched.
        if (!pReader->MoveToChildSection(pPrefix, coNever))
            return false;
        entered = true;
    }
    TParentSectionGuard back(*pReader, entered);
    // Unless the reader asks for clearing, existing items are reused by position. Example: two
    // items held and three Item sections stored means the first two are read in place and the
    // third is created.
    if (pReader->ClearCollectionsOnReading())
        pCollection->Clear();
    bool result = false;
    if (pReader->MoveToFirstChild())
    {
        TParentSectionGuard childBack(*pReader);
        int index = 0;
        do
        {
            QObject* item = nullptr;
            if (index < pCollection->Count())
                item = pCollection->Items(index);
            else
            {
                const QString type = pReader->ReadObjectType();
                // A new item is made from its stored class. It falls back to the default item
                // class when no class is stored, the class is unknown, or Add rejects it because
                // it does not derive from the item class.
                if (type != NoClassName())
                    item = pCollection->Add(TRTTI::FindClass(type));
                if (!item)
                    item = pCollection->Add();
            }
            // If even the default Add yields null, that section is skipped, but index still
            // advances so later sections stay aligned with later items.
            if (item)
                result = ReadOptions(item, pReader, QString()) || result;
            ++index;
        } while (pReader->MoveToNextSibling());
    }
    return result;
}

// Assigns pValue to a writable property, converting it to the property's type first.
bool AssignProperty(QObject* pObject, const QMetaProperty& pProperty, QVariant pValue)
{
    if (!pProperty.isWritable())
        return false;
    // Conversion happens only when the types differ. A read-only property or a failed conversion
    // returns false and leaves the property as it was. Most callers ignore this result, so a value
    // that was read but could not be assigned still counts as read.
    if (pValue.metaType() != pProperty.metaType() && !pValue.convert(pProperty.metaType()))
        return false;
    return pProperty.write(pObject, pValue);
}

bool ReadObjectProperty(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pReader,
                        const QMetaProperty& pProperty, const QString& pName)
{
    if (!pReader->MoveToChildSection(pName, coNever))
        return false;
    // An existing object is filled in place, so its identity and owner are kept. True is returned
    // even if the nested read found nothing.
    QObject* current = qvariant_cast<QObject*>(pProperty.read(pObject));
    if (current)
    {
        TParentSectionGuard back(*pReader);
        ReadOptions(current, pReader, QString());
        return true;
    }

    // No object yet: make one of the class the section names.
    TParentSectionGuard back(*pReader);
    const QString type = pReader->ReadObjectType();
    if (type == NoClassName())
        return false;
    const QMetaObject* stored = TRTTI::FindClass(type);
    const QMetaObject* expected = pProperty.metaType().metaObject();
    // The stored class must be known. When the property's pointee class is known, the stored class
    // must also derive from it. Otherwise the property keeps its null value.
    if (!stored || (expected && !stored->inherits(expected)))
        return false;
    try
    {
        // The unique_ptr deletes the new object if the nested read throws or the property refuses
        // it.
        std::unique_ptr<QObject> instance(TRTTI::CreateInstance(stored));
        if (!instance)
            return false;
        ReadOptions(instance.get(), pReader, QString());
        if (!AssignProperty(pObject, pProperty, QVariant::fromValue(instance.get())))
            return false;
        // Ownership is released only after the property has accepted the pointer. An object left
        // without a parent is parented to pObject, so Qt deletes it with its holder.
        QObject* assigned = instance.release();
        if (!assigned->parent())
            assigned->setParent(pObject);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

// Walks from pClass up to, but not including, QObject. propertyOffset is the first index the level
// declares itself, so each class adds only its own properties and objectName never appears.
// Example: B : A : QObject, where A declares x and B declares y, gives [y, x]. A null pClass gives
// an empty list.
QList<QMetaProperty> PublishedProperties(const QMetaObject* pClass)
{
    QList<QMetaProperty> result;
    for (const QMetaObject* meta = pClass; meta && meta != &QObject::staticMetaObject;
         meta = meta->superClass())
    {
        const int first = meta->propertyOffset();
        const int own = meta->propertyCount() - first;
        QList<QMetaProperty> level;
        for (int i = 0; i < own; ++i)
            level.append(meta->property(first + i));
        result.append(level);
    }
    return result;
}

void WritePropertyValue(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                        const QMetaProperty& pProperty, const QString& pName)
{
    if (!pObject || !pProperty.isReadable())
        return;
    const QVariant value = pProperty.read(pObject);
    switch (KindOf(pProperty))
    {
    case TPropertyKind::Integer:
        pWriter->WriteInteger(pName, value.toInt());
        break;
    case TPropertyKind::Unsigned:
        // Widened to 64 bits so that unsigned values above the int range, such as 4000000000, are
        // written unchanged.
        pWriter->WriteInt64(pName, static_cast<qint64>(value.toUInt()));
        break;
    case TPropertyKind::Character:
        // A plain char property keeps only the low 8 bits of its code, so the result is 0 to 255.
        // QChar and char16_t write the full 16-bit code.
        pWriter->WriteInteger(pName,
                              value.metaType().id() == QMetaType::Char
                                  ? static_cast<int>(static_cast<uchar>(value.toChar().unicode()))
                                  : static_cast<int>(value.toChar().unicode()));
        break;
    case TPropertyKind::Boolean:
        pWriter->WriteBool(pName, value.toBool());
        break;
    case TPropertyKind::Enumeration:
    case TPropertyKind::Set:
        pWriter->WriteInteger(pName, value.toInt());
        break;
    case TPropertyKind::Float:
        pWriter->WriteFloat(pName, value.toDouble(), false);
        break;
    case TPropertyKind::DateTime: {
        QDateTime dateTime = value.toDateTime();
        // A bare time or bare date is first made into a full QDateTime. The date gets midnight,
        // and the time gets the fixed day 1899-12-30, so both convert through the same routine.
        if (value.metaType().id() == QMetaType::QTime)
            dateTime = QDateTime(QDate(1899, 12, 30), value.toTime());
        else if (value.metaType().id() == QMetaType::QDate)
            dateTime = QDateTime(value.toDate(), QTime(0, 0));
        pWriter->WriteFloat(pName, QDateTimeToDateTime(dateTime), false);
        break;
    }
    case TPropertyKind::String: {
        const TPropertyAttributes attributes =
            TRTTI::GetAttributes(pObject->metaObject(), QString::fromLatin1(pProperty.name()));
        QString text = value.toString();
        // Path takes precedence over EncryptKey when both are set. Encryption works on the
        // Windows-1252 bytes of the text, and its output is carried as Latin-1 text so that each
        // byte becomes one character.
        if (attributes.Path)
            text = TPath::NormalizeSpecialFolder(text);
        else if (attributes.EncryptKey)
            text = QString::fromLatin1(EncryptString(TWindows1252::Encode(text),
                                                     static_cast<quint16>(*attributes.EncryptKey)));
        pWriter->WriteString(pName, text);
        break;
    }
    case TPropertyKind::StringList: {
        const bool entered = !pName.isEmpty() && pWriter->MoveToChildSection(pName, coIfNotExists);
        TParentSectionGuard back(*pWriter, entered);
        pWriter->WriteStrings(value.toStringList(), QStringLiteral("TStringList"));
        break;
    }
    case TPropertyKind::Object: {
        // A null object still enters the named section, but WriteOptions then writes nothing into
        // it.
        const bool entered = !pName.isEmpty() && pWriter->MoveToChildSection(pName, coIfNotExists);
        TParentSectionGuard back(*pWriter, entered);
        WriteOptions(qvariant_cast<QObject*>(value), pWriter, QString());
        break;
    }
    case TPropertyKind::Interface: {
        const bool entered = !pName.isEmpty() && pWriter->MoveToChildSection(pName, coIfNotExists);
        TParentSectionGuard back(*pWriter, entered);
        // A null interface pointer leaves the entered section empty.
        if (const IQUORSerializablePtr object = value.value<IQUORSerializablePtr>())
            object->WriteProperties(pWriter, QString());
        break;
    }
    // Both 64-bit kinds are written as decimal text.
    case TPropertyKind::Int64:
        pWriter->WriteString(pName, QString::number(value.toLongLong()));
        break;
    case TPropertyKind::UInt64:
        pWriter->WriteString(pName, QString::number(value.toULongLong()));
        break;
    case TPropertyKind::Other:
        break;
    }
}

bool ReadPropertyValue(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pReader,
                       const QMetaProperty& pProperty, const QString& pName)
{
    if (!pObject)
        return false;
    // The result says whether the reader had a value under pName. When it did, true is returned
    // even if AssignProperty then refused the value.
    switch (KindOf(pProperty))
    {
    case TPropertyKind::Integer:
    case TPropertyKind::Set: {
        int value = 0;
        if (!pReader->ReadInteger(pName, value))
            return false;
        AssignProperty(pObject, pProperty, value);
        return true;
    }
    case TPropertyKind::Enumeration: {
        int value = 0;
        if (!pReader->ReadInteger(pName, value))
            return false;
        // An ordinal the enumeration does not have (an edited or foreign file) is ignored and the
        // property keeps its value: an enumeration variable never holds a value outside its type.
        const QMetaEnum enumeration = pProperty.enumerator();
        if (!enumeration.isValid() || enumeration.valueToKey(value))
            AssignProperty(pObject, pProperty, value);
        return true;
    }
    case TPropertyKind::Unsigned: {
        qint64 value = 0;
        // The range check keeps the property unchanged for values outside 0 to 4294967295.
        // Example: a stored -1 returns false.
        if (!pReader->ReadInt64(pName, value) || value < 0 ||
            value > std::numeric_limits<quint32>::max())
            return false;
        AssignProperty(pObject, pProperty, static_cast<uint>(value));
        return true;
    }
    case TPropertyKind::Character: {
        int value = 0;
        if (!pReader->ReadInteger(pName, value))
            return false;
        // Only the low 16 bits are kept. Example: 65601 (0x10041) becomes 0x0041, the letter A.
        AssignProperty(pObject, pProperty,
                       QVariant::fromValue(QChar(static_cast<char16_t>(value & 0xFFFF))));
        return true;
    }
    case TPropertyKind::Boolean: {
        bool value = false;
        if (!pReader->ReadBool(pName, value))
            return false;
        AssignProperty(pObject, pProperty, value);
        return true;
    }
    case TPropertyKind::Float: {
        double value = 0.0;
        if (!pReader->ReadFloat(pName, value, false))
            return false;
        AssignProperty(pObject, pProperty, value);
        return true;
    }
    case TPropertyKind::DateTime: {
        double value = 0.0;
        if (!pReader->ReadFloat(pName, value, false))
            return false;
        const QDateTime dateTime = DateTimeToQDateTime(value);
        // The full date and time is converted once. Then only the part that matches the property's
        // type is assigned.
        switch (pProperty.metaType().id())
        {
        case QMetaType::QDate:
            AssignProperty(pObject, pProperty, dateTime.date());
            break;
        case QMetaType::QTime:
            AssignProperty(pObject, pProperty, dateTime.time());
            break;
        default:
            AssignProperty(pObject, pProperty, dateTime);
            break;
        }
        return true;
    }
    case TPropertyKind::String: {
        QString text;
        if (!pReader->ReadString(pName, text))
            return false;
        const TPropertyAttributes attributes =
            TRTTI::GetAttributes(pObject->metaObject(), QString::fromLatin1(pProperty.name()));
        // Reading expands both Path and PathReadOnly strings, while writing normalises only Path.
        // toLatin1 recovers the bytes that the writer stored through fromLatin1.
        if (attributes.Path || attributes.PathReadOnly)
            text = TPath::ExpandSpecialFolder(text);
        else if (attributes.EncryptKey)
            text = TWindows1252::Decode(
                DecryptString(text.toLatin1(), static_cast<quint16>(*attributes.EncryptKey)));
        AssignProperty(pObject, pProperty, text);
        return true;
    }
    case TPropertyKind::StringList: {
        if (!pName.isEmpty() && !pReader->MoveToChildSection(pName, coNever))
            return false;
        // The guard is told to return only when a name was given. With a name, the move has
        // already succeeded at this point.
        TParentSectionGuard back(*pReader, !pName.isEmpty());
        QStringList list;
        pReader->ReadStrings(list);
        AssignProperty(pObject, pProperty, list);
        return true;
    }
    case TPropertyKind::Object:
        return ReadObjectProperty(pObject, pReader, pProperty, pName);
    case TPropertyKind::Interface: {
        if (!pName.isEmpty() && !pReader->MoveToChildSection(pName, coNever))
            return false;
        TParentSectionGuard back(*pReader, !pName.isEmpty());
        // Only an existing object is filled. Nothing is created for a null pointer, yet true is
        // still returned.
        if (const IQUORSerializablePtr object =
                pProperty.read(pObject).value<IQUORSerializablePtr>())
            object->ReadProperties(pReader, QString());
        return true;
    }
    case TPropertyKind::Int64: {
        qint64 value = 0;
        if (!pReader->ReadInt64(pName, value))
            return false;
        AssignProperty(pObject, pProperty, value);
        return true;
    }
    case TPropertyKind::UInt64: {
        QString text;
        if (!pReader->ReadString(pName, text))
            return false;
        bool ok = false;
        // Parsed here rather than through ReadInt64, so values above the signed 64-bit maximum
        // survive. Surrounding spaces are ignored, and text that is not a number returns false.
        const qulonglong value = text.trimmed().toULongLong(&ok);
        if (!ok)
            return false;
        AssignProperty(pObject, pProperty, value);
        return true;
    }
    case TPropertyKind::Other:
        // Kinds without a text form keep their value rather than being reset.
        return false;
    }
    return false;
}

void WritePublishedProperties(QObject* pObject,
                              const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                              const QString& pPrefix)
{
    if (!pObject)
        return;
    // The type is written before the values, so ReadCollection and ReadObjectProperty can recreate
    // the class. Unlike WriteCollection, this section is not erased, so entries no property writes
    // stay in it.
    const bool entered = !pPrefix.isEmpty() && pWriter->MoveToChildSection(pPrefix, coIfNotExists);
    TParentSectionGuard back(*pWriter, entered);
    const QMetaObject* meta = pObject->metaObject();
    pWriter->WriteObjectType(ClassName(pObject));
    for (const QMetaProperty& property : PublishedProperties(meta))
    {
        if (!property.isStored())
            continue;
        const QString name = QString::fromLatin1(property.name());
        // A deprecated property has its stored option deleted instead of written, which clears old
        // entries out of existing files.
        if (TRTTI::GetAttributes(meta, name).Deprecated)
            pWriter->DeleteOption(name);
        else
            WritePropertyValue(pObject, pWriter, property, name);
    }
}

bool ReadPublishedProperties(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pReader,
                             const QString& pPrefix)
{
    if (!pObject)
        return false;
    bool entered = false;
    if (!pPrefix.isEmpty())
    {
        if (!pReader->MoveToChildSection(pPrefix, coNever))
            return false;
        entered = true;
    }
    TParentSectionGuard back(*pReader, entered);
    bool result = false;
    // Unlike writing, STORED and Deprecated are not checked here. A deprecated value still present
    // in a file is read once and then deleted by the next write.
    for (const QMetaProperty& property : PublishedProperties(pObject->metaObject()))
    {
        if (!property.isReadable())
            continue;
        result =
            ReadPropertyValue(pObject, pReader, property, QString::fromLatin1(property.name())) ||
            result;
    }
    return result;
}

// Collections are checked before IQUORSerializable, so a collection is always written as Item
// sections even if it also implements that interface. A null object is ignored.
void WriteOptions(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                  const QString& pPrefix)
{
    if (!pObject)
        return;
    if (auto* collection = qobject_cast<TQUORCollection*>(pObject))
        WriteCollection(collection, pWriter, pPrefix);
    else if (auto* serializable = dynamic_cast<IQUORSerializable*>(pObject))
        serializable->WriteProperties(pWriter, pPrefix);
    else
        WritePublishedProperties(pObject, pWriter, pPrefix);
}

// The same dispatch order as WriteOptions, so each object is read back by the same route that
// wrote it. A null object returns false.
bool ReadOptions(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pReader,
                 const QString& pPrefix)
{
    if (!pObject)
        return false;
    if (auto* collection = qobject_cast<TQUORCollection*>(pObject))
        return ReadCollection(collection, pReader, pPrefix);
    if (auto* serializable = dynamic_cast<IQUORSerializable*>(pObject))
        return serializable->ReadProperties(pReader, pPrefix);
    return ReadPublishedProperties(pObject, pReader, pPrefix);
}

// Pairs properties by name, looking names up in pSource's meta-object. The kind is taken from the
// source property. Only the top-level call can raise the exception, because every nested call
// passes false.
void AssignGeneric(QObject* pTarget, QObject* pSource, bool pRaiseExceptionIfNoPropertyMatched)
{
    if (!pTarget || !pSource)
        return;
    const QMetaObject* sourceMeta = pSource->metaObject();
    bool matched = false;
    for (const QMetaProperty& property : PublishedProperties(pTarget->metaObject()))
    {
        if (!property.isReadable())
            continue;
        const int sourceIndex = sourceMeta->indexOfProperty(property.name());
        // A missing name gives -1, and a QObject-level property such as objectName gives an index
        // below QObject's count. Both are skipped. Any other match counts, even if its assignment
        // then fails.
        if (sourceIndex < QObject::staticMetaObject.propertyCount())
            continue;
        matched = true;
        const QMetaProperty sourceProperty = sourceMeta->property(sourceIndex);
        const QVariant value = sourceProperty.read(pSource);
        switch (KindOf(sourceProperty))
        {
        case TPropertyKind::Object: {
            // Sub-objects are not shared between source and target. Their values are copied into
            // the target's existing object, and nothing happens when either side is null.
            QObject* targetObject = qvariant_cast<QObject*>(property.read(pTarget));
            QObject* sourceObject = qvariant_cast<QObject*>(value);
            if (targetObject && sourceObject)
                AssignGeneric(targetObject, sourceObject, false);
            break;
        }
        case TPropertyKind::Interface: {
            auto* targetObject =
                dynamic_cast<QObject*>(property.read(pTarget).value<IQUORSerializablePtr>().get());
            auto* sourceObject = dynamic_cast<QObject*>(value.value<IQUORSerializablePtr>().get());
            if (targetObject && sourceObject)
                AssignGeneric(targetObject, sourceObject, false);
            break;
        }
        case TPropertyKind::Enumeration:
        case TPropertyKind::Set:
            // Going through int lets enumerations and flags of different types that share a
            // property name copy their ordinal.
            AssignProperty(pTarget, property, value.toInt());
            break;
        case TPropertyKind::Other:
            break;
        default:
            AssignProperty(pTarget, property, value);
            break;
        }
    }
    if (pRaiseExceptionIfNoPropertyMatched && !matched)
        throw EInvalidArgumentValue(QStringLiteral("pSource"), ClassName(pSource),
                                    QStringLiteral("Passed source did not match any properties "
                                                   "of this object."));
}
