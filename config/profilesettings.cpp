/*
 * Keeps rider profiles in the settings under "userProfiles" and their credentials in the
 * credential store, with one in-memory entry per address and credential name between the two.
 * credential() answers from that entry once it is Known; until then it starts a store read and
 * falls back on the clear copy, and onRead() settles the entry when the answer comes. Saving and
 * removing change the entry first, then pass it to storeCredential(). The helpers address
 * m_settings by full path, so no group may be open on it when they run.
 */
#include "config/profilesettings.h"

#include "config/settingskeys.h"
#include "util/logging.h"

#include <QPointer>

namespace velomira::config {

using velomira::config::CredentialStore;
using velomira::config::escapeKeyComponent;
using velomira::config::unescapeKeyComponent;
using velomira::config::UserSimulationSettings;

namespace {

const QString kProfiles = QStringLiteral("userProfiles");
const QString kLegacyProfile = QStringLiteral("userProfile");
// A plain value beside the profile groups, so childGroups() on "userProfiles" does not list it as
// a profile.
const QString kCurrent = QStringLiteral("userProfiles/current");
const QString kEmail = QStringLiteral("email");
const QString kSubject = QStringLiteral("subject");
const QString kPicture = QStringLiteral("picture");

// The sign-in subject identifies the rider to the service as much as a token
// does, so it is kept with the credentials.
const QStringList& credentialNames()
{
    // The order matters: saveUserProfile() pairs these names with its values by index, and
    // readUserProfile() takes entries 0, 1 and 2 by position. A new name needs its value at the
    // same place there.
    static const QStringList names{QStringLiteral("stravaRefreshToken"), QStringLiteral("trainingPeaksRefreshToken"),
                                   QStringLiteral("intervalsIcuApiKey"), kSubject};
    return names;
}

QString cacheKey(const QString& email, const QString& name)
{
    // The line break keeps the two parts apart; without it "ab" with "c" and "a" with "bc" would
    // share one cache entry.
    return email + QLatin1Char('\n') + name;
}

} // namespace


bool isGroupPresent(QSettings& settings, const QString& name)
{
    return settings.childGroups().contains(name, Qt::CaseSensitive);
}


ProfileSettings::ProfileSettings(CredentialStore& credentialStore, QObject* parent)
    : QObject(parent)
    , m_credentialStore(credentialStore)
{
    // This may already start reads in the credential store, so the store must be ready for calls
    // before construction. The default-constructed QSettings objects here also need the
    // application's organization and application names set by then.
    initialize();
}

ProfileSettings::~ProfileSettings() = default;

// The group of a profile. Names are escaped so an address holding "/" cannot
// reach into another group; a group written unescaped by an earlier version is
// still found when it names the same address.
QString ProfileSettings::profileGroup(const QString& email) const
{
    const QString escaped = escapeKeyComponent(email);
    const QString escapedPath = kProfiles + QLatin1Char('/') + escaped;
    if (escaped == email)
        return escapedPath;
    QSettings settings;
    settings.beginGroup(kProfiles);
    // The escaped group wins when both forms exist, so a leftover unescaped group cannot hide
    // newer data.
    if (velomira::config::isGroupPresent(settings, escaped))
        return escapedPath;
    // rawPath below is a full path, so the group has to be closed before it is looked up.
    settings.endGroup();
    const QString rawPath = kProfiles + QLatin1Char('/') + email;
    // For "a/b" the raw path is "userProfiles/a/b", which could also be a key path inside a
    // profile "a". The stored address has to match before the path counts as this profile's group.
    if (settings.value(rawPath + QLatin1Char('/') + kEmail).toString() == email)
        return rawPath;
    // With neither group present the escaped path is the answer, so a new profile is created
    // escaped.
    return escapedPath;
}

bool ProfileSettings::profileExists(const QString& email) const
{
    // An empty address would resolve to the bare "userProfiles/" path, which is no profile.
    if (email.isEmpty())
        return false;
    QSettings settings;
    settings.beginGroup(profileGroup(email));
    return !settings.allKeys().isEmpty();
}

// Lists where a clear copy of a credential may lie. The profile's own group comes first, so
// plainCredential() prefers it to the legacy group.
QStringList ProfileSettings::plainLocations(const QString& email) const
{
    QStringList locations{profileGroup(email)};
    QSettings settings;
    // The legacy group is left in place after migration, so it can still hold credentials. It
    // holds one rider's data and counts only for that rider's address.
    if (!email.isEmpty() && settings.value(kLegacyProfile + QLatin1Char('/') + kEmail).toString() == email)
        locations.append(kLegacyProfile);
    return locations;
}

QString ProfileSettings::plainCredential(const QString& email, const QString& name) const
{
    QSettings settings;
    for (const QString& location : plainLocations(email)) {
        const QString value = settings.value(location + QLatin1Char('/') + name).toString();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// Deletes the clear copies in all locations. A null onlyIfValue removes whatever is there;
// otherwise a copy goes only if it still equals that value, so one changed in the meantime
// survives.
void ProfileSettings::removePlainCredential(const QString& email, const QString& name, const QString& onlyIfValue)
{
    for (const QString& location : plainLocations(email)) {
        const QString key = location + QLatin1Char('/') + name;
        if (!m_settings.contains(key))
            continue;
        if (!onlyIfValue.isNull() && m_settings.value(key).toString() != onlyIfValue)
            continue;
        m_settings.remove(key);
    }
}

void ProfileSettings::startRead(const QString& email, const QString& name) const
{
    Credential& entry = m_credentials[cacheKey(email, name)];
    // Loading keeps further calls of credential() from starting a second read while this one is
    // under way.
    entry.state = Credential::Loading;
    const quint64 generation = entry.generation;
    // The answer may come after this object is gone; the QPointer is then null and the answer is
    // dropped. The cast is needed because onRead() is not const.
    QPointer<ProfileSettings> self(const_cast<ProfileSettings*>(this));
    m_credentialStore.read(email, name, [self, email, name, generation](CredentialStore::Result result, const QString& value) {
        if (self)
            self->onRead(email, name, generation, result, value);
    });
}

void ProfileSettings::onRead(const QString& email, const QString& name, quint64 generation,
                             CredentialStore::Result result, const QString& value)
{
    Credential& entry = m_credentials[cacheKey(email, name)];
    // A save, removal or migration since the read began has raised the generation, so this answer
    // describes an older state.
    if (entry.generation != generation)
        return;
    switch (result) {
    case CredentialStore::Result::Ok: {
        // Has to be read before the clear copy is deleted: it is what readers were given until
        // now. If it was "abc" and the store also says "abc", nothing changed for them and no
        // signal is sent; if it was empty, they are told.
        const QString before = plainCredential(email, name);
        entry.state = Credential::Known;
        entry.value = value;
        // The store holds the credential: no copy may stay in the clear.
        removePlainCredential(email, name);
        if (value != before)
            emit credentialsChanged(email);
        break;
    }
    case CredentialStore::Result::NotFound: {
        entry.state = Credential::Known;
        entry.value.clear();
        // The store has nothing, so a clear copy is the only one left and is moved in. Readers
        // have already been given that value, hence no credentialsChanged here.
        const QString plain = plainCredential(email, name);
        if (!plain.isEmpty())
            migrate(email, name, plain);
        break;
    }
    case CredentialStore::Result::Unavailable:
    case CredentialStore::Result::Failed:
        // Asked again at the next read; a value kept in the clear by an
        // earlier version stays where it is meanwhile.
        entry.state = Credential::Unknown;
        if (firstFailure(QStringLiteral("read ") + name))
            qCWarning(lcConfig) << "ProfileSettings: the credential store did not answer for" << name;
        else
            qCDebug(lcConfig) << "ProfileSettings: the credential store did not answer again for" << name;
        break;
    }
    if (name == kSubject)
        emit subjectRead(email);
}

// A store that is missing refuses every try: the first time is a warning,
// the repeats only debug lines.
bool ProfileSettings::firstFailure(const QString& what) const
{
    // Failures are remembered by operation and credential name, not by profile: a failed read for
    // a second profile under the same name is only a debug line, while a failed write still gets
    // its own warning.
    if (m_reportedFailures.contains(what))
        return false;
    m_reportedFailures.insert(what);
    return true;
}

// Moves a credential that an earlier version kept in the clear into the
// store. The clear copy goes only once the store has confirmed the write.
void ProfileSettings::migrate(const QString& email, const QString& name, const QString& value) const
{
    Credential& entry = m_credentials[cacheKey(email, name)];
    // One move at a time: credential() can come here again before the store has confirmed the
    // first write.
    if (entry.migrating)
        return;
    entry.migrating = true;
    entry.state = Credential::Known;
    entry.value = value;
    // Raising the generation makes the answer of a read still under way count as outdated.
    const quint64 generation = ++entry.generation;
    QPointer<ProfileSettings> self(const_cast<ProfileSettings*>(this));
    m_credentialStore.write(email, name, value, [self, email, name, value, generation](CredentialStore::Result result) {
        if (!self)
            return;
        Credential& current = self->m_credentials[cacheKey(email, name)];
        current.migrating = false;
        if (result == CredentialStore::Result::Ok) {
            // Passing the written value spares a clear copy that has changed since the write
            // began.
            self->removePlainCredential(email, name, value);
            return;
        }
        qCWarning(lcConfig) << "ProfileSettings: could not move" << name << "into the credential store; kept for a later try";
        // Back to Unknown, so the next credential() call reads the store again and, on NotFound,
        // repeats the move. If a save or removal came in between, its newer state is kept.
        if (current.generation == generation)
            current.state = Credential::Unknown;
    });
}

// Writes (or removes, for an empty value) the cached credential to the store.
void ProfileSettings::storeCredential(const QString& email, const QString& name) const
{
    Credential& entry = m_credentials[cacheKey(email, name)];
    // Set before the store is asked and cleared only by a confirmation, so credential() tries
    // again after a refusal.
    entry.unsaved = true;
    const quint64 generation = entry.generation;
    const QString value = entry.value;
    QPointer<ProfileSettings> self(const_cast<ProfileSettings*>(this));
    auto done = [self, email, name, value, generation](CredentialStore::Result result) {
        if (!self)
            return;
        Credential& current = self->m_credentials[cacheKey(email, name)];
        // Removing something the store never held ends in the wanted state, so NotFound counts as
        // success for an empty value only.
        const bool stored = result == CredentialStore::Result::Ok
            || (value.isEmpty() && result == CredentialStore::Result::NotFound);
        // After a newer change this result says nothing about the current value, whose own write
        // sets the flag.
        if (current.generation == generation)
            current.unsaved = !stored;
        if (stored)
            self->removePlainCredential(email, name);
        else if (self->firstFailure(QStringLiteral("write ") + name))
            qCWarning(lcConfig) << "ProfileSettings: the credential store refused" << name << "; tried again later";
        else
            qCDebug(lcConfig) << "ProfileSettings: the credential store refused" << name << "again";
    };
    if (value.isEmpty())
        m_credentialStore.remove(email, name, done);
    else
        m_credentialStore.write(email, name, value, done);
}

QString ProfileSettings::credential(const QString& email, const QString& name) const
{
    Credential& entry = m_credentials[cacheKey(email, name)];
    if (entry.state == Credential::Unknown)
        startRead(email, name);
    // Not an else branch: the state is looked at again, so a store that answers within the read
    // call is used at once.
    if (entry.state == Credential::Known) {
        if (entry.unsaved)
            storeCredential(email, name);
        if (!entry.value.isEmpty())
            return entry.value;
    }
    // Reached while the store's answer is pending or failed, or when the known value is empty.
    // Only in the latter case is a clear copy moved; before that the store may still hold a value
    // that takes precedence.
    const QString plain = plainCredential(email, name);
    if (entry.state == Credential::Known && !plain.isEmpty())
        migrate(email, name, plain);
    return plain;
}

bool ProfileSettings::isCredentialKnown(const QString& email, const QString& name) const
{
    // A clear copy counts as known, since credential() can return it without waiting for the
    // store.
    if (!plainCredential(email, name).isEmpty())
        return true;
    const Credential& entry = m_credentials[cacheKey(email, name)];
    if (entry.state == Credential::Unknown)
        startRead(email, name);
    return entry.state == Credential::Known;
}

bool ProfileSettings::isSubjectKnown(const QString& email) const
{
    return isCredentialKnown(email, kSubject);
}

void ProfileSettings::initialize()
{
    QSettings settings;
    // Migration runs only while no "userProfiles" group exists. Once it has written there, later
    // starts skip it, although the legacy group remains.
    if (velomira::config::isGroupPresent(settings, kLegacyProfile)
        && !velomira::config::isGroupPresent(settings, kProfiles))
        migrateSettingsFromSingleProfile();

    m_settings.beginGroup(kProfiles);
    // Keys of a profile saved under an empty address start with "/" when seen from inside
    // "userProfiles".
    if (velomira::config::isGroupPresent(m_settings, QString())) {
        for (const QString& key : m_settings.allKeys()) {
            if (key.startsWith(QLatin1Char('/')))
                m_settings.remove(key);
        }
        qCDebug(lcConfig) << "ProfileSettings::initialize: removed stale empty-email profile group";
    }
    const QStringList groups = m_settings.childGroups();
    m_settings.endGroup();

    // Fetch the credentials early, and retry moving any left in the clear.
    const QString current = m_settings.value(kCurrent).toString();
    // Called for its side effects only. The current profile is read ahead; other profiles are
    // touched just for credentials still in the clear and otherwise wait until they are read.
    for (const QString& group : groups) {
        const QString email = unescapeKeyComponent(group);
        for (const QString& name : credentialNames()) {
            if (email == current || !plainCredential(email, name).isEmpty())
                credential(email, name);
        }
    }
}

void ProfileSettings::migrateSettingsFromSingleProfile()
{
    qCDebug(lcConfig) << "Migrating profile settings";
    const QString email = m_settings.value(kLegacyProfile + QLatin1Char('/') + kEmail).toString();
    if (email.isEmpty()) {
        // Its keys would land at the top of "userProfiles" and overwrite "current".
        qCDebug(lcConfig) << "ProfileSettings: the single profile has no e-mail address; not migrated";
        return;
    }
    m_settings.setValue(kCurrent, email);
    const QString group = kProfiles + QLatin1Char('/') + escapeKeyComponent(email);

    QSettings legacy;
    legacy.beginGroup(kLegacyProfile);
    for (const QString& key : legacy.allKeys()) {
        // Credentials go to the credential store, never into the new group.
        if (credentialNames().contains(key))
            continue;
        m_settings.setValue(group + QLatin1Char('/') + key, legacy.value(key));
    }
    legacy.endGroup();

    // The legacy group is closed by now, so the simulation settings are loaded from the top level
    // of the store, then saved inside the profile's group.
    const UserSimulationSettings simulation = UserSimulationSettings::load(legacy);
    m_settings.beginGroup(group);
    simulation.save(m_settings);
    m_settings.endGroup();

    // The clear values are still found in the legacy group through plainLocations(). The store is
    // asked first, and they are moved in only if it holds none.
    for (const QString& name : credentialNames()) {
        if (!plainCredential(email, name).isEmpty())
            credential(email, name);
    }
}

bool ProfileSettings::isProfileSet() const
{
    QSettings settings;
    if (!settings.contains(kCurrent))
        return false;
    const QString current = settings.value(kCurrent).toString();
    if (current.isEmpty())
        return false;
    // "current" alone is not enough: it may name a profile whose group is gone, so the address
    // stored in the group must be there too.
    return !settings.value(profileGroup(current) + QLatin1Char('/') + kEmail).toString().isEmpty();
}

// An address with "/", "\" or "%" kept unescaped by an earlier version moves
// to its escaped group, all keys included, before the profile is written.
void ProfileSettings::moveUnescapedGroup(const QString& email)
{
    // Has to happen before anything is written to the escaped group, because profileGroup()
    // prefers that group once it exists and would no longer find the old keys.
    const QString escapedPath = kProfiles + QLatin1Char('/') + escapeKeyComponent(email);
    const QString oldPath = profileGroup(email);
    if (oldPath == escapedPath)
        return;
    QSettings old;
    old.beginGroup(oldPath);
    for (const QString& key : old.allKeys())
        m_settings.setValue(escapedPath + QLatin1Char('/') + key, old.value(key));
    old.endGroup();
    m_settings.remove(oldPath);
}

void ProfileSettings::saveUserProfile(const SavedUserProfile& profile)
{
    const QString email = profile.email();
    if (email.isEmpty()) {
        qCWarning(lcConfig) << "ProfileSettings::saveUserProfile: ignoring save for empty-email profile";
        return;
    }
    moveUnescapedGroup(email);
    m_settings.setValue(kCurrent, email);
    const QString group = profileGroup(email);
    m_settings.beginGroup(group);
    m_settings.setValue(kEmail, email);
    m_settings.setValue(kPicture, profile.picture());
    // Closed before the credentials are handled, because removePlainCredential() uses full paths
    // on the same m_settings; with the group open they would point inside it.
    m_settings.endGroup();

    // Same order as credentialNames(); the loop below matches them by index.
    const QString values[] = {profile.stravaRefreshToken(), profile.trainingPeaksRefreshToken(),
                              profile.intervalsIcuApiKey(), profile.subject()};
    for (int i = 0; i < credentialNames().size(); ++i) {
        const QString& name = credentialNames().at(i);
        Credential& entry = m_credentials[cacheKey(email, name)];
        const QString& value = values[i];
        if (value.isEmpty()) {
            // While the store has not answered yet the caller cannot have seen
            // the credential, so an empty value is no request to remove it.
            const bool seen = entry.state == Credential::Known || !plainCredential(email, name).isEmpty();
            if (!seen)
                continue;
            removePlainCredential(email, name);
        } else if (entry.state == Credential::Known && entry.value == value && !entry.unsaved) {
            continue;
        }
        // Reached for a new or changed value, one the store has not confirmed, or a removal. An
        // unchanged and confirmed value was skipped above, which saves a write to the store.
        ++entry.generation;
        entry.state = Credential::Known;
        entry.value = value;
        storeCredential(email, name);
    }

    m_settings.beginGroup(group);
    profile.simulationSettings().save(m_settings);
    m_settings.endGroup();
}

SavedUserProfile ProfileSettings::readUserProfile(const QString& email) const
{
    if (!profileExists(email))
        return SavedUserProfile();
    QSettings settings;
    settings.beginGroup(profileGroup(email));
    const QString storedEmail = settings.value(kEmail).toString();
    const QVariant pictureValue = settings.value(kPicture);
    // A stored value of another type, or none, gives a null image instead of a conversion.
    const QImage picture = pictureValue.typeId() == QMetaType::QImage ? pictureValue.value<QImage>() : QImage();
    const UserSimulationSettings simulation = UserSimulationSettings::load(settings);
    settings.endGroup();

    // These calls may start store reads, so the first profile returned can carry clear or empty
    // credentials; credentialsChanged tells when to read again.
    return SavedUserProfile(storedEmail, credential(email, kSubject), credential(email, credentialNames().at(0)),
                            picture, simulation)
        .withTrainingPeaksRefreshToken(credential(email, credentialNames().at(1)))
        .withIntervalsIcuApiKey(credential(email, credentialNames().at(2)));
}

SavedUserProfile ProfileSettings::currentUserProfile() const
{
    const QString current = QSettings().value(kCurrent).toString();
    if (current.isEmpty())
        return SavedUserProfile();
    return readUserProfile(current);
}

std::vector<SavedUserProfile> ProfileSettings::allUserProfiles() const
{
    QSettings settings;
    settings.beginGroup(kProfiles);
    const QStringList groups = settings.childGroups();
    settings.endGroup();
    std::vector<SavedUserProfile> profiles;
    profiles.reserve(groups.size());
    for (const QString& group : groups)
        profiles.push_back(readUserProfile(unescapeKeyComponent(group)));
    return profiles;
}

void ProfileSettings::removeUserProfile(const QString& email)
{
    if (email.isEmpty())
        return;
    // Removing another profile leaves the current one selected; removing the current one leaves
    // none selected.
    if (m_settings.value(kCurrent).toString() == email)
        m_settings.remove(kCurrent);
    // Goes before the group is removed, and also clears copies in the legacy group, which removing
    // the profile's group does not reach.
    for (const QString& name : credentialNames()) {
        removePlainCredential(email, name);
        Credential& entry = m_credentials[cacheKey(email, name)];
        ++entry.generation;
        // Known with an empty value means "none", so later lookups do not ask the store again and
        // bring the credential back.
        entry.state = Credential::Known;
        entry.value.clear();
        storeCredential(email, name);
    }
    m_settings.remove(profileGroup(email));
    qCDebug(lcConfig) << "ProfileSettings::removeUserProfile: removed profile";
}

} // namespace velomira::config
