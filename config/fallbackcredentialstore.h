#pragma once

#include "config/credentialstore.h"
#include "config/filecredentialstore.h"

#include <memory>

namespace velomira::config {

// The keyring first, and a file of the profile folder where there is none (a
// bare desktop, a virtual screen): what the keyring refuses to keep goes to
// the file, and as soon as the keyring answers, the file's entries move into
// it and the file is deleted. While the file exists it is the store of record
// for what the keyring cannot be asked.
class FallbackCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    FallbackCredentialStore(std::unique_ptr<CredentialStore> keyring, const QString& filePath,
                            QObject* parent = nullptr);
    ~FallbackCredentialStore() override;

    void read(const QString& account, const QString& name, ReadCallback done) override;
    void write(const QString& account, const QString& name, const QString& value, DoneCallback done) override;
    void remove(const QString& account, const QString& name, DoneCallback done) override;

    QString filePath() const { return m_file.path(); }

signals:
    // A credential was kept in the file because the keyring refused it; once per store.
    void keptInFile(const QString& path);
    // The file could not be used and was set aside (see FileCredentialStore::setAside).
    void fileSetAside(const QString& aside, velomira::config::FileCredentialStore::Damage why);

private:
    // What the file says when the keyring could not be asked.
    Result fileAnswer(Result keyring, Result file) const;
    void keyringWorks();

    std::unique_ptr<CredentialStore> m_keyring;
    FileCredentialStore m_file;
    bool m_moving = false;
    bool m_announced = false;
    bool m_fileSetAside = false;
};

} // namespace velomira::config
