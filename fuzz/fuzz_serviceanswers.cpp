// The web service's answers and the sign-in answers. The first byte picks the
// reader, the rest is the body: answer classes get it from a network reply
// that has finished with status 200, the other readers as a JSON object or
// text.
#include "cannedreply.h"
#include "fuzzsupport.h"

#include "config/apiuserprofile.h"
#include "importer/webriderecords.h"
#include "model/course.h"
#include "network/activityreplies.h"
#include "network/customcoursereplies.h"
#include "network/googleoauthhandler.h"
#include "network/oauth/oauthtokenrequest.h"
#include "network/rideservicereplies.h"
#include "network/userreply.h"
#include "network/videofilereply.h"
#include "network/workoutapi.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace velomira::config {}
using namespace velomira::config;
using namespace velomira::network;
using velomira::model::ActivitySummary;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::VideoInformation;

namespace {

using velomira::fuzz::answer;

// Aborts when a size or an estimated ride time read from the document is negative; zero passes.
// The result of convertRideToDetails is dropped, so that call is run only to see that it copes
// with the ride.
void checkRecords(const QJsonDocument& document)
{
    for (const auto& ride : velomira::importer::webriderecords::extractRides(document)) {
        (void)velomira::importer::webriderecords::convertRideToDetails(ride, nullptr);
        for (const VideoInformation& video : velomira::importer::webriderecords::createVideoInformationList(ride)) {
            // Sizes are never negative: a size out of range is unknown (0).
            if (video.fileSize() < 0)
                abort();
        }
        // The loop above looks at sizes after the conversion to VideoInformation; this one looks
        // at the sizes as the extracted ride itself holds them.
        for (const auto& file : ride.videoFiles) {
            if (file.size < 0)
                abort();
        }
        if (ride.estimatedRideTime < 0)
            abort();
    }
}

// Built on the first call and kept for the life of the process, so cases 11 and 14 get the same
// ride whatever the input. It is const, so no input can leave a change in it for the next.
const RealLifeVideo& ride()
{
    static const RealLifeVideo video(
        RealLifeVideoDetails(7, QStringLiteral("control.vmrt"), QStringLiteral("ride"), QString(), QString(), QDate(),
                             QUrl(), 0, 0, false, 0, 0.0f, false, false,
                             velomira::model::RealLifeVideoFileType::WEB, QUrl(), false,
                             velomira::model::RideType::ROAD, 25.0),
        {}, {}, {}, {}, {}, {}, {});
    return video;
}

} // namespace

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no byte to pick a reader with, and size - 1 below would wrap round to a
    // huge length.
    if (size < 1)
        return 0;
    const QByteArray body = velomira::fuzz::bytes(data + 1, size - 1);
    // A fixed clock: the token readers take the time as an argument, so an input gives the same
    // result on whatever day it is replayed.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Remainders 0 to 16 have their own case and 17 falls to the default: a first byte of 35 gives
    // 35 % 18 = 17. Changing the modulus or renumbering the cases sends stored inputs to other
    // readers.
    switch (data[0] % 18) {
    case 0:
        checkRecords(QJsonDocument::fromJson(body));
        break;
    case 1:
        answer<WebRidesReply>(body);
        break;
    case 2: {
        auto* network = new velomira::fuzz::CannedReply(body);
        UserReply reply(network);
        // The reply is constructed around the network object before that finishes, and its profile
        // is read only afterwards.
        network->finish();
        (void)reply.apiUserProfile().loginToken();
        break;
    }
    case 3:
        (void)ApiUserProfile::fromJson(QJsonDocument::fromJson(body).object());
        break;
    case 4:
        (void)ApiUserProfile::parseLoginToken(QString::fromUtf8(body));
        break;
    case 5:
        (void)GoogleOAuthHandler::readIdToken(QString::fromUtf8(body), QStringLiteral("client"), now);
        break;
    // Arbitrary bytes seldom form a dotted token with a base64url middle, so case 5 seldom gets as
    // far as the claims. Here the body "a" becomes the middle part "YQ", giving "e30.YQ.c".
    case 6: {
        // The id token's claims as the body, wrapped the way a token carries them.
        const QString token = QStringLiteral("e30.%1.c").arg(QString::fromLatin1(
            body.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
        (void)GoogleOAuthHandler::readIdToken(token, QStringLiteral("client"), now);
        break;
    }
    case 7: {
        // An expiry that is present may equal now but not lie before it; isValid() keeps an absent
        // one out of the comparison.
        const auto tokens = oauth::readTokenAnswer(200, QString(), body, now);
        if (tokens.tokens.expiresAt.isValid() && tokens.tokens.expiresAt < now)
            abort();
        break;
    }
    case 8:
        answer<DownloadsServerReply>(body);
        break;
    case 9:
        answer<ControlFilesReply>(body);
        break;
    case 10:
        answer<PoiReply>(body);
        break;
    case 11:
        answer<ResumeRideReply>(body, ride());
        break;
    case 12:
        answer<DownloadsReply>(body);
        break;
    case 13:
        answer<SaveActivityMetaDataReply>(body);
        break;
    case 14:
        answer<ActivitiesForRideReply>(body, ride(), Course::createCustomCourseWithStartAndEnd(0, 1e9));
        break;
    case 15: {
        auto* network = new velomira::fuzz::CannedReply(body);
        ActivityReply reply(ActivitySummary::builder().startDistance(250.0).build(), network);
        network->finish();
        // Samples are read after finish(). A time or power of zero is accepted, a negative one
        // aborts.
        for (const auto& sample : reply.samples()) {
            if (sample.time().count() < 0 || sample.power() < 0)
                abort();
        }
        break;
    }
    case 16:
        answer<CustomCourseGetReply>(body, 7);
        break;
    // Two readers get the same body here, so a failing input with remainder 17 may concern either.
    default:
        (void)VideoFileReply::parseAnswer(VideoInformation::createForWebVideo(7001, 1920, QStringLiteral("h264"), 30.0,
                                                                              0, 0, 120),
                                          body);
        answer<WorkoutListReply>(body);
        break;
    }
    return 0;
}
