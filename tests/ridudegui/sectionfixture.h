#pragma once

#include "config/saveduserprofile.h"
#include "tests/support/web/fakewebservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velomira::test {

// A signed-in rider as the fake service's login answer describes one, with
// another id and name when given.
inline velomira::config::FullUserProfile signedInRider(const FakeWebService& service, int id = 0,
                                                       const QString& name = QString())
{
    QJsonObject user =
        QJsonDocument::fromJson(service.answerBody("login")).object().value("user").toArray().first().toObject();
    if (id > 0)
        user["userID"] = id;
    if (!name.isNull())
        user["userName"] = name;
    return velomira::config::FullUserProfile(
        velomira::config::ApiUserProfile::fromJson(user),
        velomira::config::SavedUserProfile("rider@example.com", "sub-1", QString(), QImage(),
                                           velomira::config::UserSimulationSettings()));
}

} // namespace velomira::test
