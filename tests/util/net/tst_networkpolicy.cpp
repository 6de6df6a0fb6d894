#include "tests/support/hostileservices.h"
#include "tests/support/testenvironment.h"
#include "util/net/networkpolicy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using velomira::test::HostileServices;
using velomira::util::NetworkPolicy;

// The policy as the clients without an access manager of their own use it
// (update feed, map tiles, pictures): a plain network access manager.
class TestNetworkPolicy : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    HostileServices m_hostile;

private slots:
    void initTestCase()
    {
        QVERIFY(m_hostile.start());
    }

    void redirectDecisions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("credential");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("same origin") << "https://a.example/x" << "https://a.example:443/y" << QByteArray("Authorization") << true;
        QTest::newRow("named origin") << "https://a.example/x" << "https://b.example/y" << QByteArray() << true;
        QTest::newRow("named host, other port") << "https://a.example/x" << "https://b.example:8443/y" << QByteArray() << false;
        QTest::newRow("named origin, with token") << "https://a.example/x" << "https://b.example/y" << QByteArray("Authorization") << false;
        QTest::newRow("named origin, with cookie") << "https://a.example/x" << "https://b.example/y" << QByteArray("Cookie") << false;
        QTest::newRow("named origin, with API key") << "https://a.example/x" << "https://b.example/y" << QByteArray("X-Velomira-Api-Key") << false;
        QTest::newRow("unnamed origin") << "https://a.example/x" << "https://c.example/y" << QByteArray() << false;
        QTest::newRow("https to http, same host") << "https://a.example/x" << "http://a.example/y" << QByteArray() << false;
        QTest::newRow("https to loopback http") << "https://127.0.0.1:4000/x" << "http://127.0.0.1:4000/y" << QByteArray() << false;
        QTest::newRow("loopback http, same origin") << "http://127.0.0.1:4000/x" << "http://127.0.0.1:4000/y" << QByteArray("Authorization") << true;
        QTest::newRow("loopback http, another host") << "http://127.0.0.1:4000/x" << "http://127.0.0.2:4000/y" << QByteArray("Authorization") << false;
        QTest::newRow("http elsewhere") << "http://a.example/x" << "http://a.example/y" << QByteArray() << false;
        QTest::newRow("file") << "https://a.example/x" << "file:///etc/hostname" << QByteArray() << false;
        QTest::newRow("user information") << "https://rider:secret@a.example/x" << "https://b.example/y" << QByteArray() << false;
    }

    void redirectDecisions()
    {
        QFETCH(QString, from);
        QFETCH(QString, target);
        QFETCH(QByteArray, credential);
        QFETCH(bool, allowed);
        NetworkPolicy policy;
        policy.redirectOrigins = {QUrl(QStringLiteral("https://b.example"))};
        QNetworkRequest request{QUrl(from)};
        if (!credential.isEmpty())
            request.setRawHeader(credential, "secret");
        QCOMPARE(policy.allowsRedirect(request, QUrl(target)), allowed);
    }

    void hostileServices_data()
    {
        HostileServices::addCases();
    }

    void hostileServices()
    {
        QFETCH(int, hostile);
        const HostileServices::Case given = m_hostile.arm(hostile);
        m_hostile.clearRequests();
        NetworkPolicy policy;
        policy.answerSizeLimit = 4 * 1024 * 1024;
        if (given.timed) {
            policy.progressInterval = std::chrono::milliseconds(300);
            policy.minimumBytesPerInterval = 64;
            policy.requestDeadline = std::chrono::milliseconds(1000);
        }
        QNetworkAccessManager manager;
        QNetworkRequest request(m_hostile.hostileUrl(given.origin));
        request.setRawHeader("Cookie", "session=secret");
        std::unique_ptr<QNetworkReply> reply(policy.get(manager, request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_hostile.strayRequests(), 0);
        switch (given.expect) {
        case HostileServices::Refused:
            QVERIFY(NetworkPolicy::isRefused(reply.get()));
            QVERIFY(NetworkPolicy::errorText(reply.get()).startsWith(QLatin1String("The answer ")));
            break;
        case HostileServices::Failed:
            QVERIFY(reply->error() != QNetworkReply::NoError);
            break;
        case HostileServices::Unreadable:
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            break;
        case HostileServices::Followed:
            QCOMPARE(reply->readAll(), QByteArray("{\"id\": 7}"));
            QCOMPARE(m_hostile.server(given.origin).requests(QStringLiteral("/landing")).first().header("cookie"),
                     QByteArray("session=secret"));
            break;
        }
    }

    // A caller that reads the answer as it arrives and lifts the limit for
    // its request takes an answer of any size; without that it is refused
    // all the same.
    void streamedAnswer_data()
    {
        QTest::addColumn<bool>("limitLifted");
        QTest::newRow("limit lifted") << true;
        QTest::newRow("manager's limit") << false;
    }

    void streamedAnswer()
    {
        QFETCH(bool, limitLifted);
        constexpr qint64 size = 8 * 1024 * 1024;
        velomira::test::FakeHttpResponse large = velomira::test::FakeHttpResponse::ok({});
        large.generatedBodyBytes = size;
        m_hostile.server(HostileServices::Plain).route("GET", QStringLiteral("/large"), large);
        NetworkPolicy policy;
        policy.answerSizeLimit = 1024 * 1024;
        QNetworkAccessManager manager;
        QNetworkRequest request(m_hostile.server(HostileServices::Plain).url(QStringLiteral("/large")));
        if (limitLifted)
            request.setAttribute(NetworkPolicy::AnswerSizeLimitAttribute, qint64(0));
        std::unique_ptr<QNetworkReply> reply(policy.get(manager, request));
        qint64 read = 0;
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] { read += reply->readAll().size(); });
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(NetworkPolicy::isRefused(reply.get()), !limitLifted);
        if (limitLifted)
            QCOMPARE(read, size);
    }
};

QTEST_GUILESS_MAIN(TestNetworkPolicy)
#include "tst_networkpolicy.moc"
