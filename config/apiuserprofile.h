#pragma once

#include "model/videoinformation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace velomira::config {

// The service's login token; an empty text means no usable token.
struct LoginToken
{
    QString text;
    QDateTime expiry;
    // The "iat" claim; invalid when the token carries none. Its distance to
    // the expiry is the token's lifetime, which does not depend on this
    // computer's clock.
    QDateTime issuedAt;
};

// The rider's account as the product's web service describes it. A
// default-constructed record stands for the absence of an account.
class ApiUserProfile
{
public:
    ApiUserProfile() = default;

    static LoginToken parseLoginToken(const QString& jwt);
    static ApiUserProfile fromJson(const QJsonObject& user);

    int id() const { return m_id; }
    QString name() const { return m_name; }
    LoginToken loginToken() const { return m_loginToken; }
    bool isEnabled() const { return m_enabled; }
    bool isFromBadIpAddress() const { return m_fromBadIpAddress; }
    velomira::model::DownloadRegion downloadRegion() const { return m_downloadRegion; }
    int derivedFtp() const { return m_derivedFtp; }
    int accessLevel() const { return m_accessLevel; }
    bool activitySharingEnabled() const { return m_activitySharingEnabled; }

    bool hasFixedPowerPermission() const { return m_fixedPower || m_accessLevel == 0; }
    bool isValid() const { return m_id > 0; }

    ApiUserProfile withActivitySharingEnabled(bool enabled) const;

private:
    int m_id = -1;
    QString m_name;
    LoginToken m_loginToken;
    bool m_enabled = false;
    bool m_fromBadIpAddress = false;
    // No region chosen and no FTP known until the service says otherwise.
    velomira::model::DownloadRegion m_downloadRegion = velomira::model::DownloadRegion(0);
    int m_derivedFtp = 0;
    int m_accessLevel = 999;
    bool m_fixedPower = false;
    bool m_activitySharingEnabled = false;
};

} // namespace velomira::config
