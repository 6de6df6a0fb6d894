#pragma once

#include "config/credentialstore.h"
#include "config/saveduserprofile.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSettings>

#include <vector>

namespace velomira::config {


// True when name is one of the child groups of the settings object's current group.
bool isGroupPresent(QSettings& settings, const QString& name);


// The saved profiles in the settings store, with their service credentials
// in the secure credential store. Credentials arrive from the store
// asynchronously: until a profile's credentials are known, readUserProfile
// answers with what the settings store still holds in the clear from earlier
// versions (or empty), and credentialsChanged tells when the store's values
// have arrived.
class ProfileSettings : public QObject
{
    Q_OBJECT

public:
    // The credential store is not owned and must outlive this object.
    explicit ProfileSettings(velomira::config::CredentialStore& credentialStore, QObject* parent = nullptr);
    ~ProfileSettings() override;

    bool isProfileSet() const;
    void saveUserProfile(const SavedUserProfile& profile);
    void removeUserProfile(const QString& email);
    SavedUserProfile currentUserProfile() const;
    SavedUserProfile readUserProfile(const QString& email) const;
    std::vector<SavedUserProfile> allUserProfiles() const;
    void migrateSettingsFromSingleProfile();
    // False while the credential store has not answered for this credential
    // (still reading, locked or refused): an empty credential then means
    // "not known yet", not "none".
    bool isCredentialKnown(const QString& email, const QString& name) const;
    // The sign-in subject, kept with the credentials: known once the store answered for it.
    bool isSubjectKnown(const QString& email) const;

public slots:
    void initialize();

signals:
    // A credential of the profile changed after the credential store answered.
    void credentialsChanged(const QString& email);
    // The credential store answered a read of the profile's sign-in subject
    // (with a value, none, or a refusal).
    void subjectRead(const QString& email);

private:
    struct Credential
    {
        enum State { Unknown, Loading, Known };
        State state = Unknown;
        QString value;
        // Bumped by every change, so a late answer cannot undo a newer one.
        quint64 generation = 0;
        bool migrating = false;
        // The store does not hold the value yet (it refused); tried again later.
        bool unsaved = false;
    };

    QString profileGroup(const QString& email) const;
    bool profileExists(const QString& email) const;
    QStringList plainLocations(const QString& email) const;
    QString plainCredential(const QString& email, const QString& name) const;
    void removePlainCredential(const QString& email, const QString& name, const QString& onlyIfValue = QString());
    QString credential(const QString& email, const QString& name) const;
    void startRead(const QString& email, const QString& name) const;
    void onRead(const QString& email, const QString& name, quint64 generation,
                velomira::config::CredentialStore::Result result, const QString& value);
    void migrate(const QString& email, const QString& name, const QString& value) const;
    void storeCredential(const QString& email, const QString& name) const;
    void moveUnescapedGroup(const QString& email);
    bool firstFailure(const QString& what) const;

    QSettings m_settings;
    velomira::config::CredentialStore& m_credentialStore;
    mutable QHash<QString, Credential> m_credentials;
    mutable QSet<QString> m_reportedFailures;
};

} // namespace velomira::config
