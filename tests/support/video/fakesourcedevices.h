#pragma once

#include "video/sourcedevices.h"

#include <QFile>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>

namespace velomira::test {

// A seekable read-only view of a local file whose reads block until the
// bytes they need are "available" (all of them by default) or the device is
// closed. It stands in for the streaming and pre-download devices.
class BlockingFileReader
{
public:
    explicit BlockingFileReader(const QString& path);

    bool openFile();
    qint64 size() const { return m_size; }
    // Reads at most max bytes at pos; waits while the bytes are not available.
    qint64 read(qint64 pos, char* data, qint64 max);
    void setAvailable(qint64 bytes);
    void wake(); // closing: every waiting read returns
    void reopen();
    bool isBlocked() const { return m_blocked.load(); }
    int readsAfterClose() const { return m_readsAfterClose.load(); }

private:
    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    mutable QMutex m_mutex;
    QWaitCondition m_wait;
    qint64 m_available = -1; // -1: everything
    bool m_closed = false;
    std::atomic<bool> m_blocked{false};
    std::atomic<int> m_readsAfterClose{0};
};

class FakeStreamingDevice : public video::StreamingSourceDevice
{
    Q_OBJECT
public:
    FakeStreamingDevice(const QString& path, QObject* parent);
    ~FakeStreamingDevice() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_reader.size(); }

    int currentSegment() const override { return m_segment; }
    int readAheadWindowSegments() const override { return m_window; }
    void setMaxConcurrentDownloads(int n) override { m_maxDownloads = n; }
    void stopReadAhead() override { ++m_stopReadAheadCalls; }

    BlockingFileReader& reader() { return m_reader; }
    bool failOpen = false;
    int m_segment = 0;
    int m_window = 10;
    int m_maxDownloads = 4;
    int m_stopReadAheadCalls = 0;
    int closeCalls = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    BlockingFileReader m_reader;
};

class FakePreDownloadDevice : public video::PreDownloadSourceDevice
{
    Q_OBJECT
public:
    FakePreDownloadDevice(const QString& path, QObject* parent);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_reader.size(); }

    bool failOpen = false;
    // The values the player asked for.
    QString folder;
    QString fileName;
    QByteArray key;
    qint64 totalSize = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    BlockingFileReader m_reader;
};

} // namespace velomira::test
