#pragma once

#include <QtGlobal>

// The registry's root keys, access rights and value types with their Windows values, so that
// code written for the registry and the numbers it stores keep their meaning.

using HKEY = quint32;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

constexpr quint32 KEY_QUERY_VALUE = 0x0001u;
constexpr quint32 KEY_SET_VALUE = 0x0002u;
constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004u;
constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008u;
constexpr quint32 KEY_WOW64_64KEY = 0x0100u;
constexpr quint32 KEY_WOW64_32KEY = 0x0200u;
constexpr quint32 KEY_READ = 0x20019u;
constexpr quint32 KEY_WRITE = 0x20006u;
constexpr quint32 KEY_ALL_ACCESS = 0xF003Fu;

enum TRegDataType : quint8
{
    rdUnknown,
    rdString,
    rdExpandString,
    rdInteger,
    rdBinary,
    rdMultiString,
    rdInt64
};
