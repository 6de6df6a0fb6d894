#pragma once

#include "config/credentialstore.h"

#include <QJsonObject>

#include <optional>

namespace velomira::config {

// Credentials in one file of the rider's profile folder, for a desktop without
// a keyring. The file is created readable and writable by its owner only
// (mode 0600 from the moment it exists, never widened), replaced whole on each
// change, and deleted once it holds nothing. A file that belongs to another
// user, or that is a link, is neither read nor replaced. Answers arrive
// through the event loop, as the interface promises.
class FileCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    explicit FileCredentialStore(const QString& path, QObject* parent = nullptr);
    ~FileCredentialStore() override;

    void read(const QString& account, const QString& name, ReadCallback done) override;
    void write(const QString& account, const QString& name, const QString& value, DoneCallback done) override;
    void remove(const QString& account, const QString& name, DoneCallback done) override;

    QString path() const { return m_path; }
    bool exists() const;
    // Every entry as (account, name) pairs; empty when the file is absent or unreadable.
    QList<std::pair<QString, QString>> entries() const;

    // The same operations answered at once, for the store that falls back on this one.
    Result readNow(const QString& account, const QString& name, QString* value) const;
    Result writeNow(const QString& account, const QString& name, const QString& value);
    Result removeNow(const QString& account, const QString& name);

private:
    // The file's entries, an empty object for an absent file, nothing for a
    // file that cannot be trusted or read.
    std::optional<QJsonObject> load() const;
    bool save(const QJsonObject& entries);
    void answer(std::function<void()> reply);

    QString m_path;
    mutable bool m_wideReported = false;
};

} // namespace velomira::config
