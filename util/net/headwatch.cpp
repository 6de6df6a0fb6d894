#include "util/net/headwatch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qobject_p_p.h>
#include <QtNetwork/private/qhttpnetworkconnectionchannel_p.h>
#include <QtNetwork/private/qhttpnetworkreply_p.h>
#include <QtNetwork/private/qhttpthreaddelegate_p.h>
#include <QtNetwork/private/qnetworkaccessmanager_p.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace velomira::util {

namespace {

constexpr std::chrono::milliseconds kInterval{20};
// The network layer's thread reads a head for as long as bytes keep coming,
// and runs none of its events meanwhile: one that has run none for this long
// is taken to be caught in it. It then touches none of its objects but the
// head it reads, which is looked at from here instead.
constexpr qint64 kCaughtMs = 250;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The delegate keeps the network layer's own reply to itself.
struct DelegateAccess : QHttpThreadDelegate
{
    static QHttpNetworkReply* httpReplyOf(QHttpThreadDelegate* delegate)
    {
        return delegate->*(&DelegateAccess::httpReply);
    }
};

struct Head
{
    qint64 bytes = 0;
    // The connection it is read from; -1 when none.
    qintptr socket = -1;
};

// The head the network layer holds for the reply: its delegates (the one of
// each hop) are what its abortHttpRequest() signal reaches, and each delegate's
// reply holds the status line or the header lines read so far. Called on the
// network layer's thread, or on the reply's while that thread is caught
// reading a head.
Head headOf(QNetworkReply* reply)
{
    Head head;
    QObjectPrivate* own = QObjectPrivate::get(reply);
    QObjectPrivate::ConnectionData* connections = own->connections.loadAcquire();
    if (!connections)
        return head;
    // Held as a signal's emission holds it: no connection is freed meanwhile.
    connections->ref.ref();
    const auto release = qScopeGuard([connections] { connections->ref.deref(); });
    const int signal = own->signalIndex("abortHttpRequest()");
    const QObjectPrivate::SignalVector* vector = connections->signalVector.loadAcquire();
    if (signal < 0 || !vector || signal >= vector->count())
        return head;
    for (const QObjectPrivate::Connection* c = vector->at(signal).first.loadAcquire(); c;
         c = c->nextConnectionList.loadAcquire()) {
        QObject* receiver = c->receiver.loadAcquire();
        if (!receiver || std::strcmp(receiver->metaObject()->className(), "QHttpThreadDelegate") != 0)
            continue;
        QHttpNetworkReply* http = DelegateAccess::httpReplyOf(static_cast<QHttpThreadDelegate*>(receiver));
        if (!http)
            continue;
        const auto* read = static_cast<const QHttpNetworkReplyPrivate*>(QObjectPrivate::get(http));
        if (read->state != QHttpNetworkReplyPrivate::ReadingStatusState
            && read->state != QHttpNetworkReplyPrivate::ReadingHeaderState)
            continue;
        if (read->fragment.size() <= head.bytes)
            continue;
        head.bytes = read->fragment.size();
        const QHttpNetworkConnectionChannel* channel = read->connectionChannel.data();
        head.socket = channel && channel->socket ? channel->socket->socketDescriptor() : -1;
    }
    return head;
}

struct Shared
{
    std::mutex mutex;
    // While it lives; under the mutex.
    QNetworkReply* reply = nullptr;
    std::atomic<bool> inHead{true};
    std::atomic<qint64> headBytes{0};
    std::atomic<qint64> beatMs{0};
    qint64 limit = 0;
};

// Lives on the network layer's thread and looks at the head there, where its
// objects are its own; beats as it does, so that the reply's thread can tell
// when it is caught.
class HeadWatcher : public QObject
{
public:
    explicit HeadWatcher(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }

    void start()
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &HeadWatcher::check);
        timer->start(kInterval);
        check();
    }

private:
    void check()
    {
        const std::lock_guard lock(m_shared->mutex);
        if (!m_shared->reply) {
            deleteLater();
            return;
        }
        m_shared->beatMs.store(nowMs());
        if (!m_shared->inHead.load())
            return;
        const Head head = headOf(m_shared->reply);
        // The most it came to: once shut, the reply may go on to end with
        // less, or none, held.
        if (head.bytes > m_shared->headBytes.load())
            m_shared->headBytes.store(head.bytes);
        // Shut at once, here where the connection is this thread's own: an
        // aborted reply's connection may go on reading what the peer sends.
        if (head.bytes > m_shared->limit && head.socket >= 0)
            ::shutdown(int(head.socket), SHUT_RDWR);
    }

    std::shared_ptr<Shared> m_shared;
};

QThread* networkThreadOf(QNetworkReply* reply)
{
    QNetworkAccessManager* manager = reply->manager();
    if (!manager)
        return nullptr;
    return static_cast<QNetworkAccessManagerPrivate*>(QObjectPrivate::get(manager))->thread;
}

} // namespace

void watchHead(QNetworkReply* reply, qint64 limit, std::function<void(qint64)> tooLong)
{
    auto shared = std::make_shared<Shared>();
    shared->reply = reply;
    shared->limit = limit;
    const auto forget = [shared] {
        const std::lock_guard lock(shared->mutex);
        shared->reply = nullptr;
    };
    // The watcher shuts a connection whose head runs past the limit, and the
    // reply may end of that before the poll below looks: it is told then, as
    // it ends, before anyone else hears of its end.
    QObject::connect(reply, &QNetworkReply::finished, reply, [shared, limit, tooLong] {
        const qint64 bytes = shared->headBytes.load();
        if (shared->inHead.load() && bytes > limit)
            tooLong(bytes);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, forget);
    QObject::connect(reply, &QObject::destroyed, forget);

    auto* poll = new QTimer(reply);
    auto watching = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, reply, [reply, shared, poll, watching, limit, tooLong] {
        // The delegate and its thread come with the request's start, which
        // an upload may put off.
        if (!*watching) {
            if (QThread* thread = networkThreadOf(reply)) {
                auto* watcher = new HeadWatcher(shared);
                watcher->moveToThread(thread);
                QObject::connect(thread, &QThread::finished, watcher, &QObject::deleteLater);
                shared->beatMs.store(nowMs());
                QMetaObject::invokeMethod(watcher, &HeadWatcher::start, Qt::QueuedConnection);
                *watching = true;
            }
        }
        qint64 bytes = shared->headBytes.load();
        Head head;
        const bool caught = *watching && nowMs() - shared->beatMs.load() > kCaughtMs;
        if (caught) {
            head = headOf(reply);
            bytes = std::max(bytes, head.bytes);
        }
        if (bytes <= limit)
            return;
        poll->stop();
        shared->inHead.store(false);
        // Ends the reading the thread is caught in: with the connection shut,
        // its next read finds the end.
        if (caught && head.socket >= 0)
            ::shutdown(int(head.socket), SHUT_RDWR);
        tooLong(bytes);
    });
    // The head has ended; a redirect's next hop has one of its own.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, poll, [shared, poll] {
        shared->inHead.store(false);
        poll->stop();
    });
    QObject::connect(reply, &QNetworkReply::redirectAllowed, poll, [shared, poll] {
        shared->headBytes.store(0);
        shared->inHead.store(true);
        poll->start(kInterval);
    });
    QObject::connect(reply, &QNetworkReply::finished, poll, &QTimer::stop);
    poll->start(kInterval);
}

} // namespace velomira::util
