#pragma once

#include "video/cryptfileiodevice.h"
#include "video/sourcedevices.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace velomira::video {

// Read-only, random-access view of a pre-downloaded video: the numbered,
// encrypted 1 MiB segment files of its download folder presented as one
// stream of the whole video's size. One segment file is open (and decrypted)
// at a time; it is checked against the hash document kept in the folder,
// when there is one, and against its size. Files of the first format are
// played only when that document is there to check them. The first segment
// that cannot be opened, decrypted or sought is reported once through
// readFailed, so that the player streams instead.
// Created, opened and closed on the GUI thread; read on the media back-end's
// reading thread, one read at a time.
class PreDownloadIODevice : public PreDownloadSourceDevice
{
    Q_OBJECT
public:
    static constexpr qint64 kSegmentSize = 1048576;

    PreDownloadIODevice(const QString& folder, const QString& videoFileName, const QByteArray& key, qint64 totalSize,
                        QObject* parent = nullptr);
    ~PreDownloadIODevice() override;

    bool isSequential() const override { return false; }
    bool open(QIODeviceBase::OpenMode mode) override;
    void close() override;
    qint64 size() const override { return _totalSize; }

    QString segmentFilePath(int segmentNumber) const;
    // What a segment file of a pre-download folder is bound to: the folder's
    // name (the video file id) and the video file name, which a folder move
    // keeps, and the segment.
    static CryptFileIODevice::SegmentBinding segmentBinding(const QString& folder, const QString& videoFileName,
                                                            int segmentNumber);
    int numberOfSegments() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool openSegment(int segmentNumber);
    QString expectedHash(int segmentNumber) const;
    bool segmentVerifies(int segmentNumber, const QByteArray& content) const;
    void signalReadFailedOnce(int segmentNumber, const QString& reason);

    QString _folder;
    QString _videoFileName;
    QByteArray _key;
    qint64 _totalSize;
    int _currentSegment = -1;
    CryptFileIODevice* _segmentDevice = nullptr;
    bool _readFailedSignalled = false;
    // The digests of the hash document kept in the folder, when there is one.
    std::vector<QString> _hashes;
};

} // namespace velomira::video
