#include "network/uploadservices/serviceuploadreply.h"

namespace velomira::network {

void ServiceUploadReply::finishWith(Outcome outcome, int acceptedStatus)
{
    m_outcome = outcome;
    if (acceptedStatus > 0)
        setStatusCode(acceptedStatus);
    else
        setFailed();
}

ServiceUploadReply::Outcome ServiceUploadReply::failureOutcome(QNetworkReply::NetworkError error, int httpStatus,
                                                               const QByteArray& body)
{
    // The network access manager aborts a request whose time-out passed.
    if (httpStatus == 0 && error == QNetworkReply::OperationCanceledError)
        return Outcome::TimedOut;
    if (httpStatus == 401)
        return Outcome::TokenRejected;
    if (httpStatus == 409 || (httpStatus >= 400 && httpStatus < 500 && body.toLower().contains("duplicate")))
        return Outcome::Duplicate;
    if (httpStatus >= 200)
        return Outcome::Refused;
    return Outcome::NetworkError;
}

} // namespace velomira::network
