/*
 * Registering looks a property up by name in the object's Qt meta-object and rejects names that
 * the class does not declare. It then stores the value read at that moment. Resetting looks each
 * property up again and writes the stored value back.
 */
#include "core/options/TRegisteredPropertyList.h"

#include "core/errors/Exceptions.h"

#include <QMetaProperty>
#include <QObject>

namespace
{
QMetaProperty FindProperty(const QObject* pObject, const QString& pName)
{
    const QMetaObject* meta = pObject->metaObject();
    // indexOfProperty takes a Latin-1 name. A negative index gives a default QMetaProperty, which
    // isValid() reports as invalid, so callers need only the one check.
    const int index = meta->indexOfProperty(pName.toLatin1().constData());
    return index < 0 ? QMetaProperty() : meta->property(index);
}
} // namespace

void TRegisteredPropertyList::Add(const QString& pIdentifier, QObject* pObject,
                                  const QString& pPropertyName)
{
    const QMetaProperty property = FindProperty(pObject, pPropertyName);
    if (!property.isValid())
        throw EInvalidArgumentValue(QStringLiteral("Property ") + pIdentifier +
                                    QStringLiteral(" not found. Please make sure that the property "
                                                   "is published or inlcuded in RTTI "
                                                   "information."));
    // The default is the value at registration, kept as a QVariant, not a later value.
    fList.append({pIdentifier, pObject, pPropertyName, property.read(pObject)});
}

void TRegisteredPropertyList::ResetToDefaultValues() const
{
    for (const TRegisteredPropertyValue& entry : fList)
    {
        // A property that is not found now is skipped. The result of write is not checked, so one
        // failing entry does not stop the rest.
        const QMetaProperty property = FindProperty(entry.ObjectRef, entry.PropertyName);
        if (property.isValid())
            property.write(entry.ObjectRef, entry.DefaultValue);
    }
}
