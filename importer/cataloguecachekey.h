#pragma once

#include "importer/sealedstorage.h"

#include <QObject>

#include <functional>
#include <memory>

namespace velomira::config {
class CredentialStore;
}

namespace velomira::importer {

// The key that seals the rider's cached catalogue answer: random, made once
// per installation and kept in the credential store, so a copied cache file
// opens nowhere else and the cache never shares the control files' key.
// Without a usable store there is no key, and the catalogue is not cached.
// The store answers later, so the key is known a few turns of the event loop
// after construction. GUI thread.
class CatalogueCacheKey : public QObject
{
    Q_OBJECT

public:
    enum class State { Pending, Ready, Unusable };

    static const QString kAccount;
    static const QString kName;

    explicit CatalogueCacheKey(velomira::config::CredentialStore& store, QObject* parent = nullptr);
    ~CatalogueCacheKey() override;

    State state() const { return m_state; }
    // Null unless the key is ready; the storage may be used from any thread.
    const SealedStorage* storage() const { return m_storage.get(); }
    // Calls back once the state is no longer pending (at once when it is not).
    void whenKnown(QObject* context, std::function<void()> callback);

signals:
    void known();

private:
    void settle(State state, const QByteArray& key = QByteArray());

    State m_state = State::Pending;
    std::unique_ptr<SealedStorage> m_storage;
};

} // namespace velomira::importer
