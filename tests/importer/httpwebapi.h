/*
 * Turns course and workout requests into GET and POST calls under one base address and turns the
 * JSON answers back into model objects. The public methods pick a path and a converter, and send
 * does the network work for them all. Callbacks run from the event loop when the reply finishes,
 * not inside the request call, so a caller needs a running loop. Failures reach most callbacks as
 * an empty result and not as an error.
 */
#pragma once

// The custom-course and workout requests spoken over real HTTP to a fake
// service on 127.0.0.1, so the managers are tested against answers that
// arrive late, fail or never come, as the web API client's would.

#include "importer/customcourserequests.h"
#include "importer/workoutrequests.h"
#include "importer/zwofileparser.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace fixtures {

class HttpWebApi : public velomira::util::CustomCourseRequests, public velomira::util::WorkoutRequests
{
public:
    // Part of the request paths, so routes on the fake server have to be built with the same
    // number.
    static constexpr int kUserId = 7;

    explicit HttpWebApi(const QUrl& base) : m_base(base) {}

    // CustomCourseRequests
    void requestCustomCourses(const velomira::model::RealLifeVideo& rlv, QObject* context,
                              std::function<void(const std::vector<velomira::model::Course>&)> done) override
    {
        get(QStringLiteral("/api/customcourse/%1/%2").arg(rlv.id()).arg(kUserId), context,
            [done](int status, const QByteArray& body) {
                // Stays empty on a failed status and also on a body that is no JSON array, so the
                // caller cannot tell a failure from a ride without courses.
                std::vector<velomira::model::Course> courses;
                if (status >= 200 && status < 300) {
                    for (const QJsonValue& value : QJsonDocument::fromJson(body).array()) {
                        const QJsonObject o = value.toObject();
                        courses.push_back(velomira::model::Course::createCustomWebCourseWithId(
                            o.value(QLatin1String("id")).toInt(), o.value(QLatin1String("name")).toString(),
                            o.value(QLatin1String("start")).toDouble(), o.value(QLatin1String("end")).toDouble(),
                            true));
                    }
                }
                done(courses);
            });
    }
    void saveCustomCourse(const velomira::model::RealLifeVideo& rlv, const velomira::model::Course& course, QObject* context,
                          std::function<void(bool)> done) override
    {
        QJsonObject body = course.toJson();
        // The ride is named in the body here, while the GET for the same courses names it in the
        // path. An existing rideId key would be overwritten.
        body.insert(QStringLiteral("rideId"), rlv.id());
        post(QStringLiteral("/api/customcourse"), QJsonDocument(body).toJson(), context,
             [done](int status, const QByteArray&) { done(status >= 200 && status < 300); });
    }
    void deleteCustomCourse(const velomira::model::Course& course, QObject* context,
                            std::function<void()> done) override
    {
        // The status is dropped: done runs after a 500 just as after a 200, and the caller learns
        // only that the exchange is over.
        post(QStringLiteral("/api/customcourse/%1/delete").arg(course.id()), {}, context,
             [done](int, const QByteArray&) { done(); });
    }
    void requestResumableRide(const velomira::model::RealLifeVideo& rlv, QObject* context,
                              std::function<void(const velomira::util::ResumableRideAnswer&)> done) override
    {
        // Read now and captured by value, because the reference to the ride may no longer be valid
        // when the answer arrives.
        const double total = rlv.totalDistance();
        get(QStringLiteral("/api/user/checkride/%1/%2").arg(rlv.id()).arg(kUserId), context,
            [done, total](int status, const QByteArray& body) {
                velomira::util::ResumableRideAnswer answer;
                // An empty array, or a body that is no array, gives an undefined element and so an
                // empty object, which the check below treats as no ride.
                const QJsonObject first = QJsonDocument::fromJson(body).array().at(0).toObject();
                if (status == 200 && !first.isEmpty()) {
                    // For a ride of 8000 m, fullride 0.5 and enddistance 3000 pass both tests (0.5
                    // < 1, 3000 < 7900). An enddistance of 7900 or more counts as finished. The
                    // distance is stored even when resuming is not offered.
                    const double end = first.value(QLatin1String("enddistance")).toDouble();
                    answer.resumeDistance = end;
                    answer.resumeAvailable
                        = first.value(QLatin1String("fullride")).toDouble() < 1 && end < total - 100;
                }
                done(answer);
            });
    }

    // WorkoutRequests
    void requestWorkoutsForUser(QObject* context,
                                std::function<void(const std::vector<velomira::util::WorkoutListEntry>&)> done) override
    {
        get(QStringLiteral("/api/workout/%1").arg(kUserId), context, [done](int status, const QByteArray& body) {
            std::vector<velomira::util::WorkoutListEntry> entries;
            if (status >= 200 && status < 300) {
                // Unlike the course answer, the list sits inside an object under "Workouts". A
                // missing key gives an empty list.
                const QJsonArray list = QJsonDocument::fromJson(body).object().value(QLatin1String("Workouts")).toArray();
                for (const QJsonValue& value : list) {
                    const QJsonObject o = value.toObject();
                    // An element that is not an object converts to an empty one and is skipped, so
                    // it cannot become an entry with id 0 and no address.
                    if (!o.isEmpty())
                        entries.push_back({o.value(QLatin1String("workoutID")).toInt(),
                                           QUrl(o.value(QLatin1String("WorkoutFile")).toString())});
                }
            }
            done(entries);
        });
    }
    void requestWorkout(int workoutId, QObject* context,
                        std::function<void(const velomira::model::Workout&)> done) override
    {
        get(QStringLiteral("/api/workout/%1/data").arg(workoutId), context, [done](int status, const QByteArray& body) {
            // Only 200 is accepted here, where the list requests take the whole 2xx range.
            done(status == 200 ? velomira::model::Workout::fromJson(QJsonDocument::fromJson(body))
                               : velomira::model::Workout::createEmptyWorkout());
        });
    }
    void requestWorkout(const QUrl& address, const QString&, QObject* context,
                        std::function<void(const velomira::model::Workout&)> done) override
    {
        // Calls send directly because the address is used as it stands and not resolved against
        // m_base.
        send(address, QByteArray(), false, context, [done](int status, QByteArray body) {
            // QBuffer works on a byte array it does not own; the handler's by-value body provides
            // one that lives until parsing is done.
            QBuffer buffer(&body);
            buffer.open(QIODevice::ReadOnly);
            done(status == 200 ? velomira::util::ZwoFileParser().parseZwo(&buffer).toWebWorkout()
                               : velomira::model::Workout::createEmptyWorkout());
        });
    }
    void requestTrainingLibrary(QObject* context,
                                std::function<void(const velomira::util::TrainingLibraryAnswer&)> done) override
    {
        get(QStringLiteral("/api/training/workouts"), context, [done](int status, const QByteArray& body) {
            velomira::util::TrainingLibraryAnswer answer;
            answer.statusCode = status;
            answer.ok = status >= 200 && status < 300;
            // Filled whatever the status is, so a JSON object sent with an error also reaches the
            // caller, next to ok and statusCode.
            answer.object = QJsonDocument::fromJson(body).object();
            done(answer);
        });
    }

private:
    using Handler = std::function<void(int status, QByteArray body)>;

    void get(const QString& path, QObject* context, Handler handler)
    {
        // The paths start with a slash, so resolving keeps the host and port of m_base and
        // replaces any path it has.
        send(m_base.resolved(QUrl(path)), QByteArray(), false, context, std::move(handler));
    }
    void post(const QString& path, const QByteArray& body, QObject* context, Handler handler)
    {
        send(m_base.resolved(QUrl(path)), body, true, context, std::move(handler));
    }
    void send(const QUrl& url, const QByteArray& body, bool isPost, QObject* context, Handler handler)
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The body is used only for a POST; get passes an empty one.
        QNetworkReply* reply = isPost ? m_network.post(request, body) : m_network.get(request);
        // With context as the receiver, destroying it before the answer disconnects the lambda and
        // the handler never runs. The reply then lives on until m_network is destroyed.
        QObject::connect(reply, &QNetworkReply::finished, context, [reply, handler] {
            // Deletion waits for the event loop, as the reply is still emitting its signal and is
            // read below.
            reply->deleteLater();
            // Without an HTTP answer, such as a refused connection, the attribute is not set and
            // the status becomes 0, which fails the success checks above.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            handler(status, reply->readAll());
        });
    }

    QUrl m_base;
    // Parent of its replies, so destroying this object also deletes those still in flight.
    QNetworkAccessManager m_network;
};

} // namespace fixtures
