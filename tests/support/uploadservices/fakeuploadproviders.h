#pragma once

#include "tests/support/fakehttpserver.h"

#include <QHash>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>
#include <optional>

namespace velomira::test {

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};

// Strava, TrainingPeaks and intervals.icu as far as this application talks to
// them. The consent page answers at once with a redirect to the loopback
// address carrying a code and the state; the token endpoint grants numbered
// tokens for that code or for the latest refresh token; the upload endpoints
// answer 201. Any endpoint's answer can be replaced. start() writes every
// address into the settings store, so clients made after it talk to this fake.
class FakeUploadProviders
{
public:
    enum Service { Strava, TrainingPeaks, IntervalsIcu };
    enum Endpoint { Authorize, Token, Revoke, Upload, KeyTest };

    FakeUploadProviders();
    ~FakeUploadProviders();

    bool start();
    FakeHttpServer& server() { return m_server; }
    QString path(Service service, Endpoint endpoint) const;
    QList<FakeHttpRequest> requests(Service service, Endpoint endpoint) const;

    // Answers every later request of the endpoint with this, until cleared.
    void setAnswer(Service service, Endpoint endpoint, const FakeHttpResponse& response);
    void clearAnswer(Service service, Endpoint endpoint);

    // The tokens granted last (empty before the first grant).
    QString accessToken(Service service) const { return m_access.value(service); }
    QString refreshToken(Service service) const { return m_refresh.value(service); }
    // The lifetime of granted access tokens, in seconds.
    void setTokenLifetime(int seconds) { m_lifetime = seconds; }

    // Opens the consent page as a browser would and follows its redirect.
    std::function<bool(const QUrl&)> browser();

    static QList<FormPart> formParts(const FakeHttpRequest& request);
    static QByteArray gunzip(const QByteArray& data);

private:
    FakeHttpResponse grant(Service service, const FakeHttpRequest& request);
    FakeHttpResponse answer(Service service, Endpoint endpoint, const FakeHttpRequest& request);

    FakeHttpServer m_server;
    QNetworkAccessManager m_browser;
    QHash<int, FakeHttpResponse> m_answers;
    QHash<int, QString> m_access;
    QHash<int, QString> m_refresh;
    // Codes handed out and not yet exchanged; each works once.
    QHash<int, QStringList> m_codes;
    int m_granted = 0;
    int m_lifetime = 6 * 3600;
};

} // namespace velomira::test
