#pragma once

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

// Network answers for the fuzz targets of readers that take a reply.
namespace velomira::fuzz {

// A reply that has already received its whole body with status 200.
class CannedReply : public QNetworkReply
{
public:
    explicit CannedReply(QByteArray body) : m_body(std::move(body))
    {
        QNetworkRequest request(QUrl(QStringLiteral("https://api.invalid/answer")));
        request.setAttribute(QNetworkRequest::User, 17);
        setRequest(request);
        setUrl(request.url());
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Another status, and a header, before the reply finishes.
    void answerWith(int status, const QByteArray& header, const QByteArray& value)
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setRawHeader(header, value);
    }

    void finish()
    {
        setFinished(true);
        emit finished();
    }

    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_at; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_body.size() - m_at);
        if (count <= 0)
            return -1;
        memcpy(data, m_body.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_at = 0;
};

// Builds the answer class over a canned reply of the body and lets it finish.
template<typename Reply, typename... Arguments>
void answer(const QByteArray& body, Arguments&&... arguments)
{
    auto* network = new CannedReply(body);
    Reply reply(std::forward<Arguments>(arguments)..., network);
    network->finish();
    if (!reply.statusOk())
        abort();
}

} // namespace velomira::fuzz
