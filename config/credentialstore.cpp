/*
 * Implements a store that keeps its entries in a hash in memory and one that refuses each request.
 * A request packs its work and callback into a function that runs after the call has returned,
 * either from a zero timer or, in the memory store, from a list of held replies. Since the lookup
 * or change sits inside that function, it meets the store as it is when the reply runs, not as it
 * was when the request was made.
 */
#include "config/credentialstore.h"

#include <QPointer>
#include <QTimer>

namespace velomira::config {

namespace {

// Without the separator, account "ab" with name "c" and account "a" with name "bc" would share the
// key "abc".
QString entryKey(const QString& account, const QString& name)
{
    // The name never holds a line break, so the pair stays unambiguous.
    return account + QLatin1Char('\n') + name;
}

// The timer is tied to the context object: if that is destroyed first, the call is dropped and its
// callback never runs.
void later(QObject* context, std::function<void()> call)
{
    QTimer::singleShot(0, context, std::move(call));
}

} // namespace

CredentialStore::CredentialStore(QObject* parent)
    : QObject(parent)
{
}

CredentialStore::~CredentialStore() = default;

MemoryCredentialStore::MemoryCredentialStore(QObject* parent)
    : CredentialStore(parent)
{
}

MemoryCredentialStore::~MemoryCredentialStore() = default;

void MemoryCredentialStore::answer(std::function<void()> reply)
{
    if (m_holding)
        m_held.push_back(std::move(reply));
    else
        later(this, std::move(reply));
}

// Passing false affects later requests only; replies already waiting stay until answerHeld() or
// releaseAnswers() runs them.
void MemoryCredentialStore::holdAnswers(bool hold)
{
    m_holding = hold;
}

void MemoryCredentialStore::releaseAnswers()
{
    // Cleared before the replies run, so a request made from inside one goes through the timer
    // instead of being held again.
    m_holding = false;
    answerHeld();
}

void MemoryCredentialStore::answerHeld()
{
    // Moved out first because a reply may make a new request: while holding, that one joins m_held
    // for the next round and leaves the list being looped over untouched.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& reply : held)
        reply();
}

void MemoryCredentialStore::read(const QString& account, const QString& name, ReadCallback done)
{
    const QString key = entryKey(account, name);
    // Held requests run in the order they were made, so a read held after a write of the same
    // entry gets the new value.
    answer([this, key, done = std::move(done)] {
        if (!m_available)
            done(Result::Unavailable, QString());
        else if (m_entries.contains(key))
            done(Result::Ok, m_entries.value(key));
        else
            done(Result::NotFound, QString());
    });
}

void MemoryCredentialStore::write(const QString& account, const QString& name, const QString& value, DoneCallback done)
{
    const QString key = entryKey(account, name);
    answer([this, key, value, done = std::move(done)] {
        if (!m_available) {
            done(Result::Unavailable);
            return;
        }
        m_entries.insert(key, value);
        done(Result::Ok);
    });
}

void MemoryCredentialStore::remove(const QString& account, const QString& name, DoneCallback done)
{
    const QString key = entryKey(account, name);
    answer([this, key, done = std::move(done)] {
        if (!m_available) {
            done(Result::Unavailable);
            return;
        }
        done(m_entries.remove(key) > 0 ? Result::Ok : Result::NotFound);
    });
}

bool MemoryCredentialStore::contains(const QString& account, const QString& name) const
{
    return m_entries.contains(entryKey(account, name));
}

// An absent entry gives the same empty string as a stored empty value; contains() tells them
// apart.
QString MemoryCredentialStore::value(const QString& account, const QString& name) const
{
    return m_entries.value(entryKey(account, name));
}

// Takes effect at once, whatever the hold or availability state, and replaces an existing value.
void MemoryCredentialStore::setValue(const QString& account, const QString& name, const QString& value)
{
    m_entries.insert(entryKey(account, name), value);
}

RefusingCredentialStore::RefusingCredentialStore(QObject* parent)
    : CredentialStore(parent)
{
}

RefusingCredentialStore::~RefusingCredentialStore() = default;

void RefusingCredentialStore::read(const QString&, const QString&, ReadCallback done)
{
    later(this, [done = std::move(done)] { done(Result::Unavailable, QString()); });
}

void RefusingCredentialStore::write(const QString&, const QString&, const QString&, DoneCallback done)
{
    later(this, [done = std::move(done)] { done(Result::Unavailable); });
}

void RefusingCredentialStore::remove(const QString&, const QString&, DoneCallback done)
{
    later(this, [done = std::move(done)] { done(Result::Unavailable); });
}

} // namespace velomira::config
