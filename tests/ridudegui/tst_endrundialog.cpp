#include "ridudegui/endrundialog.h"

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
        const EndRunDialogArguments arguments;
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.result(), EndRunResult::CONTINUE);
    }

    void eachActionGivesItsAnswer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("saves");
        QTest::newRow("save") << "save" << int(ActivityPhase::RIDE) << int(EndRunResult::SAVE) << 1;
        QTest::newRow("discard") << "discard" << int(ActivityPhase::RIDE) << int(EndRunResult::DISCARD) << 0;
        QTest::newRow("continue") << "continueRide" << int(ActivityPhase::RIDE) << int(EndRunResult::CONTINUE) << 0;
        QTest::newRow("cool down while riding") << "skipToCoolDown" << int(ActivityPhase::RIDE)
                                                << int(EndRunResult::SKIP_TO_COOLING_DOWN) << 0;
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
        QList<QString> order;
        connect(&backend, &EndRunDialogBackend::saveRequested, this, [&] { order << "save"; });
        connect(&backend, &EndRunDialogBackend::shouldClose, this, [&] { order << "close"; });
        QVERIFY(QMetaObject::invokeMethod(&backend, action.toLatin1().constData()));
        QCOMPARE(int(backend.result()), result);
        QCOMPARE(order.count("save"), saves);
        // The save runs before the dialog closes with its answer.
        if (saves)
            QCOMPARE(order, QList<QString>({"save", "close"}));
    }
};

QTEST_MAIN(TestEndRunDialog)
#include "tst_endrundialog.moc"
