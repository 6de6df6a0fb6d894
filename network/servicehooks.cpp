/*
 * Joins the parts of the program that need the web service to VelomiraApiClient by way of
 * callbacks. The custom-course and resumable-ride requests share whenEnded(), which turns the
 * ending of a reply into a callback tied to a context object. The provider of upload addresses and
 * the two log sinks are functions handed out for later use; they hold the client through a
 * QPointer and so may outlive it, whereas ApiCustomCourseRequests keeps a plain reference and must
 * not.
 */
#include "network/servicehooks.h"

#include "network/velomiraapiclient.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QJsonArray>
#include <QPointer>

namespace velomira::network {

using velomira::model::RealLifeVideo;

namespace {

// Runs done once when the reply ended, finished or abandoned, unless the
// context went first; the reply is deleted in any case.
template<typename Reply, typename Done>
void whenEnded(Reply* reply, QObject* context, Done done)
{
    // The pointer becomes null when the context is destroyed, which keeps done from reaching into
    // a dead object. With a null context done never runs.
    QPointer<QObject> guard(context);
    auto end = [reply, guard, done] {
        // Deletion waits for the event loop, because this runs inside the reply's own signal and
        // done still reads the reply.
        reply->deleteLater();
        if (guard)
            done(reply);
    };
    // The reply itself is the receiver here. With the context as receiver, the connection would
    // vanish along with it and nobody would delete the reply.
    QObject::connect(reply, &NetworkReply::finished, reply, end);
    QObject::connect(reply, &NetworkReply::abandoned, reply, end);
}

} // namespace

ApiCustomCourseRequests::ApiCustomCourseRequests(VelomiraApiClient& client)
    : m_client(client)
{
}

void ApiCustomCourseRequests::requestCustomCourses(const RealLifeVideo& rlv, QObject* context,
                                                   std::function<void(const std::vector<model::Course>&)> done)
{
    // An abandoned request comes here as well; done gets what the reply holds at that moment and
    // is not told which ending it was.
    whenEnded(m_client.requestCustomCourses(rlv), context,
              [done](CustomCourseGetReply* reply) { done(reply->customCourses()); });
}

void ApiCustomCourseRequests::saveCustomCourse(const RealLifeVideo& rlv, const model::Course& course,
                                               QObject* context, std::function<void(bool statusOk)> done)
{
    whenEnded(m_client.saveCustomCourse(rlv, course), context,
              [done](CustomCoursePostReply* reply) { done(reply->statusOk()); });
}

void ApiCustomCourseRequests::deleteCustomCourse(const model::Course& course, QObject* context,
                                                 std::function<void()> done)
{
    // The callback says that the request is over, not that the course was deleted.
    whenEnded(m_client.deleteCustomCourse(course), context, [done](CustomCourseDeleteReply*) { done(); });
}

void ApiCustomCourseRequests::requestResumableRide(const RealLifeVideo& rlv, QObject* context,
                                                   std::function<void(const velomira::util::ResumableRideAnswer&)> done)
{
    whenEnded(m_client.requestResumableRide(rlv), context, [done](ResumeRideReply* reply) {
        // If no answer was read, these are the reply's initial values, false and -1.0, the same as
        // for a ride that cannot be resumed.
        done(velomira::util::ResumableRideAnswer{reply->resumeAvailable(), reply->resumeDistance()});
    });
}

QList<QString> logUploadUrls(const QByteArray& answer)
{
    QList<QString> urls;
    const QJsonArray entries = parseServiceJson(answer).object().value("urls").toArray();
    for (const QJsonValue& entry : entries) {
        const QString url = entry.toObject().value(QLatin1String("url")).toString();
        // Entries without an address are left out, so the list can be shorter than the array:
        // [{"url":"a"},{}] gives one address.
        if (!url.isEmpty())
            urls.append(url);
    }
    return urls;
}

velomira::util::LogUploader::UploadUrlProvider logUploadUrlProvider(VelomiraApiClient& client)
{
    QPointer<VelomiraApiClient> guarded(&client);
    return [guarded](const QString& host, const QJsonArray& files, velomira::util::LogUploader::UrlReply reply) {
        // The client is checked at the time of the call. If it is gone, reply runs before this
        // function returns; otherwise it runs later, when the request has finished.
        if (!guarded) {
            reply({}, QStringLiteral("no web service"));
            return;
        }
        QNetworkRequest request = guarded->createRequest(QStringLiteral("/api/user/logupload-urls"));
        QNetworkReply* answer = guarded->postJsonRequest(
            request, QJsonDocument(QJsonObject{{QStringLiteral("host"), host}, {QStringLiteral("files"), files}}),
            std::chrono::milliseconds(10000));
        QObject::connect(answer, &QNetworkReply::finished, answer, [answer, reply] {
            answer->deleteLater();
            const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (answer->error() != QNetworkReply::NoError) {
                // Status 0 means that no HTTP answer came, and then only Qt's text can tell why; a
                // 403 is reported as "HTTP 403".
                reply({}, status > 0 ? QStringLiteral("HTTP %1").arg(status) : answer->errorString());
                return;
            }
            const QList<QString> urls = logUploadUrls(answer->readAll());
            qCInfo(lcNet) << "Log upload:" << urls.size() << "upload URL(s) from the API (HTTP" << status << ")";
            if (urls.isEmpty())
                reply({}, QStringLiteral("no links in the reply"));
            else
                reply(urls, QString());
        });
    };
}

void registerRemoteLogSinks(VelomiraApiClient& client)
{
    // Once the client is destroyed both sinks do nothing, and later lines and reports are dropped.
    QPointer<VelomiraApiClient> guarded(&client);
    velomira::util::registerLogger(velomira::util::Normal, [guarded](const QJsonObject& line) {
        if (guarded)
            guarded->logEvent(line);
    });
    velomira::util::registerErrorReporter([guarded](const QJsonObject& report) {
        if (guarded)
            guarded->logError(report);
    });
}

} // namespace velomira::network
