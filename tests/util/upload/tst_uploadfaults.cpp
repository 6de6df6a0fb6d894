// Saving and uploading rides against services that fail in every way a
// network and a service can: the real ride savers, uploaders, upload clients,
// recovery and activity database against the fake own service and the fake
// Strava, TrainingPeaks and intervals.icu on 127.0.0.1, with faults drawn
// from a fixed seed. In the end every ride is at every service exactly once,
// or given up where no attempt could deliver it, and no service was asked
// anything before the time it named in a Retry-After that reached the client.

#include "model/activitymetadata.h"
#include "network/networkaccessmanager.h"
#include "network/upload/uploadclient.h"
#include "network/uploadservices/intervalsicuclient.h"
#include "network/uploadservices/stravaapiclient.h"
#include "network/uploadservices/trainingpeaksclient.h"
#include "tests/ride/signedinfixture.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/testenvironment.h"
#include "tests/support/uploadservices/fakeuploadproviders.h"
#include "util/upload/activityuploadservices.h"
#include "util/upload/ridesaver.h"
#include "util/upload/uploadmanager.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <random>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::UploadTarget;
using velomira::network::UploadClient;
using velomira::ride::ActivityDatabase;
using velomira::util::ActivityUploadServices;
using velomira::util::RideSaver;
using velomira::util::UploadManager;
using namespace velomira::test;

namespace {

constexpr int kFaultsRider = 1234; // of the canned login answer
constexpr int kRides = 50;
// The seed of the faults; VELOMIRA_UPLOAD_FAULT_SEED tries another.
quint32 seed()
{
    bool set = false;
    const int chosen = qEnvironmentVariableIntValue("VELOMIRA_UPLOAD_FAULT_SEED", &set);
    return set ? quint32(chosen) : 20260511u;
}
// One request in this many goes wrong in one of the ways below.
constexpr int kFaultShare = 3;
// How long the uploaders wait for a sign of progress: stalls cost this much.
constexpr int kStallMs = 250;

enum class Fault {
    None,
    ServerError, // 500, nothing kept
    Unauthorized, // 401, nothing kept
    WaitSeconds, // 429 with Retry-After in seconds
    WaitUntil, // 503 with Retry-After as an HTTP date
    StallBefore, // no answer, nothing kept
    StallAfter, // kept, then no answer
    CutAfter, // kept, the answer cut mid-body
    GarbageAfter, // kept, a 2xx that does not read
};
constexpr int kFaultKinds = 8;

bool keptBefore(Fault fault)
{
    return fault == Fault::StallAfter || fault == Fault::CutAfter || fault == Fault::GarbageAfter;
}

QString waitKind(Fault fault)
{
    return fault == Fault::WaitSeconds ? QStringLiteral("429 with a wait in seconds")
                                       : QStringLiteral("503 with a wait until a date");
}

// The fault of the n-th request of one kind for one ride: drawn from the
// seed, the service and what the request is about, so that the order in
// which requests of different rides interleave changes nothing.
Fault faultFor(const QString& what, int n)
{
    const QByteArray text = QStringLiteral("%1|%2|%3").arg(seed()).arg(what).arg(n).toUtf8();
    quint32 hash = 2166136261u;
    for (const char c : text)
        hash = (hash ^ quint8(c)) * 16777619u;
    std::mt19937 draw(hash);
    if (draw() % kFaultShare != 0)
        return Fault::None;
    return Fault(1 + int(draw() % kFaultKinds));
}

// The uploads of a service, as the client keeps them.
UploadTarget targetOf(const QString& service)
{
    static const QHash<QString, UploadTarget> targets{{QStringLiteral("own"), UploadTarget::Velomira},
                                                      {QStringLiteral("Strava"), UploadTarget::Strava},
                                                      {QStringLiteral("TrainingPeaks"), UploadTarget::TrainingPeaks},
                                                      {QStringLiteral("intervals.icu"), UploadTarget::IntervalsIcu}};
    return targets.value(service);
}

QByteArray httpDate(const QDateTime& at)
{
    return QLocale::c().toString(at.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

RealLifeVideo catalogueRide(int id)
{
    const velomira::model::RealLifeVideoDetails details(id, "control.vmrt", QStringLiteral("Ride %1").arg(id),
                                                        "A climb", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false,
                                                        false, velomira::model::RealLifeVideoFileType::WEB, QUrl(),
                                                        false, velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, {}, {}, {}, velomira::model::Profile(), {}, {}, {});
}

} // namespace

class TestUploadFaults : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    SignedInFixture m_web;
    FakeUploadProviders m_providers;
    std::unique_ptr<ActivityStore> m_store;
    std::unique_ptr<velomira::network::NetworkAccessManager> m_network;
    std::unique_ptr<velomira::network::StravaApiClient> m_strava;
    std::unique_ptr<velomira::network::TrainingPeaksClient> m_trainingPeaks;
    std::unique_ptr<velomira::network::IntervalsIcuClient> m_intervals;
    std::unique_ptr<ActivityUploadServices> m_services;

    // The clock of the uploaders and of the services alike; it moves only when the test moves it.
    QDateTime m_now = QDateTime(QDate(2026, 5, 11), QTime(18, 0), Qt::UTC);
    // Requests that came before a time their service named and the client
    // heard: its watchdog may give up on a request before the answer that
    // names a wait reaches it, and then it never knew of that wait.
    QStringList m_early;
    // Per service, the waits it named since it was last asked; per service
    // and per kind of wait, how many were named and how many of those heard.
    QHash<QString, QList<std::pair<Fault, QDateTime>>> m_waitsNamed;
    QHash<QString, std::pair<int, int>> m_waits;
    // Requests of one kind for one thing so far, and faults dealt.
    QHash<QString, int> m_seen;
    QHash<int, int> m_dealt;

    // The own service: activities made (ride, start time, rider), and the files received per activity.
    QList<QJsonObject> m_ownActivities;
    QSet<int> m_ownFiles;

    // Until when the client holds off a service: its own record of the
    // waits it heard, kept with its pending rides.
    QDateTime clientHold(const QString& service) const
    {
        return m_store->db().uploadsHeldUntil(targetOf(service), m_now);
    }

    // The waits a service named since it was last asked: heard where the
    // client's record reached them. A client that honours what it hears asks
    // nothing before that, so no later wait can have raised the record.
    void noteWaitsHeard(const QString& service)
    {
        const QDateTime held = clientHold(service);
        for (const auto& [kind, until] : m_waitsNamed.take(service)) {
            if (held.isValid() && held >= until) {
                ++m_waits[service].second;
                ++m_waits[waitKind(kind)].second;
            }
        }
    }

    // Notes a request that came before the time its service named.
    void checkTime(const QString& service, const QString& what)
    {
        noteWaitsHeard(service);
        const QDateTime held = clientHold(service);
        if (held.isValid() && m_now < held)
            m_early.append(QStringLiteral("%1: %2 at %3, asked to wait until %4")
                               .arg(service, what, m_now.toString(Qt::ISODate), held.toString(Qt::ISODate)));
    }

    void nameWait(const QString& service, Fault kind, FakeHttpResponse& response, const QByteArray& retryAfter,
                  const QDateTime& until)
    {
        response.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", retryAfter));
        m_waitsNamed[service].append({kind, until});
        ++m_waits[service].first;
        ++m_waits[waitKind(kind)].first;
    }

    Fault deal(const QString& service, const QString& what)
    {
        checkTime(service, what);
        const Fault fault = faultFor(service + QLatin1Char('|') + what, m_seen[service + what]++);
        ++m_dealt[int(fault)];
        return fault;
    }

    // Spoils an answer as the fault says; a wait is noted as named, and judged
    // heard or not when the service is asked next.
    void spoil(const QString& service, Fault fault, FakeHttpResponse& response)
    {
        const int seconds = 1 + int(m_seen.size() % 4);
        switch (fault) {
        case Fault::None:
            break;
        case Fault::ServerError:
            response = FakeHttpResponse::withStatus(500, "oops");
            break;
        case Fault::Unauthorized:
            response = FakeHttpResponse::withStatus(401);
            break;
        case Fault::WaitSeconds:
            response = FakeHttpResponse::withStatus(429);
            nameWait(service, fault, response, QByteArray::number(seconds), m_now.addSecs(seconds));
            break;
        case Fault::WaitUntil:
            response = FakeHttpResponse::withStatus(503);
            nameWait(service, fault, response, httpDate(m_now.addSecs(seconds)), m_now.addSecs(seconds));
            break;
        case Fault::StallBefore:
        case Fault::StallAfter:
            response.stall = true;
            break;
        case Fault::CutAfter:
            response.closeAfterBytes = 3;
            break;
        case Fault::GarbageAfter:
            response =
                FakeHttpResponse::withStatus(response.status >= 200 && response.status < 300 ? response.status : 200,
                                             "<html><body>Gateway says hello</body></html>");
            break;
        }
    }

    // The own service: metadata makes an activity, the list shows a rider's
    // activities of a ride, the file goes under an activity's id. It does
    // not recognise an activity made twice: avoiding that is the client's work.
    void startOwnService()
    {
        FakeWebService& service = m_web.service();
        service.setHandler("saveActivityMetaData", [this](const FakeHttpRequest& request) {
            QJsonObject sent = QJsonDocument::fromJson(request.body).object();
            const QString what = QStringLiteral("meta %1 %2")
                                     .arg(sent.value("rideID").toInt())
                                     .arg(sent.value("activityLocalTime").toString());
            const Fault fault = deal("own", what);
            FakeHttpResponse response;
            if (fault == Fault::None || keptBefore(fault)) {
                const int id = 5000 + int(m_ownActivities.size());
                sent.insert("ActivityID", id);
                m_ownActivities.append(sent);
                response = FakeHttpResponse::json(QJsonDocument(QJsonObject{{"ActivityID", id}}).toJson());
            }
            spoil("own", fault, response);
            return response;
        });
        service.setHandler("retrieveActivitiesForRide", [this](const FakeHttpRequest& request) {
            const Fault fault = deal("own", request.path + request.query.toString());
            QJsonArray list;
            for (const QJsonObject& activity : std::as_const(m_ownActivities)) {
                if (request.path == QStringLiteral("/api/ride/%1/activities").arg(activity.value("rideID").toInt())
                    && request.query.queryItemValue("userID").toInt() == activity.value("userID").toInt())
                    list.append(activity);
            }
            FakeHttpResponse response =
                FakeHttpResponse::json(QJsonDocument(QJsonObject{{"Activities", list}}).toJson());
            spoil("own", fault, response);
            return response;
        });
        service.setHandler("saveActivityFileFit", [this](const FakeHttpRequest& request) {
            const Fault fault = deal("own", request.path);
            if ((fault == Fault::None || keptBefore(fault)) && request.body.mid(8, 4) == ".FIT")
                m_ownFiles.insert(request.path.section('/', 3, 3).toInt());
            FakeHttpResponse response = FakeHttpResponse::json("{}");
            spoil("own", fault, response);
            return response;
        });
    }

    void startOutsideServices()
    {
        m_providers.setFaultInjector([this](
                                         FakeUploadProviders::Service service, FakeUploadProviders::Endpoint endpoint,
                                         const FakeHttpRequest& request) -> std::optional<FakeUploadProviders::Fault> {
            const QString name = QStringList{"Strava", "TrainingPeaks", "intervals.icu"}.at(service);
            if (endpoint != FakeUploadProviders::Upload && endpoint != FakeUploadProviders::Lookup) {
                if (endpoint != FakeUploadProviders::Authorize)
                    checkTime(name, QStringLiteral("token request"));
                return std::nullopt;
            }
            const QString what = endpoint == FakeUploadProviders::Upload
                                     ? QStringLiteral("upload ") + FakeUploadProviders::externalIdOf(service, request)
                                     : QStringLiteral("lookup ") + request.path + request.query.toString();
            const Fault fault = deal(name, what);
            if (fault == Fault::None)
                return std::nullopt;
            FakeUploadProviders::Fault spoiled;
            spoiled.beforeStore = endpoint == FakeUploadProviders::Upload && !keptBefore(fault);
            spoiled.change = [this, name, fault](FakeHttpResponse& response) { spoil(name, fault, response); };
            return spoiled;
        });
    }

    bool connectService(velomira::network::ThirdPartyUploadClient& client)
    {
        client.setBrowserOpener(m_providers.browser());
        QSignalSpy succeeded(&client, &velomira::network::ThirdPartyUploadClient::authorizationSucceeded);
        client.performAuthorization();
        return succeeded.wait(10000);
    }

    ActivityFile ride(int n) const
    {
        ActivityFile activity(QStringLiteral("Ride %1").arg(n), "Full",
                              QDateTime(QDate(2026, 4, 1), QTime(7, 0), Qt::UTC).addSecs(3600 * n), true);
        for (int second = 0; second < 30; ++second)
            activity.addSample(rideSample(second));
        return activity;
    }

    // One recovery run, as a sign-in or the retry action starts it.
    bool recover()
    {
        QSignalSpy finished(&m_services->uploadManager(), &UploadManager::uploadsFinished);
        m_services->uploadManager().finishFailedUploads();
        return !finished.isEmpty() || finished.wait(30000);
    }

private slots:
    void initTestCase()
    {
        // The upload path logs every step of every request; here only the outcome counts.
        QLoggingCategory::setFilterRules(QStringLiteral("velomira.*.debug=false\nvelomira.*.info=false\n"
                                                        "velomira.*.warning=false\nqt.network.*=false"));
        QVERIFY(m_web.startService());
        QVERIFY(m_providers.start());
        m_web.makeClient();
        m_web.settings().setTcxFolder(m_environment.filePath("rides"));
        QVERIFY(m_web.signIn());
        startOwnService();
        startOutsideServices();

        m_store = std::make_unique<ActivityStore>();
        m_network = std::make_unique<velomira::network::NetworkAccessManager>();
        m_strava = std::make_unique<velomira::network::StravaApiClient>(*m_network, m_web.handler());
        m_trainingPeaks = std::make_unique<velomira::network::TrainingPeaksClient>(*m_network, m_web.handler());
        m_intervals = std::make_unique<velomira::network::IntervalsIcuClient>(*m_network, m_web.handler());
        QVERIFY(connectService(*m_strava));
        QVERIFY(connectService(*m_trainingPeaks));
        m_web.handler().replaceSavedUserProfile(
            m_web.handler().userProfile().savedUserProfile().withIntervalsIcuApiKey(QStringLiteral("icu-key")));
        m_services = std::make_unique<ActivityUploadServices>(m_store->db(), m_web.client(), m_web.handler(), *m_strava,
                                                              *m_trainingPeaks, *m_intervals);
        m_services->setClock([this] { return m_now; });
        m_services->setStallInterval(kStallMs);
        m_services->uploadManager().onUserAccountChanged(m_web.handler().userProfile());
        QTest::qWait(0);
    }

    void cleanupTestCase()
    {
        m_services.reset();
        m_intervals.reset();
        m_trainingPeaks.reset();
        m_strava.reset();
        m_network.reset();
        m_store.reset();
        QLoggingCategory::setFilterRules(QString());
    }

    void everyRideArrivesOnceEverywhere()
    {
        // The rides are saved one after the other, a second apart on the
        // services' clock, as a rider ending them would.
        for (int n = 0; n < kRides; ++n) {
            std::unique_ptr<RideSaver> saver = m_services->createRideSaver();
            QSignalSpy finished(saver.get(), &RideSaver::finished);
            const RideStartModel start = RideStartModel::forSimModeRide(
                catalogueRide(1 + n % 7), Course::createCompleteDistanceCourse("Full", 300), {}, false, 0, false);
            saver->saveRide(ride(n), start, velomira::model::ActivityMetaDataBuilder().userId(kFaultsRider).build());
            QVERIFY2(finished.wait(30000), qPrintable(QStringLiteral("ride %1 did not finish saving").arg(n)));
            m_now = m_now.addSecs(1);
        }

        // Then the recovery runs (a sign-in, the retry action) until nothing
        // is left, with time passing between them.
        int runs = 0;
        while (m_services->uploadManager().unfinishedUploadsPresent() && runs < 30) {
            m_now = m_now.addSecs(10);
            QVERIFY(recover());
            ++runs;
        }
        QVERIFY2(!m_services->uploadManager().unfinishedUploadsPresent(), "rides still pending after 30 runs");
        // The last waits each service named are judged by the client's record as it ends.
        for (const QString& service : m_waitsNamed.keys())
            noteWaitsHeard(service);

        // Every ride is stored, and at every service once, or given up where
        // that service holds no copy of it.
        int delivered = 0;
        int trueGiveUps = 0;
        QStringList lost;
        QStringList duplicates;
        QStringList falseGiveUps;
        QSqlQuery ids(m_store->manager().db());
        QVERIFY(ids.exec("SELECT id FROM activity ORDER BY id"));
        QList<int> activities;
        while (ids.next())
            activities.append(ids.value(0).toInt());
        QCOMPARE(activities.size(), kRides);
        for (const int id : std::as_const(activities)) {
            const ActivitySummary summary = m_store->db().findById(id);
            const QFileInfo tcx(summary.rideFilePath());
            if (!QFileInfo::exists(tcx.dir().filePath(tcx.completeBaseName() + ".fit")))
                lost << QStringLiteral("%1: no local FIT file").arg(id);

            const QString localTime = summary.startTime().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            QList<int> own;
            for (const QJsonObject& activity : std::as_const(m_ownActivities)) {
                if (activity.value("rideID").toInt() == summary.rideId()
                    && activity.value("activityLocalTime").toString() == localTime)
                    own << activity.value("ActivityID").toInt();
            }
            const auto status = [&](UploadTarget target) {
                return m_store->db().activityUploadStatusForTarget(id, target);
            };
            const auto check = [&](UploadTarget target, int copies, bool arrived) {
                const QString where = QStringLiteral("%1 at %2").arg(id).arg(velomira::model::uploadTargetName(target));
                if (copies > 1)
                    duplicates << QStringLiteral("%1: %2 copies").arg(where).arg(copies);
                if (status(target) == ActivityDatabase::OK) {
                    if (!arrived)
                        lost << where;
                    else
                        ++delivered;
                } else if (status(target) == ActivityDatabase::FAIL) {
                    if (copies > 0)
                        falseGiveUps << where;
                    else
                        ++trueGiveUps;
                } else {
                    lost << where + QStringLiteral(" still pending");
                }
            };
            check(UploadTarget::Velomira, own.size(),
                  own.size() == 1 && m_ownFiles.contains(own.first()) && summary.vmraId() == own.first());
            const QString externalId = UploadClient::externalId(summary);
            for (const auto& [target, service] :
                 {std::pair{UploadTarget::Strava, FakeUploadProviders::Strava},
                  std::pair{UploadTarget::TrainingPeaks, FakeUploadProviders::TrainingPeaks},
                  std::pair{UploadTarget::IntervalsIcu, FakeUploadProviders::IntervalsIcu}}) {
                const int copies = m_providers.copies(service, externalId);
                check(target, copies, copies == 1);
            }
        }

        qInfo().noquote() << QStringLiteral("%1 rides, %2 uploads delivered, %3 given up with no copy anywhere, "
                                            "%4 recovery runs; faults dealt: %5; waits heard: %6")
                                 .arg(kRides)
                                 .arg(delivered)
                                 .arg(trueGiveUps)
                                 .arg(runs)
                                 .arg([this] {
                                     QStringList counts;
                                     for (int kind = 1; kind <= kFaultKinds; ++kind)
                                         counts << QString::number(m_dealt.value(kind));
                                     return counts.join(QLatin1Char('/'));
                                 }())
                                 .arg([this] {
                                     const auto inSeconds = m_waits.value(waitKind(Fault::WaitSeconds));
                                     const auto untilDate = m_waits.value(waitKind(Fault::WaitUntil));
                                     return QStringLiteral("%1 of %2")
                                         .arg(inSeconds.second + untilDate.second)
                                         .arg(inSeconds.first + untilDate.first);
                                 }());
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join('\n')));
        QVERIFY2(duplicates.isEmpty(), qPrintable(duplicates.join('\n')));
        QVERIFY2(falseGiveUps.isEmpty(), qPrintable(falseGiveUps.join('\n')));
        QVERIFY2(m_early.isEmpty(), qPrintable(m_early.join('\n')));
        // Each service that named a wait, and each kind of wait, reached the
        // client once at least: a client deaf to waits is never early by its
        // own record of them.
        QStringList unheard;
        for (auto named = m_waits.cbegin(); named != m_waits.cend(); ++named) {
            if (named->second == 0)
                unheard << QStringLiteral("%1: none of %2 waits heard").arg(named.key()).arg(named->first);
        }
        QVERIFY2(unheard.isEmpty(), qPrintable(unheard.join('\n')));
        QCOMPARE(delivered + trueGiveUps, 4 * kRides);
        // Every kind of fault came up, at the services that matter.
        for (int kind = 1; kind <= kFaultKinds; ++kind)
            QVERIFY2(m_dealt.value(kind) > 0, qPrintable(QStringLiteral("fault kind %1 never dealt").arg(kind)));
    }
};

QTEST_GUILESS_MAIN(TestUploadFaults)
#include "tst_uploadfaults.moc"
