/*
 * Reports errors and log lines through the util functions and checks the JSON objects that reach
 * the registered callbacks. The state behind those functions outlives a single test: the reporter,
 * the loggers, the user, the repeats already seen and the count of reports. init() therefore
 * resets it before each test and each data row, and puts in a clock that stands still unless a
 * test moves m_now. Most tests then register a reporter that fills m_reports, call reportError and
 * look at what arrived; a report made before that registration does not arrive later, except one
 * restored from a pending file.
 */
#include "util/errorreport.h"
#include "util/logging.h"

#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QtTest>

using namespace velomira::util;

class TestErrorReport : public QObject
{
    Q_OBJECT

private:
    QList<QJsonObject> m_reports;
    // The time that the report clock returns. It is not set back between tests, so tests may rely
    // only on the steps they add to it, not on the date.
    QDateTime m_now = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);

    void collectReports()
    {
        registerErrorReporter([this](const QJsonObject& report) { m_reports.append(report); });
    }

private slots:
    // Runs before each data row too, so the report count and the memory of repeats start afresh
    // for each row. The resets also have to forget the user: classes() expects userID -1 although
    // reportObjectFields() has set 77.
    void init()
    {
        // Silences the critical line that reportError also writes locally; localLine() lifts this
        // rule to check that line.
        QLoggingCategory::setFilterRules(QStringLiteral("velomira.util.critical=false"));
        testing::resetErrorReports();
        testing::resetLogLines();
        testing::setReportClock([this] { return m_now; });
        m_reports.clear();
    }
    void cleanup()
    {
        // The clock function holds a pointer to this object, so it is taken out after each test.
        testing::setReportClock({});
        testing::resetErrorReports();
        testing::resetLogLines();
        QLoggingCategory::setFilterRules(QString());
    }

    // Each row is a message and the form in which it may leave the program. A masked query value
    // ends at the next &, so the parameters after it survive, while an Authorization value is
    // masked up to the end of its line.
    void redaction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows user") << "C:\\Users\\rider\\AppData\\x" << "~\\AppData\\x";
        QTest::newRow("mac user") << "/Users/rider/Library/x" << "/~/Library/x";
        QTest::newRow("home") << "/home/rider/x" << "~/x";
        QTest::newRow("bearer lower case") << "token bearer abc.def-1" << "token Bearer ***";
        QTest::newRow("authorization bearer to end of line")
            << "Authorization: Bearer abc.def ghi\nnext" << "Authorization: ***\nnext";
        QTest::newRow("authorization basic") << "authorization: Basic dXNlcjpwYXNz extra" << "Authorization: ***";
        // Masking to the end of the line also swallows the closing quote and brace, so the result
        // is no longer valid JSON. The header's name comes back in one spelling, whatever its case
        // was in the input.
        QTest::newRow("authorization json")
            << "{\"Authorization\": \"Basic dXNlcjpwYXNz\"}" << "{\"Authorization: ***";
        QTest::newRow("email") << "mail rider.one+x@example.co.uk now" << "mail ***@*** now";
        QTest::newRow("sig") << "https://h/p?a=1&sig=XYZ%2F&b=2" << "https://h/p?a=1&sig=***&b=2";
        QTest::newRow("jwt") << "token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.abc_DEF-1 end" << "token *** end";
        QTest::newRow("access token query") << "u?access_token=abc123&x=1" << "u?access_token=***&x=1";
        QTest::newRow("refresh token json") << "{\"refresh_token\":\"r3fr3sh\",\"a\":1}" << "{\"refresh_token\":\"***\",\"a\":1}";
        QTest::newRow("api key") << "api_key = k3y; more" << "api_key = ***; more";
        QTest::newRow("amz signature")
            << "x?X-Amz-Credential=AKIA%2F20240101&X-Amz-Signature=deadbeef&X-Amz-Security-Token=tok&keep=1"
            << "x?X-Amz-Credential=***&X-Amz-Signature=***&X-Amz-Security-Token=***&keep=1";
        QTest::newRow("signature param") << "x?Signature=abc&Expires=1" << "x?Signature=***&Expires=1";
        QTest::newRow("plain text") << "nothing to hide: 42" << "nothing to hide: 42";
    }
    void redaction()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        collectReports();
        reportError(Database, input, "f()", 1, 1);
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_reports.first().value("errorMessage").toString(), expected);
    }

    // Log lines pass through the same masking as error reports, and one line can hold several
    // secrets.
    void logLinesAreRedacted()
    {
        QList<QJsonObject> lines;
        registerLogger(Normal, [&](const QJsonObject& line) { lines.append(line); });
        logLineToApi(QStringLiteral("PUT https://s/x?X-Amz-Signature=abc failed, Authorization: Basic Zm9v"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value("logEntry").toString(),
                 QStringLiteral("PUT https://s/x?X-Amz-Signature=*** failed, Authorization: ***"));
    }

    void reportObjectFields()
    {
        collectReports();
        setCurrentUserId(77);
        // The last two arguments are the line and the state. The source, number and severity are
        // not passed: they follow from the error class.
        reportError(ApiContract, QStringLiteral("bad answer"), "static X X::fromJson(const QJsonObject &)", 42, 1);
        QCOMPARE(m_reports.size(), 1);
        const QJsonObject r = m_reports.first();
        QCOMPARE(r.value("errorSource").toString(), QStringLiteral("ApiContract"));
        QCOMPARE(r.value("errorNumber").toInt(), 4);
        QCOMPARE(r.value("errorSeverity").toInt(), 16);
        QCOMPARE(r.value("errorState").toInt(), 1);
        QCOMPARE(r.value("errorFunction").toString(), QStringLiteral("static X X::fromJson(const QJsonObject &)"));
        QCOMPARE(r.value("errorLine").toInt(), 42);
        QCOMPARE(r.value("userID").toInt(), 77);
        QCOMPARE(r.value("errorMessage").toString(), QStringLiteral("bad answer"));
        // The eight fields checked above are the whole object; a new field in the report has to be
        // added here as well.
        QCOMPARE(r.size(), 8);
    }

    // The numeric values of the classes are fixed here, since they are sent as errorNumber. The
    // values just outside the range, 0 and 8, become Unknown with number 0 and severity 16. Class
    // 4 is covered by reportObjectFields().
    void classes_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("severity");
        QTest::newRow("crash") << 1 << "Crash" << 1 << 20;
        QTest::newRow("database") << 2 << "Database" << 2 << 17;
        QTest::newRow("cache") << 3 << "Cache" << 3 << 16;
        QTest::newRow("data integrity") << 5 << "DataIntegrity" << 5 << 18;
        QTest::newRow("logic") << 6 << "Logic" << 6 << 18;
        QTest::newRow("upload") << 7 << "Upload" << 7 << 16;
        QTest::newRow("zero") << 0 << "Unknown" << 0 << 16;
        QTest::newRow("eight") << 8 << "Unknown" << 0 << 16;
    }
    void classes()
    {
        QFETCH(int, value);
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(int, severity);
        collectReports();
        reportError(static_cast<ErrorClass>(value), QStringLiteral("m"), nullptr, 3, 1);
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_reports.first().value("errorSource").toString(), name);
        QCOMPARE(m_reports.first().value("errorNumber").toInt(), number);
        QCOMPARE(m_reports.first().value("errorSeverity").toInt(), severity);
        // A null function name reads as an empty string.
        QCOMPARE(m_reports.first().value("errorFunction").toString(), QString());
        QCOMPARE(m_reports.first().value("userID").toInt(), -1);
    }

    // Up to 2000 characters go out unchanged. From 2001 on the first 2000 are kept and the 12
    // characters of " [truncated]" are added, so a cut message is 2012 long.
    void truncation_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("sentLength");
        QTest::newRow("2000") << 2000 << 2000;
        QTest::newRow("2001") << 2001 << 2012;
    }
    void truncation()
    {
        QFETCH(int, length);
        QFETCH(int, sentLength);
        collectReports();
        reportError(Logic, QString(length, QLatin1Char('a')), "f", 1, 1);
        const QString sent = m_reports.first().value("errorMessage").toString();
        QCOMPARE(sent.size(), sentLength);
        if (length > 2000)
            QVERIFY(sent.endsWith(QStringLiteral("a [truncated]")));
    }

    void repeatsWithinTheWindowAreDropped()
    {
        collectReports();
        reportError(Database, QStringLiteral("same"), "f", 1, 1);
        // Exactly 60 seconds later still counts as a repeat.
        m_now = m_now.addSecs(60);
        reportError(Database, QStringLiteral("same"), "f", 1, 1);
        QCOMPARE(m_reports.size(), 1);
        // The class is part of what makes a repeat: the same text under another class goes out.
        reportError(Cache, QStringLiteral("same"), "f", 1, 1);
        QCOMPARE(m_reports.size(), 2);
        // Now 60.001 seconds have passed since the report that was sent, but only 1 ms since the
        // dropped one. That this goes out shows that a dropped repeat does not start the window
        // anew.
        m_now = m_now.addMSecs(1);
        reportError(Database, QStringLiteral("same"), "f", 1, 1);
        QCOMPARE(m_reports.size(), 3);
    }

    // The texts differ by their number so that none is dropped as a repeat; only the limit can
    // stop the 51st. The last to arrive is "report 49", as counting starts at 0.
    void fiftyReportsPerRun()
    {
        collectReports();
        for (int i = 0; i < 51; ++i)
            reportError(Logic, QStringLiteral("report %1").arg(i), "f", 1, 1);
        QCOMPARE(m_reports.size(), 50);
        QCOMPARE(m_reports.last().value("errorMessage").toString(), QStringLiteral("report 49"));
    }

    // An error reported while no reporter exists is not kept for later, yet it is remembered: the
    // same error after registration is a repeat and is dropped too.
    void reportsBeforeARegisteredReporterCount()
    {
        reportError(Logic, QStringLiteral("early"), "f", 1, 1);
        collectReports();
        reportError(Logic, QStringLiteral("early"), "f", 1, 1);
        QVERIFY(m_reports.isEmpty());
    }

    // The reporter is called in a state where reportError may be entered again, so no lock that a
    // second call needs may be held around it. The inner report differs in class and text, or it
    // would be dropped as a repeat, and the counter ends the recursion after one level.
    void reporterMayReportAgain()
    {
        int calls = 0;
        registerErrorReporter([&](const QJsonObject&) {
            if (++calls == 1)
                reportError(Upload, QStringLiteral("from inside"), "g", 2, 1);
        });
        reportError(Upload, QStringLiteral("outside"), "f", 1, 1);
        QCOMPARE(calls, 2);
    }

    void localLine()
    {
        QLoggingCategory::setFilterRules(QString());
        // ignoreMessage also fails the test when the message does not come. The message and its
        // place are two quoted strings side by side, and the home folder is masked here as well.
        QTest::ignoreMessage(QtCriticalMsg, "reportError[Database/2] \"a \\\"b\\\" ~/x\"\" at void f():12\"");
        reportError(Database, QStringLiteral("a \"b\" /home/rider/x"), "void f()", 12, 1);
        // Without a function the place is an empty string, which still prints its two quotes.
        QTest::ignoreMessage(QtCriticalMsg, "reportError[Unknown/0] \"m\"\"\"");
        reportError(static_cast<ErrorClass>(9), QStringLiteral("m"), nullptr, 0, 1);
    }

    void logLines()
    {
        QList<QJsonObject> normal;
        QList<QJsonObject> detail;
        registerLogger(Normal, [&](const QJsonObject& line) { normal.append(line); });
        // With no logger for Detail the line is lost; it does not fall back to the Normal logger.
        logDetail("detail only");
        QVERIFY(normal.isEmpty());
        registerLogger(Detail, [&](const QJsonObject& line) { detail.append(line); });
        logDetail("detail line");
        QCOMPARE(detail.size(), 1);
        QVERIFY(normal.isEmpty());

        // Ride 0 and video -3 are not positive and are left out of the object, while the user is
        // sent as -1 when none is set.
        logLineToApi("coach activated", Normal, 0, -3);
        QCOMPARE(normal.size(), 1);
        QCOMPARE(normal.first(), QJsonObject({{"logEntry", "coach activated"}, {"userID", -1}}));

        setCurrentUserId(5);
        logLineToApi(QStringLiteral("video"), Normal, 12, 34);
        QCOMPARE(normal.last(),
                 QJsonObject({{"logEntry", "video"}, {"userID", 5}, {"rideID", 12}, {"videoFileID", 34}}));
        // The Detail logger gets Normal lines as well: "detail line", "coach activated" and
        // "video" make three.
        QCOMPARE(detail.size(), 3);
    }

    void obfuscate_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "***";
        QTest::newRow("no at") << "rider" << "***";
        QTest::newRow("leading at") << "@x.com" << "***";
        QTest::newRow("one char") << "r@x.com" << "***@x.com";
        QTest::newRow("longer") << "rider@x.com" << "r***@x.com";
    }
    void obfuscate()
    {
        QFETCH(QString, email);
        QFETCH(QString, expected);
        QCOMPARE(obfuscateEmail(email), expected);
    }

    void pendingReportsAreSentAtNextStart()
    {
        velomira::test::TestEnvironment env;
        const QString folder = env.path();
        setCurrentUserId(9);
        // The report is only built here, not sent, so it can be written to a file by a program
        // that is about to end.
        const QJsonObject report =
            buildErrorReport(Crash, QStringLiteral("fatal in /home/rider/x"), "void crash()", 7, 1);
        QVERIFY(writePendingErrorReport(folder, report));
        QCOMPARE(QDir(folder).entryList({"pending-error-report-*.json"}, QDir::Files).size(), 1);

        // The next run: restored before the reporter exists, sent when it is registered.
        QCOMPARE(restorePendingErrorReports(folder), 1);
        QVERIFY(m_reports.isEmpty());
        collectReports();
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_reports.first().value("errorMessage").toString(), QStringLiteral("fatal in ~/x"));
        QCOMPARE(m_reports.first().value("errorSource").toString(), QStringLiteral("Crash"));
        QCOMPARE(m_reports.first().value("userID").toInt(), 9);
        // Delivered files are deleted, or the same report would go out at each start. The pattern
        // leaves out the ending so that a leftover under another ending is found too.
        QVERIFY(QDir(folder).entryList({"pending-error-report-*"}, QDir::Files).isEmpty());

        // With a reporter already there they go at once.
        QVERIFY(writePendingErrorReport(folder, report));
        // The same report arrives a second time although the clock has not moved: restored reports
        // are not dropped as repeats.
        QCOMPARE(restorePendingErrorReports(folder), 1);
        QCOMPARE(m_reports.size(), 2);
        QCOMPARE(restorePendingErrorReports(folder), 0);
    }

    // The write returns false and does not create the folder.
    void pendingReportInMissingFolderFails()
    {
        QVERIFY(!writePendingErrorReport(QStringLiteral("/nonexistent/velomira-folder"), QJsonObject()));
    }
};

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
