/*
 * Obtains the key for the catalogue cache and turns it into a SealedStorage that others borrow.
 * The constructor starts a read from the credential store; its callback uses the stored key or
 * makes a random one and writes it back. The outcome goes through settle(), which leaves Pending
 * once and emits known(), the signal whenKnown() waits for.
 */
#include "importer/cataloguecachekey.h"

#include "config/credentialstore.h"
#include "util/logging.h"

#include <QPointer>

#include <sodium.h>

namespace velomira::importer {

using velomira::config::CredentialStore;

// These two name the stored entry. With either changed, an existing key is no longer found and a
// new one is made, which can't open files sealed before.
const QString CatalogueCacheKey::kAccount = QStringLiteral("installation");
const QString CatalogueCacheKey::kName = QStringLiteral("catalogueCacheKey");

CatalogueCacheKey::CatalogueCacheKey(CredentialStore& store, QObject* parent) : QObject(parent)
{
    // The store may answer after this object or the store itself is gone; the guarded pointers are
    // null then.
    QPointer<CatalogueCacheKey> self(this);
    QPointer<CredentialStore> storePointer(&store);
    store.read(kAccount, kName, [self, storePointer](CredentialStore::Result result, const QString& value) {
        if (!self)
            return;
        if (result == CredentialStore::Result::Ok) {
            QByteArray key = QByteArray::fromBase64(value.toLatin1());
            if (key.size() == detail::kKeyBytes) {
                self->settle(State::Ready, key);
                detail::wipe(key);
                return;
            }
            qCWarning(lcImport) << "[swr] stored catalogue cache key is malformed -- making a new one";
        } else if (result != CredentialStore::Result::NotFound || !storePointer) {
            // Only NotFound may lead to a new key. After another error a key may still be stored,
            // and writing would replace it.
            qCWarning(lcImport) << "[swr] no usable credential store -- the catalogue is not cached";
            self->settle(State::Unusable);
            return;
        }
        // Must come before the random bytes are drawn. A positive result means already
        // initialised, so only a negative one is a failure.
        if (sodium_init() < 0) {
            self->settle(State::Unusable);
            return;
        }
        QByteArray key(detail::kKeyBytes, Qt::Uninitialized);
        randombytes_buf(key.data(), size_t(key.size()));
        const QString text = QString::fromLatin1(key.toBase64());
        storePointer->write(kAccount, kName, text, [self, key](CredentialStore::Result written) mutable {
            if (self) {
                // A key that is not kept would seal files no later start can open.
                if (written == CredentialStore::Result::Ok) {
                    self->settle(State::Ready, key);
                } else {
                    qCWarning(lcImport) << "[swr] catalogue cache key could not be stored -- the catalogue is not cached";
                    self->settle(State::Unusable);
                }
            }
            // Outside the test of self, so this copy is wiped even when the object has gone.
            detail::wipe(key);
        });
    });
}

CatalogueCacheKey::~CatalogueCacheKey() = default;

// The first outcome wins and later calls are ignored. A storage that is not ready is dropped and
// the state turned to Unusable, so storage() is non-null only together with Ready. The state is
// set before known() is emitted, so slots see the final value.
void CatalogueCacheKey::settle(State state, const QByteArray& key)
{
    if (m_state != State::Pending)
        return;
    if (state == State::Ready) {
        m_storage = std::make_unique<SealedStorage>(key);
        if (!m_storage->isReady()) {
            m_storage.reset();
            state = State::Unusable;
        }
    }
    m_state = state;
    emit known();
}

// When the state is settled the callback runs inside this call. Otherwise it runs once on known(),
// and not at all if context is destroyed first.
void CatalogueCacheKey::whenKnown(QObject* context, std::function<void()> callback)
{
    if (m_state != State::Pending) {
        callback();
        return;
    }
    connect(this, &CatalogueCacheKey::known, context, std::move(callback), Qt::SingleShotConnection);
}

} // namespace velomira::importer
