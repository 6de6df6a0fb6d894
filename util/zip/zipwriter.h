#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

class QIODevice;

namespace velomira::util {

// Writes a zip archive to a device opened for writing that can seek (a
// file, a buffer): each entry stored or deflated with its checksum, then
// the index. Any write that fails, or a source that cannot be read, puts
// the writer in error, and it writes nothing more; the caller keeps no
// archive whose status is not NoError. Neither ZIP64 nor encryption: an
// entry or archive past 4 GiB, or past 65535 entries, is an error.
class ZipWriter
{
public:
    // The most entries an archive holds without ZIP64.
    static constexpr int MAXIMUM_ENTRIES = 0xffff;

    enum class Method { Stored, Deflated };
    enum class Status { NoError, DeviceNotWritable, WriteFailed, ReadFailed, TooLarge };

    // Does not take the device, nor close it.
    explicit ZipWriter(QIODevice* device);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // The time each entry is stamped with (local time, to two seconds);
    // the time of the writer's making unless set.
    void setModificationTime(const QDateTime& time) { m_time = time; }

    bool addFile(const QString& path, const QByteArray& contents, Method method = Method::Deflated);
    // The rest of an open source, read and written in pieces.
    bool addFile(const QString& path, QIODevice* source, Method method = Method::Deflated);
    // A folder entry; the path gets its closing "/".
    bool addDirectory(const QString& path);
    // Writes the index that makes the entries an archive. Nothing can be
    // added afterwards.
    bool close();

    Status status() const { return m_status; }

private:
    struct Written
    {
        QByteArray name;
        quint16 method = 0;
        quint16 flags = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localHeaderOffset = 0;
        quint32 externalAttributes = 0;
        quint16 dosTime = 0;
        quint16 dosDate = 0;
    };

    bool fail(Status status);
    bool put(const QByteArray& bytes);
    bool beginEntry(Written& entry, const QString& path);
    bool streamContents(Written& entry, QIODevice* source);

    QIODevice* m_device = nullptr;
    QDateTime m_time = QDateTime::currentDateTime();
    std::vector<Written> m_written;
    Status m_status = Status::NoError;
    bool m_closed = false;
};

} // namespace velomira::util
