#include "ridudegui/settings/accountpanebackend.h"

#include "network/networkreply.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"

#include <QBuffer>
#include <QImage>
#include <QVariantMap>

namespace velomira::ridudegui {

using velomira::config::FullUserProfile;
using velomira::network::VelomiraAccountHandler;

AccountPaneBackend::AccountPaneBackend(VelomiraAccountHandler& accountHandler,
                                       velomira::network::VelomiraApiClient& apiClient, QObject* parent)
    : SettingsPane(parent)
    , m_accountHandler(accountHandler)
    , m_apiClient(apiClient)
{
    refreshOnSignIn(m_accountHandler);
}

bool AccountPaneBackend::isLoggedIn() const
{
    return m_accountHandler.userProfile().isValid();
}

QString AccountPaneBackend::userEmail() const
{
    return isLoggedIn() ? m_accountHandler.userProfile().email() : QString();
}

QString AccountPaneBackend::userName() const
{
    return isLoggedIn() ? m_accountHandler.userProfile().apiUserProfile().name() : QString();
}

QString AccountPaneBackend::userPictureDataUrl() const
{
    const QImage picture = m_accountHandler.userProfile().savedUserProfile().picture();
    if (!isLoggedIn() || picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString AccountPaneBackend::signInButtonText() const
{
    return isLoggedIn() ? tr("Sign in as different user") : tr("Sign In");
}

QString AccountPaneBackend::signOutNotice() const
{
    const auto saved = m_accountHandler.userProfile().savedUserProfile();
    QStringList removed{tr("your saved sign-in and settings")};
    if (saved.hasStravaRefreshToken())
        removed << tr("the Strava connection");
    if (saved.hasTrainingPeaksRefreshToken())
        removed << tr("the TrainingPeaks connection");
    if (saved.hasIntervalsIcuApiKey())
        removed << tr("the intervals.icu key");
    QString notice = tr("Signing out removes %1 from this computer. Your ride files stay where they are.")
                         .arg(removed.join(QStringLiteral(", ")));
    if (saved.hasStravaRefreshToken() || saved.hasTrainingPeaksRefreshToken())
        notice += QLatin1Char(' ')
            + tr("Strava and TrainingPeaks keep their permission for Velomira until you withdraw it there or "
                 "disconnect in Integrations first.");
    return notice;
}

QVariantList AccountPaneBackend::availableProfiles() const
{
    QVariantList profiles;
    for (const auto& saved : m_accountHandler.allUserProfiles())
        profiles.append(QVariantMap{{QStringLiteral("email"), saved.email()}});
    return profiles;
}

int AccountPaneBackend::currentProfileIndex() const
{
    const QString email = userEmail();
    if (email.isEmpty())
        return -1;
    const auto saved = m_accountHandler.allUserProfiles();
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i].email() == email)
            return int(i);
    return -1;
}

bool AccountPaneBackend::profilePickerEnabled() const
{
    return !m_accountHandler.allUserProfiles().empty();
}

bool AccountPaneBackend::activitySharingEnabled() const
{
    return m_accountHandler.userProfile().apiUserProfile().activitySharingEnabled();
}

void AccountPaneBackend::requestSignIn()
{
    emit signInDialogRequested();
}

void AccountPaneBackend::requestSignOut()
{
    emit signOutConfirmRequested(userEmail());
}

void AccountPaneBackend::confirmSignOut()
{
    // The profile store drops the rider's group and every credential-store
    // item of the rider (tokens and key) with it.
    m_accountHandler.logout();
    emit profileChanged();
    emit profilesChanged();
    emit activitySharingChanged();
}

void AccountPaneBackend::notifyAfterLoginDialog()
{
    refreshAll();
}

void AccountPaneBackend::setUserSwitchInProgress(bool inProgress)
{
    if (inProgress == m_userSwitchInProgress)
        return;
    m_userSwitchInProgress = inProgress;
    emit userSwitchInProgressChanged();
}

void AccountPaneBackend::selectProfile(int index)
{
    const auto saved = m_accountHandler.allUserProfiles();
    if (index < 0 || index >= int(saved.size()))
        return;
    const auto& chosen = saved[size_t(index)];
    if (isLoggedIn() && m_accountHandler.userProfile().email() == chosen.email())
        return;
    setUserSwitchInProgress(true);
    velomira::network::UserLoginResult* result = m_accountHandler.login(chosen);
    connect(result, &velomira::network::UserLoginResult::finished, this, [this, result] {
        result->deleteLater();
        setUserSwitchInProgress(false);
        if (!result->isSuccess())
            emit userSwitchFailed();
        emit profileChanged();
        emit activitySharingChanged();
    });
}

void AccountPaneBackend::setActivitySharing(bool enabled)
{
    const auto record = m_accountHandler.userProfile().apiUserProfile();
    if (record.id() <= 0 || enabled == record.activitySharingEnabled())
        return;
    velomira::network::NetworkReply* reply = m_apiClient.saveUserInformation(record.id(), enabled);
    connect(reply, &velomira::network::NetworkReply::finished, this, [this, reply, enabled] {
        reply->deleteLater();
        if (reply->statusOk())
            m_accountHandler.replaceApiUserProfile(
                m_accountHandler.userProfile().apiUserProfile().withActivitySharingEnabled(enabled));
        emit activitySharingChanged();
    });
}

} // namespace velomira::ridudegui
