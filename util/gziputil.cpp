#include "util/gziputil.h"

#include <QtEndian>

#include <zlib.h>

namespace velomira::util {

namespace gziputil {

QByteArray gzip(const QByteArray& data)
{
    QByteArray out;
    // Identification, deflate, no flags, no time, no extra flags, OS 11.
    const quint16 header[] = {8075, 2048, 0, 0, 11};
    for (quint16 value : header) {
        const quint16 be = qToBigEndian(value);
        out.append(reinterpret_cast<const char*>(&be), sizeof be);
    }

    // Negative window bits make zlib write a raw deflate stream without its
    // own header and Adler-32 trailer.
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const uLong bound = deflateBound(&stream, uLong(data.size()));
    const qsizetype start = out.size();
    out.resize(start + qsizetype(bound));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    stream.avail_out = uInt(bound);
    deflate(&stream, Z_FINISH);
    out.resize(start + qsizetype(stream.total_out));
    deflateEnd(&stream);

    const quint32 crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()),
                                      uInt(data.size())));
    const quint32 crcLe = qToLittleEndian(crc);
    const quint32 sizeLe = qToLittleEndian(quint32(quint64(data.size()) & 0xffffffffu));
    out.append(reinterpret_cast<const char*>(&crcLe), sizeof crcLe);
    out.append(reinterpret_cast<const char*>(&sizeLe), sizeof sizeLe);
    return out;
}

} // namespace gziputil

} // namespace velomira::util
