#include "util/diskspace.h"

#include "tests/support/fulldisk.h"
#include "tests/support/setuprequirement.h"

#include <QDir>
#include <QLocale>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace velomira::util;

class TestDiskSpace : public QObject
{
    Q_OBJECT

private slots:
    void wantOfRoom_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("needed");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("full");
        QTest::newRow("the system says the disk is full") << int(QFileDevice::ResourceError) << qint64(10)
                                                          << qint64(1000) << true;
        QTest::newRow("less room than the write needs") << int(QFileDevice::WriteError) << qint64(1000)
                                                        << qint64(999) << true;
        QTest::newRow("room enough: another fault") << int(QFileDevice::WriteError) << qint64(1000) << qint64(1000)
                                                    << false;
        QTest::newRow("free space unknown") << int(QFileDevice::WriteError) << qint64(1000) << qint64(-1) << false;
    }
    void wantOfRoom()
    {
        QFETCH(int, error);
        QFETCH(qint64, needed);
        QFETCH(qint64, available);
        QFETCH(bool, full);
        QCOMPARE(failedForWantOfRoom(QFileDevice::FileError(error), needed, available), full);
    }

    // The disk is named by its mount point, also for a folder still to be
    // made, with the folder, the space needed and the space free.
    void theMessageNamesTheDiskTheFolderAndTheSpace()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("videos/4242");
        const QStorageInfo storage(dir.path());
        QVERIFY(storage.isValid());
        const QString disk = diskOf(folder);
        QVERIFY2(disk.startsWith(storage.rootPath()), qPrintable(disk));
        // Each size keeps its unit on its line where the message wraps.
        const auto size = [locale = QLocale()](qint64 bytes) {
            return locale.formattedDataSize(bytes).replace(QLatin1Char(' '), QChar(0x00A0));
        };
        QVERIFY(!diskFullMessage(folder, 3 * 1048576 + 5, 4096).contains(QLocale().formattedDataSize(4096)));
        QCOMPARE(diskFullMessage(folder, 3 * 1048576 + 5, 4096),
                 QStringLiteral("The disk %1 is full: saving to %2 needs %3 of free space, but only %4 is free.")
                     .arg(disk, QDir::toNativeSeparators(folder), size(3 * 1048576 + 5), size(4096)));
        QCOMPARE(diskFullMessage(folder, 10, -1),
                 QStringLiteral("The disk %1 is full: saving to %2 needs %3 of free space.")
                     .arg(disk, QDir::toNativeSeparators(folder), size(10)));
        // A failed write is only turned into it when it failed for want of room.
        QVERIFY(diskFullMessageForFailedWrite(folder, QFileDevice::ResourceError, 10).startsWith("The disk " + disk));
        QCOMPARE(diskFullMessageForFailedWrite(folder, QFileDevice::WriteError, 10), QString());
        // A write of unknown size cannot be written at all.
        QCOMPARE(diskFullMessage(folder, 0, 4096),
                 QStringLiteral("The disk %1 is full: %2 cannot be written; only %3 is free.")
                     .arg(disk, QDir::toNativeSeparators(folder), size(4096)));
    }

    // A disk lacks room for what it cannot hold; the message is only given then.
    void aDiskIsFullForWhatItCannotHold()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Rides/2026/ride.fit");
        const qint64 free = bytesAvailableFor(file);
        QVERIFY(free > 1024 * 1024);
        QVERIFY(!lacksDiskSpace(file, 80));
        QVERIFY(lacksDiskSpace(file, free * 1000));
        QCOMPARE(diskFullMessageIfLacking(file, 80), QString());
        QVERIFY(diskFullMessageIfLacking(file, free * 1000).startsWith("The disk " + diskOf(file)));
    }

    // A disk with bytes to spare but no file left to make is full too, and
    // said so in those words; once a file can be made again it is not.
    void aDiskWithoutAFileLeftIsFull()
    {
        QTemporaryDir dir;
        velomira::test::FullDisk disk(dir.filePath("disk"), 8 * 1024 * 1024, 16);
        VELOMIRA_REQUIRE_SETUP(disk.mounted(), "a tmpfs of its own (the test runs as root)");
        const QString file = dir.filePath("disk/velomira.db");
        for (int n = 0; !noNewFileOn(file) && n < 64; ++n)
            QVERIFY(QDir(dir.filePath("disk")).mkdir(QString("taken-%1").arg(n)));
        QVERIFY(noNewFileOn(file));
        QVERIFY(bytesAvailableFor(file) > 4 * 1024 * 1024);
        QVERIFY(lacksDiskSpace(file, 0));
        QCOMPARE(diskFullMessageIfLacking(file, 0),
                 QStringLiteral("The disk %1 is full: no new file can be made on it, so %2 cannot be written.")
                     .arg(diskOf(file), QDir::toNativeSeparators(file)));
        QVERIFY(QDir(dir.filePath("disk")).rmdir("taken-0"));
        QVERIFY(!noNewFileOn(file));
        QCOMPARE(diskFullMessageIfLacking(file, 0), QString());
    }
};

QTEST_GUILESS_MAIN(TestDiskSpace)
#include "tst_diskspace.moc"
