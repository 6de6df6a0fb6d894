#pragma once

#include "config/credentialstore.h"

#include <QSet>

namespace QKeychain {
class Job;
}

namespace velomira::config {

// The desktop's secret store (Secret Service on Linux) through QtKeychain.
// Jobs run asynchronously; QtKeychain runs them one after another, so a write
// followed by a read of the same entry answers in that order.
class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    // service names the application in the store; its entries are keyed by
    // account and credential name.
    explicit KeychainCredentialStore(const QString& service, QObject* parent = nullptr);
    ~KeychainCredentialStore() override;

    void read(const QString& account, const QString& name, ReadCallback done) override;
    void write(const QString& account, const QString& name, const QString& value, DoneCallback done) override;
    void remove(const QString& account, const QString& name, DoneCallback done) override;

    static QString entryKey(const QString& account, const QString& name);

private:
    void answerLater(std::function<void()> reply);
    void logFailure(const QKeychain::Job* job, const char* what);

    QString m_service;
    QSet<QString> m_reportedFailures;
};

} // namespace velomira::config
