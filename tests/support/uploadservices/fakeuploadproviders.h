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
// keep each ride by the external id it came with and answer 201 (or, when
// told to recognise duplicates, with each service's "duplicate" answer for a
// ride they have); the lookup endpoints list the rides kept. Any endpoint's
// answer can be replaced, and a fault injector can spoil any answer, before
// the ride is kept or after. start() writes every address into the settings
// store, so clients made after it talk to this fake.
class FakeUploadProviders
{
public:
    enum Service { Strava, TrainingPeaks, IntervalsIcu };
    enum Endpoint { Authorize, Token, Revoke, Upload, KeyTest, Lookup };

    // How an answer is spoiled: before the upload is kept (the service never
    // took it) or after (the service took it, the answer went astray).
    struct Fault
    {
        bool beforeStore = false;
        std::function<void(FakeHttpResponse&)> change;
    };
    using FaultInjector = std::function<std::optional<Fault>(Service, Endpoint, const FakeHttpRequest&)>;

    FakeUploadProviders();
    ~FakeUploadProviders();

    bool start();
    FakeHttpServer& server() { return m_server; }
    QString path(Service service, Endpoint endpoint) const;
    QList<FakeHttpRequest> requests(Service service, Endpoint endpoint) const;

    // Answers every later request of the endpoint with this, until cleared.
    void setAnswer(Service service, Endpoint endpoint, const FakeHttpResponse& response);
    void clearAnswer(Service service, Endpoint endpoint);

    void setFaultInjector(FaultInjector injector) { m_injector = std::move(injector); }
    // Answer an upload of a ride kept already as the service's duplicate.
    void setRecognisesDuplicates(bool recognise) { m_recogniseDuplicates = recognise; }
    // How many times a ride with this external id was kept.
    int copies(Service service, const QString& externalId) const;
    // Every external id kept, with its number of copies.
    QHash<QString, int> kept(Service service) const { return m_kept.value(service); }
    void forgetRides() { m_kept.clear(); }
    // The external id an upload request carries.
    static QString externalIdOf(Service service, const FakeHttpRequest& request);

    // The tokens granted last (empty before the first grant).
    QString accessToken(Service service) const { return m_access.value(service); }
    QString refreshToken(Service service) const { return m_refresh.value(service); }
    // The lifetime of granted access tokens, in seconds.
    void setTokenLifetime(int seconds) { m_lifetime = seconds; }

    // Opens the consent page as a browser would and follows its redirect.
    std::function<bool(const QUrl&)> browser();

    static QList<FormPart> formParts(const FakeHttpRequest& request);

private:
    FakeHttpResponse grant(Service service, const FakeHttpRequest& request);
    FakeHttpResponse answer(Service service, Endpoint endpoint, const FakeHttpRequest& request);
    FakeHttpResponse standardAnswer(Service service, Endpoint endpoint, const FakeHttpRequest& request);
    FakeHttpResponse keep(Service service, const FakeHttpRequest& request);
    FakeHttpResponse list(Service service) const;

    FakeHttpServer m_server;
    QNetworkAccessManager m_browser;
    QHash<int, FakeHttpResponse> m_answers;
    QHash<int, QString> m_access;
    QHash<int, QString> m_refresh;
    // Codes handed out and not yet exchanged; each works once.
    QHash<int, QStringList> m_codes;
    int m_granted = 0;
    int m_lifetime = 6 * 3600;
    FaultInjector m_injector;
    bool m_recogniseDuplicates = false;
    QHash<int, QHash<QString, int>> m_kept;
    int m_uploads = 0;
};

} // namespace velomira::test
