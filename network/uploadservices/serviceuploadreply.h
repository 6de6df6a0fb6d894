#pragma once

#include "network/upload/thirdpartyactivityuploadreply.h"

#include <QByteArray>
#include <QNetworkReply>

namespace velomira::network {

// The reply of an upload to Strava, TrainingPeaks or intervals.icu: besides
// the status code it tells why an upload ended as it did, so that a refused
// file, a duplicate, a token the service no longer accepts, a credential store
// that did not answer, a service that asked to wait and a lost answer are
// told apart. Callers that know only the base class still get the status code.
class ServiceUploadReply : public ThirdPartyActivityUploadReply
{
    Q_OBJECT

public:
    enum class Outcome {
        None,
        Uploaded,
        // The service already holds this ride.
        Duplicate,
        // The service refused the request or the file.
        Refused,
        // The service did not accept the credential sent: an access token is
        // renewed by the next upload; an API key has to be corrected.
        TokenRejected,
        // The service refused the stored grant (revoked or expired): the rider
        // has to connect the service again; the ride waits for that.
        NeedsReconnection,
        // Nothing is stored for this service: it is not connected.
        NotConnected,
        // The credential store has not answered (locked, refused or still
        // reading): nothing is known about the credential yet.
        CredentialsUnavailable,
        // The service asked to be left alone for a while (429 or 503 with Retry-After).
        RateLimited,
        // The request never got through (refused connection, unknown host).
        Unreachable,
        // The answers below leave open whether the service took the ride.
        TimedOut,
        // The connection broke after the request went out, or mid-answer.
        NetworkError,
        // A 2xx answer whose body does not read.
        Unreadable,
    };
    Q_ENUM(Outcome)

    using ThirdPartyActivityUploadReply::ThirdPartyActivityUploadReply;

    Outcome outcome() const { return m_outcome; }
    // True when this attempt says nothing about the ride itself, so it must
    // not count against the ride: it is tried again once the rider
    // reconnected or the credential store answers.
    bool keepsRidePending() const override
    {
        return m_outcome == Outcome::NeedsReconnection || m_outcome == Outcome::CredentialsUnavailable;
    }
    bool isDuplicate() const override { return m_outcome == Outcome::Duplicate; }
    RetryAfter retryAfter() const override { return m_retryAfter; }
    bool answerLost() const override
    {
        return m_outcome == Outcome::TimedOut || m_outcome == Outcome::NetworkError
               || m_outcome == Outcome::Unreadable;
    }

    // Ends the upload: with an accepted status code (setStatusCode) when it is
    // above 0, else as failed.
    void finishWith(Outcome outcome, int acceptedStatus = 0);
    // Ends the upload as RateLimited until the time the service named.
    void finishRateLimited(const RetryAfter& retryAfter);

    // Why an answer that the client did not accept failed.
    static Outcome failureOutcome(QNetworkReply::NetworkError error, int httpStatus, const QByteArray& body);
    // Ends the upload after an answer the client did not accept: rate
    // limited when the service asked to wait, else with failureOutcome().
    void finishRefused(QNetworkReply* networkReply, const QByteArray& body);

private:
    Outcome m_outcome = Outcome::None;
    RetryAfter m_retryAfter;
};

} // namespace velomira::network
