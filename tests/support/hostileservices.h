#pragma once

#include "tests/support/fakehttpserver.h"

#include <QTemporaryDir>

#include <memory>

namespace velomira::test {

// Services that misbehave on purpose, to hold an HTTP client to the network
// policy: one origin over plain http and one over https (with a test CA the
// process trusts), one whose certificate nobody trusts, and a second host on
// 127.0.0.2 that must never see a request. Every origin answers "/hostile"
// (any method) with the case at hand, "/landing" with a small JSON answer,
// "/loop" with a redirect back to "/hostile", and "/steal" with a small JSON
// answer too; a request to "/steal" anywhere means the client went where it
// may not. The timed cases expect a client held to a progress floor of 64
// bytes in 300 ms and a whole-request deadline of about a second; the others
// hold under any time limits, and are read with the client's usual ones, so
// that an answer a busy machine sends late is not what refuses them.
class HostileServices
{
public:
    enum Origin { Plain, Secure, Untrusted };
    // What a client must make of a case: the policy refused the answer; the
    // request failed (TLS, an address the network layer will not follow); the
    // answer came but does not read; or it was followed to "/landing".
    enum Expect { Refused, Failed, Unreadable, Followed };

    struct Case
    {
        Origin origin = Plain;
        FakeHttpResponse answer;
        Expect expect = Refused;
        // Whether the case is about time: only then does the client get the
        // short progress floor and deadline.
        bool timed = false;
        // Whether the case is a head without end, which only a build that
        // holds heads to a size refuses (NetworkPolicy::watchesHeads()).
        bool endlessHead = false;
    };

    // The 100 MB answer's size; a client refuses it at its own, smaller limit.
    static constexpr qint64 HugeAnswerBytes = 100 * 1024 * 1024;
    // What a head without end comes to before its server stops by itself.
    static constexpr qint64 EndlessHeadBytes = 64 * 1024 * 1024;

    HostileServices();
    ~HostileServices();

    // Makes the identities, starts the servers and trusts the test CA in the
    // process's default TLS configuration. False when something is missing.
    bool start();

    // Adds the column "hostile" and one row per case to the current test's data.
    static void addCases();
    // The case of a row (its "hostile" column), set up on its origin.
    Case arm(int index);

    FakeHttpServer& server(Origin origin);
    FakeHttpServer& otherHost() { return m_otherHost; }
    QUrl hostileUrl(Origin origin) { return server(origin).url(QStringLiteral("/hostile")); }
    // Requests to "/steal" on any server, and any request on the second host.
    int strayRequests() const;
    // Bytes of heads without end sent on any server.
    qint64 endlessHeadBytesSent() const;
    void clearRequests();

private:
    static QList<std::pair<QByteArray, Case>> cases(HostileServices* services);

    QTemporaryDir m_folder;
    FakeHttpServer m_plain;
    FakeHttpServer m_secure;
    FakeHttpServer m_untrusted;
    FakeHttpServer m_otherHost;
};

} // namespace velomira::test
