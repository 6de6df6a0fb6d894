/*
 * Drives EndRunDialogBackend directly, with no window: each test fills an EndRunDialogArguments,
 * builds the backend from it and reads back texts, flags, result or signals. The arguments must be
 * complete before the backend is constructed. Slots ending in _data supply rows, and Qt Test runs
 * the slot of the same name once per row with a fresh backend, so the tests share no state.
 */
#include "ridudegui/endrundialog.h"

#include "ridudegui/ridestart/postridesummary.h"

#include <QSignalSpy>
#include <QTest>

using velomira::model::ActivityPhase;
using velomira::ride::EndRunDialogArguments;
using velomira::ride::EndRunResult;
using velomira::ridudegui::EndRunDialogBackend;

class TestEndRunDialog : public QObject
{
    Q_OBJECT

private slots:
    void closingTheWindowAnswersContinue()
    {
        // No action is invoked, so this pins the result's starting value: only an explicit choice
        // may end the ride.
        const EndRunDialogArguments arguments;
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.result(), EndRunResult::CONTINUE);
    }

    void titleAndButtonsFollowThePhase_data()
    {
        // The phase travels as an int and is cast back to ActivityPhase in the test; column types
        // here must match the QFETCH types there.
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("coolDown");
        // Skipping to the cool-down is offered in the ride phase only, and cancel disappears once
        // the cool-down has begun.
        QTest::newRow("warm-up") << int(ActivityPhase::WARM_UP) << "End and save ride?" << true << false;
        QTest::newRow("ride") << int(ActivityPhase::RIDE) << "End and save ride?" << true << true;
        QTest::newRow("cool-down") << int(ActivityPhase::COOL_DOWN) << "Save ride?" << false << false;
    }

    void titleAndButtonsFollowThePhase()
    {
        QFETCH(int, phase);
        QFETCH(QString, title);
        QFETCH(bool, cancel);
        QFETCH(bool, coolDown);
        EndRunDialogArguments arguments;
        arguments.phase = ActivityPhase(phase);
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.title(), title);
        QCOMPARE(backend.showCancel(), cancel);
        QCOMPARE(backend.canSkipToCoolDown(), coolDown);
    }

    // The summary covers the ride part only, with the rider's FTP.
    void summaryLeavesOutWarmUpAndCoolDown()
    {
        using velomira::model::ActivitySample;
        EndRunDialogArguments arguments;
        // 200 W in the ride part over an FTP of 250 gives the 80 % expected below.
        arguments.ftp = 250;
        arguments.riderWeightKg = 80;
        arguments.activityFile = velomira::model::ActivityFile("Col", "Full", true);
        // One sample a second from 0 to 900. Seconds 300 and 600 both count as RIDE, so the ride
        // part has 301 samples spanning 300 seconds, shown as 5:00. Were the 100 W samples
        // included, the duration would be 15:00 and the average about 133 W.
        for (int s = 0; s <= 900; ++s) {
            const auto type = s < 300 ? ActivitySample::WARM_UP
                : s > 600           ? ActivitySample::COOL_DOWN
                                    : ActivitySample::RIDE;
            arguments.activityFile.addSample(ActivitySample::builder(std::chrono::seconds(s))
                                                 .type(type)
                                                 .power(type == ActivitySample::RIDE ? 200 : 100)
                                                 .distance(s * 8.0)
                                                 .build());
        }
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.summary()->durationText(), "5:00");
        QCOMPARE(backend.summary()->avgPowerText(), "200 W");
        QCOMPARE(backend.summary()->percentFtpText(), "80 %");
        // Reads the property by name through the meta-object, as QML does, and expects the same
        // object as the C++ getter.
        QCOMPARE(backend.property("summary").value<QObject*>(), backend.summary());
    }

    void eachActionGivesItsAnswer_data()
    {
        // The action column holds the backend's method name, which the test invokes by that
        // string.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("saves");
        QTest::newRow("save") << "save" << int(ActivityPhase::RIDE) << int(EndRunResult::SAVE) << 1;
        QTest::newRow("discard") << "discard" << int(ActivityPhase::RIDE) << int(EndRunResult::DISCARD) << 0;
        QTest::newRow("continue") << "continueRide" << int(ActivityPhase::RIDE) << int(EndRunResult::CONTINUE) << 0;
        QTest::newRow("cool down while riding") << "skipToCoolDown" << int(ActivityPhase::RIDE)
                                                << int(EndRunResult::SKIP_TO_COOLING_DOWN) << 0;
        // With the cool-down already running there is nothing to skip to, so the answer stays
        // CONTINUE.
        QTest::newRow("cool down when cooling down already") << "skipToCoolDown" << int(ActivityPhase::COOL_DOWN)
                                                             << int(EndRunResult::CONTINUE) << 0;
    }

    void eachActionGivesItsAnswer()
    {
        QFETCH(QString, action);
        QFETCH(int, phase);
        QFETCH(int, result);
        QFETCH(int, saves);
        EndRunDialogArguments arguments;
        arguments.phase = ActivityPhase(phase);
        EndRunDialogBackend backend(arguments);
        // Both signals write to one list, which keeps their relative order; separate counters
        // would lose it.
        QList<QString> order;
        connect(&backend, &EndRunDialogBackend::saveRequested, this, [&] { order << "save"; });
        connect(&backend, &EndRunDialogBackend::shouldClose, this, [&] { order << "close"; });
        // invokeMethod returns false when no invokable method has that name, so a renamed or
        // unexposed action fails here. Backend and test share a thread, so the call runs directly
        // and the result and order are ready on the next line.
        QVERIFY(QMetaObject::invokeMethod(&backend, action.toLatin1().constData()));
        QCOMPARE(int(backend.result()), result);
        // Rows other than "save" expect 0, so discarding or continuing must not request a save.
        QCOMPARE(order.count("save"), saves);
        // The save runs before the dialog closes with its answer.
        if (saves)
            QCOMPARE(order, QList<QString>({"save", "close"}));
    }
};

// Creates the application object, then runs the private slots in their declared order.
QTEST_MAIN(TestEndRunDialog)
#include "tst_endrundialog.moc"
