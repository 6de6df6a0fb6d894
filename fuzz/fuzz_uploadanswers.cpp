// What upload clients read from services: the statistics a Strava description
// is written from, a Retry-After header, the log upload's storage addresses.
// The first byte picks the reader, the rest is the input.
#include "fuzzsupport.h"

#include "model/activitysummary.h"
#include "network/servicehooks.h"
#include "network/upload/uploadanswer.h"
#include "network/uploadservices/stravaapiclient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using velomira::model::ActivitySummary;
using namespace velomira::network;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body = velomira::fuzz::bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        const ActivitySummary ride = ActivitySummary::builder()
                                         .id(42)
                                         .vmraId(9001)
                                         .type(ActivitySummary::WEB_RIDE)
                                         .rideId(77)
                                         .build()
                                         .withShareStats(QJsonDocument::fromJson(body).object());
        // A few lines, whatever the counts in the statistics say.
        if (StravaApiClient::description(ride, QUrl(QStringLiteral("https://w.invalid/"))).size() > 1000)
            abort();
        break;
    }
    case 1: {
        const RetryAfter retry = RetryAfter::parse(body);
        (void)retry.notBefore(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
        break;
    }
    default:
        for (const QString& url : logUploadUrls(body)) {
            if (url.isEmpty())
                abort();
        }
        break;
    }
    return 0;
}
