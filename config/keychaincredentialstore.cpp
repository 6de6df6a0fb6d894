#include "config/keychaincredentialstore.h"

#include "util/logging.h"

#include <qt6keychain/keychain.h>

namespace velomira::config {

namespace {

CredentialStore::Result resultOf(const QKeychain::Job* job)
{
    switch (job->error()) {
    case QKeychain::NoError:
        return CredentialStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return CredentialStore::Result::NotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return CredentialStore::Result::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    return CredentialStore::Result::Failed;
}

void prepare(QKeychain::Job* job, const QString& key)
{
    job->setKey(key);
    job->setAutoDelete(true);
    // Never fall back to a plain-text copy in the settings store.
    job->setInsecureFallback(false);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString& service, QObject* parent)
    : CredentialStore(parent)
    , m_service(service)
{
}

KeychainCredentialStore::~KeychainCredentialStore() = default;

// A store that is missing fails every job the same way: the first failure of
// each kind is a warning, its repeats only debug lines.
void KeychainCredentialStore::logFailure(const QKeychain::Job* job, const char* what)
{
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        return;
    const QString failure = QLatin1String(what) + QLatin1Char(':') + job->errorString();
    if (m_reportedFailures.contains(failure)) {
        qCDebug(lcConfig) << "Credential store" << what << "failed again:" << job->errorString();
        return;
    }
    m_reportedFailures.insert(failure);
    qCWarning(lcConfig) << "Credential store" << what << "failed:" << job->errorString();
}

// A job that fails at once (no secret service) finishes inside start(); the
// answer is still delivered through the event loop, as the interface promises.
void KeychainCredentialStore::answerLater(std::function<void()> reply)
{
    QMetaObject::invokeMethod(this, std::move(reply), Qt::QueuedConnection);
}

QString KeychainCredentialStore::entryKey(const QString& account, const QString& name)
{
    // The credential name holds no "/", so the last "/" splits the pair.
    return account + QLatin1Char('/') + name;
}

void KeychainCredentialStore::read(const QString& account, const QString& name, ReadCallback done)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service, this);
    prepare(job, entryKey(account, name));
    connect(job, &QKeychain::Job::finished, this, [this, done = std::move(done)](QKeychain::Job* finished) {
        logFailure(finished, "read");
        const auto* readJob = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const Result result = resultOf(finished);
        const QString value = result == Result::Ok ? readJob->textData() : QString();
        answerLater([done, result, value] { done(result, value); });
    });
    job->start();
}

void KeychainCredentialStore::write(const QString& account, const QString& name, const QString& value,
                                    DoneCallback done)
{
    auto* job = new QKeychain::WritePasswordJob(m_service, this);
    prepare(job, entryKey(account, name));
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [this, done = std::move(done)](QKeychain::Job* finished) {
        logFailure(finished, "write");
        const Result result = resultOf(finished);
        answerLater([done, result] { done(result); });
    });
    job->start();
}

void KeychainCredentialStore::remove(const QString& account, const QString& name, DoneCallback done)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service, this);
    prepare(job, entryKey(account, name));
    connect(job, &QKeychain::Job::finished, this, [this, done = std::move(done)](QKeychain::Job* finished) {
        logFailure(finished, "removal");
        const Result result = resultOf(finished);
        answerLater([done, result] { done(result); });
    });
    job->start();
}

} // namespace velomira::config
