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
    // The longest wait obeyed: a service that names a longer one (a year, a
    // date far ahead) is asked again after this.
    static constexpr std::chrono::seconds kLongestWait{3 * 3600};

    std::optional<std::chrono::seconds> delay;
    QDateTime at;

    bool isValid() const { return delay.has_value() || at.isValid(); }
    // The earliest time for the next request, on the clock that reads now,
    // and no later than the longest wait from now.
    QDateTime notBefore(const QDateTime& now) const;

    // The header's value in either form; invalid when it is neither.
    static RetryAfter parse(const QByteArray& value);
    // Valid only for a 429 or 503 answer with a readable header.
    static RetryAfter fromAnswer(int httpStatus, const QByteArray& headerValue);
};

// A service's wait as it is held: until when, and how long that was from
// the time it was asked. A clock set back a day would hold the service a day
// more; where the time held lies further ahead than the wait, the hold is cut
// to the wait from the time the clock reads then.
struct UploadHold
{
    QDateTime until;
    qint64 waitSeconds = 0;

    bool isValid() const { return until.isValid(); }
    static UploadHold asked(const QDateTime& notBefore, const QDateTime& now);
    // Cuts a hold that a clock set back stretched; the end on that clock.
    QDateTime endOn(const QDateTime& now);
    // Keeps the hold that ends later.
    void extend(const UploadHold& other, const QDateTime& now);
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
