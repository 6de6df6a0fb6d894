// Whether a ride's memory stays flat as it goes on. A web ride is run by the
// ride session (run, recorder, live figures, race with a pacer on its own
// thread, auto-save, sensors fed by a power meter) while its video streams
// through the streaming device and the encrypted segment cache from a video
// service on 127.0.0.1 and plays on the ride screen's player, stepped by the
// rider's distance as the ride screen steps it; the screen itself is a
// stand-in without QML. Everything runs in real time, as in a ride.
//
// Reports the resident memory after one minute of riding (the baseline, same
// run) and at the end, after ten minutes, with their ratio, and the largest
// resident memory seen. VELOMIRA_RIDE_MEMORY_MINUTES rides longer or shorter.
#include "bench/ride/benchsupport.h"
#include "bench/video/ridefilm.h"
#include "config/velomirasettings.h"
#include "model/course.h"
#include "model/cyclist.h"
#include "model/reallifevideo.h"
#include "model/simulation.h"
#include "network/livesessionmanager.h"
#include "network/vmraliveclient.h"
#include "ride/session/ridecontext.h"
#include "ride/session/ridescreen.h"
#include "ride/session/run.h"
#include "ride/storage/activityautosavemanager.h"
#include "tests/ride/fakerideservices.h"
#include "tests/ride/ridesessiontesthelpers.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/sensor/fakesensorhub.h"
#include "video/videoplayer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using velomira::model::RealLifeVideo;
using velomira::model::SimulationState;
using velomira::model::VideoInformation;

namespace {

constexpr double kFps = 30.0;
constexpr double kMetersPerFrame = 0.3; // about 32 km/h at rate 1.0
constexpr int kWatts = 250;
// The film service makes one hash for each piece of this length, so it has to agree with the
// segment length the player's cache checks against.
constexpr qint64 kSegmentBytes = 1048576;

// A value that is missing, not a number or below 2 falls back to 10. Two is the least that puts
// the end reading at a later moment than the one-minute baseline.
int rideMinutes()
{
    bool ok = false;
    const int minutes = qEnvironmentVariableIntValue("VELOMIRA_RIDE_MEMORY_MINUTES", &ok);
    return ok && minutes >= 2 ? minutes : 10;
}

// Linux gives VmRSS in kB, so 204800 is returned as 200. Where the file cannot be opened or has no
// such line the result is 0, which the callers' figures also use for "not measured".
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)\\s+kB"));
    const auto match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0.0;
}

// Serves the film with byte ranges and its segment hash document, reading
// each range from disk, as a video server does; the film is never held whole.
class FilmService
{
public:
    // The film is read and hashed one segment at a time, so building the list holds no more than a
    // segment of it. The last hash covers whatever is left: a film of 2.5 MiB gets three, the
    // third over half a MiB.
    explicit FilmService(const QString& path) : m_path(path), m_size(QFileInfo(path).size())
    {
        QFile file(path);
        QJsonArray hashes;
        if (file.open(QIODevice::ReadOnly))
            while (!file.atEnd())
                hashes.append(QString::fromLatin1(
                    QCryptographicHash::hash(file.read(kSegmentBytes), QCryptographicHash::Sha1).toHex()));
        const QByteArray document = QJsonDocument(QJsonObject{{QStringLiteral("hashes"), hashes}}).toJson();
        m_server.route("GET", "/rides/film.sha1.json", velomira::test::FakeHttpResponse::json(document));
        // The handler keeps a pointer to this object, which therefore has to stay where it is for
        // as long as the server may answer.
        m_server.route("GET", "/rides/film.mp4",
                       [this](const velomira::test::FakeHttpRequest& request) { return range(request); });
        m_server.listen();
    }

    qint64 size() const { return m_size; }

    // The URLs come from the server, which the constructor has already set listening. The size is
    // that of the film on disk, the same one the range answers are worked out from.
    VideoInformation information() const
    {
        return VideoInformation(m_server.url("/rides/film.mp4"), m_server.url("/rides/film.sha1.json"), 1,
                                QStringLiteral("bench"), kFps, QStringLiteral("H264"), 4242, 0, 2000, m_size, 100,
                                QByteArray("0123456789abcdef0123456789abcdef"), false, 540);
    }

private:
    // "bytes=100-199" is answered with 206 and 100 bytes, and "bytes=100-" with everything from
    // byte 100 on. A request with no range, or one of another form such as "bytes=-500", gets the
    // whole film with 200.
    velomira::test::FakeHttpResponse range(const velomira::test::FakeHttpRequest& request) const
    {
        static const QRegularExpression bytes(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
        const auto match = bytes.match(QString::fromLatin1(request.header("range")));
        const qint64 first = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        qint64 last = match.hasMatch() && !match.captured(2).isEmpty() ? match.captured(2).toLongLong() : m_size - 1;
        // A range that runs past the end is cut to the last byte, so a client may ask for a full
        // segment at the end of the film.
        last = std::min(last, m_size - 1);
        QFile file(m_path);
        // A start beyond the last byte leaves first greater than last and is refused with 416; a
        // film that cannot be opened or positioned gets the same answer.
        if (first > last || !file.open(QIODevice::ReadOnly) || !file.seek(first)) {
            velomira::test::FakeHttpResponse refused;
            refused.status = 416;
            return refused;
        }
        velomira::test::FakeHttpResponse response = velomira::test::FakeHttpResponse::ok(file.read(last - first + 1),
                                                                                       "video/mp4");
        response.status = match.hasMatch() ? 206 : 200;
        response.headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
        // The tag stays the same for every answer, since the film does not change during the ride.
        response.headers.append(std::pair<QByteArray, QByteArray>("ETag", "\"film\""));
        // Both ends are inclusive and the total follows the slash: the first 100 bytes of a
        // 5,000-byte film are "bytes 0-99/5000".
        if (match.hasMatch())
            response.headers.append(std::pair<QByteArray, QByteArray>(
                "Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                     + QByteArray::number(m_size)));
        return response;
    }

    QString m_path;
    qint64 m_size;
    velomira::test::FakeHttpServer m_server;
};

// Reports each text message as sent and drops it, so the live session code can run without a
// connection for its messages.
class QuietLiveClient : public velomira::network::VmraLiveClient
{
public:
    bool sendTextMessage(QJsonObject) override { return true; }
};

// Puts a profile together from fixed values, so the ride has a rider without any sign-in taking
// place.
velomira::config::FullUserProfile signedInRider()
{
    using namespace velomira::config;
    const QJsonObject user{{"userID", 7}, {"userName", "Rider"}, {"jwt_token", "x"}, {"accessLevel", 2}};
    return FullUserProfile(ApiUserProfile::fromJson(user), SavedUserProfile("r@example.org", "sub", "", QImage(), {}));
}

// The profile has the same slope value at both ends, so the ride keeps an even load throughout. A
// single mapping entry gives every frame the same length in metres, which ties distance to frame
// in a straight line.
RealLifeVideo webRide(const VideoInformation& video, double meters)
{
    using namespace velomira::model;
    const RealLifeVideoDetails details(
        9101, QStringLiteral("lakeside.vmrt"), QStringLiteral("Lakeside"), QString(), QStringLiteral("NL"),
        QDate(2024, 1, 1), QUrl(), 1, 600, false, 0, 0.0f, false, false, RealLifeVideoFileType::WEB, QUrl(), false,
        RideType::ROAD, 25.0);
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0.0, 0.5, 10.0), ProfileEntry(meters, 0.5, 10.0)});
    return RealLifeVideo(details, {video}, {Course::createCompleteDistanceCourse(QStringLiteral("All"), meters)},
                         {DistanceMappingEntry(0.0, 0, kMetersPerFrame)}, profile, {}, {}, {});
}

void BM_RideMemory(benchmark::State& state)
{
    velomira::bench::sandbox();
    const int minutes = rideMinutes();
    // The film is made longer than the ride so that the video does not run out before the last
    // reading. Ten minutes ask for 720.
    const QString film = velomira::bench::demoFilm(minutes * 60 + 120);
    if (film.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the film");
        return;
    }
    double atOneMinute = 0.0;
    double atEnd = 0.0;
    double peak = 0.0;
    double distance = 0.0;
    qint64 frames = 0;
    // The objects below are declared in the order they depend on each other. Locals are destroyed
    // in reverse, so the player and the ride context go first, and the settings, sensor hub, live
    // sessions and film service they were given go after them.
    for (auto _ : state) {
        FilmService service(film);
        velomira::config::VelomiraSettings settings;
        settings.setWarmingUpEnabled(false);
        settings.setPoiEnabled(false);
        velomira::test::storedGroup(velomira::config::MEASURED_POWER, true);
        velomira::ride::ActivityAutoSaveManager autoSave(QFileInfo(velomira::bench::sandbox().path()));
        QuietLiveClient liveClient;
        velomira::network::LiveSessionManager liveSessions(liveClient);
        velomira::test::FakeRideDialogs dialogs;
        velomira::test::FakeSaverFactory savers;
        velomira::test::FakeSensorHub antHub;
        const velomira::config::FullUserProfile profile = signedInRider();
        // The services hold plain pointers to the locals above, and a lambda that refers to the
        // profile, so all of these must outlive the context.
        velomira::ride::RideServices services;
        services.settings = &settings;
        services.autoSaveManager = &autoSave;
        services.userProfile = [&profile] { return profile; };
        services.dialogs = &dialogs;
        services.saverFactory = &savers;
        services.createRideScreen = [](const velomira::ride::RideScreenArguments&) {
            return new velomira::test::SilentRideScreen;
        };

        const VideoInformation video = service.information();
        // The course length is the distance covered at normal film speed: for ten minutes, 700 s
        // at 30 frames a second and 0.3 m a frame make 6,300 m. The 100 s to spare keep the rider
        // from finishing before the end reading unless they go clearly faster than the film.
        const RealLifeVideo ride = webRide(video, (minutes * 60 + 100) * kFps * kMetersPerFrame);
        const auto start = velomira::model::RideStartModel::forSimModeRide(ride, ride.courses().front(), {}, true,
                                                                           200, false);
        velomira::ride::RideContext context(start, &antHub, nullptr, velomira::ride::TrainerLinks{}, liveSessions,
                                            services, profile, nullptr, true);
        // The run and the metrics are fetched from the context only once it has started.
        if (!context.start()) {
            state.SkipWithError("the ride did not start");
            return;
        }
        auto* simulation = context.run()->simulation();
        auto* metrics = context.metrics();

        // The ride screen's part: the player follows the rider's distance.
        velomira::video::VideoPlayer player(false, nullptr);
        // The sink takes the player's frames where the screen would. Counting the valid ones shows
        // in the report whether video was really playing while memory was measured.
        QVideoSink sink;
        player.setVideoOutput(&sink);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&frames](const QVideoFrame& frame) {
            if (frame.isValid())
                ++frames;
        });
        // Passes the player's readiness on to the simulation. The connection is made before the
        // video is loaded, so the signal cannot be missed.
        QObject::connect(&player, &velomira::video::VideoPlayer::readyToPlayChanged, simulation, [simulation](bool ready) {
            if (ready)
                simulation->setVideoReady();
        });
        // Each change of distance chooses the film frame: 90 m at 0.3 m a frame is frame 300. The
        // speed is turned from m/s into km/h for the player, while the 0.5, the watts and the
        // cadence of 90 are fixed.
        QObject::connect(metrics, &velomira::config::ActivityMetrics::distanceOnTrackChanged, &player, [&] {
            const double at = metrics->distanceOnTrack();
            player.setRiderTelemetry(at, simulation->cyclist().speed() * 3.6, 0.5, kWatts, 90);
            player.stepToFrame(ride.frameForDistance(at));
        });
        player.loadVideo(ride, ride.courses().front(), video);

        QTimer power;
        QObject::connect(&power, &QTimer::timeout, &antHub, [&antHub] {
            antHub.sendPower(velomira::test::POWER_METER, velomira::ant::AntSensorType::POWER, kWatts);
        });
        // Four power readings a second. Timers deliver only while an event loop runs, so none
        // arrives before loop.exec() below.
        power.start(250);

        QEventLoop loop;
        QElapsedTimer riding;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            // The clock starts at the first tick that finds the simulation riding, so loading and
            // waiting for the video do not count as minutes ridden. No memory is sampled until the
            // tick after that.
            if (!riding.isValid()) {
                if (simulation->simulationState() == SimulationState::RIDING)
                    riding.start();
                return;
            }
            const double rss = residentMiB();
            // The peak is the highest of the one-second samples taken while riding; a shorter rise
            // between two ticks can go unseen.
            peak = std::max(peak, rss);
            // Zero stands for "not taken yet", so only the first sample at or after 60 s becomes
            // the baseline.
            if (atOneMinute == 0.0 && riding.elapsed() >= 60000)
                atOneMinute = rss;
            if (riding.elapsed() >= minutes * 60000LL) {
                atEnd = rss;
                loop.quit();
            }
        });
        watch.start(1000);
        // A deadline for a ride that never starts or gets stuck: with ten minutes to ride the loop
        // ends after 13 at the latest. The end reading is then still zero, which is reported as an
        // error below.
        QTimer::singleShot((minutes + 3) * 60000, &loop, &QEventLoop::quit);
        loop.exec();
        distance = metrics->distanceOnTrack();
        // The benchmark's time is the time spent riding, given by hand because the setting up
        // would otherwise be counted. It is zero if the ride never began.
        state.SetIterationTime(riding.isValid() ? double(riding.elapsed()) / 1000.0 : 0.0);
        if (atEnd == 0.0) {
            state.SkipWithError("the ride did not run its minutes");
            return;
        }
        player.pause();
    }
    state.counters["rss_1min_MiB"] = atOneMinute;
    state.counters["rss_end_MiB"] = atEnd;
    // A flat ride stays close to 1: 300 MiB after a minute and 330 at the end give 1.1. Without a
    // baseline the ratio is reported as 0 and not divided.
    state.counters["end_over_1min"] = atOneMinute > 0.0 ? atEnd / atOneMinute : 0.0;
    state.counters["rss_peak_MiB"] = peak;
    state.counters["minutes"] = minutes;
    state.counters["distance_m"] = distance;
    state.counters["frames"] = double(frames);
}

// One iteration is a whole ride in real time. The readings are declared outside the loop and not
// reset in it, so a second iteration would keep the first one's baseline.
BENCHMARK(BM_RideMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // must be set before that. A value already set by the caller is kept; otherwise the ride runs
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("velomira.*=false\nqt.*=false"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
