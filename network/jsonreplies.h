#pragma once

#include "network/networkreply.h"

#include <QJsonObject>

namespace velomira::network {

// Answers for screens whose back-ends read the JSON themselves: each keeps
// one object, empty until a valid answer arrived. The back-ends test the
// base's status before they read it.

// The rider's home feed: the object under "home".
class HomeReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit HomeReply(QNetworkReply* reply);
    QJsonObject home() const { return m_home; }

protected:
    void onSuccess() override;

private:
    QJsonObject m_home;
};

// One news post: the object under "post".
class PostReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit PostReply(QNetworkReply* reply);
    QJsonObject post() const { return m_post; }

protected:
    void onSuccess() override;

private:
    QJsonObject m_post;
};

// Any answer whose body is a JSON object, kept whole.
class JsonReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit JsonReply(QNetworkReply* reply);
    QJsonObject jsonObject() const { return m_object; }

protected:
    void onSuccess() override;

private:
    QJsonObject m_object;
};

} // namespace velomira::network
