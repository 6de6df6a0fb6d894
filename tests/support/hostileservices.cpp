/*
 * Runs four local HTTP servers and gives them answers that a client must refuse, fail on or
 * follow. start() has to succeed first: it makes the certificates, listens and adds the fixed
 * routes. addCases() puts the row numbers of the table in cases() into a test's data; arm() takes
 * such a number, builds the table again with the servers' real addresses and routes that answer at
 * "/hostile". Once the client has run, the servers' own counts tell where it went and how much of
 * an endless head was sent.
 */
#include "tests/support/hostileservices.h"

#include <QDir>
#include <QSslConfiguration>
#include <QTest>

namespace velomira::test {

namespace {

FakeHttpResponse redirectTo(const QUrl& target)
{
    FakeHttpResponse redirect = FakeHttpResponse::withStatus(302);
    redirect.headers.append({"Location", target.toEncoded()});
    return redirect;
}

} // namespace

HostileServices::HostileServices() = default;
HostileServices::~HostileServices() = default;

bool HostileServices::start()
{
    if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath(QStringLiteral("trusted"))
        || !QDir(m_folder.path()).mkpath(QStringLiteral("untrusted")))
        return false;
    const auto trusted = FakeTlsIdentity::create(m_folder.filePath(QStringLiteral("trusted")));
    const auto untrusted = FakeTlsIdentity::create(m_folder.filePath(QStringLiteral("untrusted")));
    if (!trusted || !untrusted)
        return false;
    // The default is copied, extended and set back, so the authorities already in it stay. Only
    // the first identity's CA is added; adding the other would turn the "untrusted certificate"
    // case into an ordinary answer.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(trusted->caCertificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
    if (!m_plain.listen() || !m_secure.listen(trusted) || !m_untrusted.listen(untrusted)
        || !m_otherHost.listen(std::nullopt, QHostAddress(QStringLiteral("127.0.0.2"))))
        return false;
    for (FakeHttpServer* server : {&m_plain, &m_secure, &m_untrusted, &m_otherHost}) {
        // The ids differ, 7 here and 8 at "/steal", so a parsed answer shows which of the two
        // paths it came from.
        server->route("GET", QStringLiteral("/landing"), FakeHttpResponse::json("{\"id\": 7}"));
        for (const QByteArray method : {"GET", "POST", "PUT"}) {
            server->route(method, QStringLiteral("/steal"), FakeHttpResponse::json("{\"id\": 8}"));
            server->route(method, QStringLiteral("/loop"), redirectTo(server->url(QStringLiteral("/hostile"))));
        }
    }
    return true;
}

// A row's position is its identity: addCases() calls this without servers and arm() with them, so
// the number and order of rows must not depend on `services`.
QList<std::pair<QByteArray, HostileServices::Case>> HostileServices::cases(HostileServices* services)
{
    // The brackets balance, so these 20,000 bytes are well-formed JSON and only the depth can stop
    // a reader.
    QByteArray deep(10000, '[');
    deep += QByteArray(10000, ']');
    FakeHttpResponse huge = FakeHttpResponse::ok({});
    huge.generatedBodyBytes = HugeAnswerBytes;
    huge.lengthByClose = true;
    // Blanks before "{}" are valid JSON, so only the pace is wrong: one byte each 100 ms makes
    // about 3 bytes in 300 ms, under the floor of 64.
    FakeHttpResponse trickle = FakeHttpResponse::json(QByteArray(1000, ' ') + "{}");
    trickle.trickleIntervalMs = 100;
    // 1000 bytes a second for a minute: well above the progress floor the
    // tests set, so only the whole-request deadline ends it.
    FakeHttpResponse drip = FakeHttpResponse::json(QByteArray(60000, ' ') + "{}");
    drip.trickleIntervalMs = 100;
    drip.trickleBytes = 100;
    // Header lines without end, and one header line that never ends.
    FakeHttpResponse flood = FakeHttpResponse::json("{}");
    flood.endlessHeadBytes = EndlessHeadBytes;
    // Copied after the size is set, so both endless heads stop at the same number of bytes.
    FakeHttpResponse endless = flood;
    endless.endlessHeadOneLine = true;
    // Without the servers (only the row names are wanted) the addresses are placeholders.
    auto at = [services](Origin origin, const QString& path) {
        return services ? services->server(origin).url(path) : QUrl(path);
    };
    const QUrl elsewhere = services ? services->otherHost().url(QStringLiteral("/steal")) : QUrl();
    return {
        {"100 MB answer", {Plain, huge, Refused}},
        {"10,000-deep JSON", {Plain, FakeHttpResponse::json(deep), Unreadable}},
        {"redirect to another host", {Plain, redirectTo(elsewhere), Refused}},
        {"redirect from https to http", {Secure, redirectTo(at(Plain, QStringLiteral("/steal"))), Refused}},
        {"redirect to file://", {Plain, redirectTo(QUrl(QStringLiteral("file:///etc/hostname"))), Failed}},
        {"one byte at a time", {Plain, trickle, Refused, true}},
        {"a trickle above the progress floor", {Plain, drip, Refused, true}},
        {"redirect to itself", {Plain, redirectTo(at(Plain, QStringLiteral("/hostile"))), Refused}},
        {"redirect loop", {Secure, redirectTo(at(Secure, QStringLiteral("/loop"))), Refused}},
        {"untrusted certificate", {Untrusted, FakeHttpResponse::json("{}"), Failed}},
        {"redirect on the same origin", {Secure, redirectTo(at(Secure, QStringLiteral("/landing"))), Followed}},
        {"a flood of header lines", {Plain, flood, Refused, false, true}},
        {"one header line without end", {Plain, endless, Refused, false, true}},
        {"a flood of header lines over https", {Secure, flood, Refused, false, true}},
    };
}

void HostileServices::addCases()
{
    QTest::addColumn<int>("hostile");
    const auto all = cases(nullptr);
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].first.constData()) << i;
}

HostileServices::Case HostileServices::arm(int index)
{
    // A copy, not a reference: the list from cases() is a temporary and is gone after this line.
    const Case chosen = cases(this).at(index).second;
    for (const QByteArray method : {"GET", "POST", "PUT"})
        server(chosen.origin).route(method, QStringLiteral("/hostile"), chosen.answer);
    return chosen;
}

FakeHttpServer& HostileServices::server(Origin origin)
{
    switch (origin) {
    case Plain: return m_plain;
    case Secure: return m_secure;
    case Untrusted: return m_untrusted;
    }
    return m_plain;
}

int HostileServices::strayRequests() const
{
    // The second host is counted whole here and left out of the loop, so a redirect followed to
    // its "/steal" counts once, not twice.
    int count = m_otherHost.requestCount();
    for (const FakeHttpServer* server : {&m_plain, &m_secure, &m_untrusted})
        count += int(server->requests(QStringLiteral("/steal")).size());
    return count;
}

qint64 HostileServices::endlessHeadBytesSent() const
{
    qint64 bytes = 0;
    for (const FakeHttpServer* server : {&m_plain, &m_secure, &m_untrusted, &m_otherHost})
        bytes += server->endlessHeadBytesSent();
    return bytes;
}

void HostileServices::clearRequests()
{
    // strayRequests() reads all four servers, so all four are cleared; a request left from one row
    // would otherwise count against the next.
    for (FakeHttpServer* server : {&m_plain, &m_secure, &m_untrusted, &m_otherHost})
        server->clearRequests();
}

} // namespace velomira::test
