#pragma once

#include "config/apiuserprofile.h"
#include "network/networkreply.h"

namespace velomira::network {

using velomira::config::ApiUserProfile;

// The answer of the login request: the first object of "user" as the rider's
// account record; the invalid record when the answer held none.
class UserReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit UserReply(QNetworkReply* reply);

    ApiUserProfile apiUserProfile() const { return m_apiUserProfile; }

protected:
    void onSuccess() override;

private:
    ApiUserProfile m_apiUserProfile;
};

} // namespace velomira::network
