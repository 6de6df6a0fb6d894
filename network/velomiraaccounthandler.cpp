/*
 * Keeps the current rider profile, which joins the service's account record with the part saved on
 * this computer. Google sign-ins, Apple sign-ins and silent renewals all end in login(), and
 * handleApiLoginReply() turns the answer into signals, a stored profile and a finished
 * UserLoginResult. setCurrentProfile() is the one place that assigns m_userProfile, so the token's
 * receipt time and the user id given to the logging follow each change. A timer and the API
 * client's unauthorized() signal start the silent renewals, and one shared flag keeps these from
 * overlapping.
 */
#include "network/velomiraaccounthandler.h"

#include "config/velomirasettings.h"
#include "network/applesigninhandler.h"
#include "network/googleoauthhandler.h"
#include "network/userreply.h"
#include "network/velomiraapiclient.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QDesktopServices>

namespace velomira::network {

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::config::GoogleUserProfile;
using velomira::config::LoginToken;
using velomira::config::ProfileSettings;
using velomira::config::SavedUserProfile;
using velomira::config::VelomiraSettings;

namespace {

const QString kLoginFailed = QStringLiteral("Unable to get user profile from API");
const QString kAppleEmailKey = QStringLiteral("appleSignIn/email/");

} // namespace

UserLoginResult::UserLoginResult(const SavedUserProfile& savedUserProfile)
    : m_savedUserProfile(savedUserProfile)
{
}

void UserLoginResult::finish(int code)
{
    // The code is stored before the signal goes out, so a slot that reads result() sees the final
    // outcome.
    m_result = code;
    emit finished();
}

VelomiraAccountHandler::VelomiraAccountHandler(VelomiraApiClient& apiClient, ProfileSettings& profileSettings,
                                               VelomiraSettings& settings, QObject* parent)
    : QObject(parent)
    , m_apiClient(apiClient)
    , m_profileSettings(profileSettings)
    , m_settings(settings)
    , m_tokenCheckTimer(this)
    , m_nowUtc([] { return QDateTime::currentDateTimeUtc(); })
{
    // Only the saved half is restored here; the account record is a default one until a login or
    // replaceApiUserProfile() supplies another.
    if (m_profileSettings.isProfileSet())
        setCurrentProfile(FullUserProfile(ApiUserProfile(), m_profileSettings.currentUserProfile()));
    // Accuracy to the second is enough, since the check runs once a minute against a margin of ten
    // minutes.
    m_tokenCheckTimer.setTimerType(Qt::VeryCoarseTimer);
    m_tokenCheckTimer.setInterval(TOKEN_CHECK_INTERVAL_MS);
    connect(&m_tokenCheckTimer, &QTimer::timeout, this, &VelomiraAccountHandler::checkTokenExpired);
    m_tokenCheckTimer.start();
    connect(&m_apiClient, &VelomiraApiClient::unauthorized, this, &VelomiraAccountHandler::onUnauthorized);
    // The sign-in subject comes from the credential store, which answers later.
    connect(&m_profileSettings, &ProfileSettings::credentialsChanged, this, [this](const QString& email) {
        if (!email.isEmpty() && email == m_userProfile.email())
            setCurrentProfile(FullUserProfile(m_userProfile.apiUserProfile(), m_profileSettings.readUserProfile(email)));
    });
    connect(&m_profileSettings, &ProfileSettings::subjectRead, this, [this](const QString& email) {
        if (!email.isEmpty() && email == m_userProfile.email())
            emit savedProfileLoaded();
    });
}

VelomiraAccountHandler::~VelomiraAccountHandler() = default;

bool VelomiraAccountHandler::isAccountVerified() const
{
    return m_userProfile.isValid();
}

bool VelomiraAccountHandler::isSavedProfileLoading() const
{
    const QString email = m_userProfile.email();
    // The last test ends the loading state once the subject is known, even if the saved part stays
    // invalid.
    return !email.isEmpty() && !m_userProfile.savedUserProfile().isValid() && !m_profileSettings.isSubjectKnown(email);
}

std::vector<SavedUserProfile> VelomiraAccountHandler::allUserProfiles() const
{
    return m_profileSettings.allUserProfiles();
}

SavedUserProfile VelomiraAccountHandler::userProfileForGoogleAccount(const QString& email,
                                                                     const QString& subject) const
{
    for (const SavedUserProfile& profile : m_profileSettings.allUserProfiles()) {
        // Address and subject must both match, so a profile stored for the same address under
        // another subject is not taken for this account. No match gives a default profile, which
        // handleApiLoginReply() tests with isValid().
        if (profile.email() == email && profile.subject() == subject)
            return profile;
    }
    return {};
}

// Returns at once, and the outcome arrives with the result's finished(). The result has no parent,
// so it stays in memory until the caller deletes it.
UserLoginResult* VelomiraAccountHandler::login(const SavedUserProfile& savedUserProfile)
{
    qCDebug(lcNet).noquote() << "Attempt to login for user" << velomira::util::obfuscateEmail(savedUserProfile.email());
    UserReply* reply = m_apiClient.login(savedUserProfile.email(), savedUserProfile.subject());
    auto* result = new UserLoginResult(savedUserProfile);
    // The profile is captured by value, so the answer is handled for the profile that was sent
    // even if the current one changes in the meantime.
    connect(reply, &NetworkReply::finished, this,
            [this, savedUserProfile, reply, result] { handleApiLoginReply(savedUserProfile, reply, result); });
    // A login whose request vanished (its access manager went) ends as a
    // failed request, so its result finishes and a silent renewal releases its turn.
    connect(reply, &NetworkReply::abandoned, this, [this, reply, result] {
        reply->deleteLater();
        result->finish(UserLoginResult::RequestFailed);
        emit error(kLoginFailed);
    });
    return result;
}

UserLoginResult* VelomiraAccountHandler::loginForCurrentProfile()
{
    return login(m_userProfile.savedUserProfile());
}

UserLoginResult* VelomiraAccountHandler::verifyUserProfile(const QString& email, const QString& subject)
{
    // The request needs the address and subject alone. When the account is accepted,
    // handleApiLoginReply() replaces the empty picture and default settings with what is stored
    // locally for the address.
    return login(SavedUserProfile(email, subject, QString(), QImage(), velomira::config::UserSimulationSettings()));
}

UserLoginResult* VelomiraAccountHandler::verifyGoogleUserProfile(const GoogleUserProfile& googleUserProfile)
{
    return verifyUserProfile(googleUserProfile.email(), googleUserProfile.subject());
}

void VelomiraAccountHandler::handleApiLoginReply(const SavedUserProfile& saved, UserReply* reply,
                                                 UserLoginResult* result)
{
    // Deletion is deferred because this runs inside the reply's own signal and the reply is still
    // read below.
    reply->deleteLater();
    // A failed request leaves the current profile and its token untouched, so after a failed
    // silent renewal the next timer tick finds the token still due and tries again.
    if (!reply->statusOk()) {
        result->finish(UserLoginResult::RequestFailed);
        qCWarning(lcNet).noquote() << kLoginFailed;
        emit error(kLoginFailed);
        return;
    }
    const ApiUserProfile record = reply->apiUserProfile();
    int code = UserLoginResult::Completed;
    // The first check that applies decides: a record that is both disabled and from a blocked
    // address ends as AccountDisabled. None of these three outcomes changes the current profile.
    if (!record.isValid()) {
        emit accountUnknown(saved);
        code = UserLoginResult::AccountUnknown;
    } else if (!record.isEnabled()) {
        emit accountDisabled(saved);
        code = UserLoginResult::AccountDisabled;
    } else if (record.isFromBadIpAddress()) {
        emit loginFromBadIpAddress(saved);
        code = UserLoginResult::BlockedAddress;
    } else {
        // An exact stored match is used as it is; otherwise the profile that signed in takes over
        // the local settings of its address.
        const SavedUserProfile stored = userProfileForGoogleAccount(saved.email(), saved.subject());
        const SavedUserProfile savedPart = stored.isValid() ? stored : keepingLocalSettings(saved);
        // A renewed token of the rider already signed in is no change of account.
        const bool sameRider = m_userProfile.apiUserProfile().isValid() && m_userProfile.id() == record.id()
                               && m_userProfile.email() == savedPart.email();
        // The comparison above has to come before this call, which overwrites m_userProfile;
        // afterwards both sides would describe the new record. It also needs a valid earlier
        // account record, so the first login after program start is announced even for the stored
        // rider.
        replaceUserProfile(FullUserProfile(record, savedPart));
        saveRegionSetting(record);
        if (!sameRider)
            emit userLoginCompleted(m_userProfile);
    }
    // Comes last, so a slot on finished() finds the new profile already current and stored.
    result->finish(code);
}

// What the rider set on this computer for an address (weights, trainer
// limits, FTP and ERG overrides, picture) belongs to the address's profile
// group and is not the service's to reset: a sign-in whose subject this
// computer does not know (yet) keeps them. Credentials stay with the subject.
SavedUserProfile VelomiraAccountHandler::keepingLocalSettings(const SavedUserProfile& signedIn) const
{
    const SavedUserProfile local = m_profileSettings.readUserProfile(signedIn.email());
    // The address of what was read is compared once more, so settings carry over only when they
    // belong to the address signing in.
    if (signedIn.email().isEmpty() || local.email() != signedIn.email())
        return signedIn;
    SavedUserProfile kept = signedIn.withUserSimulationSettings(local.simulationSettings());
    // A picture that came with the sign-in wins; the stored one only fills a gap.
    return signedIn.picture().isNull() ? kept.withPicture(local.picture()) : kept;
}

void VelomiraAccountHandler::saveRegionSetting(const ApiUserProfile& apiUserProfile)
{
    // The account's region is taken over only while the setting reads 0, so a region already
    // stored on this computer survives later logins.
    if (m_settings.downloadRegion() == 0)
        m_settings.setDownloadRegion(int(apiUserProfile.downloadRegion()));
}

QDateTime VelomiraAccountHandler::tokenRenewalDue() const
{
    const LoginToken token = m_userProfile.apiUserProfile().loginToken();
    if (token.text.isEmpty() || !token.expiry.isValid())
        return {};
    // Example: a token issued at 12:00 and expiring at 13:00 arrives when the local clock shows
    // 12:05. Its lifetime of 3600 seconds less the margin of 600 leaves 3000, so renewal is due at
    // 12:55 local time.
    if (token.issuedAt.isValid() && token.issuedAt < token.expiry && m_tokenReceivedAt.isValid())
        return m_tokenReceivedAt.addSecs(token.issuedAt.secsTo(token.expiry) - RENEWAL_MARGIN_SECONDS);
    // Without a usable issue time the lifetime is unknown, so the expiry is taken as it stands and
    // the result depends on the local clock.
    return token.expiry.addSecs(-RENEWAL_MARGIN_SECONDS);
}

void VelomiraAccountHandler::checkTokenExpired()
{
    if (m_silentReloginRunning)
        return;
    const QDateTime due = tokenRenewalDue();
    // An invalid due time means there is no token to renew. A due time equal to the present waits
    // for the next tick, about a minute later and well inside the margin.
    if (!due.isValid() || due >= m_nowUtc())
        return;
    qCDebug(lcNet) << "Login token expiring within 10 minutes, refreshing";
    startSilentLogin();
}

void VelomiraAccountHandler::onUnauthorized()
{
    // A silent login can itself be answered with 401, and several requests can be rejected
    // together; the flag keeps these from starting further logins. Without a valid saved profile
    // there is nothing to log in with.
    if (m_silentReloginRunning || !m_userProfile.savedUserProfile().isValid())
        return;
    qCWarning(lcNet) << "Token was rejected (401); logging in again to refresh it";
    startSilentLogin();
}

void VelomiraAccountHandler::startSilentLogin()
{
    // The flag is raised before the request and lowered by finished(), which the answered and the
    // abandoned request both lead to. A path that never finished the result would block renewal
    // for as long as this object lives.
    m_silentReloginRunning = true;
    UserLoginResult* result = login(m_userProfile.savedUserProfile());
    connect(result, &UserLoginResult::finished, this, [this, result] {
        result->deleteLater();
        m_silentReloginRunning = false;
    });
}

void VelomiraAccountHandler::setCurrentProfile(const FullUserProfile& userProfile)
{
    const QString previousToken = m_userProfile.apiUserProfile().loginToken().text;
    m_userProfile = userProfile;
    const QString token = m_userProfile.apiUserProfile().loginToken().text;
    // The receipt time moves only when the token text changes. New settings under the same token
    // must not restart its lifetime, or renewal would come too late; an empty token clears the
    // time.
    if (token != previousToken)
        m_tokenReceivedAt = token.isEmpty() ? QDateTime() : m_nowUtc();
    velomira::util::setCurrentUserId(m_userProfile.id());
}

// Makes the profile current and stores its saved half; the account record with the login token is
// not passed to the settings.
void VelomiraAccountHandler::replaceUserProfile(const FullUserProfile& userProfile)
{
    setCurrentProfile(userProfile);
    m_profileSettings.saveUserProfile(m_userProfile.savedUserProfile());
}

// Stores nothing, because the saved half stays as it was.
void VelomiraAccountHandler::replaceApiUserProfile(const ApiUserProfile& apiUserProfile)
{
    setCurrentProfile(FullUserProfile(apiUserProfile, m_userProfile.savedUserProfile()));
}

// Keeps the account record and its token, so changed settings leave the rider signed in and the
// renewal time as it was.
void VelomiraAccountHandler::replaceSavedUserProfile(const SavedUserProfile& savedUserProfile)
{
    m_profileSettings.saveUserProfile(savedUserProfile);
    setCurrentProfile(FullUserProfile(m_userProfile.apiUserProfile(), savedUserProfile));
}

FullUserProfile VelomiraAccountHandler::resetUserProfile()
{
    // The settings are handed an empty saved profile here; unlike logout(), this does not ask them
    // to remove the rider's stored one.
    replaceUserProfile(FullUserProfile());
    return m_userProfile;
}

void VelomiraAccountHandler::logout()
{
    qCDebug(lcNet).noquote() << "VelomiraAccountHandler::logout:"
                             << velomira::util::obfuscateEmail(m_userProfile.email());
    // Must run before the profile is cleared, since the address that names the stored profile is
    // taken from it.
    m_profileSettings.removeUserProfile(m_userProfile.email());
    setCurrentProfile(FullUserProfile());
}

void VelomiraAccountHandler::notifyUserProfileAntChange()
{
    emit userAntProfileChanged(m_userProfile);
}

void VelomiraAccountHandler::setGoogleBrowserOpener(oauth::LoopbackOAuthFlow::BrowserOpener opener)
{
    // Takes effect with the next sign-in; an attempt already running holds its own copy of the
    // opener.
    m_googleBrowserOpener = std::move(opener);
}

void VelomiraAccountHandler::signInWithGoogle()
{
    // The pointer is a QPointer, so a handler that was destroyed counts as ended and does not
    // block the next attempt.
    if (m_googleHandler) {
        qCDebug(lcNet) << "VelomiraAccountHandler::signInWithGoogle: a sign-in is already in progress, ignoring";
        return;
    }
    oauth::OAuthProvider provider = GoogleOAuthHandler::provider(m_settings);
    provider.timeout = m_googleSignInTimeout;
    auto* handler = new GoogleOAuthHandler(provider, this);
    handler->setClock(m_nowUtc);
    // A browser that cannot be opened ends nothing: the dialog shows the
    // address, and the listener waits for the rider who opens it by hand.
    handler->flow().setBrowserOpener([open = m_googleBrowserOpener](const QUrl& address) {
        const bool opened = open ? open(address) : QDesktopServices::openUrl(address);
        if (!opened)
            qCWarning(lcNet)
                << "Google sign-in: no browser could be opened; waiting for the address to be opened by hand";
        return true;
    });
    // Set before performAuthorization(), because the slots below compare against it and would
    // ignore a signal sent during that call.
    m_googleHandler = handler;
    connect(&handler->flow(), &oauth::LoopbackOAuthFlow::waitingForBrowser, this, [this, handler](const QUrl& address) {
        if (handler == m_googleHandler)
            emit googleSignInWaitingForBrowser(address);
    });

    // Only the attempt that is current may sign the rider in or report.
    connect(handler, &GoogleOAuthHandler::loggedIn, this, [this, handler](const GoogleUserProfile& identity) {
        if (handler != m_googleHandler)
            return;
        // Cleared before any signal goes out, so a slot may start a new attempt at once. The
        // handler is deleted later because it is still sending this signal.
        m_googleHandler = nullptr;
        handler->deleteLater();
        emit googleSignInOAuthSucceeded(identity);
        // The result is not handed to anyone, so it deletes itself; listeners learn the outcome
        // from the login signals.
        UserLoginResult* result = verifyGoogleUserProfile(identity);
        connect(result, &UserLoginResult::finished, result, &QObject::deleteLater);
    });
    connect(handler, &GoogleOAuthHandler::error, this, [this, handler](const QString& reason) {
        if (handler != m_googleHandler)
            return;
        m_googleHandler = nullptr;
        handler->deleteLater();
        qCWarning(lcNet).noquote() << "VelomiraAccountHandler: Google sign-in failed:" << reason;
        emit googleSignInError(reason);
    });
    handler->performAuthorization();
}

void VelomiraAccountHandler::cancelGoogleSignIn()
{
    // Only asks the handler to stop. The attempt counts as running until one of the slots in
    // signInWithGoogle() clears the pointer or the handler is destroyed.
    if (m_googleHandler)
        m_googleHandler->cancel();
}

void VelomiraAccountHandler::signInWithApple()
{
    if (m_appleHandler) {
        qCDebug(lcNet) << "VelomiraAccountHandler::signInWithApple: a sign-in is already in progress, ignoring";
        return;
    }
    auto* handler = new AppleSignInHandler(this);
    // As with Google, the pointer marks the current attempt and must be set before
    // performSignIn(), or the slots would ignore an early signal.
    m_appleHandler = handler;
    connect(handler, &AppleSignInHandler::error, this, [this, handler](const QString& reason) {
        if (handler != m_appleHandler)
            return;
        endAppleSignIn(handler);
        qCWarning(lcNet).noquote() << "VelomiraAccountHandler: Apple sign-in failed:" << reason;
        emit appleSignInError(reason);
    });
    connect(handler, &AppleSignInHandler::loggedIn, this,
            [this, handler](const QString& email, const QString& subject, const QString&) {
                if (handler == m_appleHandler)
                    onAppleSignedIn(handler, email, subject);
            });
    handler->performSignIn();
}

void VelomiraAccountHandler::endAppleSignIn(AppleSignInHandler* handler)
{
    // The pointer is cleared at once so that a new attempt can start, while the handler survives
    // until control returns to the event loop.
    m_appleHandler = nullptr;
    handler->deleteLater();
}

void VelomiraAccountHandler::onAppleSignedIn(AppleSignInHandler* handler, const QString& email,
                                             const QString& subject)
{
    endAppleSignIn(handler);
    // Apple shares the address only at the first sign-in: remember it per subject.
    QString address = email;
    // An empty subject is left out, since its key would be the bare prefix, shared by every
    // sign-in without a subject.
    if (!address.isEmpty() && !subject.isEmpty())
        m_settings.setValue(kAppleEmailKey + subject, address);
    // Without an address from Apple, the stored profiles are searched for the subject first. The
    // address remembered in the settings comes second and helps when no stored profile has the
    // subject any more.
    if (address.isEmpty()) {
        for (const SavedUserProfile& profile : m_profileSettings.allUserProfiles()) {
            if (profile.subject() == subject) {
                address = profile.email();
                break;
            }
        }
    }
    if (address.isEmpty())
        address = m_settings.value(kAppleEmailKey + subject).toString();
    if (address.isEmpty()) {
        qCWarning(lcNet) << "VelomiraAccountHandler: Apple returned no email and none was cached for the subject";
        emit appleSignInError(QStringLiteral(
            "Apple did not share your email. In iOS Settings open your name -> Sign in with Apple -> Velomira, stop "
            "using Apple ID, then sign in again and choose Share My Email -- or use the Google sign-in button."));
        return;
    }
    UserLoginResult* result = verifyUserProfile(address, subject);
    connect(result, &UserLoginResult::finished, result, &QObject::deleteLater);
}

} // namespace velomira::network
