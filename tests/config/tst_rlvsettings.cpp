/*
 * Checks two duties of the settings behind rlvSettings(): keeping a ride's custom courses in
 * QSettings and choosing which video file of a ride to play. Courses are written through the API
 * or planted as raw keys, then read back for a ride built by ride(), and the remaining keys are
 * inspected after removal. The course tests rely on the key layout, so a change to it must still
 * read the planted keys. The video tests switch the HD and 4K settings and look at the resolution
 * or bit rate of the file that is picked.
 */
#include "config/velomirasettings.h"
#include "tests/support/testenvironment.h"

#include <QtTest>

#include <memory>

using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::config::VelomiraSettings;
using velomira::model::VideoInformation;

using velomira::model::Course;

namespace {

// Builds a ride whose slope profile runs from 0 to totalDistance. The name matters because courses
// are stored under it, and the distance because it supplies a missing course end.
RealLifeVideo ride(const QString& name, double totalDistance = 12345.9,
                   const std::vector<VideoInformation>& files = {})
{
    const RealLifeVideoDetails details("ride.rlv", name, "", RealLifeVideoFileType::TACX);
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0, 0, 100), ProfileEntry(totalDistance, 0, 100)});
    return RealLifeVideo(details, files, {}, {}, profile, {}, {}, {});
}

// Only the id, the resolution and the bit rate differ between test files, so nothing else can
// influence the choice.
VideoInformation file(int id, int resolution, std::int64_t bitRate)
{
    return VideoInformation::createForWebVideo(id, resolution, "h264", 30.0, bitRate, 1000, 0);
}

QStringList courseNames(const std::vector<Course>& courses)
{
    QStringList names;
    for (const Course& course : courses)
        names.append(course.name());
    // Sorted so that comparisons do not depend on the order in which courses are returned.
    names.sort();
    return names;
}

} // namespace

class TestRlvSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;

private slots:
    // The environment is set up before the settings are cleared, and cleanup() clears them again
    // before letting it go.
    void init() { m_env = std::make_unique<velomira::test::TestEnvironment>(); QSettings().clear(); }
    void cleanup() { QSettings().clear(); m_env.reset(); }

    void storedCourseIsRead()
    {
        QSettings store;
        // Each ride has a group made of its name and .custom_courses. The start is stored under
        // the course name and the end under the same name with _end added.
        store.setValue("Alps.custom_courses/Climb", 1200.0);
        store.setValue("Alps.custom_courses/Climb_end", 5400.0);
        VelomiraSettings settings;
        const auto courses = settings.rlvSettings().customCoursesForRlv(ride("Alps"));
        QCOMPARE(courses.size(), std::size_t(1));
        QCOMPARE(courses[0].name(), QStringLiteral("Climb"));
        QVERIFY(courses[0].isCustomLocalCourse());
        QCOMPARE(courses[0].start(), 1200.0);
        QCOMPARE(courses[0].end(), 5400.0);
    }

    void missingEndGivesTheRideEnd()
    {
        QSettings().setValue("Alps.custom_courses/Top", 300.0);
        VelomiraSettings settings;
        const auto courses = settings.rlvSettings().customCoursesForRlv(ride("Alps", 12345.9));
        QCOMPARE(courses.size(), std::size_t(1));
        // The ride ends at 12345.9 and the fraction is cut off, not rounded, which would give
        // 12346.
        QCOMPARE(courses[0].end(), 12345.0);
    }

    void endKeysAreNeverCourses()
    {
        // An end without a matching start must not show up as a course named Lonely_end.
        QSettings().setValue("Alps.custom_courses/Lonely_end", 300.0);
        VelomiraSettings settings;
        QVERIFY(settings.rlvSettings().customCoursesForRlv(ride("Alps")).empty());
        QVERIFY(settings.rlvSettings().customCoursesForRlv(ride("Unknown")).empty());
    }

    void addAndRemove()
    {
        VelomiraSettings settings;
        RealLifeVideo rlv = ride("Alps");
        const Course climb = Course::createCustomLocalCourse("Climb", 100, 900);
        // Adding changes both sides: the ride object passed in gains the course, and the settings
        // gain its two keys.
        settings.rlvSettings().addCustomCourse(rlv, climb);
        QVERIFY(rlv.hasCustomCourse(climb));
        QCOMPARE(QSettings().value("Alps.custom_courses/Climb").toDouble(), 100.0);
        QCOMPARE(QSettings().value("Alps.custom_courses/Climb_end").toDouble(), 900.0);
        // A new settings object shows that the course comes from storage and not from something
        // the first object remembers.
        QCOMPARE(courseNames(VelomiraSettings().rlvSettings().customCoursesForRlv(rlv)), QStringList{"Climb"});

        settings.rlvSettings().removeCustomCourse(rlv, climb);
        QVERIFY(!rlv.hasCustomCourse(climb));
        QVERIFY(settings.rlvSettings().customCoursesForRlv(rlv).empty());
        // Removal deletes the start and the end; a forgotten _end key would still be listed here.
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    void otherKindsAreNotRemoved_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("local") << 0;
        QTest::newRow("custom web") << 1;
    }
    void otherKindsAreNotRemoved()
    {
        QFETCH(int, kind);
        // Name and range equal the stored keys, so only the kind of the course can keep it from
        // being removed.
        const Course course = kind == 0 ? Course::createLocalCourse("Climb", 100, 900)
                                        : Course::newCustomWebCourse("Climb", 100, 900);
        QSettings().setValue("Alps.custom_courses/Climb", 100.0);
        QSettings().setValue("Alps.custom_courses/Climb_end", 900.0);
        const RealLifeVideoDetails details("ride.rlv", "Alps", "", RealLifeVideoFileType::TACX);
        RealLifeVideo rlv(details, {}, {course}, {}, Profile(), {}, {}, {});
        VelomiraSettings settings;
        settings.rlvSettings().removeCustomCourse(rlv, course);
        QCOMPARE(rlv.courses().size(), std::size_t(1));
        // Both planted keys must survive, just as the ride keeps its course.
        QCOMPARE(QSettings().allKeys().size(), 2);
    }

    // A course whose name ends in "_end" is a course like any other, also
    // next to a course of the base name.
    void courseNamedLikeAnEndKey()
    {
        VelomiraSettings settings;
        RealLifeVideo rlv = ride("Alps");
        settings.rlvSettings().addCustomCourse(rlv, Course::createCustomLocalCourse("X", 10, 20));
        // In the plain layout, the end of X (20) and the start of X_end (500) would both claim the
        // key X_end. Both numbers have to come back unmixed.
        settings.rlvSettings().addCustomCourse(rlv, Course::createCustomLocalCourse("X_end", 500, 800));
        const auto courses = VelomiraSettings().rlvSettings().customCoursesForRlv(rlv);
        QCOMPARE(courseNames(courses), (QStringList{"X", "X_end"}));
        for (const Course& course : courses) {
            if (course.name() == "X") {
                QCOMPARE(course.start(), 10.0);
                QCOMPARE(course.end(), 20.0);
            } else {
                QCOMPARE(course.start(), 500.0);
                QCOMPARE(course.end(), 800.0);
            }
        }
        // Removing X_end must not take the end of X with it, hence the check for 20 below.
        settings.rlvSettings().removeCustomCourse(rlv, Course::createCustomLocalCourse("X_end", 500, 800));
        const auto left = settings.rlvSettings().customCoursesForRlv(rlv);
        QCOMPARE(courseNames(left), QStringList{"X"});
        QCOMPARE(left[0].end(), 20.0);
    }

    // Ride and course names are keys: "/" and "\" must not route them elsewhere.
    void namesWithSeparatorsStayInTheirGroup()
    {
        VelomiraSettings settings;
        RealLifeVideo rlv = ride("Paris/Roubaix");
        // The course name is a/b\c, with a single backslash once C++ has read the literal.
        settings.rlvSettings().addCustomCourse(rlv, Course::createCustomLocalCourse("a/b\\c", 10, 20));
        QSettings store;
        QCOMPARE(store.childGroups(), QStringList{"Paris%2FRoubaix.custom_courses"});
        store.beginGroup("Paris%2FRoubaix.custom_courses");
        // childKeys() lists only keys directly in the group, so two means that start and end did
        // not slip into a subgroup at the slash.
        QCOMPARE(store.childKeys().size(), 2);
        store.endGroup();
        const auto courses = settings.rlvSettings().customCoursesForRlv(rlv);
        QCOMPARE(courseNames(courses), QStringList{"a/b\\c"});
        settings.rlvSettings().removeCustomCourse(rlv, courses[0]);
        QVERIFY(store.allKeys().isEmpty());
    }

    void unescapedKeysOfEarlierVersionsAreRead()
    {
        QSettings store;
        // Here the percent signs are stored as they are, both in the ride's group and in the
        // course keys.
        store.setValue("100% climbs.custom_courses/Steep%", 40.0);
        store.setValue("100% climbs.custom_courses/Steep%_end", 80.0);
        VelomiraSettings settings;
        RealLifeVideo rlv = ride("100% climbs");
        const auto courses = settings.rlvSettings().customCoursesForRlv(rlv);
        QCOMPARE(courseNames(courses), QStringList{"Steep%"});
        QCOMPARE(courses[0].end(), 80.0);
        // Removal has to find the unescaped spelling as well, or the course would reappear at the
        // next read.
        settings.rlvSettings().removeCustomCourse(rlv, courses[0]);
        QVERIFY(store.allKeys().isEmpty());
    }

    void videoChoice_data()
    {
        QTest::addColumn<bool>("hd");
        QTest::addColumn<bool>("fourk");
        QTest::addColumn<int>("resolution");
        // With neither setting on, the 1280 file is taken. 4K does not need HD to be on, and it
        // wins when both are.
        QTest::newRow("neither") << false << false << 1280;
        QTest::newRow("hd") << true << false << 1920;
        QTest::newRow("4k only") << false << true << 3840;
        QTest::newRow("both") << true << true << 3840;
    }
    void videoChoice()
    {
        QFETCH(bool, hd);
        QFETCH(bool, fourk);
        QFETCH(int, resolution);
        VelomiraSettings settings;
        settings.setHdVideoEnabled(hd);
        settings.set4kVideoEnabled(fourk);
        // The files are not sorted by resolution, so taking the first or the last one could not
        // satisfy all rows.
        const std::vector<VideoInformation> files{file(1, 1280, 1), file(2, 3840, 1), file(3, 1920, 1)};
        QCOMPARE(settings.rlvSettings().selectVideoInformationForSettings(files).resolution(), resolution);
        // The same choice is expected whether the list is passed directly or taken from a ride.
        QCOMPARE(settings.rlvSettings().videoInformationForSettings(ride("A", 100, files)).resolution(), resolution);
    }

    void higherBitRateWinsAtEqualResolution()
    {
        VelomiraSettings settings;
        settings.setHdVideoEnabled(true);
        // The better file stands second, so simply keeping the first match would fail.
        const std::vector<VideoInformation> files{file(1, 1920, 6000000), file(2, 1920, 8000000)};
        QCOMPARE(settings.rlvSettings().selectVideoInformationForSettings(files).bitRate(), 8000000);
    }

    void noAllowedFile()
    {
        VelomiraSettings settings;
        settings.set4kVideoEnabled(false);
        // The vector type is spelled out because the function also accepts a whole ride, as the
        // last check shows.
        QVERIFY(!settings.rlvSettings().hasVideoWithCorrectSettings(std::vector<VideoInformation>{file(1, 3840, 1)}));
        // An empty list gives an invalid result instead of an error, so callers have to test
        // isValid().
        QVERIFY(!settings.rlvSettings().selectVideoInformationForSettings({}).isValid());
        QVERIFY(!settings.rlvSettings().hasVideoWithCorrectSettings(std::vector<VideoInformation>{}));
        QVERIFY(settings.rlvSettings().hasVideoWithCorrectSettings(ride("A", 100, {file(1, 720, 1)})));
    }
};

QTEST_GUILESS_MAIN(TestRlvSettings)
#include "tst_rlvsettings.moc"
