/*
 * Turns the login answer into an account record; a missing or empty "user" array leaves the
 * default record, which the login handling tests with isValid().
 */
#include "network/userreply.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velomira::network {

using velomira::config::ApiUserProfile;

UserReply::UserReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void UserReply::onSuccess()
{
    const QJsonArray users = readJsonContent().object().value(QLatin1String("user")).toArray();
    if (!users.isEmpty())
        m_apiUserProfile = ApiUserProfile::fromJson(users.first().toObject());
}

} // namespace velomira::network
