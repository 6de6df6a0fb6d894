#pragma once

#include <QByteArray>

namespace velomira::test {

// The bytes of a whole gzip stream unpacked; "<not gzip>" for anything else,
// so that a broken stream never compares equal to the data, an empty one included.
QByteArray gunzip(const QByteArray& data);

} // namespace velomira::test
