/*
 * Exercises a read-only device that plays one video out of encrypted segment files. The tests
 * build a Download, which writes a known byte pattern as segment files into a temporary folder,
 * then open a device on that folder and compare what it reads with the pattern. Gaps and damage
 * are made on disk before the device exists; the outcome is then a refused open, a short read, or
 * a failed read with one readFailed signal. The Download must outlive the device, because its
 * folder is deleted with it.
 */
#include "tests/support/video/fakevideoservice.h"
#include "tests/support/video/segmentdamage.h"
#include "tests/support/video/segmentsize.h"
#include "video/cryptfileiodevice.h"
#include "video/predownloadiodevice.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velomira::test::SegmentDamage;
using velomira::video::CryptFileIODevice;
using velomira::video::PreDownloadIODevice;

namespace {

// Writer and reader must share this 32-byte key: Download encrypts with it and passes the same one
// to the device.
const QByteArray kKey = QByteArray("0123456789abcdef0123456789ABCDEF");

// The factor 7 alone would repeat every 256 bytes, so i / 4093 shifts the pattern as it goes on.
// Byte 0 is 0, but byte 4096 gives 28672 + 1, which masks to 1, so blocks read from a wrong offset
// can be told apart.
QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4093) & 0xff);
    return bytes;
}

// A download folder holding the segment files of content, except those left out.
struct Download
{
    QTemporaryDir dir;
    QByteArray content;

    explicit Download(qint64 size, QList<int> leftOut = {}) : content(patterned(size))
    {
        // A partial last segment counts too: a size of kSeg gives file 0 alone, kSeg + 1 gives
        // files 0 and 1, and 0 gives none.
        for (int n = 0; n * kSeg < size; ++n) {
            if (leftOut.contains(n))
                continue;
            // The binding is made from folder, video name and number, so these must match what the
            // device is given in device().
            CryptFileIODevice file(path(n), kKey, PreDownloadIODevice::segmentBinding(dir.path(), "video.mp4", n));
            file.open(QIODevice::WriteOnly);
            // mid() stops at the end of content, so with 3 * kSeg + 5000 bytes the file of segment
            // 3 holds 5000.
            file.write(content.mid(n * kSeg, kSeg));
            file.close();
        }
    }
    QString path(int n) const { return dir.filePath(QStringLiteral("video.mp4_%1.dat").arg(n)); }
    // The caller owns the returned device. It claims the true size of content; openRefuses builds
    // its own device to claim another.
    PreDownloadIODevice* device() const
    {
        return new PreDownloadIODevice(dir.path(), QStringLiteral("video.mp4"), kKey, content.size());
    }
};

} // namespace

class TestPreDownloadIODevice : public QObject
{
    Q_OBJECT

private slots:
    void openRefuses_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("claimedSize");
        QTest::addColumn<QList<int>>("leftOut");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("write only") << kSeg << kSeg << QList<int>{} << int(QIODevice::WriteOnly)
                                    << "PreDownloadIODevice is read-only";
        // The folder holds a good segment here, so the claimed size alone causes the refusal.
        QTest::newRow("size 0") << kSeg << qint64(0) << QList<int>{} << int(QIODevice::ReadOnly)
                                << "Video file size unknown; cannot open pre-download device";
        QTest::newRow("negative size") << kSeg << qint64(-4) << QList<int>{} << int(QIODevice::ReadOnly)
                                       << "Video file size unknown; cannot open pre-download device";
        // Open checks both ends of the video. A gap between them passes and turns up while
        // reading, see missingMiddleSegmentIsReportedOnce.
        QTest::newRow("first missing") << 3 * kSeg << 3 * kSeg << QList<int>{0} << int(QIODevice::ReadOnly)
                                       << "Pre-download segment 0 missing in %1";
        // The one byte past kSeg makes a second segment, so number 1 is the last.
        QTest::newRow("last missing") << kSeg + 1 << kSeg + 1 << QList<int>{1} << int(QIODevice::ReadOnly)
                                      << "Pre-download segment 1 (last) missing in %1";
    }
    void openRefuses()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, claimedSize);
        QFETCH(QList<int>, leftOut);
        QFETCH(int, mode);
        QFETCH(QString, error);
        Download download(size, leftOut);
        PreDownloadIODevice device(download.dir.path(), QStringLiteral("video.mp4"), kKey, claimedSize);
        QVERIFY(!device.open(QIODevice::OpenMode(mode)));
        QVERIFY(!device.isOpen());
        // The temporary path is not known when the rows are written, so they carry %1 and get the
        // path here.
        QCOMPARE(device.errorString(), error.contains("%1") ? error.arg(download.dir.path()) : error);
    }

    // The size ends right on a boundary. Taking kSeg / kSeg = 1 as the last segment would make
    // open look for a file that does not exist.
    void exactlyOneSegmentNeedsOnlyItsFile()
    {
        Download download(kSeg);
        QScopedPointer<PreDownloadIODevice> device(download.device());
        QVERIFY(device->open(QIODevice::ReadOnly));
        QCOMPARE(device->readAll(), download.content);
        QVERIFY(device->atEnd());
    }

    void readsAcrossSegmentsAndSeeks_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("expected");
        // Takes 40 bytes from segment 0 and 60 from segment 1 in one read.
        QTest::newRow("crosses a boundary") << kSeg - 40 << qint64(100) << qint64(100);
        QTest::newRow("cut at the end") << 3 * kSeg - 10 << qint64(100) << qint64(10) + 5000;
        // Seeking to exactly the size is allowed, and reading there gives 0, not the -1 of an
        // error.
        QTest::newRow("at the end") << 3 * kSeg + 5000 << qint64(10) << qint64(0);
        // Starting at 3, the read covers the rest of segment 0, the whole of segment 1 and three
        // bytes of segment 2.
        QTest::newRow("back to the start") << qint64(3) << qint64(2 * kSeg) << qint64(2 * kSeg);
    }
    void readsAcrossSegmentsAndSeeks()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, length);
        QFETCH(qint64, expected);
        Download download(3 * kSeg + 5000);
        QScopedPointer<PreDownloadIODevice> device(download.device());
        QVERIFY(device->open(QIODevice::ReadOnly));
        QCOMPARE(device->size(), download.content.size());
        // Somewhere else first, so the seek really moves between segments.
        device->seek(2 * kSeg + 17);
        QCOMPARE(device->read(8), download.content.mid(2 * kSeg + 17, 8));
        QVERIFY(device->seek(from));
        QByteArray buffer(length, '\0');
        const qint64 got = device->read(buffer.data(), length);
        QCOMPARE(got, std::min(expected, length));
        QCOMPARE(buffer.left(got), download.content.mid(from, got));
    }

    void missingMiddleSegmentIsReportedOnce()
    {
        // Segments 0 and 4 exist, so open succeeds although 3 is absent.
        Download download(5 * kSeg, {3});
        QScopedPointer<PreDownloadIODevice> device(download.device());
        QSignalSpy failed(device.data(), &PreDownloadIODevice::readFailed);
        QVERIFY(device->open(QIODevice::ReadOnly));
        QVERIFY(device->seek(3 * kSeg - 100));
        QByteArray buffer(1000, '\0');
        // The 100 good bytes before the gap come back as a short read; the failure waits for the
        // next call, so they are not lost.
        QCOMPARE(device->read(buffer.data(), 1000), qint64(100));
        QCOMPARE(buffer.left(100), download.content.mid(3 * kSeg - 100, 100));
        QCOMPARE(device->read(buffer.data(), 1000), qint64(-1));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), 3);
        QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("segment 3 could not be opened"));

        // The segment open before still reads; closing and opening again reports nothing new.
        QVERIFY(device->seek(2 * kSeg + 5));
        QCOMPARE(device->read(4), download.content.mid(2 * kSeg + 5, 4));
        device->close();
        QVERIFY(device->open(QIODevice::ReadOnly));
        QVERIFY(device->seek(3 * kSeg));
        QCOMPARE(device->read(buffer.data(), 10), qint64(-1));
        QCOMPARE(failed.count(), 1);
    }

    // A damaged file at the start of a read shows as no data; in the middle of
    // a read position it shows as a failed seek: both make the player stream.
    void damagedSegmentIsReportedAsNoData_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::newRow("read at its start") << qint64(0);
        QTest::newRow("seek inside it") << qint64(4711);
    }
    void damagedSegmentIsReportedAsNoData()
    {
        QFETCH(qint64, offset);
        Download download(3 * kSeg);
        {
            // ReadWrite keeps the contents, where WriteOnly would truncate them, so the file keeps
            // its length. The enclosing block closes it, which puts the change on disk before the
            // device reads.
            QFile file(download.path(1));
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(file.size() / 2);
            file.write("garbage");
        }
        QScopedPointer<PreDownloadIODevice> device(download.device());
        QSignalSpy failed(device.data(), &PreDownloadIODevice::readFailed);
        QVERIFY(device->open(QIODevice::ReadOnly));
        // The seek returns true in both rows; it is the read after it that returns -1.
        QVERIFY(device->seek(kSeg + offset));
        char buffer[16];
        QCOMPARE(device->read(buffer, 16), qint64(-1));
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(1).toString().contains("returned no data"));
    }

    // A segment file that is damaged, cut or not this segment's is never
    // played: it is reported, so that the player streams instead. The hash
    // document kept in the folder also catches a well-formed file holding
    // the wrong bytes, and vouches for a file of the first format holding
    // the right ones, which plays.
    void damagedOrMisplacedSegmentIsNeverPlayed_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("hashDocument");
        for (const auto& [damage, name] : velomira::test::allSegmentDamages()) {
            QTest::addRow("%s, with the hash document", name) << int(damage) << true;
            QTest::addRow("%s, without", name) << int(damage) << false;
        }
    }
    void damagedOrMisplacedSegmentIsNeverPlayed()
    {
        QFETCH(int, damage);
        QFETCH(bool, hashDocument);
        const auto kind = SegmentDamage(damage);
        Download download(3 * kSeg + 500);
        if (hashDocument) {
            QFile document(download.dir.filePath("video.mp4.sha1.json"));
            QVERIFY(document.open(QIODevice::WriteOnly));
            document.write(velomira::test::segmentHashDocument(download.content));
        }
        // Segment 1 of four is the one spoiled, so it has neighbours on both sides for the check
        // at the end.
        velomira::test::damageSegmentFile(kind, download.path(1), kKey,
                                          PreDownloadIODevice::segmentBinding(download.dir.path(), "video.mp4", 1),
                                          download.content.mid(kSeg, kSeg), download.path(2));
        QScopedPointer<PreDownloadIODevice> device(download.device());
        QSignalSpy failed(device.data(), &PreDownloadIODevice::readFailed);
        QVERIFY(device->open(QIODevice::ReadOnly));
        QVERIFY(device->seek(kSeg + 10));
        const QByteArray got = device->read(100);
        if (!velomira::test::preDownloadKeepsFile(kind, hashDocument)) {
            // This form of read() returns an empty array for an error as well as for no data, so
            // the signal is what proves the failure.
            QCOMPARE(got, QByteArray());
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toInt(), 1);
        } else if (kind == SegmentDamage::FirstFormat) {
            QCOMPARE(got, download.content.mid(kSeg + 10, 100));
            QCOMPARE(failed.count(), 0);
        } else {
            // Nothing can tell these bytes from the right ones.
            QCOMPARE(got.size(), 100);
            QCOMPARE(failed.count(), 0);
        }
        // The segments around it still play.
        QVERIFY(device->seek(2 * kSeg + 7));
        QCOMPARE(device->read(10), download.content.mid(2 * kSeg + 7, 10));
    }

    void writingIsRefused()
    {
        Download download(kSeg);
        QScopedPointer<PreDownloadIODevice> device(download.device());
        // Opening for ReadWrite succeeds, unlike WriteOnly in openRefuses, so the refusal has to
        // come from write() itself.
        QVERIFY(device->open(QIODevice::ReadWrite));
        QCOMPARE(device->write("x", 1), qint64(-1));
    }
};

QTEST_GUILESS_MAIN(TestPreDownloadIODevice)
#include "tst_predownloadiodevice.moc"
