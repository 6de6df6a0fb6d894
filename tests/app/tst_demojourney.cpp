// The rider's journeys through the real program over the demo service, on
// the offscreen platform: a fresh demo folder starts with the terms, the
// sign-in and the first-run wizard; the rider sets up a fixed-power group
// (no trainer), rides a demo ride, saves it and finds it again on Home and
// on the ride-start page; at the next start the settings, the sign-in and the
// ride are still there. A second journey is cut by kill -9 in the middle of
// a ride: the next start recovers all but the last second, and closing the
// window during the next ride asks, saves and quits. A third fills the disk
// in the middle of a ride: the save is refused and says what is kept, the
// window tells it until it is stored, and closing the window once there is
// room again asks, stores it and sends it once; a disk that stays full
// through the quit leaves the ride whole and noted, for the next start with
// room to store and send once. The program is driven
// by the plugin in tests/app/journey; every address but 127.0.0.1 goes to a
// recording proxy, which must stay unused.
#include "model/activityfile.h"
#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/fitridereader.h"
#include "ride/storage/ridetostore.h"
#include "ride/storage/tcxridereader.h"
#include "tests/app/programenvironment.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/fulldisk.h"
#include "tests/support/setuprequirement.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using velomira::test::FitCheckResult;
using velomira::test::runFitCheck;
using velomira::test::testToolsFolder;

namespace {

// Everything the program tries to reach outside this machine lands here.
class LeavingRequests : public QObject
{
public:
    LeavingRequests()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    m_requests.append(QString::fromLatin1(socket->readLine().trimmed()));
                    socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList requests() const { return m_requests; }

private:
    QTcpServer m_server;
    QStringList m_requests;
};

// One demo folder with its running demo service.
struct Demo
{
    QTemporaryDir folder;
    QProcess service;
    QString root;

    QString path(const QString& relative) const { return folder.filePath(relative); }
    QString dataFolder() const { return path(QStringLiteral("home/Documents/Velomira")); }

    ~Demo()
    {
        service.kill();
        service.waitForFinished(5000);
    }
};

constexpr auto kVideoSize = VELOMIRA_JOURNEY_VIDEO_SIZE;

QJsonObject readReport(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

QStringList filesUnder(const QString& folder, const QString& pattern)
{
    QStringList found;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Warnings of the program's log that came more than a few times; numbers are
// left out, so the same warning about another figure counts as the same.
QStringList repeatedWarnings(const QString& logPath, int allowed)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {QStringLiteral("no log at ") + logPath};
    static const QRegularExpression head(QStringLiteral("^\\[[^\\]]*\\] >>> (warning|critical) "));
    static const QRegularExpression thread(QStringLiteral("\\[t:\\d+\\] "));
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QHash<QString, int> counts;
    while (!log.atEnd()) {
        QString line = QString::fromUtf8(log.readLine()).trimmed();
        if (!head.match(line).hasMatch())
            continue;
        line.remove(head).remove(thread).replace(digits, QStringLiteral("#"));
        ++counts[line];
    }
    QStringList repeated;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > allowed)
            repeated << QStringLiteral("%1x %2").arg(it.value()).arg(it.key());
    }
    return repeated;
}

// One number the profile's database answers, read beside the running
// program through a read-only connection of its own; -1 when it cannot be read.
int databaseCount(const QString& databasePath, const QString& sql)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journey-check"));
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                count = query.value(0).toInt();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("journey-check"));
    return count;
}

} // namespace

class TestDemoJourney : public QObject
{
    Q_OBJECT

    QTemporaryDir m_ownMedia;
    // Where the demo media lie: made here, or beforehand for every journey
    // program of the run (VELOMIRA_JOURNEY_MEDIA).
    QString m_media;
    LeavingRequests m_proxy;
    // The profile of the save cuts, one ride more at each row.
    std::unique_ptr<Demo> m_cutDemo;
    int m_cutRides = 0;

    bool startService(Demo& demo)
    {
        demo.service.setProcessEnvironment(environment(demo));
        demo.service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        demo.service.start(QStringLiteral(VELOMIRA_DEMO_SERVICE),
                           {QStringLiteral(VELOMIRA_DEMO_ANSWERS), demo.folder.path(), QStringLiteral("--video-size"),
                            QString::fromLatin1(kVideoSize)});
        if (!demo.service.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!demo.service.canReadLine() && clock.elapsed() < 600000
               && demo.service.state() == QProcess::Running)
            demo.service.waitForReadyRead(1000);
        const int port = demo.service.readLine().trimmed().toInt();
        demo.root = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return port > 0;
    }

    // A fresh demo folder; the media made once are shared by every journey.
    bool prepare(Demo& demo)
    {
        QDir folder(demo.folder.path());
        for (const char* sub : {"config", "data", "cache", "home/Documents"})
            folder.mkpath(QString::fromLatin1(sub));
        QFile dirs(demo.path(QStringLiteral("config/user-dirs.dirs")));
        if (!dirs.open(QIODevice::WriteOnly))
            return false;
        dirs.write("XDG_DOCUMENTS_DIR=\"" + demo.path(QStringLiteral("home/Documents")).toUtf8() + "\"\n");
        dirs.close();
        for (const char* sub : {"videos", "pictures"}) {
            if (!QFile::link(QDir(m_media).filePath(QString::fromLatin1(sub)), demo.path(QString::fromLatin1(sub))))
                return false;
        }
        return startService(demo);
    }

    QProcessEnvironment environment(const Demo& demo) const
    {
        return velomira::test::isolatedProgramEnvironment(QDir(demo.folder.path()), m_proxy.address());
    }

    void startProgram(const Demo& demo, QProcess& program, const QString& journey, int rideSeconds = 0,
                      const QString& rideName = QString(), const QHash<QString, QString>& extra = {})
    {
        QProcessEnvironment environment = this->environment(demo);
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            environment.insert(it.key(), it.value());
        environment.insert(QStringLiteral("VELOMIRA_API_URL"), demo.root);
        // The catalogue's pictures may be drawn on a virtual screen (the ride's
        // video needs OpenGL there); the checks always run offscreen.
        const QString shots = qEnvironmentVariable("VELOMIRA_JOURNEY_SHOTS");
        if (shots.isEmpty() || !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELOMIRA_JOURNEY_PLUGINS));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("velomirajourney"));
        environment.insert(QStringLiteral("VELOMIRA_JOURNEY"), journey);
        environment.insert(QStringLiteral("VELOMIRA_JOURNEY_REPORT"), reportPath(demo, journey));
        if (rideSeconds > 0)
            environment.insert(QStringLiteral("VELOMIRA_JOURNEY_RIDE_SECONDS"), QString::number(rideSeconds));
        if (!rideName.isEmpty())
            environment.insert(QStringLiteral("VELOMIRA_JOURNEY_RIDE"), rideName);
        if (!shots.isEmpty())
            environment.insert(QStringLiteral("VELOMIRA_JOURNEY_SHOTS"), shots);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.setStandardErrorFile(demo.path(QStringLiteral("program-%1.err").arg(journey)));
        program.start(QStringLiteral(VELOMIRA_PROGRAM), {QStringLiteral("--windowed")});
    }

    static QString reportPath(const Demo& demo, const QString& journey)
    {
        return demo.path(QStringLiteral("journey-%1.json").arg(journey));
    }

    // The demo service's answer to one of its endpoints.
    static QJsonObject serviceAnswer(const Demo& demo, const QString& path)
    {
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(demo.root + path))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // The profile's files after the last start: the weight the rider set,
    // no secret in the settings, the sign-in in a file only its owner reads.
    static void expectSettingsKept(const Demo& demo)
    {
        const QStringList settingsFiles = filesUnder(demo.path(QStringLiteral("config")), QStringLiteral("Velomira.conf"));
        QCOMPARE(settingsFiles.size(), 1);
        QSettings settings(settingsFiles.first(), QSettings::IniFormat);
        QStringList weights;
        for (const QString& key : settings.allKeys()) {
            QVERIFY2(!key.endsWith(QStringLiteral("/subject")) && !key.endsWith(QStringLiteral("RefreshToken"))
                         && !key.endsWith(QStringLiteral("ApiKey")),
                     qPrintable(key));
            if (key.startsWith(QStringLiteral("userProfiles/")) && key.endsWith(QStringLiteral("/user.weight")))
                weights << settings.value(key).toString();
        }
        QCOMPARE(weights, QStringList{QStringLiteral("77")});

        const QStringList tokens = filesUnder(demo.path(QStringLiteral("config")), QStringLiteral("credentials.json"));
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(QFile::permissions(tokens.first()) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QFile file(tokens.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\"subject\""));
    }

    static void expectReport(const QJsonObject& report, const QStringList& keys)
    {
        for (const QString& key : keys)
            QVERIFY2(report.value(key).toBool(), qPrintable(QStringLiteral("%1 not seen; report: %2")
                                                                 .arg(key, QString::fromUtf8(
                                                                               QJsonDocument(report).toJson()))));
    }

private slots:
    void initTestCase()
    {
        VELOMIRA_REQUIRE_SETUP(!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(),
                               "ffmpeg is not installed");
        QVERIFY(m_proxy.listen());
        m_media = qEnvironmentVariable("VELOMIRA_JOURNEY_MEDIA");
        if (!m_media.isEmpty()) {
            for (const char* sub : {"videos", "pictures"})
                QVERIFY2(QDir(m_media).exists(QString::fromLatin1(sub)),
                         qPrintable(QStringLiteral("no demo %1 in %2").arg(QLatin1String(sub), m_media)));
            return;
        }
        // The demo media, made once for every journey here.
        m_media = m_ownMedia.path();
        Demo maker;
        QVERIFY(startService(maker));
        for (const char* sub : {"videos", "pictures"})
            QVERIFY(
                QFile::rename(maker.path(QString::fromLatin1(sub)), QDir(m_media).filePath(QString::fromLatin1(sub))));
    }

    void firstRideIsFoundAgain()
    {
        Demo demo;
        QVERIFY(prepare(demo));
        QProcess program;
        startProgram(demo, program, QStringLiteral("first-ride"));
        QVERIFY(program.waitForStarted(10000));
        QVERIFY2(program.waitForFinished(600000), "the journey did not end in time");
        const QJsonObject report = readReport(reportPath(demo, QStringLiteral("first-ride")));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QStringLiteral("the program ended with %1 at step \"%2\"")
                                .arg(program.exitCode())
                                .arg(report.value(QStringLiteral("failedStep")).toString())));
        expectReport(report, {QStringLiteral("signInShown"), QStringLiteral("wizardShown"),
                              QStringLiteral("fixedPowerOffered"), QStringLiteral("sensorGroupSavable"),
                              QStringLiteral("rideScreenShown"), QStringLiteral("endOfRideShown"),
                              QStringLiteral("inRecentRides"), QStringLiteral("inRideActivities"),
                              QStringLiteral("finished")});
        QVERIFY(report.value(QStringLiteral("rideTimeMs")).toInteger() >= 60000);
        QVERIFY(report.value(QStringLiteral("wizardSensorSummary")).toString().contains("Demo without a trainer"));
        QVERIFY(report.value(QStringLiteral("rideStartHeroImage")).toString().startsWith("image://"));
        // Without a keyring the sign-in went to an owner-only file, and the rider was told so, once.
        const QJsonArray boxes = report.value(QStringLiteral("messageBoxes")).toArray();
        QVERIFY2(boxes.size() == 1
                     && boxes.first().toObject().value(QStringLiteral("title")).toString()
                            == QStringLiteral("Your sign-in is kept in a file"),
                 qPrintable(QJsonDocument(boxes).toJson()));
        QCOMPARE(report.value(QStringLiteral("weightAfterWizard")).toDouble(), 76.0);
        QVERIFY(!report.contains(QStringLiteral("signInAskedAgain")));

        // The ride file on this computer and the one the service was sent both decode.
        const QStringList fitFiles = filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")),
                                                QStringLiteral("*.fit"));
        QCOMPARE(fitFiles.size(), 1);
        const QStringList uploaded = filesUnder(demo.path(QStringLiteral("rider")), QStringLiteral("*.fit"));
        QCOMPARE(uploaded.size(), 1);
        const bool sdk = QFileInfo::exists(testToolsFolder() + QStringLiteral("/node_modules/@garmin/fitsdk"))
                         && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty();
        if (sdk) {
            for (const QString& fit : fitFiles + uploaded) {
                const FitCheckResult check = runFitCheck(fit);
                QVERIFY2(check.exitCode == 0, qPrintable(fit + QStringLiteral(": ") + check.errors));
                QVERIFY(check.messages.value(QStringLiteral("recordMesgs")).toArray().size() >= 60);
            }
        }

        // Pictures came from the demo service and were kept for the screens.
        QVERIFY(!filesUnder(demo.path(QStringLiteral("cache")), QStringLiteral("ride-91*.jpg")).isEmpty());

        QVERIFY2(m_proxy.requests().isEmpty(), qPrintable(m_proxy.requests().join(QLatin1Char('\n'))));
        const QStringList repeated = repeatedWarnings(demo.dataFolder() + QStringLiteral("/velomira.log"), 3);
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(QLatin1Char('\n'))));

        // A new start of the demo service answers with the saved ride again.
        demo.service.kill();
        demo.service.waitForFinished(5000);
        QVERIFY(startService(demo));
        const QJsonArray recent = serviceAnswer(demo, QStringLiteral("/api/user/home"))
                                      .value(QStringLiteral("home"))
                                      .toObject()
                                      .value(QStringLiteral("recentRides"))
                                      .toArray();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent.first().toObject().value(QStringLiteral("rideID")).toInt(), 9103);

        // The next start: what the rider set is in force, without a new sign-in.
        QProcess next;
        startProgram(demo, next, QStringLiteral("second-start"));
        QVERIFY(next.waitForStarted(10000));
        QVERIFY2(next.waitForFinished(600000), "the second start did not end in time");
        const QJsonObject again = readReport(reportPath(demo, QStringLiteral("second-start")));
        QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0,
                 qPrintable(QStringLiteral("the second start ended with %1 at step \"%2\"")
                                .arg(next.exitCode())
                                .arg(again.value(QStringLiteral("failedStep")).toString())));
        expectReport(again, {QStringLiteral("inRecentRides"), QStringLiteral("finished")});
        QVERIFY2(!again.contains(QStringLiteral("signInAskedAgain")), "the rider was asked to sign in again");
        QVERIFY2(!again.contains(QStringLiteral("messageBoxes")),
                 qPrintable(QJsonDocument(again.value(QStringLiteral("messageBoxes")).toArray()).toJson()));
        QCOMPARE(again.value(QStringLiteral("themeId")).toString(), QStringLiteral("midnight_blue"));
        QCOMPARE(again.value(QStringLiteral("windowColour")).toString(), QStringLiteral("#0a0f1e"));
        QCOMPARE(again.value(QStringLiteral("unitSystem")).toString(), QStringLiteral("Imperial"));
        QCOMPARE(again.value(QStringLiteral("sensorGroup")).toString(), QStringLiteral("Demo without a trainer"));
        // 77 kg, shown in pounds.
        QCOMPARE(qRound(again.value(QStringLiteral("riderWeightShown")).toDouble()), 170);
        expectSettingsKept(demo);
        if (!sdk)
            VELOMIRA_REQUIRE_SETUP(sdk, "the FIT SDK for JavaScript is not installed (scripts/test-tools.sh)");
    }

    // The demo's five-minute ride from its start to its end: a warning that
    // comes again and again shows only in a ride that long. Five minutes are
    // too many for every test run, so it rides only when asked.
    void longRideLogStaysQuiet()
    {
        if (qEnvironmentVariable("VELOMIRA_LONG_JOURNEY") != QStringLiteral("1"))
            QSKIP("the five-minute ride only with VELOMIRA_LONG_JOURNEY=1");
        Demo demo;
        QVERIFY(prepare(demo));
        QProcess program;
        startProgram(demo, program, QStringLiteral("first-ride"), 0, QStringLiteral("Demo Lakeside Loop"));
        QVERIFY(program.waitForStarted(10000));
        QVERIFY2(program.waitForFinished(840000), "the journey did not end in time");
        const QJsonObject report = readReport(reportPath(demo, QStringLiteral("first-ride")));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QStringLiteral("the program ended with %1 at step \"%2\"")
                                .arg(program.exitCode())
                                .arg(report.value(QStringLiteral("failedStep")).toString())));
        expectReport(report, {QStringLiteral("endOfRideShown"), QStringLiteral("inRecentRides"),
                              QStringLiteral("finished")});
        QVERIFY(report.value(QStringLiteral("rideTimeMs")).toInteger() >= 240000);
        QVERIFY2(m_proxy.requests().isEmpty(), qPrintable(m_proxy.requests().join(QLatin1Char('\n'))));
        const QStringList repeated = repeatedWarnings(demo.dataFolder() + QStringLiteral("/velomira.log"), 3);
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(QLatin1Char('\n'))));
    }

    // The screenshot catalogue's pictures of the demo journey (scripts/screenshots.sh):
    // the wizard, Home with content, Rides with pictures, the ride-start
    // page, the ride screen and the saved ride found again.
    void journeyScreens()
    {
        if (qEnvironmentVariableIsEmpty("VELOMIRA_JOURNEY_SHOTS"))
            QSKIP("pictures only for the screenshot catalogue (VELOMIRA_JOURNEY_SHOTS)");
        Demo demo;
        QVERIFY(prepare(demo));
        QProcess program;
        startProgram(demo, program, QStringLiteral("shots"));
        QVERIFY(program.waitForStarted(10000));
        QVERIFY2(program.waitForFinished(600000), "the journey did not end in time");
        const QJsonObject report = readReport(reportPath(demo, QStringLiteral("shots")));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QStringLiteral("the program ended with %1 at step \"%2\"")
                                .arg(program.exitCode())
                                .arg(report.value(QStringLiteral("failedStep")).toString())));
        // Each picture shows what the window shows, the rail's icons after every page switch too.
        QVERIFY2(!report.contains(QStringLiteral("blankRailIcons")),
                 qPrintable(QJsonDocument(report.value(QStringLiteral("blankRailIcons")).toArray()).toJson()));
    }

    void crashLosesAtMostTheLastSecond()
    {
        Demo demo;
        QVERIFY(prepare(demo));
        QProcess program;
        qint64 lastSeen = -1;
        connect(&program, &QProcess::readyReadStandardOutput, &program, [&program, &lastSeen] {
            while (program.canReadLine()) {
                const QByteArray line = program.readLine().trimmed();
                if (line.startsWith("ride-time "))
                    lastSeen = line.mid(10).toLongLong();
                // Killed in the middle of the ride, between two samples or not.
                if (lastSeen >= 20000 && program.state() == QProcess::Running)
                    program.kill();
            }
        });
        startProgram(demo, program, QStringLiteral("crash-ride"));
        QVERIFY(program.waitForStarted(10000));
        QVERIFY2(program.waitForFinished(600000), "the ride did not reach 20 s");
        QVERIFY2(program.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("the program ended by itself with %1 at step \"%2\"")
                                .arg(program.exitCode())
                                .arg(readReport(reportPath(demo, QStringLiteral("crash-ride")))
                                         .value(QStringLiteral("failedStep"))
                                         .toString())));
        QVERIFY(lastSeen >= 20000);

        velomira::ride::ActivityAutoSaveManager autoSave((QFileInfo(demo.dataFolder())));
        const velomira::model::ActivityFile kept = autoSave.savedActivityFile();
        QVERIFY(!kept.samples().empty());
        const qint64 keptUntil = kept.samples().back().time().count();
        QVERIFY2(keptUntil >= lastSeen - 1000,
                 qPrintable(QStringLiteral("ride time %1 ms on screen, %2 ms kept").arg(lastSeen).arg(keptUntil)));

        // The next start turns it into a ride file; then the rider closes the
        // window in the middle of a ride, saves, and the program ends.
        QProcess next;
        startProgram(demo, next, QStringLiteral("recover-and-close"));
        QVERIFY(next.waitForStarted(10000));
        QVERIFY2(next.waitForFinished(600000), "the program did not end after the rider closed it");
        const QJsonObject report = readReport(reportPath(demo, QStringLiteral("recover-and-close")));
        QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0,
                 qPrintable(QStringLiteral("the program ended with %1 at step \"%2\"")
                                .arg(next.exitCode())
                                .arg(report.value(QStringLiteral("failedStep")).toString())));
        expectReport(report, {QStringLiteral("closedDuringRide"), QStringLiteral("endOfRideShown"),
                              QStringLiteral("offScreenAtQuit")});
        const QStringList recovered = filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")),
                                                 QStringLiteral("*.tcx"));
        QVERIFY2(!recovered.isEmpty(), qPrintable(report.value(QStringLiteral("recoveredText")).toString()));
        const auto track = velomira::ride::TcxRideReader().readRideFromTcx(recovered.first(), 0.0);
        QVERIFY(!track.samples.empty());
        QVERIFY(track.samples.back().time().count() >= lastSeen - 1000);
        QVERIFY(!autoSave.autoSaveFilePresent());
        // The ride of the second start reached the service.
        QCOMPARE(serviceAnswer(demo, QStringLiteral("/api/user/home"))
                     .value(QStringLiteral("home"))
                     .toObject()
                     .value(QStringLiteral("recentRides"))
                     .toArray()
                     .size(),
                 1);
        QVERIFY2(m_proxy.requests().isEmpty(), qPrintable(m_proxy.requests().join(QLatin1Char('\n'))));
    }

    // The disk fills four seconds into a twelve-second ride and stays full
    // through its save: the ride screen says the ride is not protected until
    // the ride ends, the store is refused, and the rider reads what is
    // kept (the auto-save's first seconds on this computer, the whole ride in
    // memory) and that Velomira tries again. Closed, the box leaves the ride
    // told in the window; once there is room the rider closes the window,
    // is asked, and the program stores the whole ride, sends it once and
    // ends, leaving no copy behind.
    void fullDiskSaveIsKeptUntilStored()
    {
        Demo demo;
        QVERIFY(prepare(demo));
        QProcess program;
        startProgram(demo, program, QStringLiteral("full-disk-save"));
        QVERIFY(program.waitForStarted(10000));
        QVERIFY2(program.waitForFinished(600000), "the journey did not end in time");
        const QJsonObject report = readReport(reportPath(demo, QStringLiteral("full-disk-save")));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QStringLiteral("the program ended with %1 at step \"%2\"")
                                .arg(program.exitCode())
                                .arg(report.value(QStringLiteral("failedStep")).toString())));
        expectReport(report,
                     {QStringLiteral("endOfRideShown"), QStringLiteral("roomAgain"), QStringLiteral("finished")});
        QVERIFY(report.value(QStringLiteral("diskFilledAtMs")).toInteger() >= 4000);
        // The ride screen said the ride was not protected from then to its end.
        QVERIFY2(report.contains(QStringLiteral("unprotectedSignFromMs"))
                     && !report.contains(QStringLiteral("unprotectedSignGoneMs")),
                 qPrintable(QJsonDocument(report).toJson()));

        const QString refused = report.value(QStringLiteral("saveRefused")).toString();
        QVERIFY2(refused.contains(QStringLiteral("neither saved nor uploaded")), qPrintable(refused));
        QVERIFY2(refused.contains(QStringLiteral("Only the ride up to 0:0")), qPrintable(refused));
        QVERIFY2(refused.contains(QStringLiteral("holds the whole ride in memory")), qPrintable(refused));
        QCOMPARE(report.value(QStringLiteral("saveRefusedButtons")).toArray(),
                 QJsonArray({QStringLiteral("Try Again"), QStringLiteral("Close")}));
        QVERIFY2(
            report.value(QStringLiteral("unstoredNotice")).toString().contains(QStringLiteral("is not stored yet")),
            qPrintable(report.value(QStringLiteral("unstoredNotice")).toString()));
        QVERIFY2(report.value(QStringLiteral("quitAsked")).toString().contains(QStringLiteral("tries once more")),
                 qPrintable(report.value(QStringLiteral("quitAsked")).toString()));

        // Stored whole, once, and sent once.
        const QString database = demo.dataFolder() + QStringLiteral("/velomira.db");
        QCOMPARE(databaseCount(database, QStringLiteral("SELECT count(*) FROM activity")), 1);
        QCOMPARE(databaseCount(database, QStringLiteral("SELECT count(*) FROM activity_upload WHERE target = "
                                                        "'Velomira' AND status = 'OK'")),
                 1);
        QVERIFY(databaseCount(database, QStringLiteral("SELECT max(ride_duration_seconds) FROM activity")) >= 11);
        QCOMPARE(filesUnder(demo.path(QStringLiteral("rider")), QStringLiteral("*.fit")).size(), 1);
        const QStringList fits =
            filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")), QStringLiteral("*.fit"));
        QCOMPARE(fits.size(), 1);
        QVERIFY(velomira::ride::FitRideReader().readRideFromFit(fits.first(), 0.0).samples.size() >= 12);
        QVERIFY(
            filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")), QStringLiteral("*.tcx")).isEmpty());
        QVERIFY(velomira::ride::ActivityAutoSaveManager(QFileInfo(demo.dataFolder())).pendingAutoSaveFiles().isEmpty());
        QVERIFY(velomira::ride::rideToStoreNotes(demo.dataFolder()).isEmpty());
        QVERIFY(velomira::ride::autoSaveCopiesIn(demo.dataFolder()).isEmpty());
        QVERIFY2(m_proxy.requests().isEmpty(), qPrintable(m_proxy.requests().join(QLatin1Char('\n'))));
        // Every write the full disk refused is told once, not at every try.
        const QStringList repeated = repeatedWarnings(demo.dataFolder() + QStringLiteral("/velomira.log"), 3);
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(QLatin1Char('\n'))));
    }

    // A disk full as a real one is (no byte free, no new file) from 8 s of a
    // fourteen-second ride through its save and the quit, the whole home
    // folder or only the documents folder where the data folder is: the box
    // says the whole ride is kept and stored the next time, and the next
    // start, with room again, stores the ride whole once and sends it once,
    // recovering nothing as an interrupted ride and leaving nothing behind.
    void fullDiskThroughTheQuit_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("home folder") << QStringLiteral("home");
        QTest::newRow("data folder") << QStringLiteral("home/Documents");
    }

    void fullDiskThroughTheQuit()
    {
        QFETCH(QString, disk);
        Demo demo;
        velomira::test::FullDisk full(demo.path(disk));
        VELOMIRA_REQUIRE_SETUP(full.mounted(), "a tmpfs of its own (the test runs as root)");
        QVERIFY(prepare(demo));
        QProcess program;
        startProgram(demo, program, QStringLiteral("full-disk-save"), 14, QString(),
                     {{QStringLiteral("VELOMIRA_JOURNEY_FULL_DISK"), demo.path(disk)},
                      {QStringLiteral("VELOMIRA_JOURNEY_FULL_AT_SECONDS"), QStringLiteral("8")}});
        QVERIFY(program.waitForStarted(10000));
        QVERIFY2(program.waitForFinished(600000), "the journey did not end in time");
        QJsonObject report = readReport(reportPath(demo, QStringLiteral("full-disk-save")));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QStringLiteral("the program ended with %1 at step \"%2\"")
                                .arg(program.exitCode())
                                .arg(report.value(QStringLiteral("failedStep")).toString())));
        expectReport(report, {QStringLiteral("endOfRideShown"), QStringLiteral("finished")});
        QVERIFY(report.value(QStringLiteral("diskFilledAtMs")).toInteger() >= 8000);
        QVERIFY(!report.contains(QStringLiteral("roomAgain")));
        // The room the auto-save held ahead kept the ride protected: the ride screen says nothing else.
        QVERIFY2(!report.contains(QStringLiteral("unprotectedSignFromMs")), qPrintable(QJsonDocument(report).toJson()));
        const QString refused = report.value(QStringLiteral("saveRefused")).toString();
        QVERIFY2(refused.contains(QStringLiteral("neither saved nor uploaded")), qPrintable(refused));
        QVERIFY2(refused.contains(QStringLiteral("A copy of the whole ride is kept")), qPrintable(refused));
        QVERIFY2(refused.contains(QStringLiteral("stores and uploads it the next time")), qPrintable(refused));
        QVERIFY2(report.value(QStringLiteral("quitAsked")).toString().contains(QStringLiteral("is full")),
                 qPrintable(report.value(QStringLiteral("quitAsked")).toString()));
        // Still full: what the ride left is its copy and its note.
        QCOMPARE(velomira::ride::rideToStoreNotes(demo.dataFolder()).size(), 1);
        QCOMPARE(velomira::ride::autoSaveCopiesIn(demo.dataFolder()).size(), 1);

        full.room();
        QProcess next;
        startProgram(demo, next, QStringLiteral("settle"));
        QVERIFY(next.waitForStarted(10000));
        const QString database = demo.dataFolder() + QStringLiteral("/velomira.db");
        const auto uploaded = [&demo] {
            return filesUnder(demo.path(QStringLiteral("rider")), QStringLiteral("*.fit")).size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            (readReport(reportPath(demo, QStringLiteral("settle")))
                 .value(QStringLiteral("steps"))
                 .toArray()
                 .contains(QStringLiteral("reach the main window"))
             && databaseCount(database, QStringLiteral("SELECT count(*) FROM activity_upload WHERE status NOT IN "
                                                       "('OK', 'FAIL', 'MERGED')"))
                    == 0
             && uploaded() >= 1)
                || next.state() != QProcess::Running,
            180000);
        QVERIFY2(next.state() == QProcess::Running, "the next start ended before the ride was sent");
        next.terminate();
        QVERIFY2(next.waitForFinished(60000), "the next start did not end on SIGTERM");
        QCOMPARE(next.exitStatus(), QProcess::NormalExit);

        // The whole ride, to Esc: fourteen seconds, once, sent once.
        QCOMPARE(databaseCount(database, QStringLiteral("SELECT count(*) FROM activity")), 1);
        QVERIFY(databaseCount(database, QStringLiteral("SELECT max(ride_duration_seconds) FROM activity")) >= 13);
        QCOMPARE(databaseCount(database, QStringLiteral("SELECT count(*) FROM activity_upload WHERE target = "
                                                        "'Velomira' AND status = 'OK'")),
                 1);
        QCOMPARE(uploaded(), 1);
        const QStringList fits =
            filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")), QStringLiteral("*.fit"));
        QCOMPARE(fits.size(), 1);
        QVERIFY(velomira::ride::FitRideReader().readRideFromFit(fits.first(), 0.0).samples.size() >= 14);
        report = readReport(reportPath(demo, QStringLiteral("settle")));
        for (const QJsonValue& box : report.value(QStringLiteral("messageBoxes")).toArray())
            QVERIFY2(box.toObject().value(QStringLiteral("title")).toString()
                         != QStringLiteral("Interrupted ride recovered"),
                     qPrintable(QJsonDocument(report).toJson()));
        QVERIFY(
            filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")), QStringLiteral("*.tcx")).isEmpty());
        QVERIFY(velomira::ride::rideToStoreNotes(demo.dataFolder()).isEmpty());
        QVERIFY(velomira::ride::autoSaveCopiesIn(demo.dataFolder()).isEmpty());
        QVERIFY(QDir(demo.dataFolder()).entryList({QStringLiteral("*.room")}, QDir::Files).isEmpty());
        QVERIFY2(m_proxy.requests().isEmpty(), qPrintable(m_proxy.requests().join(QLatin1Char('\n'))));
    }

    // A second start on the profile of a copy that rides: the first copy is
    // asked to show itself, the second ends and touches nothing, and the
    // ride goes on being kept in its auto-save file, also when the first copy
    // is then ended by SIGTERM.
    void secondCopyTouchesNothing()
    {
        Demo demo;
        QVERIFY(prepare(demo));
        QProcess first;
        qint64 lastSeen = -1;
        connect(&first, &QProcess::readyReadStandardOutput, &first, [&first, &lastSeen] {
            while (first.canReadLine()) {
                const QByteArray line = first.readLine().trimmed();
                if (line.startsWith("ride-time "))
                    lastSeen = line.mid(10).toLongLong();
            }
        });
        startProgram(demo, first, QStringLiteral("ride-on"));
        QVERIFY(first.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(lastSeen >= 5000 || first.state() != QProcess::Running, 300000);
        QVERIFY2(first.state() == QProcess::Running, "the first copy ended before its ride");
        const QString autoSave = demo.dataFolder() + QStringLiteral("/activity-autosave.dat");
        QVERIFY(QFileInfo::exists(autoSave));

        const QDir data(demo.dataFolder());
        const QStringList filesBefore = data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        QProcess second;
        startProgram(demo, second, QStringLiteral("second-copy"));
        QVERIFY(second.waitForStarted(10000));
        QVERIFY2(second.waitForFinished(60000), "the second copy did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const qint64 secondEndedAt = lastSeen;
        QVERIFY2(first.state() == QProcess::Running, "the first copy ended when the second started");
        QFile said(demo.path(QStringLiteral("program-second-copy.err")));
        QVERIFY(said.open(QIODevice::ReadOnly));
        QVERIFY(said.readAll().contains("Velomira already runs on this profile; its window was brought to the front."));
        // No log rotated, no database opened, nothing recovered.
        QCOMPARE(data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), filesBefore);

        // The first copy rides on, writing the same auto-save file and the same log.
        QTRY_VERIFY_WITH_TIMEOUT(lastSeen >= secondEndedAt + 3000 || first.state() != QProcess::Running, 60000);
        QVERIFY(first.state() == QProcess::Running);
        QVERIFY(QFileInfo::exists(autoSave));
        QVERIFY(
            filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")), QStringLiteral("*.tcx")).isEmpty());
        QFile log(demo.dataFolder() + QStringLiteral("/velomira.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logText = log.readAll();
        QVERIFY2(logText.contains("Another start on this profile asked to show this window"),
                 "the first copy's log does not tell of the second start (or is no longer at its place)");

        // The rider's session ends (SIGTERM): the program ends as when the
        // window is closed, with nobody to answer the end-of-ride dialog, and
        // the ride stays whole for the recovery at the next start.
        first.terminate();
        QVERIFY2(first.waitForFinished(60000), "the first copy did not end on SIGTERM");
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        velomira::ride::ActivityAutoSaveManager autoSaves((QFileInfo(demo.dataFolder())));
        const QStringList pending = autoSaves.pendingAutoSaveFiles();
        QCOMPARE(pending.size(), 1);
        const velomira::model::ActivityFile kept = autoSaves.savedActivityFile(pending.first());
        QVERIFY(!kept.samples().empty());
        QVERIFY2(kept.samples().back().time().count() >= lastSeen - 1000,
                 qPrintable(QStringLiteral("ride time %1 ms on screen, %2 ms kept")
                                .arg(lastSeen)
                                .arg(kept.samples().back().time().count())));
    }

    // The program ends in the middle of a ride's save, at each point of it,
    // by kill -9 or by SIGTERM; the next start finishes what was left. Each
    // ride is then once in the database, uploaded once, and never also
    // recovered as a ride file of its own. The rows share one profile, one
    // ride more each.
    void saveCutKeepsEachRideOnce_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("killed");
        for (const char* point : {"ride-row", "upload-rows", "fit", "autosave"}) {
            QTest::addRow("%s, kill -9", point) << QString::fromLatin1(point) << true;
            QTest::addRow("%s, SIGTERM", point) << QString::fromLatin1(point) << false;
        }
    }

    void saveCutKeepsEachRideOnce()
    {
        // CTest runs this table as an entry of its own, beside the other journeys.
        if (qEnvironmentVariableIsSet("VELOMIRA_JOURNEY_SAVE_CUTS_APART"))
            QSKIP("the save cuts run in their own test entry");
#ifndef VELOMIRA_CUT_POINTS
        QSKIP("the program has no cut points: configure with -DVELOMIRA_CUT_POINTS=ON (scripts/test.sh does)");
#endif
        QFETCH(QString, point);
        QFETCH(bool, killed);
        const bool firstStart = !m_cutDemo;
        if (firstStart) {
            m_cutDemo = std::make_unique<Demo>();
            QVERIFY(prepare(*m_cutDemo));
        }
        Demo& demo = *m_cutDemo;
        const int rides = ++m_cutRides;

        QProcess program;
        bool atCut = false;
        connect(&program, &QProcess::readyReadStandardOutput, &program, [&program, &atCut] {
            while (program.canReadLine()) {
                if (program.readLine().trimmed().startsWith("cut-point "))
                    atCut = true;
            }
        });
        QHash<QString, QString> extra{{QStringLiteral("VELOMIRA_CUT_AT"), point}};
        if (firstStart)
            extra.insert(QStringLiteral("VELOMIRA_JOURNEY_FIRST_START"), QStringLiteral("1"));
        QFile::remove(reportPath(demo, QStringLiteral("save-ride")));
        startProgram(demo, program, QStringLiteral("save-ride"), 10, QString(), extra);
        QVERIFY(program.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(atCut || program.state() != QProcess::Running, 300000);
        QVERIFY2(atCut, qPrintable(QStringLiteral("the program ended before the cut at step \"%1\"")
                                       .arg(readReport(reportPath(demo, QStringLiteral("save-ride")))
                                                .value(QStringLiteral("failedStep"))
                                                .toString())));
        if (killed) {
            program.kill();
        } else {
            // The signal comes while the save is held at the cut; then the save goes on.
            QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
            program.write("\n");
        }
        QVERIFY2(program.waitForFinished(120000), "the program did not end");
        if (!killed) {
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
        }

        // The next start: whatever the save left is finished, and the uploads settle.
        QProcess next;
        QFile::remove(reportPath(demo, QStringLiteral("settle")));
        startProgram(demo, next, QStringLiteral("settle"));
        QVERIFY(next.waitForStarted(10000));
        const QString database = demo.dataFolder() + QStringLiteral("/velomira.db");
        const auto uploadedFits = [&demo] {
            return filesUnder(demo.path(QStringLiteral("rider")), QStringLiteral("*.fit")).size();
        };
        const auto mainWindowReached = [&demo] {
            return readReport(reportPath(demo, QStringLiteral("settle")))
                .value(QStringLiteral("steps"))
                .toArray()
                .contains(QStringLiteral("reach the main window"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            (mainWindowReached()
             && databaseCount(database, QStringLiteral("SELECT count(*) FROM activity_upload WHERE status NOT IN "
                                                       "('OK', 'FAIL', 'MERGED')"))
                    == 0
             && uploadedFits() >= rides)
                || next.state() != QProcess::Running,
            180000);
        QVERIFY2(next.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the next start ended at step \"%1\"")
                                .arg(readReport(reportPath(demo, QStringLiteral("settle")))
                                         .value(QStringLiteral("failedStep"))
                                         .toString())));
        next.terminate();
        QVERIFY2(next.waitForFinished(60000), "the next start did not end on SIGTERM");
        QCOMPARE(next.exitStatus(), QProcess::NormalExit);

        QCOMPARE(databaseCount(database, QStringLiteral("SELECT count(*) FROM activity")), rides);
        QCOMPARE(databaseCount(database, QStringLiteral("SELECT count(*) FROM activity_upload WHERE target = "
                                                        "'Velomira' AND status = 'OK'")),
                 rides);
        QCOMPARE(uploadedFits(), rides);
        QCOMPARE(readReport(demo.path(QStringLiteral("rider/records.json")))
                     .value(QStringLiteral("activities"))
                     .toArray()
                     .size(),
                 rides);
        QCOMPARE(filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")), QStringLiteral("*.fit")).size(),
                 rides);
        QVERIFY(
            filesUnder(demo.path(QStringLiteral("home/Documents/Velomira/Rides")), QStringLiteral("*.tcx")).isEmpty());
        QVERIFY(velomira::ride::ActivityAutoSaveManager(QFileInfo(demo.dataFolder())).pendingAutoSaveFiles().isEmpty());
        const QJsonArray boxes =
            readReport(reportPath(demo, QStringLiteral("settle"))).value(QStringLiteral("messageBoxes")).toArray();
        for (const QJsonValue& box : boxes)
            QVERIFY2(box.toObject().value(QStringLiteral("title")).toString()
                         != QStringLiteral("Interrupted ride recovered"),
                     qPrintable(QJsonDocument(boxes).toJson()));
        QVERIFY2(m_proxy.requests().isEmpty(), qPrintable(m_proxy.requests().join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestDemoJourney)
#include "tst_demojourney.moc"
