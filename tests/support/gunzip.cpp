/*
 * Unpacks one gzip stream in memory with zlib, in pieces of up to 16384 bytes, and gives a marker
 * text unless zlib reaches the stream's end.
 */
#include "tests/support/gunzip.h"

#include <zlib.h>

namespace velomira::test {

QByteArray gunzip(const QByteArray& data)
{
    const QByteArray broken("<not gzip>");
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return broken;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int result = Z_OK;
    // Input cut short ends the loop too: with nothing left to read, inflate returns Z_BUF_ERROR.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : broken;
}

} // namespace velomira::test
