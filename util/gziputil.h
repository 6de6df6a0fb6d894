#pragma once

#include <QByteArray>

namespace velomira::util {

// gzip (RFC 1952) for log rotation and compressed uploads.
namespace gziputil {

// One gzip member holding the data; never fails.
QByteArray gzip(const QByteArray& data);

} // namespace gziputil

} // namespace velomira::util
