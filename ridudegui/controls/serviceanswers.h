#pragma once

#include "model/reallifevideo.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

namespace velomira::network {
class VelomiraAccountHandler;
class VelomiraApiClient;
} // namespace velomira::network

namespace velomira::ridudegui {

using velomira::model::RealLifeVideo;

// What the Home and Challenges sections read of the rest of the application.
// The ride catalogue is a function so the composition root can hand over the
// ride manager's web list and tests a plain vector.
struct SectionServices
{
    velomira::network::VelomiraApiClient* api = nullptr;
    velomira::network::VelomiraAccountHandler* account = nullptr;
    std::function<std::vector<RealLifeVideo>()> webRides;
    // The service's website domain; only https links to it or its subdomains open.
    QString websiteDomain;
    // Hosts whose pictures an article may show.
    QStringList imageHosts;
    bool imperial = false;
    // How a link reaches the desktop; tests record it instead.
    std::function<void(const QUrl&)> openUrl;
};

// The service's answers as both sections read them. A whole figure: 0 when
// missing or not a whole number within an int.
int wholeNumberOf(const QJsonValue& value);
// Distances (km) and heights (m): 0 when missing, negative or past any ride's.
inline constexpr double kLongestLength = 1e7;
double lengthOf(const QJsonValue& value);
// A text; empty when it is anything but a string.
QString stringOf(const QJsonValue& value);

// A challenge's progress, the one figure its card, Home and its page show:
// the rides done of its rides. An answer that lists the rides counts their
// ticks, so the figure and the ticks beside it never disagree.
struct ChallengeProgress
{
    int done = 0;
    int total = 0;
    double fraction = 0.0;
};
ChallengeProgress challengeProgress(const QJsonObject& challenge);
// The service writes a challenge without an end as ending in 2099 or later:
// such a challenge shows neither that date nor days left to it.
bool challengeHasNoRealEnd(const QJsonObject& challenge);
// A challenge's last day; invalid when it has none or only a stand-in for none.
QDate challengeLastDay(const QJsonObject& challenge);

} // namespace velomira::ridudegui
