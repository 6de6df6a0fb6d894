#pragma once

#include "config/profilesettings.h"
#include "config/saveduserprofile.h"
#include "network/oauth/loopbackoauthflow.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>


namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::network {

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::config::GoogleUserProfile;
using velomira::config::ProfileSettings;
using velomira::config::SavedUserProfile;
using velomira::config::VelomiraSettings;

class AppleSignInHandler;
class GoogleOAuthHandler;
class UserReply;
class VelomiraApiClient;

// The outcome of one login of a saved profile. The caller of a login owns it
// and deletes it after finished().
class UserLoginResult : public QObject
{
    Q_OBJECT

public:
    enum Code {
        Completed = 0,
        AccountDisabled = 2,
        BlockedAddress = 3,
        AccountUnknown = 4,
        RequestFailed = 5,
    };

    explicit UserLoginResult(const SavedUserProfile& savedUserProfile);

    int result() const { return m_result; }
    bool isSuccess() const { return m_result == Completed; }
    SavedUserProfile savedUserProfile() const { return m_savedUserProfile; }

    void finish(int code);

signals:
    void finished();

private:
    int m_result = AccountUnknown;
    SavedUserProfile m_savedUserProfile;
};

// Owns the signed-in rider: logs a saved profile in, keeps the current
// profile and stores its saved part, renews the login token before it
// expires and once after the service rejects it (401), and logs out.
// Lives on the GUI thread.
class VelomiraAccountHandler : public QObject
{
    Q_OBJECT

public:
    // Renewal starts this long before the token's end.
    static constexpr int RENEWAL_MARGIN_SECONDS = 600;
    static constexpr int TOKEN_CHECK_INTERVAL_MS = 60000;

    VelomiraAccountHandler(VelomiraApiClient& apiClient, ProfileSettings& profileSettings, VelomiraSettings& settings,
                           QObject* parent = nullptr);
    ~VelomiraAccountHandler() override;

    bool isAccountVerified() const;
    // A profile is stored, but its sign-in subject has not come from the
    // credential store yet; savedProfileLoaded() follows its answer.
    bool isSavedProfileLoading() const;
    const FullUserProfile& userProfile() const { return m_userProfile; }
    ProfileSettings& profileSettings() const { return m_profileSettings; }
    std::vector<SavedUserProfile> allUserProfiles() const;
    SavedUserProfile userProfileForGoogleAccount(const QString& email, const QString& subject) const;

    // When the current token must be renewed: its local receipt time plus its
    // own lifetime (exp - iat) minus the margin, so a skewed local clock
    // changes nothing; invalid without a readable token.
    QDateTime tokenRenewalDue() const;

    // The UTC clock the token check reads; tests replace it.
    void setClock(std::function<QDateTime()> nowUtc) { m_nowUtc = std::move(nowUtc); }

    // How a Google sign-in reaches the rider's browser and how long it waits
    // for the rider; tests answer the browser themselves.
    void setGoogleBrowserOpener(oauth::LoopbackOAuthFlow::BrowserOpener opener);
    void setGoogleSignInTimeout(std::chrono::milliseconds timeout) { m_googleSignInTimeout = timeout; }
    bool isGoogleSignInRunning() const { return !m_googleHandler.isNull(); }

public slots:
    UserLoginResult* login(const SavedUserProfile& savedUserProfile);
    UserLoginResult* loginForCurrentProfile();
    UserLoginResult* verifyUserProfile(const QString& email, const QString& subject);
    UserLoginResult* verifyGoogleUserProfile(const GoogleUserProfile& googleUserProfile);
    void logout();
    FullUserProfile resetUserProfile();
    void replaceUserProfile(const FullUserProfile& userProfile);
    void replaceApiUserProfile(const ApiUserProfile& apiUserProfile);
    void replaceSavedUserProfile(const SavedUserProfile& savedUserProfile);
    void notifyUserProfileAntChange();
    // Runs on every tick of the token-check timer.
    void checkTokenExpired();
    // One attempt per provider at a time; the outcome arrives as the login
    // signals, or as googleSignInError / appleSignInError.
    void signInWithGoogle();
    void signInWithApple();
    // Ends a running Google attempt (the rider closed the sign-in dialog).
    void cancelGoogleSignIn();

signals:
    // A rider signed in; not emitted when the same rider only renewed the token.
    void userLoginCompleted(const FullUserProfile& userProfile);
    void accountUnknown(const SavedUserProfile& userProfile);
    void accountDisabled(const SavedUserProfile& userProfile);
    void loginFromBadIpAddress(const SavedUserProfile& userProfile);
    void error(const QString& errorString);
    void userAntProfileChanged(const FullUserProfile& userProfile);
    // The credential store answered for the stored profile's sign-in subject.
    void savedProfileLoaded();
    void googleSignInOAuthSucceeded(const velomira::config::GoogleUserProfile& googleUserProfile);
    void googleSignInError(const QString& reason);
    // The Google sign-in waits for the rider at this address, opened or not.
    void googleSignInWaitingForBrowser(const QUrl& address);
    void appleSignInError(const QString& reason);

private:
    void handleApiLoginReply(const SavedUserProfile& saved, UserReply* reply, UserLoginResult* result);
    void onUnauthorized();
    void startSilentLogin();
    void saveRegionSetting(const ApiUserProfile& apiUserProfile);
    SavedUserProfile keepingLocalSettings(const SavedUserProfile& signedIn) const;
    void setCurrentProfile(const FullUserProfile& userProfile);
    void onAppleSignedIn(AppleSignInHandler* handler, const QString& email, const QString& subject);
    void endAppleSignIn(AppleSignInHandler* handler);

    VelomiraApiClient& m_apiClient;
    ProfileSettings& m_profileSettings;
    VelomiraSettings& m_settings;
    FullUserProfile m_userProfile;
    QTimer m_tokenCheckTimer;
    bool m_silentReloginRunning = false;
    // When this computer received the current token.
    QDateTime m_tokenReceivedAt;
    std::function<QDateTime()> m_nowUtc;
    QPointer<GoogleOAuthHandler> m_googleHandler;
    QPointer<AppleSignInHandler> m_appleHandler;
    oauth::LoopbackOAuthFlow::BrowserOpener m_googleBrowserOpener;
    std::chrono::milliseconds m_googleSignInTimeout{std::chrono::minutes(5)};
};

} // namespace velomira::network
