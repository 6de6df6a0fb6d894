#pragma once

#include "network/upload/uploadanswer.h"

#include <QObject>

namespace velomira::network {

// Whether an upload service already holds a ride, asked when an upload's
// answer was lost and before a ride left pending is sent again, so that no
// ride goes up twice. The client that made it gives it one result;
// finished() always comes on a later turn of the event loop. The caller owns
// the reply and deletes it later.
class RideLookupReply : public QObject
{
    Q_OBJECT

public:
    // Refused: the service answered that it will not tell (no right to
    // read, no such list); the ride is sent again and the service's own
    // duplicate check is the last guard, lest it wait for ever.
    enum class Result { Unknown, Present, Absent, Refused };
    Q_ENUM(Result)

    explicit RideLookupReply(QObject* parent = nullptr);

    // Unknown until finished(), and when the service could not be asked.
    Result result() const { return m_result; }
    // The service's id of the activity found (the own service's), 0 when none.
    int activityId() const { return m_activityId; }
    // The service asked to be left alone until a time instead of answering.
    RetryAfter retryAfter() const { return m_retryAfter; }
    // The HTTP status of the service's answer; 0 when none came.
    int httpStatus() const { return m_httpStatus; }

    void setRetryAfter(const RetryAfter& retryAfter) { m_retryAfter = retryAfter; }
    void setHttpStatus(int httpStatus) { m_httpStatus = httpStatus; }
    void setResult(Result result, int activityId = 0);

signals:
    void finished();

private:
    Result m_result = Result::Unknown;
    int m_activityId = 0;
    RetryAfter m_retryAfter;
    int m_httpStatus = 0;
};

} // namespace velomira::network
