/*
 * Reads and writes the JSON contact file. Save and Remove each load the whole file, change the
 * list and rewrite all of it through Write. Write prepares an owner-only folder and commits
 * through a QSaveFile. Errors raise the component's error.
 */
#include "platform/bac/TBACContactStore.h"

#include "core/files/Files.h"
#include "core/paths/TPath.h"
#include "platform/bac/BACError.h"
#include "platform/bac/TBACContact.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

QString TBACContactStore::FilePath()
{
    const QString folder =
        TPath::GetProductPathForSpecialFolder(SF_LOCAL_APPDATA, QStringLiteral("Remitra"), true);
    return QDir(folder).filePath(QStringLiteral("banking/contacts.json"));
}

QList<std::shared_ptr<TBACContact>> TBACContactStore::Load()
{
    QFile file(FilePath());
    // A missing file means no contacts and is not an error.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        RaiseBACError(QStringLiteral("Die Kontakte können nicht gelesen werden: %1 (%2)")
                          .arg(file.fileName(), file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error, or a top-level value that is not an object, raises. A missing "contacts" key
    // gives an empty list.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        RaiseBACError(QStringLiteral("Die Kontaktdatei %1 ist beschädigt: %2")
                          .arg(file.fileName(), error.errorString()));
    QList<std::shared_ptr<TBACContact>> contacts;
    for (const auto& value : document.object().value(QStringLiteral("contacts")).toArray())
        contacts << TBACContact::FromJson(value.toObject());
    return contacts;
}

void TBACContactStore::Save(const TBACContact& pContact)
{
    QList<std::shared_ptr<TBACContact>> contacts = Load();
    const QJsonObject saved = pContact.ToJson();
    bool replaced = false;
    // Every stored entry with the same id is replaced, not only the first. Each one gets its own
    // object parsed from the saved JSON, so the list never holds the caller's object.
    for (auto& contact : contacts)
        if (contact->Id() == pContact.Id())
        {
            contact = TBACContact::FromJson(saved);
            replaced = true;
        }
    if (!replaced)
        contacts << TBACContact::FromJson(saved);
    Write(contacts);
}

void TBACContactStore::Remove(const TBACContact& pContact)
{
    QList<std::shared_ptr<TBACContact>> contacts = Load();
    // Removes every entry with this id. The file is rewritten even when none matched.
    contacts.removeIf([&](const auto& pStored) { return pStored->Id() == pContact.Id(); });
    Write(contacts);
}

void TBACContactStore::Write(const QList<std::shared_ptr<TBACContact>>& pContacts)
{
    const QString path = FilePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        RaiseBACError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(folder));
    // The folder is limited to its owner as well, before the file inside it is written.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    QJsonArray array;
    for (const auto& contact : pContacts)
        array.append(contact->ToJson());
    QSaveFile file(path);
    // Owner-only before the first byte, so the contacts are never readable by others.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        RaiseBACError(QStringLiteral("Die Kontakte können nicht gespeichert werden: %1 (%2)")
                          .arg(path, file.errorString()));
    // The data goes into a temporary file. The stored file is replaced only when CommitWhole
    // succeeds.
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("contacts"), array}}).toJson());
    if (!CommitWhole(file))
        RaiseBACError(QStringLiteral("Die Kontakte können nicht gespeichert werden: %1").arg(path));
}
