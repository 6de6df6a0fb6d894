#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace velomira::config {

// The platform's secure store for secrets (tokens, API keys). An entry is named
// by an account (a profile's e-mail address) and a credential name. Every
// operation answers later, through the event loop of the caller's thread,
// never inside the call, so a store that prompts or waits on a service never
// blocks the GUI thread.
class CredentialStore : public QObject
{
    Q_OBJECT

public:
    enum class Result {
        Ok,
        NotFound,
        // Locked, refused or no store on this system: try again later.
        Unavailable,
        Failed,
    };
    Q_ENUM(Result)

    using ReadCallback = std::function<void(Result result, const QString& value)>;
    using DoneCallback = std::function<void(Result result)>;

    explicit CredentialStore(QObject* parent = nullptr);
    ~CredentialStore() override;

    virtual void read(const QString& account, const QString& name, ReadCallback done) = 0;
    virtual void write(const QString& account, const QString& name, const QString& value, DoneCallback done) = 0;
    virtual void remove(const QString& account, const QString& name, DoneCallback done) = 0;
};

// Keeps entries in memory; for tests and for a session without a store. It
// can refuse access and hold its answers back, like a locked store.
class MemoryCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    explicit MemoryCredentialStore(QObject* parent = nullptr);
    ~MemoryCredentialStore() override;

    void read(const QString& account, const QString& name, ReadCallback done) override;
    void write(const QString& account, const QString& name, const QString& value, DoneCallback done) override;
    void remove(const QString& account, const QString& name, DoneCallback done) override;

    // Inspection and control for tests.
    bool contains(const QString& account, const QString& name) const;
    QString value(const QString& account, const QString& name) const;
    void setValue(const QString& account, const QString& name, const QString& value);
    int entryCount() const { return int(m_entries.size()); }
    void setAvailable(bool available) { m_available = available; }
    // While held, answers wait until releaseAnswers() (which stops holding)
    // or answerHeld() (which answers those waiting and keeps holding).
    void holdAnswers(bool hold);
    void releaseAnswers();
    void answerHeld();
    int pendingAnswers() const { return int(m_held.size()); }

private:
    void answer(std::function<void()> reply);

    QHash<QString, QString> m_entries;
    bool m_available = true;
    bool m_holding = false;
    std::vector<std::function<void()>> m_held;
};

// The store of a system that has none, or that refused access: every
// operation answers Unavailable, so nothing is lost and nothing is written in
// the clear elsewhere.
class RefusingCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    explicit RefusingCredentialStore(QObject* parent = nullptr);
    ~RefusingCredentialStore() override;

    void read(const QString& account, const QString& name, ReadCallback done) override;
    void write(const QString& account, const QString& name, const QString& value, DoneCallback done) override;
    void remove(const QString& account, const QString& name, DoneCallback done) override;
};

} // namespace velomira::config
