#pragma once

#include <QList>
#include <QString>

#include <memory>

class TBACContact;

// The file in which the banking layer keeps its contacts and their accounts: "contacts.json" in
// the folder "banking" of the user's data folder, readable by the user alone. It never holds a
// PIN or TAN. Every change rewrites the file through a temporary file, so a failed write leaves
// the former contacts in place.
class TBACContactStore
{
public:
    static QString FilePath();
    // The contacts in stored order; none when the file does not exist. Raises EOleException for
    // a file that cannot be read or is damaged.
    static QList<std::shared_ptr<TBACContact>> Load();
    // Replaces the contact's stored entry, or appends it.
    static void Save(const TBACContact& pContact);
    static void Remove(const TBACContact& pContact);

private:
    static void Write(const QList<std::shared_ptr<TBACContact>>& pContacts);
};
