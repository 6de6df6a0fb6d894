/*
 * Turns the end of an upload into an Outcome and passes success or failure on to the base class.
 * finishRefused() first looks for a request to wait and otherwise lets failureOutcome() sort the
 * error, and both ways end in finishWith().
 */
#include "network/uploadservices/serviceuploadreply.h"

namespace velomira::network {

void ServiceUploadReply::finishWith(Outcome outcome, int acceptedStatus)
{
    // The outcome is stored first, so that code run by setStatusCode() or setFailed() already
    // reads the right one.
    m_outcome = outcome;
    if (acceptedStatus > 0)
        setStatusCode(acceptedStatus);
    else
        setFailed();
}

void ServiceUploadReply::finishRateLimited(const RetryAfter& retryAfter)
{
    m_retryAfter = retryAfter;
    finishWith(Outcome::RateLimited);
}

ServiceUploadReply::Outcome ServiceUploadReply::failureOutcome(QNetworkReply::NetworkError error, int httpStatus,
                                                               const QByteArray& body)
{
    // The network access manager aborts a request whose time-out passed.
    if (httpStatus == 0 && error == QNetworkReply::OperationCanceledError)
        return Outcome::TimedOut;
    if (httpStatus == 401)
        return Outcome::TokenRejected;
    // A 400 whose body says "Duplicate activity" counts as a duplicate, but a 500 with the same
    // text does not. A 401 has been handled above, whatever its body says.
    if (httpStatus == 409 || (httpStatus >= 400 && httpStatus < 500 && body.toLower().contains("duplicate")))
        return Outcome::Duplicate;
    if (uploadanswer::mayHaveArrived(error, httpStatus))
        return Outcome::NetworkError;
    // The order matters: answers that leave the ride's fate open were taken out above, so a status
    // from 200 up is a clear refusal here.
    if (httpStatus >= 200)
        return Outcome::Refused;
    return Outcome::Unreachable;
}

void ServiceUploadReply::finishRefused(QNetworkReply* networkReply, const QByteArray& body)
{
    const int status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const RetryAfter retryAfter = RetryAfter::fromAnswer(status, networkReply->rawHeader("Retry-After"));
    if (retryAfter.isValid()) {
        finishRateLimited(retryAfter);
        return;
    }
    finishWith(failureOutcome(networkReply->error(), status, body));
}

} // namespace velomira::network
