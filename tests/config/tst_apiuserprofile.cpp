/*
 * Tests how a user profile is built from the server's JSON object and how the expiry is read from
 * the login token inside it. Tokens are assembled here with a payload of the test's choice, parsed
 * alone or as part of a user object, and the resulting record is compared field by field. Trouble
 * shows in two ways: the token parser and refused numbers write warnings, which Qt Test is told to
 * expect before the call, while a malformed user object sends an error report, which the class
 * collects in a list.
 */
#include "config/apiuserprofile.h"
#include "util/errorreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using velomira::config::ApiUserProfile;
using velomira::config::LoginToken;

namespace {

// Joins header, payload and signature with dots, each in base64url without padding, as a JWT has
// them. The encoding has no dots of its own, so the result splits into exactly three parts.
QString tokenWithPayload(const QByteArray& payload)
{
    const auto part = [](const QByteArray& bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"HS256"})") + "." + part(payload) + "." + part("signature");
}

} // namespace

class TestApiUserProfile : public QObject
{
    Q_OBJECT

private:
    // Filled by the reporter that init registers. That callback captures this object, and the list
    // is cleared before each test or row, so a count of 1 means one report from the call under
    // test.
    QList<QJsonObject> m_reports;

private slots:
    void init()
    {
        velomira::util::testing::resetErrorReports();
        m_reports.clear();
        velomira::util::registerErrorReporter([this](const QJsonObject& report) { m_reports.append(report); });
    }
    void cleanup() { velomira::util::testing::resetErrorReports(); }

    // The default record differs from one read from JSON: its id is -1 and its access level 999,
    // which gives no fixed power permission. A user object without an access level gets 0 instead,
    // as wellFormedUserObject shows.
    void defaultRecordIsEmpty()
    {
        const ApiUserProfile profile;
        QVERIFY(!profile.isValid());
        QCOMPARE(profile.id(), -1);
        QCOMPARE(profile.accessLevel(), 999);
        QVERIFY(!profile.hasFixedPowerPermission());
        QVERIFY(profile.loginToken().text.isEmpty());
        QVERIFY(profile.loginToken().expiry.isNull());
        QCOMPARE(profile.derivedFtp(), 0);
    }

    void tokenWithExpiry()
    {
        const QString jwt = tokenWithPayload(R"({"sub":"7","exp":1800000000})");
        const LoginToken token = ApiUserProfile::parseLoginToken(jwt);
        QCOMPARE(token.text, jwt);
        // The exp field counts seconds since 1970 in UTC. QDateTime compares moments and not time
        // zones, so the check of the time spec below is needed to catch an expiry kept in local
        // time.
        QCOMPARE(token.expiry, QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC));
        QCOMPARE(token.expiry.timeSpec(), Qt::UTC);
    }

    void unusableTokens_data()
    {
        QTest::addColumn<QString>("jwt");
        QTest::addColumn<bool>("refused"); // a number refused with a line of its own
        // A token needs exactly three parts and a whole, positive exp that fits 32 bits. The
        // refused column marks numbers that cannot be held as such an integer: 100.5 has a
        // fraction, and 2147483648 is one above the largest signed value. 0 and -5 do fit, and
        // text is no number, so those rows fail without that extra warning.
        QTest::newRow("two parts") << "abc.def" << false;
        QTest::newRow("four parts") << tokenWithPayload(R"({"exp":100})") + ".x" << false;
        QTest::newRow("no exp") << tokenWithPayload(R"({"sub":"1"})") << false;
        QTest::newRow("exp 0") << tokenWithPayload(R"({"exp":0})") << false;
        QTest::newRow("negative exp") << tokenWithPayload(R"({"exp":-5})") << false;
        QTest::newRow("fractional exp") << tokenWithPayload(R"({"exp":100.5})") << true;
        QTest::newRow("exp beyond 32 bits") << tokenWithPayload(R"({"exp":2147483648})") << true;
        QTest::newRow("exp 1e17") << tokenWithPayload(R"({"exp":1e17})") << true;
        QTest::newRow("exp 1e300") << tokenWithPayload(R"({"exp":1e300})") << true;
        QTest::newRow("exp near the 64-bit limit") << tokenWithPayload(R"({"exp":9223372036854775807})") << true;
        QTest::newRow("exp as text") << tokenWithPayload(R"({"exp":"100"})") << false;
        QTest::newRow("empty") << "" << false;
    }
    void unusableTokens()
    {
        QFETCH(QString, jwt);
        QFETCH(bool, refused);
        // Messages are announced before the call. An ignored message that does not arrive fails
        // the test, so a refused row demands both warnings, and the other rows fail if a refusal
        // is logged.
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing exp "));
        else
            QTest::failOnWarning(QRegularExpression("^Refusing"));
        QTest::ignoreMessage(QtWarningMsg, "Unable to parse login token");
        const LoginToken token = ApiUserProfile::parseLoginToken(jwt);
        QVERIFY(token.text.isEmpty());
        QVERIFY(token.expiry.isNull());
    }

    // The token has its three parts and decodes well, so parsing gets as far as the JSON step and
    // fails there. Two warnings follow: the parser's own and the general one.
    void payloadThatIsNotJson()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^JWT parser error: .+"));
        QTest::ignoreMessage(QtWarningMsg, "Unable to parse login token");
        const LoginToken token = ApiUserProfile::parseLoginToken(tokenWithPayload("not json"));
        QVERIFY(token.text.isEmpty());
    }

    void wellFormedUserObject()
    {
        // An exp of 60 is one minute after the start of 1970, which is the expiry compared below.
        const QString jwt = tokenWithPayload(R"({"exp":60})");
        const QJsonObject user{{"userID", 42},        {"userName", "Rider"},  {"jwt_token", jwt},
                               {"enabled", true},     {"BID", 0},             {"region", 2},
                               {"FTP", 245},          {"activity_sharing", 1}, {"unknown", "x"}};
        const ApiUserProfile profile = ApiUserProfile::fromJson(user);
        QVERIFY(m_reports.isEmpty());
        QVERIFY(profile.isValid());
        QCOMPARE(profile.id(), 42);
        QCOMPARE(profile.name(), QStringLiteral("Rider"));
        QCOMPARE(profile.loginToken().text, jwt);
        QCOMPARE(profile.loginToken().expiry, QDateTime(QDate(1970, 1, 1), QTime(0, 1), Qt::UTC));
        QVERIFY(profile.isEnabled());
        QVERIFY(!profile.isFromBadIpAddress());
        QCOMPARE(profile.downloadRegion(), velomira::model::DownloadRegion::NORTH_AMERICA);
        QCOMPARE(profile.derivedFtp(), 245);
        // The object has neither accessLevel nor fixed_power. The level falls back to 0, and that
        // level alone grants the fixed power permission. The unknown key is passed over without a
        // report.
        QCOMPARE(profile.accessLevel(), 0);
        QVERIFY(profile.hasFixedPowerPermission());
        QVERIFY(profile.activitySharingEnabled());
    }

    // A missing name is reported but does not make the profile invalid; its name is just empty.
    // The keys present come out sorted, as QJsonObject keeps them, so jwt_token stands before
    // userID.
    void missingUserName()
    {
        const QJsonObject user{{"userID", 42}, {"jwt_token", tokenWithPayload(R"({"exp":60})")}};
        const ApiUserProfile profile = ApiUserProfile::fromJson(user);
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_reports.first().value("errorNumber").toInt(), 4);
        QCOMPARE(m_reports.first().value("errorState").toInt(), 1);
        QCOMPARE(m_reports.first().value("errorMessage").toString(),
                 QStringLiteral("ApiUserProfile::fromJson got malformed user object -- missing/invalid keys: "
                                "[userName] (userID=42 keysPresent=jwt_token,userID)"));
        QVERIFY(m_reports.first().value("errorFunction").toString().contains("ApiUserProfile::fromJson"));
        QVERIFY(profile.isValid());
        QCOMPARE(profile.name(), QString());
    }

    void badUserId_data()
    {
        QTest::addColumn<QJsonValue>("userId");
        QTest::addColumn<bool>("refused");
        // A userID has to be a positive whole number that fits an int. The text "42" is not
        // converted. As with exp, the warning is expected for numbers an int cannot hold, not for
        // 0 or for text.
        QTest::newRow("zero") << QJsonValue(0) << false;
        QTest::newRow("text") << QJsonValue("42") << false;
        QTest::newRow("fraction") << QJsonValue(4.5) << true;
        QTest::newRow("1e17") << QJsonValue(1e17) << true;
        QTest::newRow("1e300") << QJsonValue(1e300) << true;
        QTest::newRow("near the 64-bit limit") << QJsonValue(qint64(9223372036854775807)) << true;
    }
    void badUserId()
    {
        QFETCH(QJsonValue, userId);
        QFETCH(bool, refused);
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing userID "));
        const QJsonObject user{{"userID", userId}, {"userName", "R"}, {"jwt_token", tokenWithPayload(R"({"exp":60})")}};
        const ApiUserProfile profile = ApiUserProfile::fromJson(user);
        QCOMPARE(m_reports.size(), 1);
        // The key is there, so the list of missing keys stays empty, and the userID of 0 is what
        // tells the reader of the report what went wrong.
        QVERIFY(m_reports.first().value("errorMessage").toString().contains("missing/invalid keys: [] (userID=0 "));
        QVERIFY(!profile.isValid());
    }

    // Missing keys are listed in the order they are checked, not sorted. The absent token is still
    // parsed, which brings the warning, and the profile returned is not needed here.
    void allKeysMissingAreListedInOrder()
    {
        QTest::ignoreMessage(QtWarningMsg, "Unable to parse login token");
        ApiUserProfile::fromJson(QJsonObject{{"FTP", 200}});
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports.first().value("errorMessage").toString().contains(
            "[userID, userName, jwt_token] (userID=0 keysPresent=FTP)"));
    }

    void flags_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("badIp");
        QTest::addColumn<bool>("fixedPower");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("sharing");
        // Rows set accessLevel to 5 because an absent level counts as 0 and would grant fixed
        // power. The permission comes from level 0 or from fixed_power 1, each shown alone. A BID
        // of 1 marks a bad address and 2 does not. Types count as well: enabled has to be true and
        // not 1, while activity_sharing has to be 1 and not true.
        QTest::newRow("BID 1") << QJsonObject{{"BID", 1}, {"accessLevel", 5}} << true << false << false << false;
        QTest::newRow("BID 2") << QJsonObject{{"BID", 2}, {"accessLevel", 5}} << false << false << false << false;
        QTest::newRow("fixed 0 level 0") << QJsonObject{{"fixed_power", 0}, {"accessLevel", 0}} << false << true << false << false;
        QTest::newRow("fixed 1 level 5") << QJsonObject{{"fixed_power", 1}, {"accessLevel", 5}} << false << true << false << false;
        QTest::newRow("enabled as 1") << QJsonObject{{"enabled", 1}, {"accessLevel", 5}} << false << false << false << false;
        QTest::newRow("sharing as true") << QJsonObject{{"activity_sharing", true}, {"accessLevel", 5}} << false << false << false << false;
    }
    void flags()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(bool, badIp);
        QFETCH(bool, fixedPower);
        QFETCH(bool, enabled);
        QFETCH(bool, sharing);
        QJsonObject user{{"userID", 3}, {"userName", "R"}, {"jwt_token", tokenWithPayload(R"({"exp":60})")}};
        // The row's keys are laid over a complete user object, so each flag is read from an
        // otherwise well-formed profile.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            user.insert(it.key(), it.value());
        const ApiUserProfile profile = ApiUserProfile::fromJson(user);
        QCOMPARE(profile.isFromBadIpAddress(), badIp);
        QCOMPARE(profile.hasFixedPowerPermission(), fixedPower);
        QCOMPARE(profile.isEnabled(), enabled);
        QCOMPARE(profile.activitySharingEnabled(), sharing);
    }

    void withActivitySharingChangesOnlyThatFlag()
    {
        const QString jwt = tokenWithPayload(R"({"exp":60})");
        // Level 3 would not grant fixed power by itself, so the permission seen in the copy must
        // come from the carried-over fixed_power.
        const ApiUserProfile profile = ApiUserProfile::fromJson(
            {{"userID", 9}, {"userName", "N"}, {"jwt_token", jwt}, {"fixed_power", 1}, {"accessLevel", 3}, {"FTP", 210}});
        const ApiUserProfile sharing = profile.withActivitySharingEnabled(true);
        QVERIFY(sharing.activitySharingEnabled());
        QCOMPARE(sharing.id(), 9);
        QCOMPARE(sharing.name(), QStringLiteral("N"));
        QCOMPARE(sharing.loginToken().text, jwt);
        QVERIFY(sharing.hasFixedPowerPermission());
        QCOMPARE(sharing.accessLevel(), 3);
        QCOMPARE(sharing.derivedFtp(), 210);
        // The call returns a changed copy; the profile it was called on keeps its flag off.
        QVERIFY(!profile.activitySharingEnabled());
    }
};

// Runs without a GUI; the moc include below serves the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestApiUserProfile)
#include "tst_apiuserprofile.moc"
