#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>

#include <chrono>
#include <optional>

namespace velomira::network {

// When a service that answered 429 or 503 asked to be asked again: a number
// of seconds from now, or an HTTP date. Until then nothing goes to it.
struct RetryAfter
{
    std::optional<std::chrono::seconds> delay;
    QDateTime at;

    bool isValid() const { return delay.has_value() || at.isValid(); }
    // The earliest time for the next request, on the clock that reads now.
    QDateTime notBefore(const QDateTime& now) const;

    // The header's value in either form; invalid when it is neither.
    static RetryAfter parse(const QByteArray& value);
    // Valid only for a 429 or 503 answer with a readable header.
    static RetryAfter fromAnswer(int httpStatus, const QByteArray& headerValue);
};

// What the end of an upload request tells about the ride at the service.
namespace uploadanswer {

// Whether a request that ended like this may have reached the service and
// been taken there although no whole answer came back: a time-out, a
// connection cut after the request went out, a 2xx answer cut short. A
// request that never got through (refused connection, unknown host) or an
// HTTP error status tells that the ride was not taken.
bool mayHaveArrived(QNetworkReply::NetworkError error, int httpStatus);

// Whether a service's answer to the question whether it holds a ride says
// that it will not tell (no right to read the list, no such list), as
// opposed to a failure that may pass (a time-out, an access token that ran out).
bool refusesTheQuestion(int httpStatus);

} // namespace uploadanswer

} // namespace velomira::network
