#pragma once

#include <QMetaProperty>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QMetaObject;
class QObject;

// Attributes of option properties. An option class attaches one with a class-info entry whose
// key is the attribute's class name and whose value is the property name (for the scrambling key
// "Property=Key"), for example
//     Q_CLASSINFO("TQUORPathAttribute", "DatabaseFolder")
//     Q_CLASSINFO("TQUOREncryptAttribute", "MailPassword=4711")
//     Q_CLASSINFO("TQUORDeprecatedAttribute", "OldLayout")
// The store matches the exact class name: a path attribute is not found by a test for the
// read-only path attribute, and the reverse.
template <typename T> class TQUORValueAttribute
{
public:
    explicit TQUORValueAttribute(T pValue) : fValue(pValue) {}
    T Value() const { return fValue; }

private:
    T fValue;
};

// The string is stored scrambled with the low 16 bits of Value as key.
class TQUOREncryptAttribute : public TQUORValueAttribute<quint32>
{
public:
    using TQUORValueAttribute<quint32>::TQUORValueAttribute;
    static constexpr const char* Name = "TQUOREncryptAttribute";
};

// The string is a path: folder placeholders are expanded on reading; written unchanged.
class TQUORPathReadOnlyAttribute
{
public:
    static constexpr const char* Name = "TQUORPathReadOnlyAttribute";
};

// As the read-only path attribute, and written back in placeholder form.
class TQUORPathAttribute : public TQUORPathReadOnlyAttribute
{
public:
    static constexpr const char* Name = "TQUORPathAttribute";
};

// The option is outdated: never written, its element removed at the next save.
class TQUORDeprecatedAttribute
{
public:
    static constexpr const char* Name = "TQUORDeprecatedAttribute";
};

// The attributes found on one property.
struct TPropertyAttributes
{
    bool Path = false;
    bool PathReadOnly = false;
    bool Deprecated = false;
    std::optional<quint32> EncryptKey;
};

// Type-information helpers for the options store: the Boolean test, creation of objects from a
// class found by name, a display text for any value, and the attributes of a property.
class TRTTI
{
public:
    TRTTI() = delete;

    using TFactory = std::function<QObject*()>;

    // True for a property of type bool, so that a Boolean option is told apart from enumerations.
    static bool PropertyIsBoolen(const QMetaProperty& pProperty);
    // A new instance of pClass, from its registered factory or its invokable default
    // constructor; null when the class can be made neither way.
    static QObject* CreateInstance(const QMetaObject* pClass);
    // Empty for an invalid value; a file time (TQuorFileTime) as local date and time, empty for
    // none; a value type's name for values without a text form; else the value's text.
    static QString GetStringFromValue(const QVariant& pValue);

    // The attributes declared for pPropertyName on pClass or its ancestors.
    static TPropertyAttributes GetAttributes(const QMetaObject* pClass,
                                             const QString& pPropertyName);

    // The registry of classes that stored files may name in their "Type" attribute.
    template <typename T> static void RegisterClass()
    {
        RegisterClass(&T::staticMetaObject, [] { return new T(); });
    }
    static void RegisterClass(const QMetaObject* pClass, TFactory pFactory);
    // The class registered under pClassName; null (no error) when unknown.
    static const QMetaObject* FindClass(const QString& pClassName);
};
