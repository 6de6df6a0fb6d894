/*
 * Feeds messages to the log handler and reads back what it wrote: the line format, the thinning of
 * repeated Qt warnings, whole lines from several threads, and the fatal path. The slots share the
 * global logFile, which init points at a new temporary file and writtenLines replaces on each
 * read. A fatal message ends its process, so for that case the executable starts itself again with
 * an environment variable set, and main then runs the fatal child instead of the tests.
 */
#include "util/errorreport.h"
#include "util/loghandler.h"
#include "util/logging.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace velomira::util;

namespace {

// Runs in a child process: a fatal message must leave its line and its report behind.
int runFatalChild(const QString& folder)
{
    // The abort is expected: no core file.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The child never reaches initTestCase, so it sets the pattern itself.
    qSetMessagePattern(QString::fromLatin1(kLogMessagePattern));
    logFile = std::fopen(QFile::encodeName(folder + QStringLiteral("/velomira.log")).constData(), "w");
    setFatalReportFolder(folder);
    qInstallMessageHandler(logMessageHandler);
    // Qt aborts once the handler is done with a fatal message, so the pattern, the log file and
    // the report folder must all be in place before this line.
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO, lcRide().categoryName()).fatal("wheel fell off in /home/rider/ride");
    return 0;
}

} // namespace

class TestLogHandler : public QObject
{
    Q_OBJECT

private:
    // Owned by the test and also reachable through logFile, so the two pointers have to change
    // together.
    std::FILE* m_file = nullptr;

    // Returns the lines written since the last read and starts a new, empty file. No other thread
    // may log meanwhile, because logFile still names the closed stream until it is set again.
    QStringList writtenLines()
    {
        // The same stream is written and then read, which C allows only with a flush or a
        // reposition in between.
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray all;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            all.append(buffer, qsizetype(n));
        std::fclose(m_file);
        m_file = std::tmpfile();
        logFile = m_file;
        QStringList lines = QString::fromUtf8(all).split(QLatin1Char('\n'));
        // The final newline leaves an empty last element: "a\nb\n" splits into "a", "b" and "". An
        // empty file splits into one empty string, so it ends up as an empty list.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Calls the handler directly, so the tests need not install it and no category filter can drop
    // a message first.
    static void log(QtMsgType type, const QString& text, const char* category = "velomira.video")
    {
        QMessageLogContext context("file.cpp", 10, "void f()", category);
        logMessageHandler(type, context, text);
    }

    // Cuts off the time stamp, which differs on each run. A line without one comes back with a
    // marker in front, so the comparison fails and shows the line.
    static QString body(const QString& line)
    {
        static const QRegularExpression prefix(
            QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\\] (.*)$"),
            QRegularExpression::DotMatchesEverythingOption);
        const auto match = prefix.match(line);
        return match.hasMatch() ? match.captured(1) : QStringLiteral("<no time stamp> ") + line;
    }

    // Holds the id of the calling thread, so it matches only lines logged from that same thread.
    static QString threadTag()
    {
        return QStringLiteral("[t:%1]").arg(gettid());
    }

private slots:
    void initTestCase() { qSetMessagePattern(QString::fromLatin1(kLogMessagePattern)); }
    void init()
    {
        // The thinning counts last longer than one test; without the reset, "first of the session"
        // would show up only in the first test that sends such a warning.
        testing::resetLogThinning();
        m_file = std::tmpfile();
        logFile = m_file;
    }
    void cleanup()
    {
        // Cleared before the close, so that a later message cannot reach a closed stream.
        logFile = nullptr;
        std::fclose(m_file);
        m_file = nullptr;
    }

    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("start");
        QTest::newRow("debug") << int(QtDebugMsg) << "debug [velomira.network] ";
        QTest::newRow("info") << int(QtInfoMsg) << "info [velomira.network] ";
        QTest::newRow("warning") << int(QtWarningMsg) << ">>> warning [velomira.network] ";
        QTest::newRow("critical") << int(QtCriticalMsg) << ">>> critical [velomira.network] ";
    }
    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QString, start);
        log(QtMsgType(type), QStringLiteral("hello"), "velomira.network");
        const QStringList lines = writtenLines();
        QCOMPARE(lines.size(), 1);
        // For the info row the whole body reads "info [velomira.network] [t:<id>] hello"; only
        // warnings and worse carry the ">>>" mark.
        QCOMPARE(body(lines.first()), start + threadTag() + QStringLiteral(" hello"));
    }

    void demuxerWarningOnce()
    {
        const QString text = QStringLiteral("QFFmpeg::Demuxer received AVPacket with pts == AV_NOPTS_VALUE, stream 0");
        log(QtWarningMsg, text);
        log(QtWarningMsg, text);
        log(QtWarningMsg, text);
        const QStringList lines = writtenLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(text + " (repeats for every packet of this video -- no longer logged)"));
    }

    void imageProviderEveryHundredth()
    {
        const QString text = QStringLiteral("qrc:/x.qml:3: Failed to get image from provider: image://thumbs/12");
        // Of 200 equal warnings, number 1 is logged in full and numbers 100 and 200 as running
        // counts, which makes three lines.
        for (int i = 0; i < 200; ++i)
            log(QtWarningMsg, text);
        const QStringList lines = writtenLines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(text + "  [first of the session; from now on only every 100th is logged]"));
        QVERIFY(lines[1].endsWith("] 100 image provider cache misses (the picture loads in the background) so far "
                                  "this session (only every 100th is logged)"));
        QVERIFY(lines[2].contains("] 200 image provider cache misses"));
    }

    void touchPointOnlyAtStart()
    {
        // The match is tied to the start of the text. The first message gets the note, the second
        // is dropped, and the third, with "qt: " in front, passes unchanged: two lines.
        log(QtWarningMsg, QStringLiteral("point is not in activePoints 3"));
        log(QtWarningMsg, QStringLiteral("point is not in activePoints 4"));
        log(QtWarningMsg, QStringLiteral("qt: point is not in activePoints"));
        const QStringList lines = writtenLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("point is not in activePoints 3  [first of the session; from now on only every "
                                  "100th is logged]"));
        QVERIFY(lines[1].endsWith("] qt: point is not in activePoints"));
    }

    void otherTypesAreNotThinned()
    {
        const QString text = QStringLiteral("point is not in activePoints");
        // The debug and critical messages come first to show that they do not count either: the
        // warning after them is still the first of the session.
        log(QtDebugMsg, text);
        log(QtCriticalMsg, text);
        log(QtWarningMsg, text);
        const QStringList lines = writtenLines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith("] " + text));
        QVERIFY(lines[1].endsWith("] " + text));
        QVERIFY(lines[2].contains("[first of the session"));
    }

    void lineBreaksStay()
    {
        // The second half of a message with a line break has no time stamp or category, so a
        // reader of the log cannot expect a prefix on each line.
        log(QtInfoMsg, QStringLiteral("one\ntwo"));
        const QStringList lines = writtenLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("] one"));
        QCOMPARE(lines[1], QStringLiteral("two"));
    }

    void withoutLogFile()
    {
        // Only the global is cleared. m_file stays open, so reading it shows that nothing was
        // written there.
        logFile = nullptr;
        log(QtWarningMsg, QStringLiteral("to stderr only"));
        QVERIFY(writtenLines().isEmpty());
    }

    void linesOfManyThreadsStayWhole()
    {
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([t] {
                for (int i = 0; i < 200; ++i)
                    log(QtInfoMsg, QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(QString(50, 'x')));
            }));
            threads.last()->start();
        }
        // All threads must have ended before writtenLines closes and replaces the file they write
        // to.
        for (QThread* thread : threads) {
            thread->wait();
            delete thread;
        }
        const QStringList lines = writtenLines();
        QCOMPARE(lines.size(), 800);
        // Anchored at both ends, with exactly 50 x, so a line that is cut short or mixed with
        // another thread's text does not match. Four threads with 200 messages each give the 800
        // lines.
        static const QRegularExpression whole(QStringLiteral("^\\[[^]]+Z\\] info \\[velomira.video\\] \\[t:\\d+\\] "
                                                             "thread \\d line \\d+ x{50}$"));
        for (const QString& line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }

    void fatalWritesLineAndReportThenAborts()
    {
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable makes main in the started process take the fatal path.
        env.insert(QStringLiteral("TST_LOGHANDLER_FATAL_FOLDER"), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        // The abort counts as a crash exit; a child that returned from runFatalChild would show a
        // normal exit.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QFile log(dir.filePath(QStringLiteral("velomira.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        // The pattern spans the whole file, so the fatal line must be the only one, complete with
        // its newline.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[[^]]+Z\\] >>> fatal \\[velomira.ride\\] \\[t:\\d+\\] wheel "
                                                   "fell off in /home/rider/ride\\n$"))
                     .match(logged)
                     .hasMatch(),
                 qPrintable(logged));

        const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("pending-error-report-*.json")});
        QCOMPARE(reports.size(), 1);
        QFile reportFile(dir.filePath(reports.first()));
        QVERIFY(reportFile.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(reportFile.readAll()).object();
        QCOMPARE(report.value("errorSource").toString(), QStringLiteral("Crash"));
        // The report shortens the home folder to "~", while the log line checked above keeps the
        // full path.
        QCOMPARE(report.value("errorMessage").toString(), QStringLiteral("wheel fell off in ~/ride"));
    }
};

// Written out in place of the Qt Test macro because the choice between child and tests has to be
// made before any test runs.
int main(int argc, char* argv[])
{
    const QString fatalFolder = qEnvironmentVariable("TST_LOGHANDLER_FATAL_FOLDER");
    QCoreApplication app(argc, argv);
    if (!fatalFolder.isEmpty())
        return runFatalChild(fatalFolder);
    TestLogHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loghandler.moc"
