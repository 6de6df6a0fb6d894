/*
 * Checks the name strings behind the logging category accessors, which levels the perf category
 * lets through, and that an accessor keeps handing back one object. The names are table rows, so a
 * changed category name fails under its own row tag.
 */
#include "util/logging.h"

#include <QtTest>

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void categoryNames_data()
    {
        // Both columns are QString because Qt Test turns the string literals streamed into a row
        // into QString; a column of another type would not match them.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ant") << lcAnt().categoryName() << "velomira.ant";
        QTest::newRow("ble") << lcBle().categoryName() << "velomira.ble";
        QTest::newRow("config") << lcConfig().categoryName() << "velomira.config";
        QTest::newRow("crypto") << lcCrypto().categoryName() << "velomira.crypto";
        QTest::newRow("db") << lcDb().categoryName() << "velomira.db";
        QTest::newRow("gui") << lcGui().categoryName() << "velomira.gui";
        QTest::newRow("importer") << lcImport().categoryName() << "velomira.importer";
        QTest::newRow("network") << lcNet().categoryName() << "velomira.network";
        QTest::newRow("oauth") << lcOauth().categoryName() << "velomira.network.oauth";
        QTest::newRow("perf") << lcPerf().categoryName() << "velomira.perf";
        QTest::newRow("qml") << lcQml().categoryName() << "velomira.qml";
        QTest::newRow("ride") << lcRide().categoryName() << "velomira.ride";
        QTest::newRow("upload") << lcUpload().categoryName() << "velomira.network.upload";
        QTest::newRow("util") << lcUtil().categoryName() << "velomira.util";
        QTest::newRow("video") << lcVideo().categoryName() << "velomira.video";
    }
    void categoryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(name, expected);
    }

    // The debug check on the ride category is the contrast: it shows that the quiet belongs to
    // perf and not to a rule that silences every category.
    void perfIsQuietBelowWarnings()
    {
        QVERIFY(!lcPerf().isDebugEnabled());
        QVERIFY(!lcPerf().isInfoEnabled());
        QVERIFY(lcPerf().isWarningEnabled());
        QVERIFY(lcRide().isDebugEnabled());
    }

    // Compares addresses, not names, so an accessor that built a new category per call would fail.
    void sameObjectEveryCall() { QCOMPARE(&lcVideo(), &lcVideo()); }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
