/*
 * Extracts one JSON object from an answer and keeps it for a screen to read. The three onSuccess()
 * methods share readObject(), which logs a warning and yields an empty object when the body is
 * unusable.
 */
#include "network/jsonreplies.h"

#include "util/logging.h"

#include <QJsonParseError>

namespace velomira::network {

namespace {

// The answer's object, or an empty one with a warning naming the answer class.
QJsonObject readObject(NetworkReply& reply, const char* warning)
{
    QJsonParseError error{};
    error.error = QJsonParseError::NoError;
    const QJsonDocument document = reply.readJsonContent(&error);
    // A valid array parses without an error, so the object test is needed as well.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcNet) << warning << error.errorString();
        return {};
    }
    return document.object();
}

} // namespace

HomeReply::HomeReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void HomeReply::onSuccess()
{
    // If "home" is missing or not an object, the result is empty and no warning is logged.
    m_home = readObject(*this, "HomeReply: unexpected response:").value(QLatin1String("home")).toObject();
}

PostReply::PostReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void PostReply::onSuccess()
{
    m_post = readObject(*this, "PostReply: unexpected response:").value(QLatin1String("post")).toObject();
}

JsonReply::JsonReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void JsonReply::onSuccess()
{
    m_object = readObject(*this, "JsonReply: unexpected response:");
}

} // namespace velomira::network
