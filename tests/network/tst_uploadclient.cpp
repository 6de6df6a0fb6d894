/*
 * Checks how an upload gets its name from a ride summary and how an upload reply tells its
 * progress and outcome. Progress is passed on within the call that sets it, while finished comes
 * on a later turn of the event loop. The outcome and deletion tests rest on that gap: a caller may
 * still connect after the result is set, and a reply deleted in between must not signal.
 */
#include "model/activitysummary.h"
#include "network/upload/thirdpartyactivityuploadreply.h"
#include "network/upload/uploadclient.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using velomira::model::ActivitySummary;
using velomira::network::ThirdPartyActivityUploadReply;
using velomira::network::UploadClient;

class TestUploadClient : public QObject
{
    Q_OBJECT

private slots:
    void uploadNameField_data()
    {
        // The type travels as an int, which QTest can store without the enum being registered as a
        // metatype; the test casts it back.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("workout");
        QTest::addColumn<QString>("expected");
        // A null string means no workout. The empty string in a later row is a workout whose name
        // is empty, so it still adds the separator and the expected name ends in " - ".
        const QString none;
        QTest::newRow("web ride with workout") << int(ActivitySummary::WEB_RIDE) << QStringLiteral("Sweet spot")
                                               << QStringLiteral("Velomira - Col du Galibier - Sweet spot");
        QTest::newRow("web ride without workout")
            << int(ActivitySummary::WEB_RIDE) << none << QStringLiteral("Velomira - Col du Galibier");
        QTest::newRow("web ride, empty workout name")
            << int(ActivitySummary::WEB_RIDE) << QStringLiteral("") << QStringLiteral("Velomira - Col du Galibier - ");
        // A local ride gets neither the prefix nor the workout, even though one is set.
        QTest::newRow("local ride with workout")
            << int(ActivitySummary::LOCAL_RIDE) << QStringLiteral("Sweet spot") << QStringLiteral("Col du Galibier");
    }

    void uploadNameField()
    {
        QFETCH(int, type);
        QFETCH(QString, workout);
        QFETCH(QString, expected);
        const ActivitySummary summary = ActivitySummary::builder()
                                            .type(ActivitySummary::Type(type))
                                            .rlvName(QStringLiteral("Col du Galibier"))
                                            .workoutName(workout)
                                            .build();
        QCOMPARE(UploadClient::determineUploadNameField(summary), expected);
    }

    void outcome_data()
    {
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<bool>("ok");
        // The rows sit on the edges of the accepted range: 200 and 299 count as success, 199 and
        // 304 do not.
        QTest::newRow("201") << 201 << true;
        QTest::newRow("200") << 200 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("304") << 304 << false;
        QTest::newRow("199") << 199 << false;
        // -1 is only this table's mark for calling setFailed; it is not passed on as a status.
        QTest::newRow("failed") << -1 << false;
    }

    // The outcome is told on a later turn, so a caller can connect after the call.
    void outcome()
    {
        QFETCH(int, statusCode);
        QFETCH(bool, ok);
        ThirdPartyActivityUploadReply reply;
        if (statusCode < 0)
            reply.setFailed();
        else
            reply.setStatusCode(statusCode);
        QSignalSpy finished(&reply, &ThirdPartyActivityUploadReply::finished);
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(1000));
        QCOMPARE(reply.statusOk(), ok);
        // Gives a second, wrongly queued finished signal the chance to show up before the final
        // count.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }

    void deletedReplyStaysSilent()
    {
        int finishedCount = 0;
        // Made on the heap so that it can be destroyed while its signal is still pending.
        auto* reply = new ThirdPartyActivityUploadReply(nullptr);
        connect(reply, &ThirdPartyActivityUploadReply::finished, this, [&finishedCount] { ++finishedCount; });
        reply->setFailed();
        delete reply;
        // Zero-delay steps run in posting order: once this one ran, the reply's would have too.
        bool laterTurn = false;
        QTimer::singleShot(0, this, [&laterTurn] { laterTurn = true; });
        QTRY_VERIFY(laterTurn);
        QCOMPARE(finishedCount, 0);
    }

    void progressPassesAtOnce()
    {
        ThirdPartyActivityUploadReply reply;
        QSignalSpy progress(&reply, &ThirdPartyActivityUploadReply::uploadProgress);
        reply.setUploadProgress(512, 2048);
        // No event loop has run since the call, so the signal must have been sent directly from
        // it.
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.at(0).at(0).toLongLong(), 512);
        QCOMPARE(progress.at(0).at(1).toLongLong(), 2048);
    }
};

QTEST_GUILESS_MAIN(TestUploadClient)
#include "tst_uploadclient.moc"
