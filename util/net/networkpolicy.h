#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace velomira::util {

// "localhost" or a loopback address: a peer on this machine only.
bool isLoopbackHost(const QString& host);

// What every HTTP request of the program is held to, whichever client sends
// it, so that a broken or hostile server can neither fill the memory, hold a
// request open by trickling, nor collect a credential meant for another host.
//
// - Answers: a reply that announces or receives more than the size limit is
//   aborted as the bytes arrive, never buffered whole.
// - Progress: a request that moves fewer than minimumBytesPerInterval bytes
//   (sent and received together) within one progressInterval is aborted; a
//   trickle of a byte now and then cannot keep it alive.
// - Deadline: a request that has run longer than requestDeadline plus one
//   second for every deadlineBytesPerSecond bytes it moved is aborted. A plain
//   request or a picture gets about the base; an upload gets time for its
//   body and a download for what arrives, so a large transfer at a usable
//   speed runs to its end, while a trickle just above the progress floor
//   still ends soon after the base, whatever size the server announces.
// - Redirects: followed at most maxRedirects times, never back to an address
//   the request has been at, only over https (or plain http between
//   addresses of this machine when the request was plain http), and only to
//   the request's own origin (scheme, host and port) or to one of
//   redirectOrigins. A request that carries a credential (a credential header
//   or user information in its address) is never redirected to another origin
//   at all: the network layer would send the credential along.
// - An HTTP answer must end with a final status: a reply that the network
//   layer ends without an error but with a status below 200 (it does so
//   after a chain of redirects) is refused.
// - An answer must be whole: a reply that the network layer ends without an
//   error but with fewer body bytes than its Content-Length announced (it
//   does so, now and then, when the peer resets the connection) is refused
//   and ends with RemoteHostClosedError. An answer without a length, to a
//   HEAD, without a body by its status, or one the network layer decodes is
//   taken as it comes. A part (206) to a request without a Range is refused
//   and ends with ProtocolFailure: it would be taken for the whole.
//
// - A head must end: an answer whose status line and header lines run past
//   headSizeLimit bytes before they end is refused as they arrive. The
//   network layer reads a head whole before it looks at its size, so a peer
//   that sends header lines without end would otherwise fill the memory
//   until the deadline, and on, at the speed the network layer reads them
//   (Qt 6.4 does not read a head of more than 256 KiB at all). This needs
//   Qt's private classes (watchesHeads()); without them only the deadline
//   ends such an answer.
//
// A refused reply ends with OperationCanceledError (or, when it had ended
// already, with the error it had); isRefused() tells it from a plain abort
// and refusal() says why.
struct NetworkPolicy
{
    static constexpr qint64 DefaultAnswerSizeLimit = 32 * 1024 * 1024;
    // The most the network layer reads as header lines, and a little for the
    // status line and the line ends.
    static constexpr qint64 DefaultHeadSizeLimit = 256 * 1024 + 4 * 1024;
    // Request attribute: the answer size limit of this one request (a
    // qint64; 0: none), for a caller that streams a large answer away as it arrives.
    static constexpr QNetworkRequest::Attribute AnswerSizeLimitAttribute =
        static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 2);

    // 0: no limit.
    qint64 answerSizeLimit = DefaultAnswerSizeLimit;
    // 0: no limit.
    qint64 headSizeLimit = DefaultHeadSizeLimit;
    // An interval of 0 switches the progress floor off.
    std::chrono::milliseconds progressInterval{30000};
    qint64 minimumBytesPerInterval = 2048;
    // A base of 0 switches the deadline off.
    std::chrono::milliseconds requestDeadline{60000};
    qint64 deadlineBytesPerSecond = 16 * 1024;
    int maxRedirects = 5;
    // Origins besides the request's own that a redirect may lead to.
    QList<QUrl> redirectOrigins;
    // Headers that carry a credential.
    QList<QByteArray> credentialHeaders{"Authorization", "Proxy-Authorization", "Cookie", "X-Velomira-Api-Key"};

    // Readies a request before it is handed to the network layer.
    void prepare(QNetworkRequest& request) const;
    // Watches a reply just sent with a prepared request.
    void guard(QNetworkReply* reply) const;
    // prepare(), GET and guard() in one, for a plain network access manager.
    QNetworkReply* get(QNetworkAccessManager& manager, QNetworkRequest request) const;

    bool allowsRedirect(const QNetworkRequest& original, const QUrl& target) const;
    bool carriesCredential(const QNetworkRequest& request) const;
    // The limit that holds for this request.
    qint64 answerSizeLimitFor(const QNetworkRequest& request) const;

    // Whether heads are held to headSizeLimit in this build.
    static bool watchesHeads();

    // Whether the policy aborted the reply; such a reply is a failure even if
    // it finished before the abort took.
    static bool isRefused(const QNetworkReply* reply);
    // Why it was refused, for the caller's error and the log; empty when not.
    static QString refusal(const QNetworkReply* reply);
    // The refusal, or else the reply's own error text.
    static QString errorText(const QNetworkReply* reply);
};

// Scheme, host and port (the scheme's default port when none is given) agree.
bool sameOrigin(const QUrl& a, const QUrl& b);

} // namespace velomira::util
