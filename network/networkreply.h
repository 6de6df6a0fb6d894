#pragma once

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QObject>
#include <QString>

class QJsonParseError;
class QNetworkReply;

namespace velomira::network {

// Answers of a service nest a few levels deep; one nested deeper is refused
// before the parser sees it: a null document, with the error DeepNesting.
constexpr int MaxJsonDepth = 64;
QJsonDocument parseServiceJson(const QByteArray& body, QJsonParseError* error = nullptr);

// The base of every typed answer: wraps one network reply, decides once when
// it has finished whether it is a success (no network error and 2xx, or 304),
// runs onSuccess() or onError() and then emits finished(). If the network
// reply is destroyed before it finished, abandoned() is emitted instead.
// Owns the network reply. Whoever receives a NetworkReply deletes it with
// deleteLater() after finished() or abandoned().
class NetworkReply : public QObject
{
    Q_OBJECT

public:
    // A null reply makes an error reply: finished() on the next turn of the
    // event loop, with status 0 and no handler run.
    explicit NetworkReply(QNetworkReply* reply);
    ~NetworkReply() override;

    int statusCode() const { return m_statusCode; }
    bool statusOk() const { return m_statusCode >= 200 && m_statusCode <= 299; }
    QNetworkReply* reply() { return m_reply; }
    const QNetworkReply* reply() const { return m_reply; }

    // Reads the whole remaining body once (from onSuccess()) with
    // parseServiceJson(). An empty body gives a null document and leaves
    // *error untouched.
    QJsonDocument readJsonContent(QJsonParseError* error = nullptr);

    QString timingSummary() const;

public slots:
    void abort();

signals:
    void finished();
    void abandoned();

protected:
    virtual void onSuccess();
    virtual void onError();

private:
    void onFinished();
    void onDestroyed();

    QNetworkReply* m_reply = nullptr;
    int m_statusCode = 0;
    QElapsedTimer m_clock;
    qint64 m_headersAfterMs = -1;
    qint64 m_totalMs = -1;
    qint64 m_bytesReceived = 0;
    qint64 m_bytesExpected = -1;
    bool m_done = false;
};

} // namespace velomira::network
