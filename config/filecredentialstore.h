#pragma once

#include "config/credentialstore.h"

#include <QJsonObject>

#include <optional>

namespace velomira::config {

// Credentials in one file of the rider's profile folder, for a desktop without
// a keyring. The file is created readable and writable by its owner only
// (mode 0600 from the moment it exists, never widened), replaced whole on each
// change, and deleted once it holds nothing. It is read only when it is the
// rider's own plain file (opened without waiting and without following a
// link, so a pipe or a link in its place can neither hang nor redirect the
// program); one left readable by others is made owner-only as it is read.
// Anything else in its place (a link, a folder, a pipe, another user's file,
// an empty, oversized or damaged file) is renamed aside, never followed nor
// read into the store, and the store starts afresh. Answers arrive through
// the event loop, as the interface promises.
class FileCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    explicit FileCredentialStore(const QString& path, QObject* parent = nullptr);
    ~FileCredentialStore() override;

    void read(const QString& account, const QString& name, ReadCallback done) override;
    void write(const QString& account, const QString& name, const QString& value, DoneCallback done) override;
    void remove(const QString& account, const QString& name, DoneCallback done) override;

    // Why a file was set aside.
    enum class Damage {
        NotAFile, // a link, a folder, a pipe or a device
        NotOwned, // another user's file
        Unreadable,
        TooLarge,
        Empty,
        Garbled,
    };
    Q_ENUM(Damage)

    QString path() const { return m_path; }
    bool exists() const;
    // Every entry as (account, name) pairs; empty when the file is absent or unreadable.
    QList<std::pair<QString, QString>> entries();

    // The same operations answered at once, for the store that falls back on this one.
    Result readNow(const QString& account, const QString& name, QString* value);
    Result writeNow(const QString& account, const QString& name, const QString& value);
    Result removeNow(const QString& account, const QString& name);

signals:
    // What stood at path() could not be used and now lies at `aside`; the
    // credentials it may have held are asked for again.
    void setAside(const QString& aside, velomira::config::FileCredentialStore::Damage why);

private:
    // The file's entries, an empty object for an absent file (or one just
    // set aside), nothing when the file can be neither used nor set aside.
    std::optional<QJsonObject> load();
    bool moveAside(Damage why);
    bool save(const QJsonObject& entries);
    void answer(std::function<void()> reply);

    QString m_path;
    bool m_wideReported = false;
};

} // namespace velomira::config
