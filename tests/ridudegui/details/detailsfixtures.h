#pragma once

#include "importer/customcourserequests.h"
#include "model/reallifevideo.h"
#include "ridudegui/details/ridedownloads.h"
#include "video/predownloadprompts.h"

#include <QGeoCoordinate>
#include <QHash>
#include <QList>

#include <vector>

namespace detailsfixtures {

struct Ride
{
    int id = 1;
    QString name = QStringLiteral("Ride");
    QString description;
    bool web = true;
    int difficulty = 500;
    double length = 5000.0;
    // Metres climbed over the first half.
    double gain = 100.0;
    std::vector<velomira::model::Course> courses;
    QUrl preview;
    // The ride's picture on the catalogue's cards; none when empty.
    QUrl picture;
    QString country = QStringLiteral("Italy");
    QDate released = QDate(2024, 1, 1);
    // Where the ride starts and ends on the ground; none when invalid.
    QGeoCoordinate start;
    QGeoCoordinate end;
};

inline velomira::model::RealLifeVideo make(const Ride& r)
{
    using namespace velomira::model;
    const RealLifeVideoDetails details(r.id, r.name + QStringLiteral(".vmrt"), r.name, r.description, r.country,
                                       r.released, r.picture, r.difficulty, 3600, false, 0, 4.0f, false, false,
                                       r.web ? RealLifeVideoFileType::WEB : RealLifeVideoFileType::GPX, r.preview,
                                       false, RideType::ROAD, 25.0);
    const double half = r.length / 2;
    std::vector<ProfileEntry> entries{{0.0, 100.0 * r.gain / half, 0.0}, {half, 0.0, r.gain}, {r.length, 0.0, r.gain}};
    std::vector<GeoPosition> positions;
    if (r.start.isValid()) {
        positions.emplace_back(0.0, -1.0, r.start);
        positions.emplace_back(r.length, -1.0, r.end);
    }
    return RealLifeVideo(details,
                         {VideoInformation::createForLocalVideo(QUrl(QStringLiteral("file:///v.mp4")), 30.0, 0)},
                         r.courses, {DistanceMappingEntry(0, 0, 0.3)}, Profile(ProfileType::SLOPE, entries), {},
                         positions, {});
}

// The pre-downloads of this computer as the pane sees them, set by hand.
class FakeDownloads : public velomira::ridudegui::RideDownloads
{
public:
    struct State
    {
        bool present = false;
        bool complete = false;
        bool shared = false;
        bool active = false;
        bool queued = false;
        bool paused = false;
        bool downloader = false;
        int segments = 0;
        int total = 0;
    };

    State state(const velomira::model::RealLifeVideo& rlv) const { return states.value(rlv.id()); }

    bool listReceived() const override { return received; }
    bool present(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).present; }
    bool complete(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).complete; }
    bool shared(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).shared; }
    bool active(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).active; }
    bool queued(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).queued; }
    bool paused(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).paused; }
    bool hasDownloader(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).downloader; }
    bool full() const override { return isFull; }
    QString currentNames() const override { return names; }
    int downloadedSegments(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).segments; }
    int totalSegments(const velomira::model::RealLifeVideo& rlv) const override { return state(rlv).total; }

    void requestList() override { ++listRequests; }
    void start(const velomira::model::RealLifeVideo& rlv, velomira::video::PreDownloadPrompts& prompts) override
    {
        if (isFull) {
            prompts.tellDownloadsBusy(QStringLiteral("Busy: <b>A</b>"));
            return;
        }
        calls.append(QStringLiteral("start %1").arg(rlv.id()));
    }
    void pause(const velomira::model::RealLifeVideo& rlv) override { calls.append(QStringLiteral("pause %1").arg(rlv.id())); }
    void resume(const velomira::model::RealLifeVideo& rlv) override { calls.append(QStringLiteral("resume %1").arg(rlv.id())); }
    void remove(const velomira::model::RealLifeVideo& rlv) override { calls.append(QStringLiteral("remove %1").arg(rlv.id())); }

    QHash<int, State> states;
    bool received = true;
    bool isFull = false;
    QString names;
    int listRequests = 0;
    QStringList calls;
};

// The service's custom courses: none stored, every save taken at once.
class FakeCourseRequests : public velomira::util::CustomCourseRequests
{
public:
    void requestCustomCourses(const velomira::model::RealLifeVideo& rlv, QObject*,
                              std::function<void(const std::vector<velomira::model::Course>&)> done) override
    {
        requested.append(rlv.id());
        done(stored);
    }
    void saveCustomCourse(const velomira::model::RealLifeVideo&, const velomira::model::Course& course, QObject*,
                          std::function<void(bool)> done) override
    {
        stored.push_back(course);
        done(true);
    }
    void deleteCustomCourse(const velomira::model::Course&, QObject*, std::function<void()> done) override { done(); }
    void requestResumableRide(const velomira::model::RealLifeVideo&, QObject*,
                              std::function<void(const velomira::util::ResumableRideAnswer&)> done) override
    {
        done({});
    }

    QList<int> requested;
    std::vector<velomira::model::Course> stored;
};

} // namespace detailsfixtures
