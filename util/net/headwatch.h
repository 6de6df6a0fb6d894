#pragma once

#include <QtGlobal>

#include <functional>

class QNetworkReply;

namespace velomira::util {

// Watches an HTTP answer's head (its status line and header lines) as the
// network layer reads it, and calls tooLong once, on the reply's thread, with
// the bytes it holds when they run past limit before the head ends. The
// network layer reads a head whole before it looks at it, and while a peer
// keeps sending, its thread does nothing else: the connection is then shut
// here, so that the thread gets free to end the reply. Written against Qt
// 6.4's private classes; built only where the build has them.
void watchHead(QNetworkReply* reply, qint64 limit, std::function<void(qint64 bytes)> tooLong);

} // namespace velomira::util
