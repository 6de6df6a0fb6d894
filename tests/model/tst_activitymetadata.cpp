/*
 * Builds metadata objects through ActivityMetaDataBuilder and checks what their getters report:
 * zero, false or empty for a field that was not set, and the given value for one that was. Every
 * builder chain ends in build(), and only the finished object is inspected. The last test is table
 * driven: Qt Test runs the _data slot first, then calls the test slot once per row, and QFETCH
 * copies that row's values into locals.
 */
#include "model/activitymetadata.h"

#include <QTest>

using velomira::ant::ProductInformation;
using velomira::model::ActivityMetaData;
using velomira::model::ActivityMetaDataBuilder;

class TestActivityMetaData : public QObject {
    Q_OBJECT

private slots:
    void freshBuilderHoldsNothing();
    void settersStoreTheirField();
    // Qt Test finds the table by name, as the test slot's name plus _data, so the two must be
    // renamed together.
    void noneForNonPositiveSessionAndSeconds_data();
    void noneForNonPositiveSessionAndSeconds();
};

void TestActivityMetaData::freshBuilderHoldsNothing()
{
    const ActivityMetaData metaData = ActivityMetaDataBuilder().build();
    QCOMPARE(metaData.userId(), 0);
    QCOMPARE(metaData.courseId(), 0);
    QVERIFY(!metaData.isFavorite());
    QCOMPARE(metaData.rating(), 0);
    QVERIFY(!metaData.isUsingVirtualPower());
    QVERIFY(!metaData.isUsingFixedPower());
    QCOMPARE(metaData.elevationCorrectionPercentage(), 0);
    QCOMPARE(metaData.productInformation().vendorId(), 0);
    QCOMPARE(metaData.productInformation().modelId(), 0);
    QVERIFY(metaData.productInformation().vendorName().isEmpty());
    QVERIFY(metaData.videoCodec().isEmpty());
    QCOMPARE(metaData.resolution(), 0);
    QCOMPARE(metaData.serverId(), 0);
    QCOMPARE(metaData.trainingSessionId(), 0);
    QCOMPARE(metaData.workoutSeconds(), 0);
}

void TestActivityMetaData::settersStoreTheirField()
{
    const ActivityMetaData metaData = ActivityMetaDataBuilder()
                                          .userId(11)
                                          .courseId(22)
                                          .favorite(true)
                                          .rating(4)
                                          .virtualPower(true)
                                          .fixedPower(true)
                                          .elevationCorrectionPercentage(60)
                                          .productionInformation(ProductInformation(89, 2875))
                                          .videoCodec("hevc")
                                          .resolution(3840)
                                          .serverId(7)
                                          .trainingSessionId(1234)
                                          .workoutSeconds(3600)
                                          .build();
    QCOMPARE(metaData.userId(), 11);
    QCOMPARE(metaData.courseId(), 22);
    QVERIFY(metaData.isFavorite());
    QCOMPARE(metaData.rating(), 4);
    QVERIFY(metaData.isUsingVirtualPower());
    QVERIFY(metaData.isUsingFixedPower());
    QCOMPARE(metaData.elevationCorrectionPercentage(), 60);
    // The constructor was handed only the numbers 89 and 2875, so the vendor name has to be
    // derived from them.
    QCOMPARE(metaData.productInformation().vendorName(), QStringLiteral("Tacx"));
    QCOMPARE(metaData.productInformation().modelId(), 2875);
    QCOMPARE(metaData.videoCodec(), QStringLiteral("hevc"));
    QCOMPARE(metaData.resolution(), 3840);
    QCOMPARE(metaData.serverId(), 7);
    QCOMPARE(metaData.trainingSessionId(), 1234);
    QCOMPARE(metaData.workoutSeconds(), 3600);
    // A round trip through QVariant needs the type to be usable as a Qt meta type; one field
    // stands in for the whole copy.
    QCOMPARE(QVariant::fromValue(metaData).value<ActivityMetaData>().serverId(), 7);
}

void TestActivityMetaData::noneForNonPositiveSessionAndSeconds_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    // -3 is stored as 0, the same as an absent value, while 1 is the smallest number that is kept.
    QTest::newRow("negative") << -3 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("positive") << 1 << 1;
}

void TestActivityMetaData::noneForNonPositiveSessionAndSeconds()
{
    QFETCH(int, given);
    QFETCH(int, stored);
    // The same number goes into both setters, so one table covers both fields.
    const ActivityMetaData metaData = ActivityMetaDataBuilder().trainingSessionId(given).workoutSeconds(given).build();
    QCOMPARE(metaData.trainingSessionId(), stored);
    QCOMPARE(metaData.workoutSeconds(), stored);
}

// The generated main() creates no GUI application. The moc include has to follow because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestActivityMetaData)
#include "tst_activitymetadata.moc"
