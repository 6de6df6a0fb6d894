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
    enum class Result { Unknown, Present, Absent };
    Q_ENUM(Result)

    explicit RideLookupReply(QObject* parent = nullptr);

    // Unknown until finished(), and when the service could not be asked.
    Result result() const { return m_result; }
    // The service's id of the activity found (the own service's), 0 when none.
    int activityId() const { return m_activityId; }
    // The service asked to be left alone until a time instead of answering.
    RetryAfter retryAfter() const { return m_retryAfter; }

    void setRetryAfter(const RetryAfter& retryAfter) { m_retryAfter = retryAfter; }
    void setResult(Result result, int activityId = 0);

signals:
    void finished();

private:
    Result m_result = Result::Unknown;
    int m_activityId = 0;
    RetryAfter m_retryAfter;
};

} // namespace velomira::network
