/*
 * Checks RealLifeVideo, which joins ride details, videos, courses, frame mappings, a profile, map
 * positions and road sections, and answers lookups by distance. Most tests take a RideParts with
 * working defaults, replace the parts they are about and call build(). Plain copies of a ride
 * share its flags and courses, while the methods starting with "with" return a ride whose changes
 * leave the source alone. The last test reads one shared ride from two threads and compares the
 * answers with those of rides read by a single thread.
 */
#include "model/reallifevideo.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

using velomira::model::DistanceMappingEntry;
using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::Range;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;
using velomira::model::realLifeVideoFileTypeName;

using namespace velomira::model;

namespace {

const QUrl videoUrl = QUrl::fromLocalFile("/rides/alps.mp4");

RealLifeVideoDetails localDetails(const QString& name = "Alps", const QString& description = "Up")
{
    return RealLifeVideoDetails("alps.rlv", name, description, RealLifeVideoFileType::TACX);
}

// The resolution is a parameter because the 4K checks need a value other than the default.
std::vector<VideoInformation> oneVideo(int resolution = 1920)
{
    return {VideoInformation(videoUrl, QUrl(), 0, QString(), 30, "h264", 9, 1000, 0, 0, 100,
                             QByteArray(), false, resolution)};
}

Profile flatProfile(double length)
{
    // The second entry exists to set the length: the ride's total distance is the start of its
    // last entry.
    return Profile(ProfileType::SLOPE, {ProfileEntry(0, 0, 100), ProfileEntry(length, 0, 100)});
}

// The defaults alone make a valid ride. Emptying the videos or the mappings makes it invalid,
// which some tests do on purpose.
struct RideParts
{
    RealLifeVideoDetails details = localDetails();
    std::vector<VideoInformation> videos = oneVideo();
    std::vector<Course> courses;
    // One mapping from 0 m and frame 0 at 0.5 m a frame covers the whole ride.
    std::vector<DistanceMappingEntry> mappings = {DistanceMappingEntry(0, 0, 0.5)};
    Profile profile = flatProfile(1000);
    std::vector<PointOfInterest> pois;
    std::vector<GeoPosition> positions;
    std::vector<SectionEntry> sections;

    RealLifeVideo build() const
    {
        return RealLifeVideo(details, videos, courses, mappings, profile, pois, positions, sections);
    }
};

// Takes the bearing last, unlike the GeoPosition constructor, so that tests can leave it out; it
// is then -1.
GeoPosition geoAt(double distance, double latitude, double longitude, double bearing = -1)
{
    return GeoPosition(distance, bearing, QGeoCoordinate(latitude, longitude));
}

} // namespace

class TestRealLifeVideo : public QObject
{
    Q_OBJECT

private slots:
    void defaultRideIsInvalidAndUsable()
    {
        const RealLifeVideo ride;
        QVERIFY(!ride.isValid());
        // An invalid ride does not even equal itself, so a search with == can never find one.
        QVERIFY(!(ride == ride));
        QCOMPARE(ride.type(), ProfileType::SLOPE);
        QCOMPARE(ride.totalDistance(), 0.0);
        QCOMPARE(ride.maximumSpeed(), 25.0);
        // Even a ride without data has one road section, so front() on the sections is allowed.
        QCOMPARE(ride.roadSections().size(), std::size_t(1));
        QCOMPARE(ride.frameForDistance(100), std::int64_t(0));
        QCOMPARE(ride.positionForDistance(100), GeoPosition::NULL_POSITION);
    }

    // A ride without a profile (a broken file, a catalogue entry without
    // control data) must still answer the simulation and the drawings.
    void emptyProfileAnswersAFlatRoad()
    {
        RideParts parts;
        parts.profile = Profile();
        const RealLifeVideo ride = parts.build();
        // The distances lie before the start, at it, within an ordinary ride and far past any end.
        for (double d : {-10.0, 0.0, 55.5, 1e6}) {
            QCOMPARE(ride.slopeForDistance(d), 0.0);
            QCOMPARE(ride.altitudeForDistance(d), 0.0);
            // The parts still hold the default mapping, which would put 55.5 m at frame 111.
            // Without a profile the ride has no length, and the frame stays 0.
            QCOMPARE(ride.frameForDistance(d), std::int64_t(0));
        }
        QCOMPARE(ride.profile().altitudeRange(), Range(0, 0));
        QCOMPARE(ride.profile().elevationGain(), 0.0);
        const auto [first, past] = ride.profile().rangeForDistances(0, 100);
        QVERIFY(first == past);
    }

    void frames_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<qint64>("frame");
        QTest::addColumn<double>("metersPerFrame");
        QTest::newRow("before the start is the start") << -5.0 << qint64(0) << 1.0;
        // NaN makes comparisons such as d < 0 false, so it slips past a plain range check, and
        // converting it to an integer is undefined in C++. It has to be caught before the frame is
        // worked out.
        QTest::newRow("not a number is the start") << double(NAN) << qint64(0) << 1.0;
        QTest::newRow("first mapping") << 50.0 << qint64(50) << 1.0;
        // 10.9 m into the second mapping at 0.5 m a frame is 21.8 frames; 250 + 21.8 is cut to
        // 271.
        QTest::newRow("truncated") << 110.9 << qint64(271) << 0.5;
        // 0 m a frame means a standing picture: the mapping's first frame is held from 200 m to
        // 300 m, and nothing may be divided by the zero.
        QTest::newRow("fixed frame") << 250.0 << qint64(400) << 0.0;
        // The distance is first held at the ride's 600 m, then 300 m at 0.5 m a frame add 600
        // frames to frame 500.
        QTest::newRow("beyond the end is the end") << 5000.0 << qint64(1100) << 0.5;
    }
    void frames()
    {
        QFETCH(double, distance);
        QFETCH(qint64, frame);
        QFETCH(double, metersPerFrame);
        RideParts parts;
        parts.mappings = {DistanceMappingEntry(0, 0, 1.0), DistanceMappingEntry(100, 250, 0.5),
                          DistanceMappingEntry(200, 400, 0.0), DistanceMappingEntry(300, 500, 0.5)};
        parts.profile = flatProfile(600);
        const RealLifeVideo ride = parts.build();
        QCOMPARE(ride.frameForDistance(distance), frame);
        QCOMPARE(ride.metersPerFrameForDistance(distance), metersPerFrame);
    }

    void vanishingMetersPerFrameKeepsTheFrameInRange()
    {
        // 1e-300 m a frame would put 50 m at frame 5e301, which no integer holds.
        RideParts parts;
        parts.mappings = {DistanceMappingEntry(0, 0, 1.0), DistanceMappingEntry(100, 250, 1e-300)};
        parts.profile = flatProfile(600);
        const RealLifeVideo ride = parts.build();
        QCOMPARE(ride.frameForDistance(50.0), std::int64_t(50));
        // When the quotient is too large for the result type, the mapping's own first frame is
        // used, as for a standing picture.
        QCOMPARE(ride.frameForDistance(150.0), std::int64_t(250));
        QCOMPARE(ride.frameForDistance(600.0), std::int64_t(250));
    }

    void noMappingsAnswerFrameZero()
    {
        RideParts parts;
        // Without mappings the ride is invalid, yet lookups must still answer instead of reading
        // from an empty list.
        parts.mappings = {};
        const RealLifeVideo ride = parts.build();
        QVERIFY(!ride.isValid());
        for (double d : {0.0, 10.0, 999.0}) {
            QCOMPARE(ride.frameForDistance(d), std::int64_t(0));
            QCOMPARE(ride.metersPerFrameForDistance(d), 0.0);
        }
    }

    void positions()
    {
        RideParts parts;
        // The route runs 100 m north, then 100 m east. Halfway along the first leg, bearings of 0
        // and about 90 degrees should therefore blend to 45.
        parts.positions = {geoAt(0, 45.0, 7.0), geoAt(100, 45.001, 7.0), geoAt(200, 45.001, 7.001, 90)};
        const RealLifeVideo ride = parts.build();

        const GeoPosition mid = ride.positionForDistance(50);
        QCOMPARE(mid.distance(), 50.0);
        QVERIFY(qAbs(mid.coordinate().latitude() - 45.0005) < 1e-12);
        // Bearing blends from north towards the next leg's bearing (east).
        QVERIFY(qAbs(mid.bearing() - 45.0) < 0.5);

        // The last leg has no end bearing to blend in.
        const GeoPosition last = ride.positionForDistance(150);
        QVERIFY(qAbs(last.bearing() - 90.0) < 0.5);

        // Past the end the last position comes back unchanged, with its own distance of 200.
        QCOMPARE(ride.positionForDistance(250), parts.positions.back());
        const GeoPosition before = ride.positionForDistance(-100);
        // Before the start the first leg is extended backwards instead: it gains 0.001 degrees in
        // 100 m, so -100 m lies at 45 - 0.001.
        QVERIFY(qAbs(before.coordinate().latitude() - 44.999) < 1e-12);
    }

    void singlePositionAnswersItself()
    {
        RideParts parts;
        // A single position forms no leg to interpolate or extend, so it is the answer on both
        // sides of its distance.
        parts.positions = {geoAt(10, 45.0, 7.0, 30)};
        const RealLifeVideo ride = parts.build();
        for (double d : {-5.0, 10.0, 500.0})
            QCOMPARE(ride.positionForDistance(d), parts.positions.front());
    }

    // A route file may repeat a distance with a moved coordinate.
    void equalDistancesAnswerTheFirst()
    {
        RideParts parts;
        // The two positions at 100 m form a leg of zero length. Interpolating on it would divide
        // by zero and give NaN.
        parts.positions = {geoAt(0, 45.0, 7.0), geoAt(100, 45.001, 7.0), geoAt(100, 45.002, 7.0),
                           geoAt(200, 45.003, 7.0)};
        const RealLifeVideo ride = parts.build();
        // This lies on the leg that starts at the second of the two equal entries.
        QCOMPARE(ride.positionForDistance(150).distance(), 150.0);
        const GeoPosition p = ride.positionForDistance(100);
        QCOMPARE(p, parts.positions[1]);
        QVERIFY(!std::isnan(p.coordinate().latitude()));
        QVERIFY(!std::isnan(p.bearing()));
        // Steps of 12.5 are exact in binary, so the loop hits 100 exactly and also passes close by
        // on both sides.
        for (double d = 0; d <= 200; d += 12.5) {
            const GeoPosition q = ride.positionForDistance(d);
            QVERIFY(q.coordinate().isValid());
            QVERIFY(!std::isnan(q.bearing()));
        }
    }

    void copiesShareFlagsAndCourses()
    {
        const RealLifeVideo a = RideParts().build();
        RealLifeVideo b = a;
        b.setFavorite(true);
        b.setAlreadyCompleted(true);
        b.setScheduled(true);
        // The flags were set on b and are read from a: copies refer to the same state.
        QVERIFY(a.isFavorite() && a.alreadyCompleted() && a.scheduled());
        b.addCustomCourse(Course::createCustomLocalCourse("mine", 10, 20));
        QCOMPARE(a.courses().size(), std::size_t(1));
        QCOMPARE(a, b);
    }

    void newBlocksLeaveTheOriginal()
    {
        RideParts parts;
        parts.positions = {geoAt(0, 45.0, 7.0)};
        parts.sections = {SectionEntry(0, RoadSurface::ICE, crr(0.0075), speed(10))};
        const RealLifeVideo a = parts.build();

        // An empty section list means no replacement, so the ICE section of a is carried over to
        // b.
        const RealLifeVideo b = a.withPositionsAndSections({geoAt(0, 46.0, 8.0), geoAt(5, 46.1, 8.0)}, {});
        QCOMPARE(b.positions().size(), std::size_t(2));
        QCOMPARE(b.roadSections().front().roadSurface(), RoadSurface::ICE);
        QCOMPARE(a.positions().size(), std::size_t(1));

        const RealLifeVideo c = a.withPositionsAndSections(
            {}, {SectionEntry(0, RoadSurface::GRAVEL, crr(0.025), speed(15))});
        QCOMPARE(c.roadSections().front().roadSurface(), RoadSurface::GRAVEL);
        QCOMPARE(a.roadSections().front().roadSurface(), RoadSurface::ICE);

        const RealLifeVideo d = a.withNewDetails(localDetails("Other"));
        QCOMPARE(d.name(), QStringLiteral("Other"));
        QCOMPARE(a.name(), QStringLiteral("Alps"));
        RealLifeVideo e = a.withVideoInformation(oneVideo(3840));
        // Unlike a plain copy, a ride from withVideoInformation() has flags of its own, so this
        // must not reach a.
        e.setFavorite(true);
        QVERIFY(e.has4kVideo());
        QVERIFY(!a.has4kVideo());
        QVERIFY(!a.isFavorite());
    }

    void emptySectionListKeepsAsphalt()
    {
        // RideParts gives no sections. The ride then keeps a single asphalt section from 0 m, so
        // surface lookups have something to find.
        const RealLifeVideo ride = RideParts().build();
        QCOMPARE(ride.roadSections().size(), std::size_t(1));
        const SectionEntry& s = ride.roadSections().front();
        QCOMPARE(s.distance(), 0.0);
        QCOMPARE(s.roadSurface(), RoadSurface::ASPHALT);
        QCOMPARE(s.crr().value(), 0.004);
    }

    void equality()
    {
        RideParts one;
        one.details = RealLifeVideoDetails(1, "a.vmrt", "Alps", "Up", "CH", QDate(), QUrl(), 0, 0,
                                           false, 0, 0, false, false, RealLifeVideoFileType::WEB,
                                           QUrl(), false, RideType::ROAD, 25);
        RideParts two = one;
        // Id, file name, country, ride type, maximum speed and several other values differ from
        // the first ride, yet the two must be equal. Name, description and file type are the same.
        two.details = RealLifeVideoDetails(2, "b.vmrt", "Alps", "Up", "AT", QDate(), QUrl(), 5, 0,
                                           true, 0, 0, false, false, RealLifeVideoFileType::WEB,
                                           QUrl(), true, RideType::GRAVEL, 20);
        QCOMPARE(one.build(), two.build());
        RideParts three = one;
        // The texts match again, but the file type is now TACX instead of WEB.
        three.details = localDetails("Alps", "Up");
        QVERIFY(one.build() != three.build());
        RideParts invalid = one;
        invalid.videos = {};
        const RealLifeVideo broken = invalid.build();
        // Having no videos makes the ride invalid, and != must then hold even against itself.
        QVERIFY(broken != broken);
        QVERIFY(broken != one.build());
    }

    void courses()
    {
        RideParts parts;
        parts.courses = {Course::createCustomLocalCourse("local", 50, 60),
                         Course::createCompleteDistanceCourse("Full", 1000),
                         Course::createResumableRide(300, 1000)};
        RealLifeVideo ride = parts.build();
        // The complete distance was passed second but comes first: the ride sorts the courses it
        // is given.
        QCOMPARE(ride.courses().front().type(), Course::COMPLETE_DISTANCE);

        const Course web = Course::createCustomWebCourseWithId(4, "web", 10, 20, true);
        // The same web course is listed twice but kept once: three earlier courses plus two web
        // courses make five.
        ride.replaceCustomWebCourses({web, web, Course::createCustomWebCourseWithId(5, "w2", 0, 5, true)});
        QCOMPARE(ride.courses().size(), std::size_t(5));
        // The new list replaces the old web courses, so "w2" goes and four remain. The local
        // course is not touched.
        ride.replaceCustomWebCourses({web});
        QCOMPARE(ride.courses().size(), std::size_t(4));
        QVERIFY(ride.hasCustomCourse(web));
        QVERIFY(ride.hasCustomCourse(Course::createCustomLocalCourse("local", 50, 60)));

        // A ride has at most one resumable course after this call: the one starting at 300 is
        // replaced, not joined. It sorts to the end.
        ride.setResumableRide(Course::createResumableRide(500, 1000));
        int resumable = 0;
        for (const Course& c : ride.courses())
            resumable += c.isResumableRide() ? 1 : 0;
        QCOMPARE(resumable, 1);
        QCOMPARE(ride.courses().back().start(), 500.0);

        ride.removeResumableRide();
        ride.removeCourse(web);
        // Removing a course that is already gone changes nothing.
        ride.removeCourse(web);
        QCOMPARE(ride.courses().size(), std::size_t(2));
        // Adding and removing must keep the courses in order.
        QVERIFY(std::is_sorted(ride.courses().begin(), ride.courses().end()));
    }

    void lookupsOfDetails()
    {
        RideParts parts;
        parts.videos = {VideoInformation::createForWebVideo(7, 1920, "h264", 30, 1, 1, 100),
                        VideoInformation::createForWebVideo(8, 3840, "h265", 30, 1, 1, 100)};
        const RealLifeVideo ride = parts.build();
        QCOMPARE(ride.videoInformationWithId(8).resolution(), 3840);
        // An unknown id gives an invalid entry, so callers check isValid() rather than expect an
        // error.
        QVERIFY(!ride.videoInformationWithId(99).isValid());
        // One 4K video among several is enough.
        QVERIFY(ride.has4kVideo());
        QCOMPARE(ride.difficultyCategory(), DifficultyCategory::EASY);
        QCOMPARE(realLifeVideoFileTypeName(RealLifeVideoFileType::WEB), QStringLiteral("Velomira Web"));
        QCOMPARE(realLifeVideoFileTypeName(RealLifeVideoFileType::UNKNOWN), QString());
        // The enum can hold numbers that have no name, and these must also give an empty text.
        QCOMPARE(realLifeVideoFileTypeName(static_cast<RealLifeVideoFileType>(17)), QString());
    }

    void compareByName()
    {
        RideParts a;
        a.details = localDetails("alps");
        RideParts b;
        b.details = localDetails("Bern");
        // By character code the capital B would come before the small a. Putting "alps" first
        // shows that case does not decide the order.
        QVERIFY(RealLifeVideo::compareByName(a.build(), b.build()));
        QVERIFY(!RealLifeVideo::compareByName(b.build(), a.build()));
    }

    void qmlProperties()
    {
        RideParts parts;
        parts.videos = oneVideo(3840);
        const RealLifeVideo ride = parts.build();
        // Reads the properties through the meta object, as QML does. The ride is a gadget and not
        // a QObject, hence readOnGadget().
        const QMetaObject& mo = RealLifeVideo::staticMetaObject;
        auto read = [&](const char* name) {
            return mo.property(mo.indexOfProperty(name)).readOnGadget(&ride);
        };
        QCOMPARE(read("name").toString(), QStringLiteral("Alps"));
        QCOMPARE(read("totalDistance").toDouble(), 1000.0);
        QCOMPARE(read("valid").toBool(), true);
        QCOMPARE(read("has4kVideo").toBool(), true);
        QCOMPARE(read("isWebRide").toBool(), false);
        // Pins the set of properties, so adding or removing one means updating this number.
        QCOMPARE(mo.propertyCount(), 17);
        for (int i = 0; i < mo.propertyCount(); ++i)
            QVERIFY(!mo.property(i).isWritable());
        // Finds the list type by its registered name; a change to that name fails here.
        QVERIFY(QMetaType::fromName("RealLifeVideoList").isValid());
        // The ride has to be valid for this, since an invalid one does not equal its copy.
        QVERIFY(QVariant::fromValue(ride) == QVariant::fromValue(RealLifeVideo(ride)));
    }

    // The race thread reads positions and altitudes while the simulation
    // reads frames and slopes of the same block.
    void concurrentReadersAgree()
    {
        RideParts parts;
        std::vector<ProfileEntry> profile;
        std::vector<DistanceMappingEntry> mappings;
        std::vector<GeoPosition> positions;
        // 1001 entries, 10 m apart, make a ride of 10000 m.
        for (int i = 0; i <= 1000; ++i) {
            const double d = i * 10.0;
            profile.emplace_back(d, (i % 7) - 3.0, 100.0 + i);
            // 10 m at 0.5 m a frame are 20 frames, so the frames run on without jumps from one
            // mapping to the next.
            mappings.emplace_back(d, unsigned(i * 20), 0.5);
            positions.push_back(geoAt(d, 45.0 + i * 1e-4, 7.0 + (i % 3) * 1e-4));
        }
        parts.profile = Profile(ProfileType::SLOPE, profile);
        parts.mappings = mappings;
        parts.positions = positions;
        const RealLifeVideo shared = parts.build();

        // Distances never fall on an entry's start, so the expected answers do
        // not depend on any remembered position.
        std::vector<double> forward, jumping;
        for (int i = 0; i < 40000; ++i) {
            // Small steps of 0.7 m move to the neighbouring entry now and then. Without the added
            // 0.01, i = 71 would give 50.0, the start of an entry.
            forward.push_back(std::fmod(i * 0.7 + 0.3, 10000.0) + 0.01);
            // These steps leap across most of the ride, so nearly every lookup has to find a
            // distant entry.
            jumping.push_back(std::fmod(i * 7919.3 + 1.1, 10000.0) + 0.01);
        }
        auto expectedFor = [&](const std::vector<double>& distances) {
            // The expected answers come from a separate ride used by one thread, so they do not
            // depend on the ride under test or on what it remembers.
            const RealLifeVideo reference = parts.build();
            std::vector<std::tuple<std::int64_t, double, double, GeoPosition>> out;
            for (double d : distances)
                out.emplace_back(reference.frameForDistance(d), reference.slopeForDistance(d),
                                 reference.altitudeForDistance(d), reference.positionForDistance(d));
            return out;
        };
        const auto expectedForward = expectedFor(forward);
        const auto expectedJumping = expectedFor(jumping);

        // The readers count differences and leave the check to the test function, because a
        // QCOMPARE inside the lambda would return from the lambda and not from the test.
        std::atomic<int> mismatches{0};
        std::atomic<bool> go{false};
        // The ride is taken by value, so each thread holds its own copy, but both copies refer to
        // the same shared data.
        auto reader = [&](RealLifeVideo ride, const std::vector<double>& distances,
                          const std::vector<std::tuple<std::int64_t, double, double, GeoPosition>>& expected) {
            // Holds both threads back until both exist. Otherwise the first could be finished
            // before the second starts, and the reads would not overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 5; ++round) {
                for (std::size_t i = 0; i < distances.size(); ++i) {
                    const double d = distances[i];
                    const auto& [frame, slope, altitude, position] = expected[i];
                    // Exact comparison is right here: the same input put through the same
                    // calculation gives the same double, so a difference means a lookup used a
                    // wrong entry.
                    if (ride.frameForDistance(d) != frame || ride.slopeForDistance(d) != slope
                        || ride.altitudeForDistance(d) != altitude
                        || ride.positionForDistance(d) != position)
                        mismatches.fetch_add(1);
                }
            }
        };
        // std::thread copies its arguments, so cref() is needed to hand over the large vectors by
        // reference. They outlive the threads because both are joined below.
        std::thread a(reader, shared, std::cref(forward), std::cref(expectedForward));
        std::thread b(reader, shared, std::cref(jumping), std::cref(expectedJumping));
        go.store(true);
        // Both joins must come before the count is read, or late mismatches would be missed.
        a.join();
        b.join();
        QCOMPARE(mismatches.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRealLifeVideo)
#include "tst_reallifevideo.moc"
