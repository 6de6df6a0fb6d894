#include "config/filecredentialstore.h"

#include "util/logging.h"
#include "util/plainfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velomira::config {

namespace {

constexpr qint64 kMaximumCredentialFileSize = 1 << 20;

QByteArray credentialFilePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool writeDescriptor(int fd, const QByteArray& content)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Each name once in each object: the JSON reader keeps a repeated key, and a
// lookup then finds either entry.
bool namesUnique(const QJsonObject& object)
{
    const QStringList names = object.keys();
    return QSet<QString>(names.begin(), names.end()).size() == names.size();
}

QByteArray serialised(const QJsonObject& entries)
{
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

// Whether the reader keeps the object's keys in one order however they come.
// It orders a key with a surrogate (a character past U+FFFF) and one with a
// character from U+E000 on (a byte order mark, U+FFFD) by comparisons that
// disagree: with both in one object, a file can read back as it was written
// and yet not once another entry is added, so every later write is refused.
bool keysKeepTheirOrder(const QJsonObject& object)
{
    bool surrogate = false;
    bool high = false;
    const QStringList names = object.keys();
    for (const QString& name : names) {
        for (const QChar c : name) {
            surrogate = surrogate || c.isSurrogate();
            high = high || (!c.isSurrogate() && c.unicode() >= 0xe000);
        }
    }
    return !(surrogate && high);
}

// Whether the entries come back as they are after this store writes and
// reads them, now and after the next write. The reader drops a byte order
// mark at the start of a key that the writer keeps, so such a key comes back
// as another entry's twin.
bool survivesRoundTrip(const QJsonObject& entries)
{
    if (!namesUnique(entries) || !keysKeepTheirOrder(entries))
        return false;
    for (auto account = entries.begin(); account != entries.end(); ++account) {
        if (account.value().isObject()
            && (!namesUnique(account.value().toObject()) || !keysKeepTheirOrder(account.value().toObject())))
            return false;
    }
    QJsonParseError error;
    const QJsonDocument again = QJsonDocument::fromJson(serialised(entries), &error);
    return error.error == QJsonParseError::NoError && again.object() == entries;
}

} // namespace

FileCredentialStore::FileCredentialStore(const QString& path, QObject* parent)
    : CredentialStore(parent)
    , m_path(path)
{
}

FileCredentialStore::~FileCredentialStore() = default;

bool FileCredentialStore::exists() const
{
    struct stat status;
    return ::lstat(credentialFilePath(m_path).constData(), &status) == 0;
}

std::optional<QJsonObject> FileCredentialStore::load()
{
    // Without waiting and without following a link: a pipe in the file's
    // place would otherwise hold the open until something writes to it, and
    // start-up with it.
    velomira::util::PlainFile file(m_path);
    using Refusal = velomira::util::PlainFile::Refusal;
    if (!file.isOpen()) {
        if (file.refusal() == Refusal::Absent)
            return QJsonObject();
        if (file.openFailed())
            qCWarning(lcConfig) << "Credential file" << m_path << "cannot be opened:" << std::strerror(file.error());
        else if (file.refusal() == Refusal::Failed)
            qCWarning(lcConfig) << "Credential file" << m_path << "cannot be examined:" << std::strerror(file.error());
        // A link, a socket, a pipe or a file this user may not read is moved
        // aside unopened; anything else may pass (too many files open).
        if (file.refusal() == Refusal::Unreadable)
            return moveAside(Damage::Unreadable) ? std::optional<QJsonObject>(QJsonObject()) : std::nullopt;
        if (file.refusal() == Refusal::NotAFile)
            return moveAside(Damage::NotAFile) ? std::optional<QJsonObject>(QJsonObject()) : std::nullopt;
        return std::nullopt;
    }
    const struct stat& status = file.status();
    std::optional<Damage> damage;
    QByteArray content;
    if (status.st_uid != ::geteuid()) {
        damage = Damage::NotOwned;
    } else {
        // The rider's own file, left readable by others (a copy, an archive
        // restored): owner-only now, not at the next change.
        if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            if (::fchmod(file.descriptor(), S_IRUSR | S_IWUSR) == 0)
                qCWarning(lcConfig) << "Credential file" << m_path << "was readable by others; now only by its owner";
            else if (!std::exchange(m_wideReported, true))
                qCWarning(lcConfig) << "Credential file" << m_path
                                    << "is readable by others and cannot be narrowed:" << std::strerror(errno);
        }
        content = file.readAll(kMaximumCredentialFileSize);
        if (file.refusal() == Refusal::TooLarge)
            damage = Damage::TooLarge;
        else if (file.refusal() != Refusal::None)
            damage = Damage::Unreadable;
    }
    QJsonObject entries;
    if (!damage && content.trimmed().isEmpty()) {
        damage = Damage::Empty;
    } else if (!damage) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject() || !survivesRoundTrip(document.object()))
            damage = Damage::Garbled;
        else
            entries = document.object();
    }
    if (damage)
        return moveAside(*damage) ? std::optional<QJsonObject>(QJsonObject()) : std::nullopt;
    return entries;
}

// Renamed, never opened or followed: a link moves as a link, a folder whole,
// and what a damaged file held stays beside it for whoever wants to look.
bool FileCredentialStore::moveAside(Damage why)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = m_path + QStringLiteral(".damaged-") + stamp;
    struct stat status;
    for (int n = 2; ::lstat(credentialFilePath(aside).constData(), &status) == 0; ++n)
        aside = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (::rename(credentialFilePath(m_path).constData(), credentialFilePath(aside).constData()) != 0) {
        qCWarning(lcConfig) << "Credential file" << m_path << "cannot be used nor set aside:" << std::strerror(errno);
        return false;
    }
    qCWarning(lcConfig) << "Credential file" << m_path << "cannot be used (" << why << "); set aside as" << aside
                        << "and the sign-in is asked again";
    emit setAside(aside, why);
    return true;
}

// Written to a new file in the same folder, created owner-only, and renamed
// over the old one: a reader sees the old entries or the new, never a part,
// and no moment exists in which the secrets are readable by others.
bool FileCredentialStore::save(const QJsonObject& entries)
{
    const QByteArray target = credentialFilePath(m_path);
    if (entries.isEmpty()) {
        if (::unlink(target.constData()) != 0 && errno != ENOENT) {
            qCWarning(lcConfig) << "Credential file" << m_path << "cannot be deleted:" << std::strerror(errno);
            return false;
        }
        return true;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcConfig) << "Credential folder" << folder << "cannot be made";
        return false;
    }
    const QByteArray temporary = credentialFilePath(m_path + QStringLiteral(".new"));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        qCWarning(lcConfig) << "Credential file" << m_path << "cannot be written:" << std::strerror(errno);
        return false;
    }
    const bool written = writeDescriptor(fd, serialised(entries)) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
        qCWarning(lcConfig) << "Credential file" << m_path << "cannot be written:" << std::strerror(errno);
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

CredentialStore::Result FileCredentialStore::readNow(const QString& account, const QString& name, QString* value)
{
    const std::optional<QJsonObject> entries = load();
    if (!entries)
        return Result::Failed;
    const QJsonValue entry = entries->value(account).toObject().value(name);
    if (!entry.isString())
        return Result::NotFound;
    *value = entry.toString();
    return Result::Ok;
}

CredentialStore::Result FileCredentialStore::writeNow(const QString& account, const QString& name, const QString& value)
{
    std::optional<QJsonObject> entries = load();
    if (!entries)
        return Result::Failed;
    QJsonObject names = entries->value(account).toObject();
    names.insert(name, value);
    entries->insert(account, names);
    // Refused rather than said to be saved and read back as something else.
    if (!survivesRoundTrip(*entries)) {
        qCWarning(lcConfig) << "Credential file" << m_path << "cannot keep an entry of this name";
        return Result::Failed;
    }
    return save(*entries) ? Result::Ok : Result::Failed;
}

CredentialStore::Result FileCredentialStore::removeNow(const QString& account, const QString& name)
{
    std::optional<QJsonObject> entries = load();
    if (!entries)
        return Result::Failed;
    QJsonObject names = entries->value(account).toObject();
    if (!names.contains(name))
        return Result::NotFound;
    names.remove(name);
    if (names.isEmpty())
        entries->remove(account);
    else
        entries->insert(account, names);
    return save(*entries) ? Result::Ok : Result::Failed;
}

QList<std::pair<QString, QString>> FileCredentialStore::entries()
{
    QList<std::pair<QString, QString>> found;
    const std::optional<QJsonObject> entries = load();
    if (!entries)
        return found;
    for (auto account = entries->begin(); account != entries->end(); ++account) {
        const QJsonObject names = account.value().toObject();
        for (auto name = names.begin(); name != names.end(); ++name) {
            if (name.value().isString())
                found.append({account.key(), name.key()});
        }
    }
    return found;
}

void FileCredentialStore::answer(std::function<void()> reply)
{
    QTimer::singleShot(0, this, std::move(reply));
}

void FileCredentialStore::read(const QString& account, const QString& name, ReadCallback done)
{
    QString value;
    const Result result = readNow(account, name, &value);
    answer([done = std::move(done), result, value] { done(result, value); });
}

void FileCredentialStore::write(const QString& account, const QString& name, const QString& value, DoneCallback done)
{
    const Result result = writeNow(account, name, value);
    answer([done = std::move(done), result] { done(result); });
}

void FileCredentialStore::remove(const QString& account, const QString& name, DoneCallback done)
{
    const Result result = removeNow(account, name);
    answer([done = std::move(done), result] { done(result); });
}

} // namespace velomira::config
