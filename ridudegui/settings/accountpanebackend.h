#pragma once

#include "ridudegui/settings/settingspane.h"

#include <QString>
#include <QVariantList>

namespace velomira::network {
class VelomiraAccountHandler;
class VelomiraApiClient;
} // namespace velomira::network

namespace velomira::ridudegui {

// The Account pane: the signed-in rider, the profiles saved on this computer,
// sign-in and sign-out, and activity sharing on the web service.
class AccountPaneBackend : public velomira::ridudegui::SettingsPane
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings host makes the panes' back-ends")
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY profileChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY profileChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY profileChanged)
    Q_PROPERTY(QString userPictureDataUrl READ userPictureDataUrl NOTIFY profileChanged)
    Q_PROPERTY(QString signInButtonText READ signInButtonText NOTIFY profileChanged)
    Q_PROPERTY(bool signOutVisible READ isLoggedIn NOTIFY profileChanged)
    Q_PROPERTY(QString signOutNotice READ signOutNotice NOTIFY profileChanged)
    Q_PROPERTY(QVariantList availableProfiles READ availableProfiles NOTIFY profilesChanged)
    Q_PROPERTY(int currentProfileIndex READ currentProfileIndex NOTIFY profileChanged)
    Q_PROPERTY(bool profilePickerEnabled READ profilePickerEnabled NOTIFY profilesChanged)
    Q_PROPERTY(bool activitySharingEnabled READ activitySharingEnabled NOTIFY activitySharingChanged)
    Q_PROPERTY(bool userSwitchInProgress READ userSwitchInProgress NOTIFY userSwitchInProgressChanged)

public:
    AccountPaneBackend(velomira::network::VelomiraAccountHandler& accountHandler,
                       velomira::network::VelomiraApiClient& apiClient, QObject* parent = nullptr);

    bool isLoggedIn() const;
    QString userEmail() const;
    QString userName() const;
    QString userPictureDataUrl() const;
    QString signInButtonText() const;
    // What a sign-out removes from this computer and what it leaves, in plain text.
    QString signOutNotice() const;
    QVariantList availableProfiles() const;
    int currentProfileIndex() const;
    bool profilePickerEnabled() const;
    bool activitySharingEnabled() const;
    bool userSwitchInProgress() const { return m_userSwitchInProgress; }

    Q_INVOKABLE void requestSignIn();
    Q_INVOKABLE void requestSignOut();
    Q_INVOKABLE void selectProfile(int index);
    Q_INVOKABLE void setActivitySharing(bool enabled);

public slots:
    void confirmSignOut();
    void notifyAfterLoginDialog();

signals:
    void profileChanged();
    void profilesChanged();
    void activitySharingChanged();
    void userSwitchInProgressChanged();
    void signInDialogRequested();
    void signOutConfirmRequested(const QString& email);
    void userSwitchFailed();

private:
    void setUserSwitchInProgress(bool inProgress);

    velomira::network::VelomiraAccountHandler& m_accountHandler;
    velomira::network::VelomiraApiClient& m_apiClient;
    bool m_userSwitchInProgress = false;
};

} // namespace velomira::ridudegui
