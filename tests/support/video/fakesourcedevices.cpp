/*
 * Serves a local file through two fake devices whose reads go through a BlockingFileReader. A test
 * limits the available bytes, and a read beyond them sleeps on a wait condition until
 * setAvailable() or wake() rouses it. One mutex guards the limit, the closed mark and the reads.
 * The pre-download device offers no way to set a limit, so its reads do not wait.
 */
#include "tests/support/video/fakesourcedevices.h"

#include <QElapsedTimer>

namespace velomira::test {

namespace {
// A read that waits this long has found a bug in the test, not in the code.
constexpr int kMaxBlockMs = 60000;
} // namespace

BlockingFileReader::BlockingFileReader(const QString& path) : m_path(path) {}

bool BlockingFileReader::openFile()
{
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    return true;
}

qint64 BlockingFileReader::read(qint64 pos, char* data, qint64 max)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed) {
        ++m_readsAfterClose;
        return -1;
    }
    QElapsedTimer waited;
    waited.start();
    // Waiting releases the mutex, which lets setAvailable() and wake() in; the 50 ms slices let
    // the time limit be checked.
    while (!m_closed && m_available >= 0 && pos >= m_available && waited.elapsed() < kMaxBlockMs) {
        m_blocked = true;
        m_wait.wait(&m_mutex, 50);
    }
    m_blocked = false;
    if (m_closed)
        return -1;
    if (pos >= m_size)
        return 0;
    // With 1000 bytes available, a read of 4096 at 900 gets 100. A wait that timed out leaves
    // nothing here and returns 0.
    if (m_available >= 0)
        max = std::min(max, m_available - pos);
    if (max <= 0)
        return 0;
    if (!m_file.seek(pos))
        return -1;
    return m_file.read(data, max);
}

void BlockingFileReader::setAvailable(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_available = bytes;
    m_wait.wakeAll();
}

void BlockingFileReader::wake()
{
    QMutexLocker lock(&m_mutex);
    // Stays set until reopen(); openFile() does not clear it.
    m_closed = true;
    m_wait.wakeAll();
}

void BlockingFileReader::reopen()
{
    QMutexLocker lock(&m_mutex);
    m_closed = false;
}

FakeStreamingDevice::FakeStreamingDevice(const QString& path, QObject* parent)
    : video::StreamingSourceDevice(parent), m_reader(path)
{
}

FakeStreamingDevice::~FakeStreamingDevice()
{
    m_reader.wake();
}

bool FakeStreamingDevice::open(OpenMode mode)
{
    if (failOpen) {
        setErrorString(QStringLiteral("Video file size unknown; cannot open progressive device"));
        return false;
    }
    if (!m_reader.openFile())
        return false;
    // Unbuffered keeps QIODevice from reading ahead, which could block on bytes nobody asked for.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void FakeStreamingDevice::close()
{
    ++closeCalls;
    // Wakes waiting reads before the base class closes.
    m_reader.wake();
    QIODevice::close();
}

qint64 FakeStreamingDevice::readData(char* data, qint64 maxSize)
{
    return m_reader.read(pos(), data, maxSize);
}

FakePreDownloadDevice::FakePreDownloadDevice(const QString& path, QObject* parent)
    : video::PreDownloadSourceDevice(parent), m_reader(path)
{
}

bool FakePreDownloadDevice::open(OpenMode mode)
{
    if (failOpen) {
        setErrorString(QStringLiteral("Video file size unknown; cannot open pre-download device"));
        return false;
    }
    if (!m_reader.openFile())
        return false;
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

qint64 FakePreDownloadDevice::readData(char* data, qint64 maxSize)
{
    return m_reader.read(pos(), data, maxSize);
}

} // namespace velomira::test
