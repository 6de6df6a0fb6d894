// The signals that end a session (a logout, Ctrl+C, a closed terminal) come to
// the GUI thread as a request to end, instead of ending the process at once.
#include "app/terminationsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using velomira::app::TerminationSignals;

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalBecomesARequest_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalBecomesARequest()
    {
        QFETCH(int, number);
        TerminationSignals termination;
        QVERIFY(termination.isInstalled());
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        QCOMPARE(::raise(number), 0);
        QVERIFY(requested.wait());
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().toInt(), number);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
