/*
 * Pins down how Course factories fill in a course, what its JSON holds, and how courses compare
 * and sort. Qt Test calls the private slots one by one, and a slot with a matching _data slot runs
 * once for each row of that table. The courses are built inside each slot, so no slot depends on
 * another having run.
 */
#include "model/course.h"

#include <QtTest>

#include <algorithm>

using velomira::model::Course;

class TestCourse : public QObject
{
    Q_OBJECT

private slots:
    void factories()
    {
        const Course full = Course::createCompleteDistanceCourse("Full", 12500);
        QCOMPARE(full.start(), 0.0);
        QCOMPARE(full.end(), 12500.0);
        QCOMPARE(full.id(), -1);
        QVERIFY(full.isPrivate());
        QCOMPARE(full.type(), Course::COMPLETE_DISTANCE);

        const Course resume = Course::createResumableRide(3000, 12500);
        QVERIFY(!resume.isPrivate());
        QVERIFY(resume.isResumableRide());
        QCOMPARE(resume.name(), QCoreApplication::translate("Course", "Resume unfinished ride"));

        const Course web = Course::createCustomWebCourseWithId(17, "Climb", 100, 900, false);
        QCOMPARE(web.id(), 17);
        QVERIFY(!web.isPrivate());
        QVERIFY(web.isCustomCourse() && web.isCustomWebCourse() && !web.isCustomLocalCourse());

        // With no name given the name must be null, which is stricter than empty: a QString made
        // from "" would fail isNull().
        const Course unnamed = Course::createCustomCourseWithStartAndEnd(5, 10);
        QVERIFY(unnamed.name().isNull());
        QCOMPARE(unnamed.type(), Course::LOCAL);

        const Course none;
        QCOMPARE(none.id(), -1);
        QVERIFY(none.name().isNull());
        QCOMPARE(int(none.type()), 0);
        QVERIFY(none.isPrivate());
    }

    void jsonIsAlwaysPrivate()
    {
        // The course is built with the private flag false, yet the JSON below must still say 1.
        const Course c = Course::createCustomWebCourseWithId(3, "Top", 100.5, 900, false);
        const QJsonObject json = c.toJson();
        QCOMPARE(json.value("courseName").toString(), QStringLiteral("Top"));
        QCOMPARE(json.value("startDistance").toDouble(), 100.5);
        QCOMPARE(json.value("endDistance").toDouble(), 900.0);
        // The flag is expected as the number 1; a JSON true would not compare equal to it.
        QCOMPARE(json.value("privateCourse"), QJsonValue(1));
        // Catches any additional key, such as an id or a type, that the four checks by name would
        // miss.
        QCOMPARE(json.size(), 4);
    }

    void equality_data()
    {
        QTest::addColumn<Course>("a");
        QTest::addColumn<Course>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("private flag ignored")
            << Course::createCustomWebCourseWithId(1, "x", 0, 10, true)
            << Course::createCustomWebCourseWithId(1, "x", 0, 10, false) << true;
        QTest::newRow("ids differ") << Course::createCustomWebCourseWithId(1, "x", 0, 10, true)
                                    << Course::createCustomWebCourseWithId(2, "x", 0, 10, true)
                                    << false;
        QTest::newRow("types differ") << Course::createLocalCourse("x", 0, 10)
                                      << Course::createCustomLocalCourse("x", 0, 10) << false;
        // A relative tolerance shrinks with the values compared, so next to 0 even 1e-20 counts as
        // a difference.
        QTest::newRow("zero start only equals zero") << Course::createLocalCourse("x", 0, 10)
                                                     << Course::createLocalCourse("x", 1e-20, 10)
                                                     << false;
        // Here 1e-10 on 1000 is a relative difference of 1e-13, small enough to count as equal.
        QTest::newRow("tiny relative difference")
            << Course::createLocalCourse("x", 1000, 2000)
            << Course::createLocalCourse("x", 1000 + 1e-10, 2000) << true;
    }
    void equality()
    {
        QFETCH(Course, a);
        QFETCH(Course, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
    }

    void order()
    {
        // Kind outranks start: "z" at 500 goes before "a" at 0, and the resumable ride goes last
        // although it starts at 10. Among the web courses start comes first, then name, so "A"
        // precedes "b" at 100.
        std::vector<Course> courses = {
            Course::createResumableRide(10, 20),
            Course::newCustomWebCourse("b", 100, 200),
            Course::newCustomWebCourse("A", 100, 200),
            Course::newCustomWebCourse("a", 0, 200),
            Course::createCustomLocalCourse("z", 500, 600),
            Course::createLocalCourse("file", 50, 60),
            Course::createCompleteDistanceCourse("Full", 1000),
        };
        // std::sort is not stable, so the expected list is only fixed as long as no two of these
        // courses tie.
        std::sort(courses.begin(), courses.end());
        QStringList names;
        for (const Course& c : courses)
            names << c.name();
        QCOMPARE(names, QStringList({"Full", "file", "z", "a", "A", "b",
                                     QCoreApplication::translate("Course", "Resume unfinished ride")}));
    }
};

QTEST_GUILESS_MAIN(TestCourse)
#include "tst_course.moc"
