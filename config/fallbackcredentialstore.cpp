/*
 * Puts a file store behind a keyring, so that credentials can still be kept while the keyring
 * refuses. Each request goes to the keyring first, and its callback decides whether the file's
 * answer is needed. Once the keyring answers, keyringWorks() moves what the file holds across in
 * the background. The methods share m_file and the m_moving flag, and a callback that arrives
 * after this store is gone does nothing.
 */
#include "config/fallbackcredentialstore.h"

#include "util/logging.h"

#include <QPointer>

namespace velomira::config {

namespace {

// NotFound counts as an answer: the keyring was reached and simply has no such entry. Unavailable
// and Failed do not count.
bool keyringAnswered(CredentialStore::Result result)
{
    return result == CredentialStore::Result::Ok || result == CredentialStore::Result::NotFound;
}

} // namespace

FallbackCredentialStore::FallbackCredentialStore(std::unique_ptr<CredentialStore> keyring, const QString& filePath,
                                                 QObject* parent)
    : CredentialStore(parent)
    , m_keyring(std::move(keyring))
    , m_file(filePath)
{
    connect(&m_file, &FileCredentialStore::setAside, this,
            [this](const QString& aside, FileCredentialStore::Damage why) {
                // Remembered because fileAnswer() must go on answering NotFound even when no file
                // exists any more.
                m_fileSetAside = true;
                emit fileSetAside(aside, why);
            });
}

FallbackCredentialStore::~FallbackCredentialStore() = default;

// Without a file nothing was ever kept beside the keyring, so its refusal
// stands ("try later"); with one, the file knows what this computer holds,
// and after a damaged one was set aside, this computer holds nothing.
CredentialStore::Result FallbackCredentialStore::fileAnswer(Result keyring, Result file) const
{
    if (file == Result::Ok)
        return Result::Ok;
    if (file == Result::NotFound && (m_file.exists() || m_fileSetAside))
        return Result::NotFound;
    // Reached also when the file itself failed, so the caller then sees the keyring's refusal and
    // not the file's error.
    return keyring;
}

void FallbackCredentialStore::read(const QString& account, const QString& name, ReadCallback done)
{
    // The keyring answers later, when this store may already be destroyed. The pointer is then
    // null and the caller's callback is not called.
    QPointer<FallbackCredentialStore> self(this);
    m_keyring->read(account, name, [self, account, name, done = std::move(done)](Result result, const QString& value) {
        if (!self)
            return;
        if (result == Result::Ok) {
            self->keyringWorks();
            done(result, value);
            return;
        }
        QString kept;
        // Read before keyringWorks() starts a move, because a confirmed move removes the entry
        // from the file.
        const Result file = self->m_file.readNow(account, name, &kept);
        if (result == Result::NotFound) {
            // Answered from the file now; keyringWorks() moves it across.
            self->keyringWorks();
            done(file == Result::Ok ? Result::Ok : Result::NotFound, file == Result::Ok ? kept : QString());
            return;
        }
        const Result answer = self->fileAnswer(result, file);
        done(answer, answer == Result::Ok ? kept : QString());
    });
}

void FallbackCredentialStore::write(const QString& account, const QString& name, const QString& value,
                                    DoneCallback done)
{
    QPointer<FallbackCredentialStore> self(this);
    m_keyring->write(account, name, value, [self, account, name, value, done = std::move(done)](Result result) {
        if (!self)
            return;
        if (result == Result::Ok) {
            // The file's older copy must go before keyringWorks() runs. If the file held "old" and
            // the keyring just took "new", the move would otherwise write "old" over it.
            self->m_file.removeNow(account, name);
            self->keyringWorks();
            done(result);
            return;
        }
        const Result file = self->m_file.writeNow(account, name, value);
        // Announced at the first value that lands in the file, and not again by this object.
        if (file == Result::Ok && !self->m_announced) {
            self->m_announced = true;
            qCInfo(lcConfig) << "No keyring answers; credentials are kept in" << self->m_file.path();
            emit self->keptInFile(self->m_file.path());
        }
        // If the file fails too, the caller gets the keyring's result.
        done(file == Result::Ok ? Result::Ok : result);
    });
}

void FallbackCredentialStore::remove(const QString& account, const QString& name, DoneCallback done)
{
    QPointer<FallbackCredentialStore> self(this);
    m_keyring->remove(account, name, [self, account, name, done = std::move(done)](Result result) {
        if (!self)
            return;
        // Removed from the file whatever the keyring said; a copy left there would be carried back
        // into the keyring by a later move.
        const Result file = self->m_file.removeNow(account, name);
        if (keyringAnswered(result)) {
            self->keyringWorks();
            // The entry may have been in either place, so one successful removal is enough for Ok.
            done(result == Result::Ok || file == Result::Ok ? Result::Ok : Result::NotFound);
            return;
        }
        done(self->fileAnswer(result, file));
    });
}

// Moves what the file holds into the keyring; an entry leaves the file only
// once the keyring has confirmed it, and only if the file still holds the
// value that was moved.
void FallbackCredentialStore::keyringWorks()
{
    // One pass at a time: a request answered during a move would otherwise write the same entries
    // again.
    if (m_moving)
        return;
    const auto entries = m_file.entries();
    if (entries.isEmpty())
        return;
    m_moving = true;
    // Starts at the full count and is shared by the callbacks. With three entries of which one is
    // unreadable, the loop takes it to 2 and the two confirmations to 0, which ends the pass.
    auto left = std::make_shared<int>(int(entries.size()));
    QPointer<FallbackCredentialStore> self(this);
    for (const auto& entry : entries) {
        // Plain copies: a lambda capturing structured bindings is refused by some compilers.
        const QString account = entry.first;
        const QString name = entry.second;
        QString value;
        if (m_file.readNow(account, name, &value) != Result::Ok) {
            --*left;
            continue;
        }
        m_keyring->write(account, name, value, [self, account, name, value, left](Result result) {
            if (!self)
                return;
            QString kept;
            // If a write() fell back to the file with "b" while "a" was on its way to the keyring,
            // the file's "b" differs from "a" and stays for a later pass.
            if (result == Result::Ok && self->m_file.readNow(account, name, &kept) == Result::Ok && kept == value)
                self->m_file.removeNow(account, name);
            if (--*left == 0) {
                // Cleared even when some writes were refused; their entries are still in the file
                // and are tried again the next time the keyring answers.
                self->m_moving = false;
                if (!self->m_file.exists())
                    qCInfo(lcConfig) << "Credentials moved from" << self->m_file.path() << "into the keyring";
            }
        });
    }
    // When no entry could be read, no callback will come to clear the flag, and without this no
    // later move could start.
    if (*left == 0)
        m_moving = false;
}

} // namespace velomira::config
