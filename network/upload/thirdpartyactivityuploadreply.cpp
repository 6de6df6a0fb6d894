#include "network/upload/thirdpartyactivityuploadreply.h"

#include <QTimer>

namespace velomira::network {

ThirdPartyActivityUploadReply::ThirdPartyActivityUploadReply(QObject* parent)
    : QObject(parent)
{
}

void ThirdPartyActivityUploadReply::setFailed()
{
    m_statusCode = 0;
    postFinished();
}

void ThirdPartyActivityUploadReply::setStatusCode(int statusCode)
{
    m_statusCode = statusCode;
    postFinished();
}

void ThirdPartyActivityUploadReply::setUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

void ThirdPartyActivityUploadReply::postFinished()
{
    // The reply as context: a reply deleted before the turn ends emits nothing.
    QTimer::singleShot(0, this, [this] { emit finished(); });
}

} // namespace velomira::network
